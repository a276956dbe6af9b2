// The Photos app: the gallery listed from the game's folder and its "* User Files"
// siblings, newest first; the albums and the wallpaper preview; the Camera Roll loading two
// thumbnails a frame for the cells on screen only; the viewer's paging, position and
// deletion to the Recycle Bin. Screens are drawn one frame at a time in the router's fixture;
// the textures' lifetime and a crop's end are played in whole sessions.
//
// Index
//   [SECTION] The gallery
//   [SECTION] Albums and wallpapers
//   [SECTION] The Camera Roll
//   [SECTION] The viewer
//   [SECTION] Sessions
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "host/Log.h"
#include "phone/apps/PhotosApp.h"
#include "phone/kit/PhoneUi.h"
#include "phone/kit/Pictures.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/phone/apps/PhotoFixtures.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/RouterFixtures.h"

using testsupport::FindRect;
using testsupport::FindText;
using testsupport::HeldCrop;
using testsupport::PhoneSession;
using testsupport::RouterGame;
using testsupport::Tap;
using testsupport::TempDir;
using testsupport::WritePhoto;

namespace {

// [SECTION] The gallery

// A game whose user files folder is named as the game names it on Windows, so that the
// folders beside it can be its siblings.
struct GalleryGame {
  TempDir dir;
  std::string user = dir / "GTA San Andreas User Files";
  sim::SimGame game{Options()};

  GalleryGame() {
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    EXPECT_TRUE(Host::CheckExecutable());
  }
  sim::Options Options() const {
    sim::Options options = testsupport::InFolder(dir);
    options.userDir = user;
    return options;
  }
};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread); the photo cropper's thread outlives a test.
TEST(Gallery, TheGamesFolderAndItsSiblingsAreMergedByTime) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    GalleryGame g;
    WritePhoto(g.user + "/Gallery/gallery1.jpg", 16, 12, 100);
    WritePhoto(g.user + "/Gallery/gallery3.jpg", 16, 12, 300);
    WritePhoto(g.dir / "Second User Files/Gallery/gallery2.jpg", 16, 12, 200);
    WritePhoto(g.dir / "Second User Files/Gallery/gallery0.jpg", 16, 12, 300);  // as new as gallery3: by path
    WritePhoto(g.dir / "Saves/Gallery/elsewhere.jpg", 16, 12, 400);            // no "* User Files"
    WritePhoto(g.user + "/Gallery/notes.txt", 16, 12, 500);                    // no .jpg
    std::filesystem::create_directories(g.dir / "Empty User Files");            // no Gallery inside
    const std::string game = g.user + "\\Gallery\\", second = g.dir / "Second User Files\\Gallery\\";
    EXPECT_EQ(PhotosApp::GalleryFolder(), game);
    EXPECT_EQ(PhotosApp::GalleryFolders(), (std::vector<std::string>{game, second}));
    PhotosApp::ListGallery();
    EXPECT_EQ(g_gallery.galleryFiles, (std::vector<std::string>{game + "gallery3.jpg", second + "gallery0.jpg",
                                                              second + "gallery2.jpg", game + "gallery1.jpg"}));
  });
}

TEST(Gallery, TheGamesFolderUnderAnotherCaseIsListedOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    GalleryGame g;
    WritePhoto(g.user + "/Gallery/gallery1.jpg", 16, 12, 100);
    // The same folder by another name, as a case-blind file system would show it.
    std::filesystem::create_directory_symlink(g.user, g.dir / "gta san andreas USER FILES");
    EXPECT_EQ(PhotosApp::GalleryFolders().size(), 1u);
    PhotosApp::ListGallery();
    EXPECT_EQ(g_gallery.galleryFiles, std::vector<std::string>{g.user + "\\Gallery\\gallery1.jpg"});
  });
}

TEST(Gallery, NoFolderMeansNoPhotos) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    GalleryGame g;
    g_gallery.galleryFiles = {"stale.jpg"};
    PhotosApp::ListGallery();
    EXPECT_TRUE(g_gallery.galleryFiles.empty());
  });
}

// [SECTION] Albums and wallpapers

TEST(Wallpapers, HaveTheirTitlesAndSprites) {
  EXPECT_STREQ(PhotosApp::WallpaperTitle(0), "Santa Maria Beach");
  EXPECT_STREQ(PhotosApp::WallpaperTitle(13), "Suxxx");
  EXPECT_STREQ(PhotosApp::WallpaperTitle(26), "City Skyline 2");
  EXPECT_STREQ(PhotosApp::WallpaperTitle(27), "");
  EXPECT_STREQ(PhotosApp::WallpaperTitle(-1), "");
  char name[16];
  PhotosApp::WallpaperSprite(26, name, sizeof name);
  EXPECT_STREQ(name, "wall_26");
}

