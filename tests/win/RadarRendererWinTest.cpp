// The radar's own device on a real Direct3D 9 (wine's, on Xvfb and Mesa), beside a second
// real device that stands for the game's: a tile made by the tile-set generator is drawn
// over the ground from straight above, read back and checked where the conventions put
// things (ground off the tile, each corner's mark in its corner, the landmark at its world
// point), with the map colour kept whole at grade 255 and mixed with the factor at 64.
// The pictures are kept under pictures/.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "radar3d/IsolatedRenderer.h"
#include "radar3d/TileLoader.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "tests/win/Pictures.h"
#include "tools/tiles/TownTiles.h"

namespace RadarRendererWinTests {
namespace {

using render::Device, render::Format, render::Matrix, render::RenderState, render::SamplerState, render::TransformKind;
namespace Address = render::Address;
namespace ClearFlag = render::ClearFlag;
namespace Compare = render::Compare;
namespace Cull = render::Cull;
namespace Filter = render::Filter;
namespace LockFlag = render::LockFlag;
namespace IR = radar3d::IsolatedRenderer;
using wintest::Channel;
using wintest::NearColour;

constexpr uint32_t kSide = 256;         // the capture size: pixels on a side
constexpr float kSpan = 1024;           // world units across the picture: 4 a pixel
constexpr float kCentre = 256;          // the middle of tile 0_0
constexpr uint32_t kSky = 0xFF3050A0;   // the texture factor's colour, and the clear colour

// A flat town of one tile, lit from the north at an angle, so the baked light is one grey.
const char* const kTown =
    "tiles 0 0 0 0\n"
    "texels 256\n"
    "cells 8\n"
    "hills 0 300 1\n"
    "sun 0 0.6 0.8\n"
    "street Test Street : width 24 : 0 100 512 100\n"
    "building Block : 380 300 440 360 height 30\n"
    "landmark Test Fountain : 300 200 radius 20\n";

uint32_t Scaled(uint32_t colour, uint32_t by) {
  uint32_t out = 0xFF000000;
  for (int shift : {0, 8, 16}) out |= static_cast<uint32_t>(Channel(colour, shift)) * by / 255 << shift;
  return out;
}

// BLENDFACTORALPHA: the map's colour times a, the factor's colour times 1 - a.
uint32_t Mixed(uint32_t map, uint32_t factor, uint32_t alpha) {
  uint32_t out = 0xFF000000;
  for (int shift : {0, 8, 16}) {
    const uint32_t c = (static_cast<uint32_t>(Channel(map, shift)) * alpha +
                        static_cast<uint32_t>(Channel(factor, shift)) * (255 - alpha) + 127) / 255;
    out |= c << shift;
  }
  return out;
}

// The picture's pixel of a world point, north up.
uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) {
  const auto px = static_cast<uint32_t>((x - kCentre) / kSpan * kSide + kSide / 2.0f);
  const auto py = static_cast<uint32_t>(kSide / 2.0f - (y - kCentre) / kSpan * kSide);
  return pixels[static_cast<size_t>(py) * kSide + px];
}

// Straight down on the tile's middle, north up: the camera transform (set as WORLD, as the
// radar sets its cameras) and an orthographic projection.
void LookDown(Device& device) {
  const Matrix camera{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {-kCentre, -kCentre, 1000, 1}}};
  const float nearZ = 1, farZ = 2000;
  const Matrix projection{{{2 / kSpan, 0, 0, 0},
                           {0, 2 / kSpan, 0, 0},
                           {0, 0, 1 / (farZ - nearZ), 0},
                           {0, 0, -nearZ / (farZ - nearZ), 1}}};
  const Matrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  render::SetTransform(device, TransformKind::World, camera);
  render::SetTransform(device, TransformKind::View, identity);
  render::SetTransform(device, TransformKind::Projection, projection);
}

std::vector<uint32_t> DrawTile(const radar3d::TileMesh& tile, uint32_t grade, const std::string& picture) {
  Device& d = IR::Current().device;
  std::vector<uint32_t> pixels;
  EXPECT_TRUE(IR::BindTargets(kSide, kSide));
  EXPECT_TRUE(render::Clear(d, ClearFlag::Target | ClearFlag::ZBuffer, kSky, 1.0f, 0));
  if (!render::BeginScene(d)) return pixels;
  LookDown(d);
  render::SetVertexShader(d, nullptr);
  render::SetPixelShader(d, nullptr);
  render::SetRenderState(d, RenderState::Lighting, 0);
  render::SetRenderState(d, RenderState::FogEnable, 0);
  render::SetRenderState(d, RenderState::ZEnable, 1);
  render::SetRenderState(d, RenderState::ZFunc, Compare::LessEqual);
  render::SetRenderState(d, RenderState::CullMode, Cull::None);
  render::SetRenderState(d, RenderState::TextureFactor, grade << 24 | (kSky & 0xFFFFFF));
  EXPECT_TRUE(IR::DrawGround(kCentre, kCentre, kSpan / 2));
  IR::SetMapStages();
  render::SetSamplerState(d, 0, SamplerState::AddressU, Address::Clamp);
  render::SetSamplerState(d, 0, SamplerState::AddressV, Address::Clamp);
  render::SetSamplerState(d, 0, SamplerState::MinFilter, Filter::Linear);
  render::SetSamplerState(d, 0, SamplerState::MagFilter, Filter::Linear);
  render::SetSamplerState(d, 0, SamplerState::MipFilter, Filter::None);
  radar3d::TileDraw::Bind(d, tile);
  for (const radar3d::TileGroup& group : tile.groups) EXPECT_GT(radar3d::TileDraw::Group(d, tile, group, 0), 0);
  IR::DisableStageOne();
  EXPECT_TRUE(render::EndScene(d));
  if (!IR::ReadBack(kSide, kSide)) return pixels;
  PixelLock lock;
  if (!lock.Whole(IR::Current().readBack.Get(), Format::A8R8G8B8, LockFlag::ReadOnly)) return pixels;
  pixels.resize(kSide * kSide);
  lock.CopyOut(pixels.data(), kSide * 4);
  // The map's alpha is the factor's; the picture is kept opaque, as the phone map's copy is.
  std::vector<uint32_t> opaque = pixels;
  for (uint32_t& pixel : opaque) pixel |= 0xFF000000;
  EXPECT_TRUE(wintest::SavePicture(picture, kSide, kSide, opaque)) << picture;
  return pixels;
}

}  // namespace

