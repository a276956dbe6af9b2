#include "phone/kit/SpriteCache.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/SpriteSlots.h"

namespace SpriteCache {
namespace {

// Hashes names as they are asked for (string views) and as they are kept (strings) alike,
// so a look-up builds no string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return Hash(name); }
};
using TextureMap = std::unordered_map<std::string, HostAddr, NameHash, std::equal_to<>>;

TextureMap& Phone() {
  static TextureMap map;
  return map;
}

TextureMap& Slots() {
  static TextureMap map;
  return map;
}

}  // namespace

uint32_t Hash(std::string_view bytes) {
  uint32_t hash = 0x811C9DC5u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

HostAddr Get(std::string_view name) {
  TextureMap& map = Phone();
  const auto found = map.find(name);
  if (found != map.end() && found->second) return found->second;
  const HostAddr texture = SpriteSlots::FindTexture(PhoneCanvas::TextureSlot(), name);
  if (found != map.end()) found->second = texture;
  else map.emplace(std::string(name), texture);
  return texture;
}

HostAddr GetFromSlot(int32_t slot, std::string_view name) {
  // The key: the slot in decimal, ":", the name; built on the stack for the look-up.
  char key[64];
  const int length = std::snprintf(key, sizeof key, "%d:%.*s", static_cast<int>(slot), static_cast<int>(name.size()),
                                   name.data());
  if (length < 0 || static_cast<size_t>(length) >= sizeof key) return SpriteSlots::FindTexture(slot, name);
  TextureMap& map = Slots();
  const std::string_view keyView(key, static_cast<size_t>(length));
  const auto found = map.find(keyView);
  if (found != map.end()) return found->second;
  const HostAddr texture = SpriteSlots::FindTexture(slot, name);
  map.emplace(std::string(keyView), texture);
  return texture;
}

void Clear() { Phone().clear(); }

void Reset() {
  Phone().clear();
  Slots().clear();
}

size_t Size() { return Phone().size() + Slots().size(); }

}  // namespace SpriteCache