TEST(Albums, MarkTheCurrentWallpaperAndOpenItsPreview) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    g_phone.screen = ScreenId::Albums;
    r.Frame();
    PhotosApp::Albums();
    const sim::DisplayList list = r.List();
    const sim::DrawItem* current = FindRect(list, 6.5f, 64 + 82 + 153.5f, 98, 2);  // tile 3's top edge
    const sim::DrawItem* other = FindRect(list, 111, 64 + 82, 98, 2);             // tile 1's
    ASSERT_NE(current, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(current->colour, Shell().theme.accent);
    EXPECT_EQ(other->colour, 0xFF000000u);
    EXPECT_NE(FindText(list, "Wallpapers"), nullptr);
    r.Frame(Tap(160, 64 + 82 + 153.5f + 70));  // tile 4
    PhotosApp::Albums();
    EXPECT_EQ(g_gallery.wallpaperPreview, 4);
    EXPECT_EQ(g_phone.screen, ScreenId::SetWallpaper);
  });
}

TEST(Albums, TheCameraRollRowListsAfresh) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    g_phone.screen = ScreenId::Albums;
    g_gallery.galleryListedTick = 5;
    r.Frame(Tap(160, 88));
    PhotosApp::Albums();
    EXPECT_EQ(g_phone.screen, ScreenId::CameraRoll);
    EXPECT_EQ(g_gallery.galleryListedTick, 0u);
  });
}

struct WallpaperCase {
  const char* name;
  float tapX;
  int32_t stored;
  ScreenId screen;
  bool saved;
};

const WallpaperCase kWallpaperChoices[] = {
    {"Set Wallpaper saves the choice and goes home", 238, 7, ScreenId::Home, true},
    {"Cancel goes back to the albums without saving", 82, 3, ScreenId::Albums, false},
};

class WallpaperPreview : public ::testing::TestWithParam<WallpaperCase> {};

TEST_P(WallpaperPreview, Answers) {
  const WallpaperCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    RouterGame r;
    PhoneStore::SetPath(r.dir / "ostrelle-phone.dat");
    g_phone.screen = ScreenId::SetWallpaper;
    g_gallery.wallpaperPreview = 7;
    r.Frame();
    PhotosApp::SetWallpaper();
    EXPECT_NE(FindText(r.List(), "Ganton Corner"), nullptr);
    r.Frame(Tap(c.tapX, 447));
    PhotosApp::SetWallpaper();
    EXPECT_EQ(PhoneStore::Get().wallpaper, c.stored);
    EXPECT_EQ(g_phone.screen, c.screen);
    EXPECT_EQ(std::filesystem::exists(r.dir / "ostrelle-phone.dat"), c.saved);
    if (c.saved) {
      EXPECT_NE(testsupport::ReadFile(r.dir / "ostrelle-phone.dat").find("\nwallpaper\t7"), std::string::npos);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, WallpaperPreview, ::testing::ValuesIn(kWallpaperChoices),
                         testsupport::RowName<WallpaperCase>);

// [SECTION] The Camera Roll

// count photos in the router fixture's gallery, the newest first by name ("photo00.jpg" is
// the newest).
std::string Gallery(const RouterGame& r) { return r.dir / "user/Gallery/"; }

void FillGallery(const RouterGame& r, int count) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo%02d.jpg", i);
    WritePhoto(Gallery(r) + name, 40, 30, 1000 - i, static_cast<uint32_t>(i));
  }
}

size_t Loaded() { return g_gallery.rollThumbnails.size(); }

// The app's lines in the log (not the fixture's set-up).
std::vector<std::string> PhotoLines(const RouterGame& r) {
  std::vector<std::string> lines;
  for (const std::string& line : r.Lines()) {
    if (line.rfind("phone: ", 0) == 0 || line.rfind("picture: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(CameraRoll, LoadsTwoThumbnailsAFrameAndKeepsFailures) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    FillGallery(r, 6);
    testsupport::WriteFile(Gallery(r) + "photo99.jpg", "no photo");  // the oldest
    g_phone.screen = ScreenId::CameraRoll;
    const size_t expected[] = {2, 4, 6, 7, 7, 7};
    for (const size_t count : expected) {
      r.Frame();
      PhotosApp::CameraRoll();
      EXPECT_EQ(Loaded(), count);
    }
    ASSERT_EQ(g_gallery.galleryFiles.size(), 7u);
    const PictureTexture& failed = g_gallery.rollThumbnails[g_gallery.galleryFiles.back()];
    EXPECT_EQ(failed.texture, 0u);
    EXPECT_EQ(g_gallery.rollThumbnails[g_gallery.galleryFiles.front()].width, 40);
    EXPECT_EQ(PhotoLines(r), std::vector<std::string>{"picture: could not read " + g_gallery.galleryFiles.back()})
        << "read once, not every frame";
    // The cell of the picture that failed is PanelDark; the others are pictures.
    const sim::DisplayList list = r.List();
    const sim::DrawItem* cell = FindRect(list, 4 + 2 * 79, 70 + 79, 75, 75);  // the seventh
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->colour, Shell().theme.panelDark);
  });
}

