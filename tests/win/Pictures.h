// Pictures the Windows drawing tests keep for people to look at: PNG files in the
// "pictures" folder of the test's working folder (build/win64/pictures under ctest).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/Render.h"

namespace wintest {

// One channel of an ARGB colour: shift 0 blue, 8 green, 16 red.
inline int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }
// Red, green and blue each within tolerance of the expected colour's (alpha not compared).
::testing::AssertionResult NearColour(uint32_t actual, uint32_t expected, int tolerance = 4);

// Writes width x height pixels (32-bit AARRGGBB words, rows top to bottom) as
// pictures/<name>.png; false when the file could not be written.
bool SavePicture(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// The pixels of a render-target texture's first level as GetRenderTargetData hands them to
// system memory, width x height, rows top to bottom; empty when they cannot be read.
std::vector<uint32_t> ReadTarget(render::Device& device, render::Texture* target, uint32_t width, uint32_t height);

}  // namespace wintest
