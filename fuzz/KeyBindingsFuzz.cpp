// The key bindings file ("ostrelle-actions.cfg") as any text: what the reader takes is no
// reserved combination and no combination twice, and writes back to a file that reads the
// same.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/FuzzSupport.h"
#include "trainer/actions/KeyBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyBindings::Load(std::string_view(reinterpret_cast<const char*>(data), size));
  std::set<std::pair<int32_t, int32_t>> combinations;
  for (const auto& [label, binding] : KeyBindings::All()) {
    fuzz::Require(!KeyBindings::IsReserved(binding.key, binding.modifiers), "no reserved combination is bound");
    fuzz::Require(combinations.insert({binding.key, binding.modifiers}).second, "no combination is bound twice");
  }
  const std::string saved = KeyBindings::Save();
  KeyBindings::Load(saved);
  fuzz::Require(KeyBindings::Save() == saved, "the bindings written read back the same");
  return 0;
}