TEST(CameraRoll, LoadsNothingForCellsOffScreen) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    FillGallery(r, 40);
    g_phone.screen = ScreenId::CameraRoll;
    for (int i = 0; i < 30; ++i) {
      r.Frame();
      PhotosApp::CameraRoll();
    }
    // Rows from y 70 in steps of 79: the sixth starts at 465, the seventh below the screen.
    EXPECT_EQ(Loaded(), 24u);
    EXPECT_EQ(g_gallery.rollThumbnails.count(g_gallery.galleryFiles[24]), 0u);
  });
}

TEST(CameraRoll, WithoutPhotosSaysSo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    g_phone.screen = ScreenId::CameraRoll;
    r.Frame();
    PhotosApp::CameraRoll();
    EXPECT_NE(FindText(r.List(), "No Photos"), nullptr);
  });
}

TEST(CameraRoll, ACellOpensTheViewerAndTheCameraButtonTheCamera) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    FillGallery(r, 6);
    g_phone.screen = ScreenId::CameraRoll;
    r.Frame();
    PhotosApp::CameraRoll();
    r.Frame(Tap(4 + 79 + 30, 70 + 79 + 30));  // the sixth
    PhotosApp::CameraRoll();
    EXPECT_EQ(g_gallery.viewerIndex, 5);
    EXPECT_EQ(g_phone.screen, ScreenId::PhotoViewer);
    g_phone.screen = ScreenId::CameraRoll;
    r.Frame(Tap(294, 42));
    PhotosApp::CameraRoll();
    EXPECT_EQ(g_phone.screen, ScreenId::Camera);
  });
}

// Once its thumbnails are in, a frame of the roll - and of the viewer once its photo is -
// allocates nothing (the listing every 3 s and the loads are the named moments that do).
TEST(CameraRoll, ASteadyFrameAllocatesNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    r.game.Device().Render().KeepRecords(false);  // the simulated device's own notes of the clips
    FillGallery(r, 6);
    g_phone.screen = ScreenId::CameraRoll;
    for (int frame = 0; frame < 8; ++frame) {
      r.Frame();
      const uint64_t before = AllocationCounter::Count();
      PhotosApp::CameraRoll();
      PhoneCanvas::FlushText();
      const uint64_t allocations = AllocationCounter::Count() - before;
      if (frame >= 4) {
        EXPECT_EQ(allocations, 0u) << "roll frame " << frame;
      }
    }
    g_phone.screen = ScreenId::PhotoViewer;
    g_gallery.viewerIndex = 2;
    for (int frame = 0; frame < 4; ++frame) {
      r.Frame();
      const uint64_t before = AllocationCounter::Count();
      PhotosApp::Viewer();
      PhoneCanvas::FlushText();
      const uint64_t allocations = AllocationCounter::Count() - before;
      if (frame >= 2) {
        EXPECT_EQ(allocations, 0u) << "viewer frame " << frame;
      }
    }
  });
}

// [SECTION] The viewer

struct PageCase {
  const char* name;
  int count, index;
  float tapX;  // 52 the "<" button (back, older), 268 the ">" one (forward, newer)
  int after;
};

const PageCase kPages[] = {
    {"back goes to an older photo", 3, 0, 52, 1},
    {"back wraps from the oldest to the newest", 3, 2, 52, 0},
    {"forward goes to a newer photo", 3, 2, 268, 1},
    {"forward wraps from the newest to the oldest", 3, 0, 268, 2},
    {"one photo stays put going back", 1, 0, 52, 0},
    {"one photo stays put going forward", 1, 0, 268, 0},
};

class ViewerPaging : public ::testing::TestWithParam<PageCase> {};

