// Every sprite the phone draws from its own texture dictionary ("ostrelle-phone.txd", the
// slot "ostrelle_phone"), with the size the dictionary holds it at. The shell, the apps and
// the games name their sprites from here; the build renders exactly these pictures into the
// dictionary (each from resources/sprites/<name>.svg), and a test checks that each one is
// there, so a sprite cannot be drawn that the dictionary lacks. The apps' icons are not
// listed here: every sprite the apps' table of icons names (BuiltInIcons, data/AppTables.h)
// is one, so an app's icon is packed once the app has its row there.
//
// Sizes. At 1080p with the default phone height (0.78 of the screen) the handset is
// 0.78 x 1080 / 1.79458 = 469 pixels wide and the 320 x 480 point canvas is drawn at
// 0.8372 x 469 / 320 = 1.23 pixels per point. Each sprite is held at the next power of two
// at or above the most pixels it covers there (power-of-two sizes keep the mip chain whole
// on every Direct3D 9 card):
//   glyphs "g_"     128  largest use 72 points (the flashlight's power glyph): 88 pixels
//   app and game    128  57 points on the home screen, 67 while dragged: 83 pixels
//   weather "w_"    128  64 points on the weather card: 79 pixels
//   brand tiles     128  64 points on the About screen: 79 pixels
//   wallpapers      512 x 1024  320 x 480 points: 393 x 590 pixels
//   body and maps   512 x 1024  the handset, w by 2w: 469 x 939 pixels
//   clock face      256  208 points: 256 pixels
//   disc            256  186 points (the flashlight's glow): 228 pixels
//   weapon icons    256  the HUD weapon box, min(47/640 W, 58/448 H): 140 pixels
//   boot mark, shutter, cursor, drop: see their rows.
// Pictures that blur by nature (the glow, the studio environment) are held small.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/AppTables.h"

