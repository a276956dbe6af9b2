// Index
//   [SECTION] Wallpapers
//   [SECTION] The gallery
//   [SECTION] Albums and the wallpaper preview
//   [SECTION] The Camera Roll
//   [SECTION] The viewer
#include "phone/apps/PhotosApp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/PhoneStore.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/Text.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/PhotoCropper.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/kit/Pictures.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"

namespace PhotosApp {
namespace {

using Palette::kWhite;
using Palette::kBlack;
using Palette::kPressedTint;
using Palette::kButtonGrey;
constexpr uint8_t kCentre = 0, kLeft = 1;
// The list band that Albums and CameraRoll share: the same two values go to KineticScroll and
// ScrollArea, and CameraRoll also skips cells that lie outside them.
constexpr float kListTop = 64.0f;
constexpr float kListBottom = 480.0f;

TextStyle Style(float size, uint32_t colour, uint8_t align) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = 1};
}

}  // namespace

// [SECTION] Wallpapers

const char* WallpaperTitle(int32_t number) {
  // The position in this table is the sprite number, so a title must keep the place of its
  // "wall_N" picture. Raising kWallpaperCount without adding a title would leave a null pointer at
  // the end.
  static constexpr const char* kTitles[kWallpaperCount] = {
      "Santa Maria Beach", "Juniper Flats",  "Verona Beach",    "Police Car",     "Jogging Girl",   "Unity Station",
      "Oldtimer",          "Ganton Corner",  "Gym Gains",       "Muscle car",     "Ball Courts",    "Sanchez Wheelie",
      "Let me Bounce",     "Suxxx",          "Sa-bay",          "East Los Santos", "Alhambra Fever", "Retro Skyline",
      "Moneymaker",        "Aimed Pistol",   "Ghetto Bird",     "Ganton Danger",  "Sports Car",     "City Skyline",
      "Seville",           "Narcotics",      "City Skyline 2",
  };
  return number >= 0 && number < kWallpaperCount ? kTitles[number] : "";
}

// The longest valid name, "wall_26", takes 8 bytes with its terminator; snprintf cuts a longer one
// to size instead of running past the buffer.
void WallpaperSprite(int32_t number, char* name, size_t size) {
  std::snprintf(name, size, "wall_%d", static_cast<int>(number));
}

// [SECTION] The gallery

namespace {

// The shell's recycle flags: FOF_SILENT, FOF_NOCONFIRMATION, FOF_ALLOWUNDO and
// FOF_NOERRORUI, and FOF_WANTNUKEWARNING - the alert promises the Recycle Bin, so where a
// drive has none the shell asks before it destroys the photo for good.
constexpr uint32_t kRecycleFlags = 0x0004 | 0x0010 | 0x0040 | 0x0400 | 0x4000;

// "\Gallery\" at the end of the gallery folder.
constexpr size_t kGalleryTail = 9;

// Two folders are one when they differ only in case or in the kind of separator.
bool SameFolder(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Either separator matches either, so "C:/Games" and "c:\games" count as one folder. The equal
    // lengths checked above keep i valid in both views.
    const bool separators = (a[i] == '\\' || a[i] == '/') && (b[i] == '\\' || b[i] == '/');
    if (!separators && !Text::EqualsNoCase(a.substr(i, 1), b.substr(i, 1))) return false;
  }
  return true;
}

}  // namespace

std::string GalleryFolder() {
  // The data file lies in the user files folder with its fallbacks: the gallery beside it.
  return Platform::FolderOf(PhoneStore::DataFilePath(GameFolder())) + "Gallery\\";
}