TEST_P(ViewerPaging, Wraps) {
  const PageCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    RouterGame r;
    FillGallery(r, c.count);
    PhotosApp::ListGallery();
    g_phone.screen = ScreenId::PhotoViewer;
    g_gallery.viewerIndex = c.index;
    r.Frame(Tap(c.tapX, 452));
    PhotosApp::Viewer();
    EXPECT_EQ(g_gallery.viewerIndex, c.after);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPaging, ::testing::ValuesIn(kPages), testsupport::RowName<PageCase>);

TEST(Viewer, ShowsThePhotoFittedAndItsPlaceCountedFromTheOldest) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    FillGallery(r, 5);
    PhotosApp::ListGallery();
    g_phone.screen = ScreenId::PhotoViewer;
    g_gallery.viewerIndex = 3;
    r.Frame();
    PhotosApp::Viewer();
    const sim::DisplayList list = r.List();
    EXPECT_NE(FindText(list, "2 of 5"), nullptr);
    EXPECT_EQ(g_gallery.viewerPath, g_gallery.galleryFiles[3]);
    EXPECT_EQ(g_gallery.viewerPicture.width, 40);
    // 40 x 30: 320 wide and 240 high, centred.
    EXPECT_NE(testsupport::FindBox(list, sim::DrawOp::Sprite, 0, 120, 320, 240), nullptr);
  });
}

TEST(Viewer, WithoutAPhotoAtItsIndexGoesToTheRoll) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    FillGallery(r, 2);
    PhotosApp::ListGallery();
    g_phone.screen = ScreenId::PhotoViewer;
    r.Frame();
    PhotosApp::Viewer();  // viewerIndex is -1 until a cell is chosen
    EXPECT_EQ(g_phone.screen, ScreenId::CameraRoll);
    EXPECT_TRUE(r.List().items.empty());
  });
}

struct DeleteCase {
  const char* name;
  int count, index;
  int32_t refusal;  // the shell's answer; 0 moves the photo
  int after;        // the viewer's index afterwards
  ScreenId screen;
};

const DeleteCase kDeletes[] = {
    {"deleting the oldest shows the new oldest", 3, 2, 0, 1, ScreenId::PhotoViewer},
    {"deleting one between shows the next older", 3, 1, 0, 1, ScreenId::PhotoViewer},
    {"deleting the last photo leaves the roll empty", 1, 0, 0, 0, ScreenId::CameraRoll},
    {"a refused move is logged and the photo stays", 3, 1, 120, 1, ScreenId::PhotoViewer},
};

class ViewerDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(ViewerDelete, MovesThePhotoToTheRecycleBin) {
  const DeleteCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    RouterGame r;
    r.game.Process().RefuseRecycling(c.refusal);
    FillGallery(r, c.count);
    PhotosApp::ListGallery();
    const std::vector<std::string> before = g_gallery.galleryFiles;
    const std::string photo = before[static_cast<size_t>(c.index)];
    g_phone.screen = ScreenId::PhotoViewer;
    g_gallery.viewerIndex = c.index;
    r.Frame(Tap(294, 42));  // the trash glyph
    PhotosApp::Viewer();
    ASSERT_TRUE(g_gallery.confirmDelete);
    for (int i = 0; i < 10; ++i) {  // the alert rises into place
      r.Frame();
      PhotosApp::Viewer();
    }
    // The list is a copy: the item found must not outlive it.
    const sim::DisplayList alert = r.List();
    const sim::DrawItem* button = FindText(alert, "Delete");
    ASSERT_NE(button, nullptr);
    EXPECT_NE(FindText(alert, "Delete Photo"), nullptr);
    r.Frame(Tap(224, button->y[0] + 4));
    PhotosApp::Viewer();
    EXPECT_FALSE(g_gallery.confirmDelete);
    EXPECT_EQ(PhotoLines(r), std::vector<std::string>{"phone: photo " + photo + " to the recycle bin (" +
                                                  std::to_string(c.refusal) + ")"});
    const std::vector<sim::SimProcess::Recycled> bin = r.game.Process().RecycleBin();
    EXPECT_EQ(bin.size(), c.refusal ? 0u : 1u);
    if (!bin.empty()) {
      EXPECT_EQ(bin[0].flags, 0x4454u) << "undo, silent, no questions but before destroying";
    }
    EXPECT_EQ(g_gallery.galleryFiles.size(), before.size() - (c.refusal ? 0 : 1));
    EXPECT_EQ(g_gallery.viewerIndex, c.after);
    EXPECT_EQ(g_phone.screen, c.screen);
    EXPECT_TRUE(g_gallery.viewerPath.empty());
    EXPECT_EQ(g_gallery.viewerPicture.texture, 0u);
    if (c.screen == ScreenId::CameraRoll) {
      r.Frame();
      PhotosApp::CameraRoll();
      EXPECT_NE(FindText(r.List(), "No Photos"), nullptr);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerDelete, ::testing::ValuesIn(kDeletes), testsupport::RowName<DeleteCase>);

TEST(Viewer, CancelKeepsThePhoto) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    FillGallery(r, 2);
    PhotosApp::ListGallery();
    g_phone.screen = ScreenId::PhotoViewer;
    g_gallery.viewerIndex = 0;
    g_gallery.confirmDelete = true;
    for (int i = 0; i < 10; ++i) {
      r.Frame();
      PhotosApp::Viewer();
    }
    const sim::DisplayList alert = r.List();
    const sim::DrawItem* button = FindText(alert, "Cancel");
    ASSERT_NE(button, nullptr);
    r.Frame(Tap(96, button->y[0] + 4));
    PhotosApp::Viewer();
    EXPECT_FALSE(g_gallery.confirmDelete);
    EXPECT_EQ(g_gallery.galleryFiles.size(), 2u);
    EXPECT_TRUE(r.game.Process().RecycleBin().empty());
  });
}

