// The simulated system's imaging component (sim/SimImaging.cpp plays WIC's side of
// data/PictureDecoder natively), and photos for the tests and the runner to lay in the
// game's gallery: a made-up scene, written as the game writes its photos, as JPEG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// A scene of width x height pixels (rows top down, 0xAARRGGBB): a sky, a sun, a skyline and
// a street, its colours and shapes chosen by seed.
std::vector<uint32_t> MakePhoto(int width, int height, uint32_t seed);
// argb (rows top down, 0xAARRGGBB) as a JPEG of quality 92; false when it cannot be written.
bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

}  // namespace sim
