// The photos' tests: photos written into folders as the game writes them (JPEG, a made-up
// scene) or as plain pictures with known colours (PNG, read back exactly), their write
// times set, and a crop thread that starts only when the test lets it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/PictureDecoder.h"
#include "phone/apps/PhotoCropper.h"
#include "sim/SimImaging.h"
#include "tests/native/TestSupport.h"
#include "tools/picture/Picture.h"

namespace testsupport {

// A photo of width x height at path, written second seconds after a fixed moment.
inline void WritePhoto(const std::string& path, int width, int height, int second, uint32_t seed = 1) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(sim::WriteJpeg(path, width, height, sim::MakePhoto(width, height, seed))) << path;
  const auto moment = std::filesystem::file_time_type(std::chrono::seconds(1800000000 + second));
  std::filesystem::last_write_time(path, moment);
}

// A PNG of vertical bands: columns [0, cuts[0]) in colours[0], [cuts[0], cuts[1]) in
// colours[1], and so on; the last colour runs to the right edge.
inline void WriteBands(const std::string& path, int width, int height, const std::vector<int>& cuts,
                       const std::vector<uint32_t>& colours) {
  Picture::Image image(width, height, colours.back());
  for (int x = 0; x < width; ++x) {
    size_t band = 0;
    while (band < cuts.size() && x >= cuts[band]) ++band;
    for (int y = 0; y < height; ++y) image.argb[static_cast<size_t>(y) * width + x] = colours[band];
  }
  std::string error;
  ASSERT_TRUE(Picture::WritePng(image, path, false, error)) << error;
}

// The picture at path decoded whole; width 0 when it does not decode.
inline PictureDecoder::Picture ReadBack(const std::string& path) {
  PictureDecoder::Picture picture;
  if (!PictureDecoder::DecodeFile(path, 1 << 14, picture)) picture = {};
  return picture;
}

// The pixel at (x, y) of a decoded picture as 0xAARRGGBB.
inline uint32_t PixelAt(const PictureDecoder::Picture& picture, uint32_t x, uint32_t y) {
  const uint8_t* p = picture.pixels.data() + (size_t{y} * picture.width + x) * 4;
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// A crop thread held back: the starter keeps what it was asked to run, and the test runs it
// when it chooses, on its own thread. One held thread at a time.
struct HeldCrop {
  static uint32_t (*&Procedure())(void*) {
    static uint32_t (*procedure)(void*) = nullptr;
    return procedure;
  }
  static void*& Argument() {
    static void* argument = nullptr;
    return argument;
  }
  static bool& Refuse() {
    static bool refuse = false;
    return refuse;
  }
  static bool Starter(uint32_t (*procedure)(void*), void* argument) {
    if (Refuse()) return false;
    Procedure() = procedure;
    Argument() = argument;
    return true;
  }
  HeldCrop() {
    Procedure() = nullptr;
    Refuse() = false;
    PhotoCropper::SetThreadStarter(Starter);
  }
  ~HeldCrop() { PhotoCropper::SetThreadStarter(nullptr); }
  bool Waiting() const { return Procedure() != nullptr; }
  // The held thread runs to its end.
  void Run() {
    ASSERT_NE(Procedure(), nullptr);
    uint32_t (*procedure)(void*) = Procedure();
    Procedure() = nullptr;
    procedure(Argument());
  }
};

}  // namespace testsupport