// A deleted or cropped photo is never shown from a kept picture: the widget kit's icon reads
// the file again too.
TEST(Gallery, AForgottenPhotoIsReadAgainEverywhere) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    static int loads = 0;
    PhoneUi::SetPictureLoader([](const std::string& path, int32_t size) {
      ++loads;
      return Pictures::LoadSquareTexture(path, size);
    });
    FillGallery(r, 1);
    PhotosApp::ListGallery();
    const std::string photo = g_gallery.galleryFiles.at(0);
    g_phone.screen = ScreenId::PhotoViewer;
    g_gallery.viewerIndex = 0;
    for (int i = 0; i < 2; ++i) {
      r.Frame();
      PhotosApp::Viewer();
      PhoneUi::Icon(photo, 0, 0, 32, 0xFFFFFFFF);
    }
    g_gallery.rollThumbnails[photo] = Pictures::LoadSquareTexture(photo, 128);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(r.game.Textures().MadeTextures(), 3);
    PhotosApp::ForgetPhoto(photo);
    EXPECT_EQ(r.game.Textures().MadeTextures(), 0);
    EXPECT_TRUE(g_gallery.viewerPath.empty());
    EXPECT_TRUE(g_gallery.rollThumbnails.empty());
    r.Frame();
    PhoneUi::Icon(photo, 0, 0, 32, 0xFFFFFFFF);
    EXPECT_EQ(loads, 2);
    PhoneUi::SetPictureLoader(nullptr);
  });
}

// [SECTION] Sessions

// The textures counted are the roll's: the glass's mirror of the world, on while the phone
// is up, would be one more.
const char* const kNoGlassMirror = "[Model]\nReflections=0\n";

// Photos in the session's gallery, and the phone out on the Camera Roll from frame 18.
void OpenTheRoll(PhoneSession& s, int photos) {
  for (int i = 0; i < photos; ++i) {
    WritePhoto(s.dir / ("user/Gallery/photo" + std::to_string(i) + ".jpg"), 320, 180, i, static_cast<uint32_t>(i));
  }
  std::string error;
  ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error)) << error;
  s.PlayTo(20, {{18, [](sim::SimGame&) { g_phone.screen = ScreenId::CameraRoll; }}});
}

TEST(PhotosSession, TheRollsTexturesGoWhenItIsLeft) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s(kNoGlassMirror);
    OpenTheRoll(s, 3);
    s.PlayTo(24);
    EXPECT_EQ(s.game.Textures().MadeTextures(), 3);
    s.PlayTo(26, {{24, [](sim::SimGame&) { g_phone.screen = ScreenId::Home; }}});
    EXPECT_EQ(s.game.Textures().MadeTextures(), 0);
    EXPECT_TRUE(g_gallery.rollThumbnails.empty());
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

TEST(PhotosSession, APhotoIsReadAgainOnceItsCropEnds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s(kNoGlassMirror);
    OpenTheRoll(s, 1);
    s.PlayTo(24);
    const std::string photo = g_gallery.galleryFiles.at(0);
    EXPECT_EQ(g_gallery.rollThumbnails[photo].width, 320);
    HeldCrop crop;
    PhotoCropper::Start(photo, 0.7494145f);
    crop.Run();
    s.PlayTo(26);
    EXPECT_EQ(g_gallery.rollThumbnails[photo].width, 135) << "the cropped photo, not the kept thumbnail";
    EXPECT_EQ(s.game.Textures().MadeTextures(), 1);
  });
}

}  // namespace
