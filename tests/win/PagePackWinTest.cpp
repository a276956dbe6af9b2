// The browser's picture worker under wine64: a small page pack read as the phone reads it
// starts the worker on a real Windows thread, which opens WIC in its own apartment, sleeps
// on its wake-up event and serves each page asked for into the exchange's done slot. The
// test stops at the done slot: cutting the picture into tiles needs the game's textures,
// which only the native suite's simulated game has. The pack is read once per process and
// no other test here reads one.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "phone/apps/PagePack.h"
#include "tests/native/phone/apps/PngFixtures.h"
#include "tools/web/WebPackWriter.h"

namespace {

std::string PackPath() {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  return std::string(base) + "ostrelle-web-" + std::to_string(GetCurrentProcessId()) + ".dat";
}

// The fixture's PNG with its zlib stream's header broken: no decoder can inflate it.
std::vector<uint8_t> Corrupt(std::vector<uint8_t> png) {
  for (size_t i = 8; i + 8 < png.size(); ++i) {
    if (std::memcmp(&png[i], "IDAT", 4) == 0) {
      png[i + 4] = 0xFF;
      break;
    }
  }
  return png;
}

struct Done {
  int32_t index = -1;
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0;
};

// Asks for the page and waits (at most 20 s, a bound for a loaded machine, not a timing)
// until the worker's thread has put it in the done slot.
Done Ask(int32_t index) {
  EXPECT_FALSE(PagePack::RequestImage(index));
  Done done;
  for (int waited = 0; waited < 2000; ++waited) {
    done.index = PagePack::PeekDone(done.pixels, done.width, done.height);
    if (done.index == index) break;
    Sleep(10);
  }
  return done;
}

TEST(PagePackOnWindows, TheWorkerThreadServesEachPageOfAFixturePack) {
  const std::vector<pngfixture::Fixture> fixtures = pngfixture::Fixtures();
  std::vector<webpack::Page> pages;
  for (const pngfixture::Fixture& f : fixtures) {
    webpack::Page page;
    page.address = "fixture.sa/" + f.name;
    page.title = f.name;
    page.width = static_cast<uint16_t>(f.width);
    page.height = static_cast<uint16_t>(f.height);
    page.picture = f.png;
    pages.push_back(page);
  }
  webpack::Page broken = pages.front();
  broken.address = "fixture.sa/broken";
  broken.picture = Corrupt(fixtures.front().png);
  ASSERT_NE(broken.picture, fixtures.front().png);
  pages.push_back(broken);
  const std::string path = PackPath();
  ASSERT_TRUE(webpack::WriteFile(path, webpack::Write(pages, 2)));
  ASSERT_TRUE(PagePack::Load(path));
  ASSERT_EQ(PagePack::PageCount(), static_cast<int32_t>(pages.size()));

  for (size_t i = 0; i < fixtures.size(); ++i) {
    const pngfixture::Fixture& f = fixtures[i];
    const Done done = Ask(static_cast<int32_t>(i));
    ASSERT_EQ(done.index, static_cast<int32_t>(i)) << f.name << ": never served";
    EXPECT_EQ(done.width, static_cast<int32_t>(f.width)) << f.name;
    EXPECT_EQ(done.height, static_cast<int32_t>(f.height)) << f.name;
    EXPECT_EQ(done.pixels, f.bgra) << f.name;
  }
  // The broken picture is served too, as a failed one: no pixels, and the worker goes on.
  const int32_t last = static_cast<int32_t>(fixtures.size());
  const Done failed = Ask(last);
  ASSERT_EQ(failed.index, last) << "the broken picture was never served";
  EXPECT_TRUE(failed.pixels.empty());
  EXPECT_EQ(failed.width, 0);
  EXPECT_EQ(failed.height, 0);
  const Done again = Ask(0);
  ASSERT_EQ(again.index, 0);
  EXPECT_EQ(again.pixels, fixtures.front().bgra);
  // The worker keeps its own handle on the pack for the run: the file stays.
}

}  // namespace