// Works back from the gallery's own path. "D:\Docs\X User Files\Gallery\" loses its 9-character
// tail, then its last part, which leaves the parent "D:\Docs\" to search for "* User Files".
std::vector<std::string> GalleryFolders() {
  const std::string gallery = GalleryFolder();
  std::vector<std::string> folders{gallery};
  // A path no longer than the tail has no user files folder in front of it, and substr's length
  // would wrap around below zero for a shorter one.
  if (gallery.size() <= kGalleryTail) return folders;
  const std::string userFiles = gallery.substr(0, gallery.size() - kGalleryTail);
  const size_t cut = userFiles.find_last_of("\\/");
  if (cut == std::string::npos) return folders;
  const std::string parent = userFiles.substr(0, cut + 1);
  for (const Platform::FoundFile& entry : Platform::FindFiles(parent + "* User Files")) {
    if (!entry.folder) continue;
    const std::string sibling = parent + entry.name + "\\Gallery\\";
    // The search also finds the game's own user files folder, perhaps in another case. Without
    // this test its photos would be listed twice.
    const bool known = std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return SameFolder(f, sibling); });
    if (!known && Platform::FolderExists(sibling)) folders.push_back(sibling);
  }
  return folders;
}

// Rebuilds the shared list in place, so references into galleryFiles and indexes such as
// viewerIndex hold only until the next call. The thumbnails are keyed by path and so outlast a new
// listing.
void ListGallery() {
  struct Photo {
    std::string path;
    uint64_t written;
  };
  std::vector<Photo> photos;
  for (const std::string& folder : GalleryFolders()) {
    for (Platform::FoundFile& file : Platform::FindFiles(folder + "*.jpg")) {
      // The pattern also matches a folder whose name ends in .jpg, which is no photo.
      if (!file.folder) photos.push_back({folder + file.name, file.writeTime});
    }
  }
  // The path breaks ties between equal write times, so unchanged files come out in the same order
  // at each listing and an index keeps meaning the same photo.
  std::sort(photos.begin(), photos.end(), [](const Photo& a, const Photo& b) {
    return a.written != b.written ? a.written > b.written : a.path < b.path;
  });
  std::vector<std::string>& files = g_gallery.galleryFiles;
  files.clear();
  for (Photo& photo : photos) files.push_back(std::move(photo.path));
}

// The path must not be a reference to viewerPath or to a key of rollThumbnails: both are emptied
// or erased here before the path is used for the last time.
void ForgetPhoto(const std::string& path) {
  const auto found = g_gallery.rollThumbnails.find(path);
  if (found != g_gallery.rollThumbnails.end()) {
    Pictures::ReleaseTexture(found->second);
    g_gallery.rollThumbnails.erase(found);
  }
  if (g_gallery.viewerPath == path) {
    Pictures::ReleaseTexture(g_gallery.viewerPicture);
    // Viewer loads a photo when its path differs from viewerPath, so clearing the path is what
    // makes it read the file again.
    g_gallery.viewerPath.clear();
  }
  PhoneUi::ForgetPicture(path);
}

// [SECTION] Albums and the wallpaper preview

void Albums() {
  const ThemeColours& theme = Shell().theme;
  PhoneUi::DimScreen();
  const float top = PhoneUi::KineticScroll(kListTop, kListBottom);
  if (PhoneUi::TwoLineRow(top, 48, "Camera Roll", "Photos from the camera", kWhite)) {
    PhoneUi::ScrollArea(kListTop, kListBottom, 0);
    // Makes the roll's tick look long past, so CameraRoll lists the folders on its first frame
    // instead of showing an older listing.
    g_gallery.galleryListedTick = 0;
    PhoneShell::GoToScreen(ScreenId::CameraRoll);
    return;
  }
  PhoneCanvas::Text(14, top + 58, "Wallpapers", Style(15, theme.accent, kLeft));
  const int32_t current = PhoneStore::Get().wallpaper;
  for (int32_t i = 0; i < kWallpaperCount; ++i) {
    // Three columns, 104.5 apart, with rows 153.5 apart: wallpaper 4 is in column 1 of row 1, at x
    // 111 and y top + 235.5.
    const CanvasRect tile{6.5f + static_cast<float>(i % 3) * 104.5f, top + 82 + static_cast<float>(i / 3) * 153.5f, 98,
                          147};
    char name[16];
    WallpaperSprite(i, name, sizeof name);
    PhoneCanvas::Sprite(name, tile.x, tile.y, tile.w, tile.h, PhoneCanvas::IsPressed(tile) ? kPressedTint : kWhite);
    PhoneCanvas::OutlineRect(tile.x, tile.y, tile.w, tile.h, 2, i == current ? theme.accent : kBlack);
    if (PhoneCanvas::Clicked(tile)) {
      // A click only picks the picture to preview; the stored wallpaper changes in SetWallpaper
      // once it is confirmed.
      g_gallery.wallpaperPreview = i;
      PhoneShell::GoToScreen(ScreenId::SetWallpaper);
    }
  }
  // The content's height: 82 above the grid, 9 rows of 153.5 and 12 below make 1475.5. It is
  // written out, so it must be worked out again if kWallpaperCount or the tile layout changes.
  PhoneUi::ScrollArea(kListTop, kListBottom, 1475.5f);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Photos", nullptr, nullptr);
}

