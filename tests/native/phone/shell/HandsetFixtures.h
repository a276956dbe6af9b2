// Fixtures of the lit handset's tests: a phone dictionary that holds the four pictures the
// lighting shader samples (small, each of one colour) besides what it is asked to hold, and
// a game that passed its check with that dictionary in the phone's slot and its device
// bound and judged, as at a HUD draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/SpriteSlots.h"
#include "render/GameDevice.h"
#include "render/RenderDevice.h"
#include "tests/native/GameFixtures.h"
#include "tools/txd/TxdWriter.h"

namespace testsupport {

inline Txd::Texture Flat(const char* name, uint16_t width, uint16_t height, uint32_t colour,
                         Txd::Storage storage = Txd::Storage::Argb32) {
  Txd::Texture texture;
  texture.name = name;
  texture.width = width;
  texture.height = height;
  texture.alpha = storage == Txd::Storage::Argb32;
  texture.storage = storage;
  texture.levels = {std::vector<uint32_t>(size_t(width) * height, colour)};
  return texture;
}

// The four pictures of the lit handset, then extra.
inline void WriteLitDictionary(const std::string& path, std::vector<Txd::Texture> extra = {}) {
  Txd::Dictionary dictionary;
  dictionary.textures = {Flat("body", 4, 8, 0xFF303840), Flat("phone_normal", 4, 8, 0xFF8080FF),
                         Flat("phone_material", 4, 8, 0xFFFFC000), Flat("phone_env", 8, 4, 0xFF8090A0)};
  for (Txd::Texture& texture : extra) dictionary.textures.push_back(std::move(texture));
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(TxdWriter::Write(dictionary, bytes, error)) << error;
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

struct LitGame : CheckedGame {
  render::Device* device = nullptr;

  explicit LitGame(std::vector<Txd::Texture> extra = {}) {
    WriteLitDictionary(dir / "phone.txd", std::move(extra));
    const int32_t slot = SpriteSlots::Load("ostrelle_phone", dir / "phone.txd");
    EXPECT_GE(slot, 0);
    PhoneCanvas::SetTextureSlot(slot);
    device = &GameDevice::Bind(game.Device().Address());
    RenderDevice::Judge(*device);
    setupLines = 2;  // the check's line and the slot's
  }
  sim::SimRender& Recorder() { return game.Device().Render(); }
};

}  // namespace testsupport
