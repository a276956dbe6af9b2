// Loading one tile of our tile set, the one the simulated player starts in: both files read
// and checked, and its buffers and texture made and filled on a recording device. The phone
// map loads at most one tile a frame, so this is what a frame pays for a new tile: it
// should stay well under 2 ms. Every load is held against the files, read once before the
// timing: its vertices, each group's indices and its texture's pixels on the device.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "benchmarks/Goals.h"
#include "host/Platform.h"
#include "radar3d/TileLoader.h"
#include "render/RenderDevice.h"
#include "sim/SimRender.h"

namespace {

// Both files as the loader's own readers give them, read once before the timing: what every
// timed load must have made on its device.
struct TileFiles {
  radar3d::TileMeshData mesh;
  radar3d::TileTextureData texture;
};

bool ReadTileFiles(const std::string& meshPath, const std::string& texturePath, TileFiles& files) {
  for (const bool isMesh : {true, false}) {
    FILE* file = nullptr;
    if (Platform::OpenForReading(isMesh ? meshPath : texturePath, file) != Platform::OpenResult::Opened) return false;
    radar3d::TileStream stream = radar3d::FileStream(file);
    const radar3d::TileRefusal refusal =
        isMesh ? radar3d::ReadMesh(stream, files.mesh) : radar3d::ReadTexture(stream, files.texture);
    std::fclose(file);
    if (refusal != radar3d::TileRefusal::None) return false;
  }
  return true;
}

// Null when the tile holds what the files hold, on the device and in its own copies: the
// vertex buffer with every vertex, each group's index buffer with its indices, and the
// texture of the file's size with its pixels. Else what is missing or differs.
const char* TileAsItsFiles(const radar3d::TileMesh* tile, const TileFiles& files) {
  if (!tile) return "no tile was made";
  const std::vector<radar3d::TileVertex>& vertices = files.mesh.vertices;
  const size_t vertexBytes = vertices.size() * sizeof(radar3d::TileVertex);
  if (!tile->vertices || tile->vertexCount != vertices.size() || tile->vertices.Get()->bytes.size() != vertexBytes ||
      std::memcmp(tile->vertices.Get()->bytes.data(), vertices.data(), vertexBytes) != 0) {
    return "the tile's vertices were not made";
  }
  if (tile->positions.size() != vertices.size()) return "the tile's positions were not kept";
  if (tile->groups.size() != files.mesh.groups.size()) return "the tile's index groups were not made";
  for (size_t i = 0; i < tile->groups.size(); ++i) {
    const radar3d::TileGroup& group = tile->groups[i];
    const std::vector<uint32_t>& indices = files.mesh.groups[i].indices;
    const size_t bytes = indices.size() * sizeof(uint32_t);
    if (!group.indices || group.indexCount != indices.size() || group.indexCopy != indices ||
        group.indices.Get()->bytes.size() != bytes || std::memcmp(group.indices.Get()->bytes.data(), indices.data(), bytes) != 0) {
      return "a group's indices were not made";
    }
  }
  const radar3d::TileTextureData& texture = files.texture;
  if (!tile->texture || tile->texture.Get()->levels.empty()) return "the tile's texture was not made";
  const render::Surface& level = *tile->texture.Get()->levels[0];
  if (level.desc.width != texture.width || level.desc.height != texture.height) return "the tile's texture was not made";
  for (uint32_t row = 0; row < texture.height; ++row) {
    if (std::memcmp(level.pixels.data() + static_cast<size_t>(row) * level.pitch, &texture.pixels[row * texture.width],
                    texture.width * 4u) != 0) {
      return "the tile's texture was not filled";
    }
  }
  return nullptr;
}

void TileLoad(benchmark::State& state) {
  benchsupport::Goal(state, 2000);
  const std::string folder = OSTRELLE_TILE_SET;
  const std::string mesh = folder + "/4_-4.r3g", texture = folder + "/4_-4.r3a";
  TileFiles files;
  if (!ReadTileFiles(mesh, texture, files)) return state.SkipWithError("the tile's files could not be read");
  for (auto _ : state) {
    // A fresh device each time: the recording device keeps every object it ever made. It
    // keeps no records of the calls, which a real device does not make.
    state.PauseTiming();
    render::Device device;
    RenderDevice::CreateOwn(device, 64, 64);
    sim::SimRender::Of(device).KeepRecords(false);
    std::unique_ptr<radar3d::TileMesh> tile;
    state.ResumeTiming();
    const radar3d::TileRefusal refusal = radar3d::LoadTile(device, mesh, texture, tile);
    benchmark::DoNotOptimize(refusal);
    state.PauseTiming();
    // The tile the call made, held against its files: a load that stopped making it must not
    // pass as a faster one, whatever the call answered.
    const char* unmade = refusal != radar3d::TileRefusal::None ? "the tile did not load" : TileAsItsFiles(tile.get(), files);
    tile.reset();
    RenderDevice::DestroyOwn(device);
    state.ResumeTiming();
    if (unmade) {
      state.SkipWithError(unmade);
      break;
    }
  }
}
BENCHMARK(TileLoad)->Unit(benchmark::kMillisecond);

}  // namespace