namespace PhoneSprites {

enum class Pixels : uint8_t {
  Opaque,  // no alpha: the raster is X8R8G8B8 and says it has none
  Alpha,   // an alpha channel (a mask): A8R8G8B8, and the raster says it has alpha
  Data,    // alpha, but the channels are values (normals, materials), not a colour over
           // a background: mip levels average them plainly
};

// How the dictionary holds a sprite. The game keeps the whole dictionary in memory, so
// every opaque picture that is only drawn is compressed; a picture with alpha, or one whose
// pixels the plug-in itself reads, keeps 32 bits a pixel.
enum class Storage : uint8_t {
  Argb32,  // 32 bits a pixel
  Dxt1,    // DXT1 blocks, 4 bits a pixel, an eighth of the memory: opaque pictures only,
           // sides a multiple of 4, and never a sprite of kCopiedSprites
};

struct Sprite {
  std::string_view name;  // the texture's name in the dictionary, as the code asks for it
  uint16_t width, height;
  Pixels pixels;
  Storage storage;
};

// The dictionary's slot in the game's texture store and its file in the asset pack.
constexpr std::string_view kSlotName = "ostrelle_phone";
constexpr std::string_view kDictionaryFile = "ostrelle-phone.txd";
constexpr int kWallpaperCount = 27;  // "wall_0" to "wall_26"

// The sprites whose pixels the plug-in copies itself: the flat handset's lighting locks their
// rasters and reads 4 bytes a pixel to make its own Direct3D textures of them.
constexpr std::string_view kCopiedSprites[] = {"body", "phone_normal", "phone_material", "phone_env"};

// [SECTION] The handset (flat view) and the shell's marks
constexpr Sprite kShellSprites[] = {
    {"body", 512, 1024, Pixels::Alpha, Storage::Argb32},              // albedo; its alpha is the handset's outline
    {"phone_normal", 512, 1024, Pixels::Data, Storage::Argb32},       // tangent-space normals of the body
    {"phone_material", 512, 1024, Pixels::Data, Storage::Argb32},     // gloss, smoothness, metal, mirror
    {"phone_env", 512, 256, Pixels::Opaque, Storage::Argb32},         // studio surroundings; sampled blurred
    {"glow", 256, 256, Pixels::Alpha, Storage::Argb32},               // soft shadow, stretched over the handset
    {"disc", 256, 256, Pixels::Alpha, Storage::Argb32},
    {"white", 8, 8, Pixels::Alpha, Storage::Argb32},                  // stretched; alpha so tinted bars blend
    {"cursor", 64, 64, Pixels::Alpha, Storage::Argb32},               // max(HUD scale x 18, 32) = 43 pixels
    {"bend_drop", 64, 64, Pixels::Data, Storage::Argb32},             // lean of a drop's lens, drawn a few points
    {"boot_mark", 128, 128, Pixels::Alpha, Storage::Argb32},          // 96 points: 118 pixels
    {"clock_face", 256, 256, Pixels::Alpha, Storage::Argb32},
    {"cam_shutter", 128, 128, Pixels::Alpha, Storage::Argb32},        // 42 points
    {"weapon_phone", 256, 256, Pixels::Alpha, Storage::Argb32},
    {"weapon_phone_kestmoor", 256, 256, Pixels::Alpha, Storage::Argb32},
    {"weapon_phone_kestmoor_detailed", 256, 256, Pixels::Alpha, Storage::Argb32},
};

// [SECTION] App icons
// Between the shell's marks and the rest come the sprites BuiltInIcons names, in its order
// (the Camera app's is "app_photos"), each as kAppIcon. Then the icons [Icons] is offered
// that no app shows by default.
constexpr Sprite kAppIcon = {"", 128, 128, Pixels::Alpha, Storage::Argb32};
constexpr Sprite kSpritesAfterTheAppIcons[] = {
    // Settings shows the HUD's by default
    {"app_settings", 128, 128, Pixels::Alpha, Storage::Argb32},

    // [SECTION] The mini-games' icons on the Games screen
    {"game_duality", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"game_bumble", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"game_uranus", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"game_spacemonkey", 128, 128, Pixels::Alpha, Storage::Argb32},

    // [SECTION] Glyphs: white on clear, tinted where they are drawn
    {"g_about", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_add", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_addcontact", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_alarm", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_back", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_backspace", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_bell", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_book", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_call", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_camera", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_compose", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_contacts", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_end", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_flip", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_forward", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_hold", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_home", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_keypad", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_lock", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_mute", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_power", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_recents", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_sounds", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_speaker", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_stopwatch", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_timer", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_trash", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_wallpaper", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"g_world", 128, 128, Pixels::Alpha, Storage::Argb32},

    // [SECTION] Weather conditions
    {"w_sun", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"w_moon", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"w_partly", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"w_haze", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"w_cloud", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"w_rain", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"w_fog", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"w_storm", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"w_sand", 128, 128, Pixels::Alpha, Storage::Argb32},

    // [SECTION] Brand tiles of the About screen: ours first (never listed), then four
    // related projects
    {"brand_ostrelle", 128, 128, Pixels::Alpha, Storage::Argb32},
    {"brand_harbourline", 128, 128, Pixels::Alpha, Storage::Argb32},  // a roleplay server
    {"brand_kestmoor", 128, 128, Pixels::Alpha, Storage::Argb32},     // a mod project
    {"brand_linkplay", 128, 128, Pixels::Alpha, Storage::Argb32},     // a multiplayer client
    {"brand_holtmere", 128, 128, Pixels::Alpha, Storage::Argb32},     // another mod project

    // [SECTION] Wallpapers, by the number the phone store keeps
    {"wall_0", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_1", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_2", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_3", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_4", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_5", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_6", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_7", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_8", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_9", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_10", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_11", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_12", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_13", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_14", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_15", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_16", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_17", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_18", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_19", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_20", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_21", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_22", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_23", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_24", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_25", 512, 1024, Pixels::Opaque, Storage::Dxt1},
    {"wall_26", 512, 1024, Pixels::Opaque, Storage::Dxt1},
};

// An icon of the settings that names a sprite of this dictionary, as PhoneUi::Icon tells them
// apart: neither "hud:" and a texture of the game's HUD nor a picture file (a name with a dot).
constexpr bool IsPhoneSprite(std::string_view icon) {
  return !icon.empty() && !icon.starts_with("hud:") && icon.find('.') == std::string_view::npos;
}

// Whether BuiltInIcons' row adds a sprite: one of this dictionary's the list holds nowhere else
// (an earlier row, the shell's marks, the sprites after the icons).
constexpr bool AddsAnAppIcon(size_t row) {
  const std::string_view icon = BuiltInIcons[row].icon;
  if (!IsPhoneSprite(icon)) return false;
  for (size_t before = 0; before < row; ++before) {
    if (icon == BuiltInIcons[before].icon) return false;
  }
  for (const Sprite& sprite : kShellSprites) {
    if (sprite.name == icon) return false;
  }
  for (const Sprite& sprite : kSpritesAfterTheAppIcons) {
    if (sprite.name == icon) return false;
  }
  return true;
}

constexpr size_t AppIconCount() {
  size_t count = 0;
  for (size_t row = 0; row < BuiltInIcons.size(); ++row) count += AddsAnAppIcon(row) ? 1 : 0;
  return count;
}

constexpr size_t kCount = std::size(kShellSprites) + AppIconCount() + std::size(kSpritesAfterTheAppIcons);

// The whole list, in the dictionary's order.
constexpr std::array<Sprite, kCount> kSprites = [] {
  std::array<Sprite, kCount> all{};
  size_t next = 0;
  for (const Sprite& sprite : kShellSprites) all[next++] = sprite;
  for (size_t row = 0; row < BuiltInIcons.size(); ++row) {
    if (!AddsAnAppIcon(row)) continue;
    all[next] = kAppIcon;
    all[next++].name = BuiltInIcons[row].icon;
  }
  for (const Sprite& sprite : kSpritesAfterTheAppIcons) all[next++] = sprite;
  return all;
}();

// The row of a name; null for a name the phone's dictionary does not hold.
constexpr const Sprite* Find(std::string_view name) {
  for (const Sprite& sprite : kSprites) {
    if (sprite.name == name) return &sprite;
  }
  return nullptr;
}

}  // namespace PhoneSprites
