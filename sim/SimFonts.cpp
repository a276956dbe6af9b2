#include "sim/SimFonts.h"

namespace sim::SimFonts {
namespace {

constexpr unsigned char kFirst = 0x20, kLast = 0x7D;

// Each face's advance of every character from blank to '}', at a line 18 pixels high,
// doubled: the font's x scale is half its y scale when a text keeps its face's proportions
// (the draw kit's width ratio of 0.5), so twice the advance at scale 1 is the advance.
// Rounded to whole pixels, as the game's table holds whole numbers.
constexpr uint8_t kSerifBold[kLast - kFirst + 1] = {
    11, 13, 16, 26, 21, 29, 28, 9,  14, 14, 16, 26, 11, 13, 11, 11, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 11, 11, 26, 26, 26, 18, 31, 24, 26, 24, 27, 23, 22, 26, 29, 14, 14, 27, 22, 34, 28, 27,
    23, 27, 25, 22, 23, 27, 24, 34, 24, 22, 22, 14, 11, 14, 26, 15, 15, 20, 21, 19, 21, 19, 13, 21,
    22, 12, 11, 21, 12, 32, 22, 20, 21, 21, 16, 17, 14, 22, 18, 26, 18, 18, 17, 20, 11, 20};
constexpr uint8_t kSans[kLast - kFirst + 1] = {
    10, 12, 14, 26, 20, 29, 24, 9,  12, 12, 15, 26, 10, 11, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20,
    20, 20, 10, 10, 26, 26, 26, 16, 31, 21, 21, 22, 24, 20, 18, 24, 23, 9,  9,  20, 17, 27, 23, 24,
    19, 24, 21, 20, 19, 23, 21, 31, 21, 19, 21, 12, 10, 12, 26, 15, 15, 19, 20, 17, 20, 19, 11, 20,
    20, 9,  9,  18, 9,  30, 20, 19, 20, 20, 13, 16, 12, 20, 18, 25, 18, 18, 16, 20, 10, 20};
constexpr uint8_t kSansBold[kLast - kFirst + 1] = {
    11, 14, 16, 26, 22, 31, 27, 9,  14, 14, 16, 26, 12, 13, 12, 11, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 12, 12, 26, 26, 26, 18, 31, 24, 24, 23, 26, 21, 21, 25, 26, 12, 12, 24, 20, 31, 26, 26,
    23, 26, 24, 22, 21, 25, 24, 34, 24, 22, 22, 14, 11, 14, 26, 15, 15, 21, 22, 18, 22, 21, 13, 22,
    22, 11, 11, 21, 11, 32, 22, 21, 22, 22, 15, 18, 15, 22, 20, 29, 20, 20, 18, 22, 11, 22};

constexpr const uint8_t* kWidths[kCount] = {kSerifBold, kSans, kSansBold, kSansBold};
constexpr const char* kFaces[kCount] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

uint16_t Known(uint16_t font) { return font < kCount ? font : 1; }

}  // namespace

float CharWidth(uint16_t font, unsigned char c, bool proportional) {
  if (c < kFirst || c > kLast) return 0.0f;
  return proportional ? static_cast<float>(kWidths[Known(font)][c - kFirst]) : kFixedWidth;
}

const char* FacePath(uint16_t font) { return kFaces[Known(font)]; }

}  // namespace sim::SimFonts
