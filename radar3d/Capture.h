// The radar capture: a 3D picture of the map around the player, rendered on the radar's own
// device (radar3d/CaptureRender.h) and copied into a texture of the game's device, which the
// radar panel then draws. A new picture is taken only at set intervals - a short one while
// the view moves, a long one while it is settled - and a picture that fails the acceptance
// test (too little drawn, or no contrast) never replaces what the texture holds.
//
// Step is one look: run once per call of the radar's background export with what the game
// says this frame (Look reads it and steps). It keeps the capture size in line with the panel's shape, asks for a
// route search, decides whether a picture is due, renders, judges, uploads an accepted
// picture with its whole mip chain built on the processor, and logs its timings every 5 s.
//
// Threads: the game's render thread only.
//
// Index
//   [SECTION] Size
//   [SECTION] When a picture is due
//   [SECTION] Acceptance and upload
//   [SECTION] The step
#pragma once

#include <cstdint>

#include "radar3d/CaptureState.h"
#include "radar3d/ViewSample.h"
#include "render/Render.h"

namespace radar3d {

// What the step needs of the game besides the view, read by the caller.
struct CaptureScene {
  int32_t screenWidth = 0, screenHeight = 0;  // the game's render size in pixels; 0: unknown
  uint8_t hour = 12, minute = 0;              // the game's clock
};

struct CaptureSize {
  uint32_t width = 0, height = 0;
};

// 32-bit pixels, row y at bits + y * pitch.
struct PixelRows {
  uint8_t* bits = nullptr;
  uint32_t pitch = 0, width = 0, height = 0;
};

struct PictureVerdict {
  uint32_t samples = 0;
  uint32_t coverage = 0;  // samples not of the sky colour
  uint32_t minLuminance = 255, maxLuminance = 0;
};

namespace Capture {

constexpr float kTanHalfView = 0.57735027f;  // tan 30 degrees: the vertical half field of view
constexpr float kFarPlane = 300.0f;
constexpr float kReachMargin = 20.0f;
constexpr uint32_t kMinSide = 128, kMaxSide = 2048;
constexpr int32_t kRejectionsLogged = 8;
constexpr uint32_t kReportMs = 5000;

// [SECTION] Size
// The panel's width over its height on the screen: the settings' panel in the game's
// 640 x 448 HUD units, scaled to the screen; the settings' own shape while the screen's
// size is unknown.
float PanelAspect(int32_t screenWidth, int32_t screenHeight, float panelWidth, float panelHeight);
// A picture of about resolution^2 pixels in the panel's shape (a shape outside 0.05..20
// counts as square), each side rounded up to a multiple of 8 and held to 128..2048.
CaptureSize SizeFor(float aspect, uint32_t resolution);
// How far the picture reaches from the player: the view's half width at the far plane,
// plus a margin. Also the half size of the tile range a render draws.
float Reach(float aspect);

// [SECTION] When a picture is due
// The turn between two headings, 0 to pi, however many turns apart they are.
float HeadingChange(float heading, float last);
// The view is where the last accepted picture was taken, within 0.2 % of the range, a
// turn of 0.002 and 1 % of the reach.
bool Settled(const ViewSample& view, float reach, const CaptureState& state);

// [SECTION] Acceptance and upload
// Every second pixel of every second row: how many differ from the sky colour (alpha not
// counted) and the lowest and highest luminance ((r + g + b) / 3).
PictureVerdict Judge(const PixelRows& picture, uint32_t skyColour);
// More than one sample in a hundred drawn, and some contrast unless only the ground was
// drawn (a flat ground is one colour).
bool Accepts(const PictureVerdict& verdict, bool groundOnly);
// The next mip level: each pixel the rounded mean of the 2 x 2 block above it, channel by
// channel; a block running past an odd level's last column or row takes that one again.
// to is max(1, width / 2) x max(1, height / 2) of from.
void HalveLevel(const PixelRows& from, const PixelRows& to);
// An accepted picture into level 0 of the capture texture, then every level below it from
// the one above; false when level 0 cannot be locked. A lock failing further down leaves
// the levels below it as they were.
bool Upload(render::Texture* texture, const PixelRows& picture);

// [SECTION] The step
void Step(render::Device& game, const ViewSample& view, const CaptureScene& scene);
// The look of the radar's background export, on the game's device: the view sampled
// (SampleView), the game's render size and clock read, one step. False, and nothing done,
// when there is no view to capture.
bool Look(render::Device& game);

}  // namespace Capture

}  // namespace radar3d
