// The Photos app: the pictures CJ took, which are the game's own gallery files, and the
// phone's built-in wallpapers. Four screens - the albums (the Camera Roll entry and the
// wallpaper grid), the wallpaper preview, the Camera Roll's thumbnails and the photo viewer
// with paging and deletion to the Recycle Bin - and the gallery listing the camera and the
// contact picture picker share. Game's main thread only.
//
// Thumbnails are decoded at most two a frame and only for cells on screen; they and the
// viewer's photo live only while the roll or the viewer shows (the HUD draw lets go of them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "phone/kit/Pictures.h"
#include "phone/shell/PhoneState.h"

// The gallery's listing, its pictures and the viewer (the contact picture picker lists photos
// through the same listing).
struct GalleryState {
  bool operator==(const GalleryState&) const = default;
  int32_t wallpaperPreview = 0;
  std::vector<std::string> galleryFiles;
  std::map<std::string, PictureTexture> rollThumbnails;
  PictureTexture viewerPicture;
  std::string viewerPath;
  int32_t viewerIndex = -1;
  uint64_t galleryListedTick = 0;
  bool confirmDelete = false;
};
extern GalleryState g_gallery;

namespace PhotosApp {

// Every value of the app back to its start, as at load.
void ResetState();

// [SECTION] Wallpapers
// The built-in wallpapers are the phone dictionary's sprites "wall_0" to "wall_26"; the
// store keeps the chosen number.
constexpr int32_t kWallpaperCount = 27;
// The wallpaper's title ("Santa Maria Beach"); "" for a number outside 0 to 26.
const char* WallpaperTitle(int32_t number);
// The sprite's name, "wall_" and the number, written into name (at least 12 bytes).
void WallpaperSprite(int32_t number, char* name, size_t size);

// [SECTION] The gallery
// The game's user files folder (the game folder when the game names none) with "Gallery\".
std::string GalleryFolder();
// The gallery folder first, then the "Gallery\" folders of the sibling "* User Files"
// folders beside the game's (another user's, another copy of the game), each once.
std::vector<std::string> GalleryFolders();
// Refills the phone state's gallery files: every .jpg of those folders, newest first (equal
// write times by path).
void ListGallery();
// Lets go of every picture the phone keeps of the photo at path (the roll's thumbnail, the
// viewer's photo, the widget kit's icon), so the file is read again when next shown.
void ForgetPhoto(const std::string& path);
// After each HUD frame's screen: a photo whose crop has ended is read again wherever it
// shows, and off the Camera Roll and the viewer their pictures are let go.
void ReleaseHiddenPictures();

// [SECTION] Screens
// The screens 12 to 15, drawn by the router.
void Albums();
void SetWallpaper();
void CameraRoll();
void Viewer();

}  // namespace PhotosApp
