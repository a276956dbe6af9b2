// The animation hotkeys' file ("ostrelle-hotkeys.cfg") read from any text: every slot keeps
// at most the sequencer's steps, each with its two words, and the file written from what was
// read reads back to the same file.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "trainer/actions/AnimationHotkeys.h"

namespace {

bool Word(const std::string& text) {
  return !text.empty() && text.find_first_of(" \t\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every slot as a fresh run has it: the text mentions only some of them.
  static const std::string kUnused = AnimationHotkeys::Format();
  AnimationHotkeys::Parse(kUnused);
  AnimationHotkeys::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int index = 0; index < AnimationHotkeys::kSlotCount; ++index) {
    const HotkeySlot& slot = AnimationHotkeys::Slot(index);
    fuzz::Require(slot.steps.size() <= AnimationSequencer::kMaxSteps, "a slot keeps at most the sequencer's steps");
    fuzz::Require(slot.label.find('\n') == std::string::npos, "a label is one line");
    for (const SequenceStep& step : slot.steps) {
      fuzz::Require(Word(step.library) && Word(step.animation), "a step's library and animation are words");
    }
  }
  const std::string written = AnimationHotkeys::Format();
  AnimationHotkeys::Parse(written);
  fuzz::Require(AnimationHotkeys::Format() == written, "a written file reads back to the same file");
  return 0;
}
