/*
 * Looks a text up by key through the game's own text object and copies it out of game memory.
 */
#include "trainer/GameText.h"

#include "host/HostMemory.h"

namespace GameText {

bool Lookup(const std::string& key, std::string& text) {
  text.clear();
  const HostMem::HostText hostKey(key.c_str());
  const HostAddr found = HostCall::Thiscall<HostAddr>(HostAddress::TextGet, HostAddress::TheText, hostKey.Addr());
  if (!found) return false;
  // Copying ends at the zero byte or at MaxLength characters, whichever comes first.
  for (HostAddr at = found; text.size() < MaxLength; ++at) {
    const char c = static_cast<char>(HostMem::Read8(at));
    if (!c) break;
    text.push_back(c);
  }
  return true;
}

}  // namespace GameText
