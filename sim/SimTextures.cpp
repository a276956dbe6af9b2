#include "sim/SimTextures.h"

#include <strings.h>

#include <algorithm>
#include <fstream>

#include "tools/txd/TxdReader.h"

namespace sim {

SimTextures::Slot* SimTextures::At(int slot) {
  if (slot < 0 || slot >= static_cast<int>(slots_.size()) || !slots_[slot].used) return nullptr;
  return &slots_[slot];
}

int SimTextures::FindSlot(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].used && strcasecmp(slots_[i].name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  }
  return -1;
}

int SimTextures::AddSlot(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].used) continue;
    slots_[i] = Slot{true, name, 0, nullptr};
    return static_cast<int>(i);
  }
  return -1;
}

bool SimTextures::LoadTxd(int slot, const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(in.is_open() ? static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const bool opened = in.is_open() && !in.fail();
  auto dictionary = std::make_unique<Txd::Dictionary>();
  std::string error;
  const bool read = opened && TxdReader::Read(bytes.data(), bytes.size(), *dictionary, error);
  std::lock_guard<std::mutex> lock(mutex_);
  Slot* target = At(slot);
  if (!target) {
    lines_.push_back("txd: slot " + std::to_string(slot) + " is not in use - " + path + " not loaded");
    return false;
  }
  if (!read) {
    lines_.push_back((opened ? error : "txd: cannot open the file") + " (" + path + ")");
    return false;
  }
  target->dictionary = std::move(dictionary);
  return true;
}

void SimTextures::RemoveSlot(int slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Slot* target = At(slot)) *target = Slot{};
}

void SimTextures::AddRef(int slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Slot* target = At(slot)) ++target->references;
}

int SimTextures::References(int slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Slot* target = At(slot);
  return target ? target->references : 0;
}

const Txd::Texture* SimTextures::FindTexture(int slot, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Slot* target = At(slot);
  if (!target || !target->dictionary) return nullptr;
  for (const Txd::Texture& texture : target->dictionary->textures) {
    if (strcasecmp(texture.name.c_str(), name.c_str()) == 0) return &texture;
  }
  return nullptr;
}

std::vector<std::string> SimTextures::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

void SimTextures::SetSize(int slots) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t last = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].used) last = i + 1;
  }
  slots_.resize(std::max(last, static_cast<size_t>(std::max(slots, 0))));
}

}  // namespace sim
