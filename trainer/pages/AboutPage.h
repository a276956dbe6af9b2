// The menu's "Info" tab: what the trainer is, how to use it, and the credits with the
// licence texts of what the DLL carries and five tiles with logos (a tile with an address
// opens it in the user's browser; none has one yet). The logos are decoded once (from the
// DLL's resources, else from the asset folder) and made into a colour and a grey texture
// each on the game's device, kept until the device or the folder changes. Game's main
// thread only, inside the menu's frame.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostMemory.h"
#include "render/Render.h"

namespace AboutPage {

constexpr uint16_t kFirstLogoResource = 103;  // 103 to 107: the five tiles' logos
constexpr uint16_t kFirstTextResource = 108;  // 108 to 113: our credits, then the licences
constexpr uint32_t kLinkCount = 5;
constexpr uint32_t kTextCount = 6;
// A picture larger than this either way is left out.
constexpr uint32_t kMaxLogoSide = 4096;

struct LinkRow {
  const char* label;
  const char* imageFile;
  const char* link;  // empty: no link
  float boxWidth, boxHeight;  // the largest size the logo is drawn at
  render::Com<render::Texture> colour;
  render::Com<render::Texture> grey;
  uint32_t imageWidth = 0, imageHeight = 0;  // set once the picture decoded
};

void Draw();
// Set at the menu's set-up: the game's device the page makes its textures on, and where
// its pictures may be read from. A change lets go of the textures made so far.
void SetDevice(HostWord device);
void SetAssetFolder(const std::string& folder);
void ReleaseImages();
// Once after each release, when both the device and the folder are known; a failure is not
// retried until the next release.
void LoadImages();
// A managed A8R8G8B8 texture of one level from tight rows of width x 4 bytes.
bool CreateTexture(const uint8_t* pixels, uint32_t width, uint32_t height, render::Texture*& out);

// The sub-page shown: 0 "About", 1 "How to use", 2 "Credits & links"; kept for the run.
void ShowSubPage(int index);

// The parts the tests look at.
const LinkRow& Row(uint32_t index);
// A tile's address (row 0's is also the support button's), for the tests: the page ships
// none. The text must outlive its use; null means none.
void SetLink(uint32_t index, const char* link);
// The logo's drawn size: the picture scaled to fit the box, its sides in proportion.
void FitLogo(float boxWidth, float boxHeight, uint32_t imageWidth, uint32_t imageHeight, float& width, float& height);
// Blue, green, red of every pixel (B, G, R, A bytes) made the same grey; alpha stays.
void MakeGrey(uint8_t* pixels, uint32_t pixelCount);

}  // namespace AboutPage
