// Pictures the Windows drawing tests draw with and keep for people to look at: textures made
// from pixels or from a texture dictionary the build made, a quad of plain colours, the
// target's pixels read back, and PNG files in the "pictures" folder of the test's working
// folder (build/win64/pictures under ctest).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/Render.h"
#include "tools/txd/TxdFormat.h"

namespace wintest {

// One channel of an ARGB colour: shift 0 blue, 8 green, 16 red.
inline int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }
// Red, green and blue each within tolerance of the expected colour's (alpha not compared).
::testing::AssertionResult NearColour(uint32_t actual, uint32_t expected, int tolerance = 4);

// A managed A8R8G8B8 texture of the picture's levels (each a level of the chain, packed
// rows), or of one level of width x height pixels; empty when it cannot be made or filled.
render::Com<render::Texture> Upload(render::Device& device, const Txd::Texture& picture);
render::Com<render::Texture> Upload(render::Device& device, uint32_t width, uint32_t height,
                                    const std::vector<uint32_t>& pixels);
// The texture dictionary in the file; false, with the test failed by the reader's reason,
// when it does not read.
bool ReadDictionary(const char* path, Txd::Dictionary& dictionary);
// A quad over the rectangle's corners as given, its top edge of one colour and its bottom
// edge of the other, through a fixed-function stage that takes the vertex colour; the
// render states are the caller's.
void ColourQuad(render::Device& device, float left, float top, float right, float bottom, uint32_t topColour,
                uint32_t bottomColour);

// Writes width x height pixels (32-bit AARRGGBB words, rows top to bottom) as
// pictures/<name>.png; false when the file could not be written.
bool SavePicture(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// The pixels of a render-target texture's first level as GetRenderTargetData hands them to
// system memory, width x height, rows top to bottom; empty when they cannot be read.
std::vector<uint32_t> ReadTarget(render::Device& device, render::Texture* target, uint32_t width, uint32_t height);

}  // namespace wintest
