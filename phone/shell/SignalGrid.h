// How good the phone's signal is across the map: a grid of signal losses read once from
// "ostrelle-signal.bin" when the phone is made ready, sampled every frame by the signal
// model (phone/shell/SignalModel.h).
//
// The file, all integers little-endian and signed unless said:
//   "OSIG", version 1 (unsigned), origin x (the west edge of column 0), origin y (the north
//   edge of row 0), cell size in world units (below 1 reads as 1), width and height in
//   cells, grid count; then per grid 8 bytes of name, NUL-padded (compared over all 8, so an
//   8-character name has no terminator), and width x height cell bytes, row 0 northmost,
//   each row west to east. A cell is a loss: 0 the best signal, 255 none. Every grid of a
//   file shares the header's origin, cell size and size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SignalGrid {
  bool operator==(const SignalGrid&) const = default;
  static constexpr uint32_t kVersion = 1;
  static constexpr uint32_t kHeaderSize = 32;
  static constexpr uint32_t kNameSize = 8;
  static constexpr uint8_t kNoSignal = 255;

  int32_t originX = 0;
  int32_t originY = 0;
  int32_t cellSize = 100;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> cells;  // width x height, row by row from the north
  bool loaded = false;

  // The one grid; unloaded until Load succeeds.
  static SignalGrid& Get();
  // Unloaded again, as at load.
  static void Reset();

  // Reads the grid named "kestmoor" (kestmoor: KMCore.asi lies in the game folder) or
  // "stock" from the file at path. False, with one log line, when the file is missing or
  // malformed or holds no such grid; the grid then stays unloaded (full signal everywhere).
  static bool Load(const std::string& path, bool kestmoor);

  // The loss at a world point, bilinear between cell centres; a cell outside the grid
  // counts as 255, so the signal fades out over the half cell beyond the edge.
  static float Sample(float x, float y);
};
