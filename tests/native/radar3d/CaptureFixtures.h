// A game for the radar capture's tests: the simulated game past its executable check, a
// tile folder the test fills with tiles of its own (flat ground, boxes of map geometry),
// the navigation lock ready, and the moves of the radar's background export: a step with
// the view and the screen, pictures the next read-backs hand back. The capture is one state
// for the whole run, so every test plays in a fresh game process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "radar3d/Capture.h"
#include "radar3d/CaptureRender.h"
#include "radar3d/CaptureState.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/Navigation.h"
#include "radar3d/TileCache.h"
#include "render/GameDevice.h"
#include "tests/native/GameFixtures.h"
#include "tools/tiles/TileWriter.h"

namespace testsupport {

// One group of map geometry: a closed box, its bounds, its flags.
struct MapBox {
  float x0, y0, z0, x1, y1, z1;
  uint32_t flags = 0;
};

// Appends a box as a group of its own (12 triangles over 8 corners).
inline void AddBox(TileWriter::Mesh& mesh, const MapBox& b) {
  const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
  for (int corner = 0; corner < 8; ++corner) {
    mesh.vertices.push_back({corner & 1 ? b.x1 : b.x0, corner & 2 ? b.y1 : b.y0, corner & 4 ? b.z1 : b.z0,
                             0xFFC0C0C0, 0.5f, 0.5f});
  }
  TileWriter::Group group;
  const float bounds[6] = {b.x0, b.y0, b.z0, b.x1, b.y1, b.z1};
  std::copy(bounds, bounds + 6, group.bounds);
  group.flags = b.flags;
  // Two triangles a face: bottom, top, south, north, west, east.
  const uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    for (uint32_t i : {f[0], f[1], f[2], f[0], f[2], f[3]}) group.indices.push_back(first + i);
  }
  mesh.groups.push_back(std::move(group));
}

// Tile (x, y): a flat square of ground at height ground as its first group (no usable box,
// so never culled), then the boxes.
inline TileWriter::Mesh TileOf(int32_t x, int32_t y, float ground, const std::vector<MapBox>& boxes) {
  TileWriter::Mesh mesh;
  const float west = 512.0f * static_cast<float>(x), south = 512.0f * static_cast<float>(y);
  for (int corner = 0; corner < 4; ++corner) {
    mesh.vertices.push_back({west + (corner & 1 ? 512.0f : 0.0f), south + (corner & 2 ? 512.0f : 0.0f), ground,
                             0xFFFFFFFF, corner & 1 ? 1.0f : 0.0f, corner & 2 ? 0.0f : 1.0f});
  }
  TileWriter::Group ground4;
  ground4.indices = {0, 1, 3, 0, 3, 2};
  mesh.groups.push_back(std::move(ground4));
  for (const MapBox& box : boxes) AddBox(mesh, box);
  return mesh;
}

struct CaptureGame : CheckedGame {
  std::string tiles = dir / "Ostrelle-radar-tiles";

  // settings: the text of "ostrelle-radar.ini", written before anything reads it.
  explicit CaptureGame(const std::string& settings = {}) {
    if (!settings.empty()) WriteFile(dir / "ostrelle-radar.ini", settings);
    std::filesystem::create_directory(tiles);
    radar3d::InitNavigationLock();
    EXPECT_TRUE(radar3d::FindTileFolder());
    setupLines = Lines().size() + setupLines;
  }

  void WriteTile(int32_t x, int32_t y, const TileWriter::Mesh& mesh) {
    const std::string name = tiles + "/" + std::to_string(x) + "_" + std::to_string(y);
    ASSERT_TRUE(TileWriter::WriteFile(name + ".r3g", TileWriter::GroupsFile(mesh)));
    TileWriter::Texture texture;
    texture.width = texture.height = 4;
    texture.pixels.assign(16, 0xFF80A060);
    ASSERT_TRUE(TileWriter::WriteFile(name + ".r3a", TileWriter::TextureFile(texture)));
  }

  render::Device& Game() { return GameDevice::Bind(game.Device().Address()); }
  sim::SimRender& GameRender() { return game.Device().Render(); }
  // The radar's own device; only once a step has made it.
  sim::SimRender& Radar() { return sim::SimRender::Of(radar3d::IsolatedRenderer::Current().device); }
  static radar3d::CaptureState& State() { return radar3d::CaptureState::Get(); }

  void Step(const radar3d::ViewSample& view, radar3d::CaptureScene scene = {640, 448, 12, 0}) {
    radar3d::Capture::Step(Game(), view, scene);
  }
  bool Render(const radar3d::ViewSample& view, uint8_t hour = 12) {
    return radar3d::Capture::Render(Game(), view, hour, 0);
  }
  // The picture the next read-back hands back.
  static void HandBack(std::vector<uint32_t> picture) {
    sim::SimRender::TheAdapter().readBacks.push_back(std::move(picture));
  }

  // Log lines since the set-up that begin with prefix.
  std::vector<std::string> LinesStarting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : Lines()) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }
  // Calls of a name on a recording device.
  static int Count(const sim::SimRender& device, const std::string& name) {
    const std::vector<std::string> names = device.CallNames();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
};

// The view at Grove Street, facing north, with the game's radar range.
inline radar3d::ViewSample GroveStreet(float heading = 0) { return {2495, -1687, 13.5f, 180, heading}; }

}  // namespace testsupport