void SetWallpaper() {
  const ThemeColours& theme = Shell().theme;
  char name[16];
  WallpaperSprite(g_gallery.wallpaperPreview, name, sizeof name);
  PhoneCanvas::Sprite(name, 0, 0, 320, 480, kWhite);
  PhoneUi::StatusBar();
  PhoneCanvas::FillRect(0, 20, 320, 40, theme.panel);
  PhoneCanvas::Text(160, 30, WallpaperTitle(g_gallery.wallpaperPreview), Style(18, kWhite, kCentre));
  PhoneCanvas::FillRect(0, 414, 320, 66, theme.panel);
  if (PhoneUi::PushButton(12, 426, 140, 42, kButtonGrey, "Cancel", 17)) {
    PhoneShell::GoToScreen(ScreenId::Albums);
  } else if (PhoneUi::PushButton(168, 426, 140, 42, theme.green, "Set Wallpaper", 16)) {
    // The store is changed before Save so that the new number is the one written. Cancel leaves
    // the store as it was.
    PhoneStore::Get().wallpaper = g_gallery.wallpaperPreview;
    PhoneStore::Save(TextsChanged::No);
    PhoneShell::GoToScreen(ScreenId::Home);
  }
  PhoneCanvas::FlushText();
}

// [SECTION] The Camera Roll

namespace {

// Listing searches the disk, so an open roll does it again only after this many milliseconds; a
// new photo can take about that long to appear.
constexpr uint64_t kRelistMs = 3000;
constexpr int32_t kThumbnailSize = 128;
constexpr int32_t kThumbnailsPerFrame = 2;
constexpr float kCell = 75.0f;
// Four cells of 75 at a pitch of 79, starting at x 4, end at x 316, which leaves the same margin
// of 4 on the right of the 320-wide canvas.
constexpr float kPitch = 79.0f;

}  // namespace

