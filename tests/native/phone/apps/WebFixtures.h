// The browser's tests: small page packs written with the build's own writer, pictures of
// known colours, and a game in which the pack is read with its picture worker held back (the
// test runs the worker's steps by hand) or running on the simulated clock. The pack is read
// once per process: run each test in a game process of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "phone/apps/PagePack.h"
#include "tests/native/TestSupport.h"
#include "tests/native/phone/shell/WidgetFixtures.h"
#include "tools/picture/Picture.h"
#include "tools/web/WebPackWriter.h"

namespace testsupport {

// A PNG of width x height: each row y in colour(y) (0xAARRGGBB), its last column in edge.
inline std::vector<uint8_t> Png(const TempDir& dir, int width, int height, uint32_t top, uint32_t bottom,
                                uint32_t edge) {
  Picture::Image image(width, height, top);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.argb[static_cast<size_t>(y) * width + x] = x == width - 1 ? edge : (y < height / 2 ? top : bottom);
    }
  }
  const std::string path = dir / "picture.png";
  std::string error;
  EXPECT_TRUE(Picture::WritePng(image, path, true, error)) << error;
  const std::string bytes = ReadFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline webpack::Page WebPage(std::string address, std::string title, std::vector<webpack::Link> links = {}) {
  webpack::Page page;
  page.address = std::move(address);
  page.title = std::move(title);
  page.width = 4;
  page.height = 4;
  page.links = std::move(links);
  return page;
}

// The worker's thread held back: the test runs its steps.
inline bool HoldWorker(uint32_t (*)(void*), void*) { return true; }

// A widget game with a page pack beside it.
struct WebGame : WidgetGame {
  std::string pack = dir / "ostrelle-web.dat";

  // Without a device the simulated game keeps no text of the device's calls (a frame's
  // allocations are then the plug-in's alone) and has no scissor.
  explicit WebGame(bool heldWorker, bool device = true) : WidgetGame(device) {
    if (heldWorker) PagePack::SetWorkerStarter(HoldWorker);
  }
  bool Load(const std::vector<webpack::Page>& pages, uint32_t version = 2) {
    const std::vector<uint8_t> bytes = webpack::Write(pages, version);
    EXPECT_TRUE(webpack::WriteFile(pack, bytes));
    return PagePack::Load(pack);
  }
  // The log after the set-up's lines.
  std::vector<std::string> WebLines() const { return Lines(); }
};

}  // namespace testsupport
