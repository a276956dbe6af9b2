// Index
//   [SECTION] Loading
//   [SECTION] Sampling
#include "phone/shell/SignalGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "data/LittleEndian.h"
#include "host/Log.h"
#include "host/Platform.h"

namespace {

using LittleEndian::I32;

SignalGrid g_grid;

// The header as the file gives it, or false when it is not one this reads. The file may be
// a player's own beside the game, so every size is checked before it is used: a grid of no
// cells or a negative count is no grid file at all.
struct Header {
  int32_t originX, originY, cellSize, width, height, gridCount;
};

bool ReadHeader(FILE* file, uint64_t fileSize, Header& header) {
  uint8_t bytes[SignalGrid::kHeaderSize];
  if (fileSize < SignalGrid::kHeaderSize || !Platform::ReadAt(file, 0, bytes, sizeof bytes)) return false;
  if (std::memcmp(bytes, "OSIG", 4) != 0 || static_cast<uint32_t>(I32(bytes + 4)) != SignalGrid::kVersion) {
    return false;
  }
  header = {I32(bytes + 8), I32(bytes + 12), std::max(I32(bytes + 16), 1), I32(bytes + 20), I32(bytes + 24),
            I32(bytes + 28)};
  return header.width > 0 && header.height > 0 && header.gridCount >= 0;
}

enum class Found { Grid, NoGrid, Unreadable };

// Walks the entries for the one named wanted (8 bytes, NUL-padded) and reads its cells. An
// entry that would run past the end of the file ends the walk.
Found FindGrid(FILE* file, uint64_t fileSize, const Header& header, const char (&wanted)[SignalGrid::kNameSize],
               std::vector<uint8_t>& cells) {
  const uint64_t cellCount = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
  const uint64_t entrySize = SignalGrid::kNameSize + cellCount;
  uint64_t at = SignalGrid::kHeaderSize;
  for (int32_t i = 0; i < header.gridCount && entrySize <= fileSize - at; ++i, at += entrySize) {
    char name[SignalGrid::kNameSize];
    if (!Platform::ReadAt(file, at, name, sizeof name)) return Found::Unreadable;
    if (std::memcmp(name, wanted, sizeof name) != 0) continue;
    try {
      cells.resize(static_cast<size_t>(cellCount));
    } catch (const std::bad_alloc&) {
      return Found::Unreadable;  // larger than the game's address space has room for
    }
    return Platform::ReadAt(file, at + SignalGrid::kNameSize, cells.data(), cells.size()) ? Found::Grid
                                                                                         : Found::Unreadable;
  }
  return Found::NoGrid;
}

}  // namespace

SignalGrid& SignalGrid::Get() { return g_grid; }

void SignalGrid::Reset() { g_grid = SignalGrid{}; }

// [SECTION] Loading

bool SignalGrid::Load(const std::string& path, bool kestmoor) {
  g_grid = SignalGrid{};
  const char* wantedText = kestmoor ? "kestmoor" : "stock";
  char wanted[kNameSize] = {};
  std::memcpy(wanted, wantedText, std::min<size_t>(std::strlen(wantedText), kNameSize));

  FILE* file = nullptr;
  uint64_t fileSize = 0;
  Header header{};
  std::vector<uint8_t> cells;
  Found found = Found::Unreadable;
  if (Platform::OpenForReading(path, file) == Platform::OpenResult::Opened && Platform::FileSize(file, fileSize) &&
      ReadHeader(file, fileSize, header)) {
    found = FindGrid(file, fileSize, header, wanted, cells);
  }
  if (file) std::fclose(file);

  if (found == Found::Unreadable) {
    Log::Print("signal: no ostrelle-signal.bin - full signal everywhere");
    return false;
  }
  if (found == Found::NoGrid) {
    Log::Print("signal: no %s grid in ostrelle-signal.bin - full signal everywhere", wantedText);
    return false;
  }
  g_grid.originX = header.originX;
  g_grid.originY = header.originY;
  g_grid.cellSize = header.cellSize;
  g_grid.width = header.width;
  g_grid.height = header.height;
  g_grid.cells = std::move(cells);
  g_grid.loaded = true;
  Log::Print("signal: %s masts, %d x %d cells", wantedText, header.width, header.height);
  return true;
}

// [SECTION] Sampling

float SignalGrid::Sample(float x, float y) {
  const SignalGrid& grid = g_grid;
  const double cell = grid.cellSize;
  double fx = (static_cast<double>(x) - grid.originX) / cell - 0.5;
  double fy = (grid.originY - static_cast<double>(y)) / cell - 0.5;  // rows grow southwards
  if (!std::isfinite(fx) || !std::isfinite(fy)) return kNoSignal;
  // Beyond a cell past the edge every corner is outside already; held there, a point far
  // off the map cannot overflow the cell index.
  fx = std::clamp(fx, -2.0, grid.width + 1.0);
  fy = std::clamp(fy, -2.0, grid.height + 1.0);
  const double floorX = std::floor(fx), floorY = std::floor(fy);
  const int32_t ix = static_cast<int32_t>(floorX), iy = static_cast<int32_t>(floorY);
  const double tx = fx - floorX, ty = fy - floorY;
  const auto at = [&](int32_t cx, int32_t cy) -> double {
    if (cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height) return kNoSignal;
    return grid.cells[static_cast<size_t>(cy) * static_cast<size_t>(grid.width) + static_cast<size_t>(cx)];
  };
  const double north = (1.0 - tx) * at(ix, iy) + tx * at(ix + 1, iy);
  const double south = (1.0 - tx) * at(ix, iy + 1) + tx * at(ix + 1, iy + 1);
  return static_cast<float>(north * (1.0 - ty) + south * ty);
}