void CameraRoll() {
  const ThemeColours& theme = Shell().theme;
  const uint64_t now = Platform::TickCount64();
  // The listing comes before the loop takes references into galleryFiles, since a refill would
  // leave them dangling.
  if (now - g_gallery.galleryListedTick > kRelistMs) {
    ListGallery();
    g_gallery.galleryListedTick = now;
  }
  PhoneUi::DimScreen();
  const float top = PhoneUi::KineticScroll(kListTop, kListBottom) + 6;
  int32_t budget = kThumbnailsPerFrame;
  const auto count = static_cast<int32_t>(g_gallery.galleryFiles.size());
  for (int32_t i = 0; i < count; ++i) {
    const CanvasRect cell{4 + static_cast<float>(i % 4) * kPitch, top + static_cast<float>(i / 4) * kPitch, kCell, kCell};
    // Cells outside the band are skipped before the thumbnail step, so the decoding budget goes to
    // those in view.
    if (cell.y + kCell < kListTop || cell.y > kListBottom) continue;
    const std::string& path = g_gallery.galleryFiles[static_cast<size_t>(i)];
    auto thumbnail = g_gallery.rollThumbnails.find(path);
    // With two decodes a frame, 24 new cells fill in over 12 frames. Once the budget is spent the
    // iterator stays at end() and the cell is drawn as a dark panel until a later frame.
    if (thumbnail == g_gallery.rollThumbnails.end() && budget > 0) {
      --budget;
      // A picture that failed is kept too, so it is not read again every frame.
      thumbnail = g_gallery.rollThumbnails.emplace(path, Pictures::LoadSquareTexture(path, kThumbnailSize)).first;
    }
    if (thumbnail != g_gallery.rollThumbnails.end() && thumbnail->second.texture) {
      PhoneUi::CoverPicture(thumbnail->second, cell.x, cell.y, kCell, kListTop,
                            PhoneCanvas::IsPressed(cell) ? kPressedTint : kWhite);
    } else {
      PhoneCanvas::FillRect(cell.x, cell.y, kCell, kCell, theme.panelDark);
    }
    PhoneCanvas::OutlineRect(cell.x, cell.y, kCell, kCell, 2, kBlack);
    if (PhoneCanvas::Clicked(cell)) {
      g_gallery.viewerIndex = i;
      PhoneShell::GoToScreen(ScreenId::PhotoViewer);
    }
  }
  if (count == 0) PhoneUi::EmptyLabel("No Photos");
  // A part-filled row counts as a whole one: 9 photos make 3 rows, so 3 * 79 + 12 = 249. The 12
  // includes the 6 added above the first row.
  PhoneUi::ScrollArea(kListTop, kListBottom, std::ceil(static_cast<float>(count) / 4) * kPitch + 12);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const int button = PhoneUi::NavBar("Camera Roll", "Photos", "g_camera");
  if (button < 0) PhoneShell::GoToScreen(ScreenId::Albums);
  if (button > 0) CameraApp::TurnOn(false);
}

// [SECTION] The viewer

namespace {

void DeletePhoto(int32_t index) {
  // A copy, not a reference: ListGallery clears the vector that holds the string.
  const std::string path = g_gallery.galleryFiles[static_cast<size_t>(index)];
  const int32_t result = Platform::MoveToRecycleBin(path, kRecycleFlags);
  Log::Print("phone: photo %s to the recycle bin (%d)", path.c_str(), static_cast<int>(result));
  // Done whatever the result. If the file could not be moved, the new listing finds it again and
  // its pictures are simply read anew.
  ForgetPhoto(path);
  ListGallery();
  g_gallery.galleryListedTick = Platform::TickCount64();
  const auto count = static_cast<int32_t>(g_gallery.galleryFiles.size());
  if (count == 0) {
    PhoneShell::GoToScreen(ScreenId::CameraRoll);
  } else {
    // The same index now holds the next older photo. After the oldest is deleted the index steps
    // back: index 4 of 5 photos becomes 3 of the 4 left.
    g_gallery.viewerIndex = std::min(index, count - 1);
  }
}

}  // namespace