TEST(RadarOnWindows, AGeneratedTileDrawnOverTheGround) {
  Device game;
  ASSERT_TRUE(RenderDevice::CreateOwn(game, 64, 64)) << "no Direct3D 9 device: is a display there?";
  IR::Current().captureWidth = IR::Current().captureHeight = kSide;
  ASSERT_TRUE(IR::Ensure(game));
  EXPECT_NE(IR::Current().device.native, game.native) << "a device of the radar's own";

  TownTiles::Town town;
  std::string error;
  ASSERT_TRUE(TownTiles::Read(kTown, town, error)) << error;
  const TownTiles::Tile made = TownTiles::MakeTile(town, 0, 0);
  const std::vector<uint8_t> meshBytes = TileWriter::GroupsFile(made.mesh);
  const std::vector<uint8_t> textureBytes = TileWriter::TextureFile(made.texture);
  radar3d::TileStream meshStream = radar3d::MemoryStream(meshBytes.data(), meshBytes.size());
  radar3d::TileStream textureStream = radar3d::MemoryStream(textureBytes.data(), textureBytes.size());
  radar3d::TileMeshData mesh;
  radar3d::TileTextureData texture;
  ASSERT_EQ(radar3d::ReadMesh(meshStream, mesh), radar3d::TileRefusal::None);
  ASSERT_EQ(radar3d::ReadTexture(textureStream, texture), radar3d::TileRefusal::None);
  std::unique_ptr<radar3d::TileMesh> tile;
  ASSERT_EQ(radar3d::UploadTile(IR::Current().device, mesh, texture, tile), radar3d::TileRefusal::None);

  const uint32_t light = made.mesh.vertices[0].diffuse & 0xFF;  // flat: one grey everywhere
  ASSERT_LT(light, 250u) << "the baked light darkens";
  struct Spot {
    const char* name;
    float x, y;
    uint32_t texel;
  };
  const Spot spots[] = {{"north-west mark", 16, 496, TownTiles::kMarkNorthWest},
                        {"north-east mark", 496, 496, TownTiles::kMarkNorthEast},
                        {"south-west mark", 16, 16, TownTiles::kMarkSouthWest},
                        {"south-east mark", 496, 16, TownTiles::kMarkSouthEast},
                        {"landmark", 300, 200, TownTiles::kLandmark},
                        {"street", 150, 100, TownTiles::kStreet}};

  for (const uint32_t grade : {255u, 64u}) {
    SCOPED_TRACE("grade " + std::to_string(grade));
    const std::vector<uint32_t> pixels = DrawTile(*tile, grade, "radar-tile-grade" + std::to_string(grade));
    ASSERT_EQ(pixels.size(), kSide * kSide);
    // Off the tile the ground shows in its own colour, whatever the grade.
    EXPECT_TRUE(NearColour(At(pixels, -200, 256), IR::kGroundColour)) << "west of the tile";
    EXPECT_TRUE(NearColour(At(pixels, 256, 700), IR::kGroundColour)) << "north of the tile";
    for (const Spot& spot : spots) {
      const uint32_t map = Scaled(spot.texel, light);  // the texture times the baked light
      EXPECT_TRUE(NearColour(At(pixels, spot.x, spot.y), grade == 255 ? map : Mixed(map, kSky, grade))) << spot.name;
    }
  }
  tile.reset();
  IR::Release();
  EXPECT_EQ(IR::Current().device.native, nullptr);
  RenderDevice::DestroyOwn(game);
}

// The radar's own device takes the fewest samples from 2 on that the device offers for both
// its colour and its depth (Mesa refuses 2 but gives 4 and 8); none only when it offers none.
TEST(RadarOnWindows, TheRadarsDeviceTakesTheFewestSamplesItOffers) {
  Device game;
  ASSERT_TRUE(RenderDevice::CreateOwn(game, 64, 64)) << "no Direct3D 9 device: is a display there?";
  IR::Current().captureWidth = IR::Current().captureHeight = kSide;
  ASSERT_TRUE(IR::Ensure(game));
  Device& own = IR::Current().device;
  uint32_t fewest = 0, levels = 0;
  for (uint32_t samples = 2; samples <= 16 && !fewest; ++samples) {
    if (render::CheckMultiSample(own, Format::A8R8G8B8, Format::D24S8, samples, levels)) fewest = samples;
  }
  std::printf("the device offers %u samples first; the radar took %u\n", fewest, IR::Current().multisample.type);
  EXPECT_EQ(IR::Current().multisample.type, fewest);
  EXPECT_EQ(static_cast<bool>(IR::Current().multisampled), fewest != 0);
  IR::Release();
  RenderDevice::DestroyOwn(game);
}

}  // namespace RadarRendererWinTests
