// The phone store's data file: loaded, saved and loaded again. What a load keeps, a save
// must write back: the second load finds as many records of each kind.
#include <cstdint>
#include <string>

#include "data/PhoneStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PhoneStore::SetPath(fuzz::WriteInput("ostrelle-phone.dat", data, size));
  PhoneStore::Load();
  const PhoneStore first = PhoneStore::Get();
  fuzz::Require(PhoneStore::Save(), "a store that was read can be saved");
  PhoneStore::Load();
  const PhoneStore& second = PhoneStore::Get();
  fuzz::Require(second.contacts.size() == first.contacts.size() && second.messages.size() == first.messages.size() &&
                    second.recentCalls.size() == first.recentCalls.size() && second.values == first.values &&
                    second.number == first.number,
                "a saved store reads back with every record");
  return 0;
}