void Viewer() {
  const ThemeColours& theme = Shell().theme;
  const auto count = static_cast<int32_t>(g_gallery.galleryFiles.size());
  const int32_t index = g_gallery.viewerIndex;
  // Covers the starting value of -1 and a list that has become shorter than the index, before
  // either is used to reach into the vector or as a divisor in the paging.
  if (index < 0 || index >= count) {
    PhoneShell::GoToScreen(ScreenId::CameraRoll);
    return;
  }
  const std::string& file = g_gallery.galleryFiles[static_cast<size_t>(index)];
  if (g_gallery.viewerPath != file) {
    Pictures::ReleaseTexture(g_gallery.viewerPicture);
    g_gallery.viewerPicture = Pictures::LoadSquareTexture(file, 1024);
    // Set even when loading failed, so an unreadable file is not decoded again at each frame.
    g_gallery.viewerPath = file;
  }
  PhoneCanvas::FillRect(0, 0, 320, 480, kBlack);
  const PictureTexture& picture = g_gallery.viewerPicture;
  if (picture.texture && picture.width > 0) {
    // The texture is square, so the picture's own size restores its proportions. 640 x 480 is
    // drawn 320 x 240; 1000 x 2000 would be 640 high, so it is held to 480 and narrowed to 240.
    float w = 320, h = 320.0f * static_cast<float>(picture.height) / static_cast<float>(picture.width);
    if (h > 480) {
      h = 480;
      w = 480.0f * static_cast<float>(picture.width) / static_cast<float>(picture.height);
    }
    PhoneDraw::TexturedRect(picture.texture, PhoneCanvas::ToScreenX(160 - w / 2), PhoneCanvas::ToScreenY(240 - h / 2),
                            PhoneCanvas::ToScreenX(160 + w / 2), PhoneCanvas::ToScreenY(240 + h / 2), kWhite);
  }
  PhoneUi::StatusBar();
  PhoneCanvas::FillRect(0, 424, 320, 56, theme.panel);
  // Index 0 is the newest photo, so "<" moves towards older ones by raising the index, wrapping
  // from the oldest to the newest.
  if (PhoneUi::PushButton(12, 432, 80, 40, kButtonGrey, "<", 20)) g_gallery.viewerIndex = (index + 1) % count;
  // Adding count keeps the remainder from going negative: from index 0 of 5 photos this gives 4.
  if (PhoneUi::PushButton(228, 432, 80, 40, kButtonGrey, ">", 20)) g_gallery.viewerIndex = (index - 1 + count) % count;
  char position[32];
  // Counted from the oldest: of 5 photos the newest, index 0, reads "5 of 5" and the oldest "1 of
  // 5".
  std::snprintf(position, sizeof position, "%d of %d", static_cast<int>(count - index), static_cast<int>(count));
  PhoneCanvas::Text(160, 442, position, Style(15, kWhite, kCentre));
  if (g_gallery.confirmDelete) {
    const float y = PhoneUi::AlertBox("Delete Photo", "The picture goes to the Windows Recycle Bin.");
    if (PhoneUi::PushButton(40, y, 112, 42, kButtonGrey, "Cancel", 18)) {
      g_gallery.confirmDelete = false;
    } else if (PhoneUi::PushButton(168, y, 112, 42, theme.red, "Delete", 18)) {
      g_gallery.confirmDelete = false;
      // This refills galleryFiles, so the file reference taken above is dangling afterwards and
      // must not be used in the rest of the frame.
      DeletePhoto(index);
    }
    PhoneCanvas::FlushText();
    PhoneUi::StatusBar();
    // Leaves before the navigation bar, so its back and trash buttons are not handled while the
    // alert is up.
    return;
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const int button = PhoneUi::NavBar("Photo", "Camera Roll", "g_trash");
  if (button < 0) PhoneShell::GoToScreen(ScreenId::CameraRoll);
  if (button > 0) g_gallery.confirmDelete = true;
}

// Ended crops are taken on whatever screen is showing, ahead of the early return, because
// ForgetPhoto also drops the widget kit's picture, which is not tied to the roll or the viewer.
void ReleaseHiddenPictures() {
  static std::string cropped;
  while (PhotoCropper::TakeEnded(cropped)) ForgetPhoto(cropped);
  const ScreenId screen = g_phone.screen;
  if (screen == ScreenId::CameraRoll || screen == ScreenId::PhotoViewer) return;
  for (auto& [path, picture] : g_gallery.rollThumbnails) Pictures::ReleaseTexture(picture);
  // Records of failed pictures go too, so those files get another try when the roll is next
  // opened.
  g_gallery.rollThumbnails.clear();
  if (g_gallery.viewerPicture.texture) Pictures::ReleaseTexture(g_gallery.viewerPicture);
  // Must go along with the picture: if the path stayed, Viewer would take the photo as loaded and
  // draw nothing on coming back to it.
  g_gallery.viewerPath.clear();
}

}  // namespace PhotosApp

GalleryState g_gallery;

// Replaces the records without calling ReleaseTexture, so texture handles still held are
// forgotten, not destroyed. The index returns to -1, which Viewer answers by going to the Camera
// Roll.
void PhotosApp::ResetState() { g_gallery = GalleryState{}; }
