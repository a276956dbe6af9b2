// A map picture made up from a view: the light ground of a town, a street every 100 world
// units and a darker block every 500, drawn for the centre and distance a map provider is
// asked for. Header only, so that the simulated radar plug-in and the Windows test program
// (which has no simulated game) draw the same picture.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace sim {

// width x height pixels, 0xAARRGGBB, alpha 255 (as the radar hands its picture out).
inline std::vector<uint32_t> MapPicture(float centreX, float centreY, float distance, uint32_t width, uint32_t height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // The picture's height spans a 60-degree view at that distance.
  const float unitsPerPixel = height ? 2.0f * distance * std::tan(0.5236f) / static_cast<float>(height) : 1.0f;
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t column = 0; column < width; ++column) {
      const float wx = centreX + (static_cast<float>(column) - width * 0.5f) * unitsPerPixel;
      const float wy = centreY - (static_cast<float>(row) - height * 0.5f) * unitsPerPixel;
      const float streetX = std::fabs(std::remainder(wx, 100.0f));
      const float streetY = std::fabs(std::remainder(wy, 100.0f));
      const bool park = std::fmod(std::floor(wx / 500.0f) + std::floor(wy / 500.0f), 2.0f) == 0.0f;
      uint32_t colour = park ? 0xFFB8D8A8 : 0xFFE8E4DC;
      if (streetX < 2.0f * unitsPerPixel + 3.0f || streetY < 2.0f * unitsPerPixel + 3.0f) colour = 0xFFFFFFFF;
      if (streetX < 1.5f || streetY < 1.5f) colour = 0xFFF2C14E;
      pixels[static_cast<size_t>(row) * width + column] = colour;
    }
  }
  return pixels;
}

}  // namespace sim
