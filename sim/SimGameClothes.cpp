/*
 * Defines the two clothes setters in the simulated game and models what they change. Both handlers
 * reduce their arguments to one Set and pass it to Change, which checks it, writes the keys into
 * game memory and then appends it to the history that Sets copies out. The key readers look at
 * game memory instead, so they also see bytes changed by other means.
 */
#include "sim/SimGameClothes.h"

#include <cctype>
#include <mutex>

#include "sim/SimGame.h"

namespace sim {
namespace {

// Where the simulated description keeps a body part's keys: the texture keys (32-bit), then
// the model keys' low 16 bits, so that both fit in the description's 120 bytes.
constexpr uint32_t kTextureKeys = 0x00;
// Eighteen 4-byte texture keys fill 0x00 to 0x47; eighteen 2-byte model keys then end at 0x6C, 108
// bytes in.
constexpr uint32_t kModelKeys = 0x48;

}  // namespace

void SimGameClothes::Install() {
  game_.DefineFunction(
      HostAddress::ClothesSetByNames, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // A null name becomes an empty one, whose key is 0; a longer name is keyed by its first 64
        // characters.
        const std::string texture = a.Addr(0) ? game_.PeekString(a.Addr(0), 64) : "";
        const std::string model = a.Addr(1) ? game_.PeekString(a.Addr(1), 64) : "";
        Change({a.self, true, texture, model, Key(texture), Key(model), a.Int(2)});
        return CallResult{};
      },
      "CPedClothesDesc::SetTextureAndModel (names)");
  game_.DefineFunction(
      HostAddress::ClothesSetByHashes, CallConv::Thiscall,
      [this](const CallArgs& a) {
        Change({a.self, false, "", "", a.Word(0), a.Word(1), a.Int(2)});
        return CallResult{};
      },
      "CPedClothesDesc::SetTextureAndModel (hashes)");
}

void SimGameClothes::Change(const Set& set) {
  // The game indexes its arrays by the part: another number writes outside them.
  if (!set.description || set.bodyPart < 0 || set.bodyPart >= kBodyParts) {
    game_.Fault("clothes set on description %08X, body part %d", set.description, set.bodyPart);
    return;
  }
  const uint32_t part = static_cast<uint32_t>(set.bodyPart);
  game_.Poke32(set.description + kTextureKeys + 4 * part, set.textureKey);
  // Only the description loses the upper half: 0x12345678 is stored as 0x5678, while the recorded
  // Set keeps all 32 bits.
  const uint16_t modelHalf = static_cast<uint16_t>(set.modelKey);
  game_.PokeBytes(set.description + kModelKeys + 2 * part, &modelHalf, 2);
  // The pokes may take the game's lock, so this one is taken after them and the two never nest.
  std::lock_guard<SimLock> lock(mutex_);
  sets_.push_back(set);
}

std::vector<SimGameClothes::Set> SimGameClothes::Sets() {
  std::lock_guard<SimLock> lock(mutex_);
  return sets_;
}

uint32_t SimGameClothes::TextureKey(HostAddr description, int32_t bodyPart) {
  return game_.Peek32(description + kTextureKeys + 4 * static_cast<uint32_t>(bodyPart));
}

uint32_t SimGameClothes::ModelKey(HostAddr description, int32_t bodyPart) {
  uint16_t half = 0;
  game_.PeekBytes(description + kModelKeys + 2 * static_cast<uint32_t>(bodyPart), &half, 2);
  return half;
}

uint32_t SimGameClothes::Key(const std::string& name) {
  if (name.empty()) return 0;
  uint32_t key = 2166136261u;  // FNV-1a over the upper-cased name
  for (const char c : name) key = (key ^ static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)))) * 16777619u;
  return key;
}

HostAddr SimGameClothes::MoveDescription() {
  const HostAddr data = game_.Peek32(game_.World().PlayerPed() + HostOffset::PedPlayerData);
  const HostAddr old = game_.Peek32(data + HostOffset::PlayerDataClothes);
  const HostAddr fresh = game_.AllocHeap(HostOffset::ClothesDescriptionSize);
  uint8_t bytes[HostOffset::ClothesDescriptionSize] = {};
  // With no old description the copy stays all zero, which reads as nothing worn.
  if (old) game_.PeekBytes(old, bytes, sizeof bytes);
  game_.PokeBytes(fresh, bytes, sizeof bytes);
  // Switched only once the copy is complete; the old block stays allocated and keeps its bytes.
  game_.Poke32(data + HostOffset::PlayerDataClothes, fresh);
  return fresh;
}

}  // namespace sim
