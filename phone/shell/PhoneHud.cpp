// Index
//   [SECTION] The frame's handset
//   [SECTION] Light
//   [SECTION] Input and activity
//   [SECTION] Auto-lock and dimming
//   [SECTION] After the screen: textures, glass, cursor, camera
//   [SECTION] The 3D handset's composition
//   [SECTION] Drawing helpers
//   [SECTION] The HUD callback
#include "phone/shell/PhoneHud.h"

#include <algorithm>
#include <cmath>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/InputCapture.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/Pictures.h"
#include "phone/kit/SpriteCache.h"
#include "phone/shell/AutoLock.h"
#include "phone/shell/CameraSnapshot.h"
#include "phone/shell/GlassEffects.h"
#include "phone/shell/Handset.h"
#include "phone/shell/HandsetButtons.h"
#include "phone/shell/HandsetLayout.h"
#include "phone/shell/HandsetLight.h"
#include "phone/shell/Phone3DRenderer.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneModel.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/RasterTexture.h"
#include "phone/shell/ScreenPainter.h"
#include "phone/shell/ShellGlobals.h"
#include "render/GameDevice.h"
#include "render/StateBlockGuard.h"

namespace PhoneHud {
namespace {

using HandsetLayout::Placement;

constexpr uint32_t kGlowTint = 0x58000000;  // the soft shadow under the handset
using Palette::kWhite;
constexpr uint32_t kHighlight = 0x70000000;  // a held button
constexpr float kParked = -10000.0f;         // the pointer of a phone that takes no input
constexpr float kCursorPixels = 18.0f;       // in HUD units; never below kCursorMinimum pixels
constexpr float kCursorMinimum = 32.0f;
constexpr uint64_t kLightLogMs = 30000;
constexpr float kActivityPixels = 2.0f;  // a cursor moving further than this is activity
constexpr uint64_t kFlashMs = 250;
constexpr float kGlowRaise = 0.97f;  // the 3D handset's shadow shows once it is nearly up

// What this frame laid out, for the buttons' highlights drawn after it.
struct Frame {
  Placement at;
  bool cornersValid = false;  // the 3D handset projected its display this frame
  float corners[6] = {};
};

Frame g_frame;
uint64_t g_lastLightLog = 0;

bool OnCameraScreen(const PhoneState& p) { return p.cameraOn && p.screen == ScreenId::Camera; }

render::Device* GameDeviceNow() {
  const HostWord native = Host::GameDevice();
  return native ? &GameDevice::Bind(native) : nullptr;
}

void SetCanvas(float originX, float originY, float scale) {
  ShellGlobals& shell = Shell();
  PhoneCanvas::SetTransform(originX, originY, scale);
  shell.canvasOriginX = originX;
  shell.canvasOriginY = originY;
  shell.canvasScale = scale;
}

// [SECTION] The frame's handset

void Glow(const Placement& at) {
  PhoneDraw::TexturedRect(SpriteCache::Get("glow"), at.x - 0.03f * at.width, at.y + 0.05f * at.width,
                          at.x + 1.09f * at.width, at.y + HandsetLayout::kGlassHeight * at.body + 0.1f * at.width,
                          kGlowTint);
}

// The flat handset: its shadow, then its body lit by the shader or, without it, the body
// picture tinted with the smoothed light. True when the shader lit it.
bool FlatHandset(const PhoneState& p, const Placement& at, const LightRecord& light) {
  Glow(at);
  if (Handset::DrawLit(false, at.x, at.y, at.width, at.body, light)) return true;
  const float tint[3] = {p.lightR, p.lightG, p.lightB};
  PhoneDraw::TexturedRect(SpriteCache::Get("body"), at.x, at.y, at.x + at.width, at.y + at.body,
                          HandsetLight::TintColour(tint));
  return false;
}

// [SECTION] Light

LightRecord Light(PhoneState& p, uint64_t now) {
  GameLight game{};
  if (!Host::ReadLight(game)) return LightRecord{};
  if (!g_lastLightLog || now - g_lastLightLog >= kLightLogMs) {
    g_lastLightLog = now;
    Log::Print("phone: light - ambient %.3f %.3f %.3f, sun height %.2f", game.ambient[0], game.ambient[1],
               game.ambient[2], game.sun[2]);
  }
  const LightRecord light = HandsetLight::Record(game);
  float rgb[3] = {p.lightR, p.lightG, p.lightB};
  HandsetLight::Smooth(rgb, light, p.frameDelta);
  p.lightR = rgb[0];
  p.lightG = rgb[1];
  p.lightB = rgb[2];
  return light;
}

// [SECTION] Input and activity

// This frame's pointer and keys. Typed keys reach the field the previous frame registered;
// no screen takes the pointer while a transition runs. Over the 3D handset the cursor is
// carried back through its projected display into the canvas.
void TakeInput(PhoneState& p, float cursorX, float cursorY, bool projected) {
  if (!p.focused || OnCameraScreen(p)) {
    PhoneCanvas::UpdatePointer(kParked, kParked, false, false, false, 0);
    p.enterPressed = p.arrowPressed = false;
    // The camera takes the mouse and the keys itself.
    if (p.focused) Apps().cameraInput();
    return;
  }
  InputCapture::BeginFrame();
  PhoneShell::PumpKeys();
  if (PhoneShell::TransitionRunning()) {
    PhoneCanvas::ResetPointer();
    return;
  }
  float x = cursorX, y = cursorY, u = 0, v = 0;
  if (projected && HandsetLayout::Unproject(g_frame.corners, cursorX, cursorY, u, v)) {
    const ShellGlobals& shell = Shell();
    x = shell.canvasOriginX + u * PhoneCanvas::kWidth * shell.canvasScale;
    y = shell.canvasOriginY + v * PhoneCanvas::kHeight * shell.canvasScale;
  }
  PhoneCanvas::UpdatePointer(x, y, InputCapture::IsLeftDown(), InputCapture::WasLeftClicked(),
                             InputCapture::WasLeftReleased(), InputCapture::WheelDelta());
  // A running game keeps the phone focused: the right button is the game's then.
  if (InputCapture::WasRightClicked() && !p.overlay) PhoneFrame::Unfocus();
}

void NoteActivity(PhoneState& p, float cursorX, float cursorY, uint64_t now) {
  if (!p.focused || OnCameraScreen(p)) return;
  const bool moved = std::fabs(cursorX - p.lastCursorX) + std::fabs(cursorY - p.lastCursorY) > kActivityPixels;
  if (moved || InputCapture::IsLeftDown() || InputCapture::WheelDelta() != 0) p.lastActivityTick = now;
  p.lastCursorX = cursorX;
  p.lastCursorY = cursorY;
}

// [SECTION] Auto-lock and dimming

void AutoLockAndDim(PhoneState& p, uint64_t now) {
  const PhoneStore& store = PhoneStore::Get();
  const bool held = !store.power || p.screenOff || p.inCall || p.cameraOn || p.overlay || p.ringing ||
                    p.powerSliderShown || IsLockScreen(p.screen);
  const AutoLock::Verdict verdict =
      AutoLock::Judge(now, p.lastActivityTick, PhoneShell::AutoLockMinutes(), held, store.unlock);
  if (verdict.lock) {
    Log::Print("phone: auto-lock");
    PhoneShell::Lock();
  }
  if (verdict.restart) p.lastActivityTick = now;
  p.dim = AutoLock::EaseDim(p.dim, verdict.dimTarget, p.frameDelta);
}

// [SECTION] After the screen: textures, glass, cursor, camera

// Pictures only the screens showing them keep: the page's picture on the browser's page, the
// thumbnails and the viewed photo in the camera roll and the viewer.
void ReleaseHiddenTextures(const PhoneState& p) {
  const PhoneApps& apps = Apps();
  if (p.screen != ScreenId::BrowserPage || p.inCall || p.overlay) apps.releasePageImage();
  apps.releaseHiddenPictures();
}

// A click on the glass of the flat handset taps it, in canvas points.
void TapGlass(const PhoneState& p, const Placement& at, float cursorX, float cursorY) {
  if (!p.focused || OnCameraScreen(p) || !InputCapture::WasLeftClicked()) return;
  const float x = (cursorX - at.screenX) / at.scale, y = (cursorY - at.screenY) / at.scale;
  if (x > at.glass[0] && x < at.glass[2] && y > at.glass[1] && y < at.glass[3]) GlassEffects::TapGlass(x, y);
}

void GlassOverScreen(float seconds) {
  GlassEffects::SpawnDrops(seconds);
  GlassEffects::MoveDrops(seconds);
  GlassEffects::DrawDrops();
  GlassEffects::DrawCracks();
  PhoneCanvas::FlushText();
}

// The game's menu cursor when it is wanted and the game has it, else the phone's own, drawn
// filtered and clamped whatever the texture says.
void Cursor(const PhoneState& p, float cursorX, float cursorY) {
  HostAddr texture = PhoneSettings::Get().menuCursor ? SpriteCache::GetFromSlot(p.frontendSlot, "mouse") : 0;
  if (!texture) texture = SpriteCache::Get("cursor");
  if (!texture) return;
  const float size = std::round(std::max(Host::HudScale() * kCursorPixels, kCursorMinimum));
  const float left = std::floor(cursorX), top = std::floor(cursorY);
  const HostAddr filter = texture + HostOffset::TextureFilterAddressing;
  const uint32_t kept = HostMem::Read32(filter);
  HostMem::Write32(filter, HostAddress::TextureLinearClamp);
  PhoneDraw::TexturedRect(texture, left, top, left + size, top + size, kWhite);
  PhoneDraw::FlushText();
  HostMem::Write32(filter, kept);
}

// The shutter's flash over the whole game screen, fading out over 250 ms.
void Flash(const PhoneState& p, uint64_t now) {
  if (!p.cameraOn || !PhoneSettings::Get().photoFlash || p.cameraState != 0 || !p.captureEndTick ||
      now < p.captureEndTick || now - p.captureEndTick >= kFlashMs) {
    return;
  }
  const float alpha = (1.0f - static_cast<float>(now - p.captureEndTick) / kFlashMs) * 255.0f;
  if (alpha < 1.0f) return;
  const Host::ScreenDims screen = Host::ScreenSize();
  PhoneCanvas::SetTransform(0, 0, 1);
  PhoneCanvas::ClearClip();
  PhoneCanvas::FillRect(0, 0, screen.width, screen.height, static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu);
}

// The game's screen, the phone drawn over it, is kept the frame the shutter is pressed.
void Capture(const PhoneState& p, render::Device* device) {
  ShellGlobals& shell = Shell();
  if (!p.cameraOn || p.cameraState != 1 || shell.snapshotValid || !device) return;
  PhoneDraw::FlushText();
  shell.snapshotValid = CameraSnapshot::Capture(*device);
}

// The frozen picture while the camera keeps it; true when nothing else is to be drawn.
bool FrozenPicture(const PhoneState& p) {
  ShellGlobals& shell = Shell();
  if (!p.cameraOn || p.cameraState == 0) {
    // The capture is over: its texture goes with it.
    shell.snapshotValid = false;
    CameraSnapshot::Release();
  }
  if (!p.cameraOn || p.cameraState < 2) return false;
  render::Texture* snapshot = CameraSnapshot::Texture();
  if (!snapshot) shell.snapshotValid = false;  // a reset of the device dropped it
  render::Device* device = GameDeviceNow();
  if (shell.snapshotValid && device) {
    const Host::ScreenDims screen = Host::ScreenSize();
    DrawTextureQuad(*device, snapshot, 0, 0, screen.width, screen.height);
  }
  return true;
}

// [SECTION] The 3D handset's composition

HandsetPose PoseFor(const PhoneState& p, const Placement& at, float shake) {
  const PhoneSettings& settings = PhoneSettings::Get();
  const HandsetLayout::Swing swing = HandsetLayout::SwingFor(p.raise, Shell().phoneOnRight, at, shake, p.handOffset);
  HandsetPose pose;
  pose.screenX = at.screenX;
  pose.screenY = at.screenY;
  pose.canvasWidth = at.canvasWidth;
  pose.canvasHeight = at.canvasHeight;
  pose.shiftX = swing.shiftX;
  pose.shiftY = swing.shiftY;
  pose.turn = swing.turn;
  pose.tilt = swing.tilt;
  pose.roll = swing.roll;
  pose.screenEffect = settings.screenEffect;
  pose.scratchAmount = settings.scratches ? settings.scratchAmount : 0.0f;
  pose.scratchSeed = HandsetPose::kScratchSeed;
  pose.scratchLookStrong = settings.scratchLookStrong;
  pose.ink = settings.ink;
  return pose;
}

// What lies on the glass, drawn in canvas points into a layer target over the glass.
void GlassLayer(const Placement& at, bool bend, float seconds) {
  PhoneCanvas::SetTransform(at.screenX - (at.x + HandsetLayout::kGlassLeft * at.width), at.screenY - at.y, at.scale);
  if (bend) {
    GlassEffects::DrawBendMarks();
  } else {
    GlassEffects::SpawnDrops(seconds);
    GlassEffects::MoveDrops(seconds);
    GlassEffects::DrawDrops();
    GlassEffects::DrawCracks();
    GlassEffects::DrawBlood();
  }
  PhoneCanvas::FlushText();
  PhoneDraw::FlushText();
}

// The screen painted into the screen target is laid on the 3D handset with what lies on its
// glass; when the model cannot be drawn, the flat handset is drawn in its place with the
// painted screen over its display.
void Compose3D(render::Device& device, PhoneState& p, const Placement& at, float shake, const LightRecord& light,
               uint64_t now) {
  const PhoneSettings& settings = PhoneSettings::Get();
  PhoneDraw::FlushText();
  Phone3DRenderer::EndTarget(device);
  SetCanvas(at.screenX, at.screenY, at.scale);

  HandsetPose pose = PoseFor(p, at, shake);
  const render::Com<render::Texture> mirror =
      Handset::GameTextureOf(device, Shell().mirrorWanted ? Apps().mirrorTexture() : 0);
  render::Texture* environment = mirror ? mirror.Get() : RasterTexture::Get("phone_env");
  Phone3DLight light3;
  std::copy_n(light.direction, 3, light3.direction);
  std::copy_n(light.sun, 4, light3.sun);
  std::copy_n(light.ambient, 3, light3.ambient);
  std::copy_n(light.environment, 3, light3.environment);
  light3.liveMirror = static_cast<bool>(mirror);

  const auto glassWidth = static_cast<uint32_t>(std::lround(HandsetLayout::kGlassWidth * at.width));
  const auto glassHeight = static_cast<uint32_t>(std::lround(HandsetLayout::kGlassHeight * at.body));
  if (Phone3DRenderer::BeginGlassTarget(device, glassWidth, glassHeight)) {
    GlassLayer(at, false, p.frameDelta);
    Phone3DRenderer::EndLayerTarget(device);
    pose.glassLayerReady = true;
  }
  if (Phone3DRenderer::BeginBendTarget(device, glassWidth, glassHeight)) {
    GlassLayer(at, true, p.frameDelta);
    Phone3DRenderer::EndLayerTarget(device);
    pose.bendLayerReady = true;
  }
  PhoneCanvas::SetTransform(at.screenX, at.screenY, at.scale);

  if (p.raise > kGlowRaise) {
    Glow(at);
    PhoneDraw::FlushText();
  }
  const float inkScale = settings.outline ? Host::ScreenSize().height / 1080.0f * settings.inkWidth : 0.0f;
  if (!Phone3DRenderer::Draw(device, pose, light3, Handset::Textures3D(), environment, inkScale,
                             static_cast<float>(now) / 1000.0f)) {
    if (!Handset::DrawLit(false, at.x, at.y, at.width, at.body, light)) {
      PhoneDraw::TexturedRect(SpriteCache::Get("body"), at.x, at.y, at.x + at.width, at.y + at.body, kWhite);
    }
    DrawTextureQuad(device, Phone3DRenderer::ScreenTarget(), at.screenX, at.screenY, at.screenX + at.canvasWidth,
                    at.screenY + at.canvasHeight);
  }
  g_frame.cornersValid = Phone3DRenderer::ScreenCorners(g_frame.corners);
}

// [SECTION] Drawing helpers

// A point of the handset (fractions of its width and of its body's height) on the screen:
// through the projected display when the 3D handset drew it.
void HandsetPoint(float fx, float fy, float& px, float& py) {
  const Placement& at = g_frame.at;
  px = at.x + fx * at.width;
  py = at.y + fy * at.body;
  if (!g_frame.cornersValid) return;
  const float u = (px - at.screenX) / at.canvasWidth, v = (py - at.screenY) / at.canvasHeight;
  HandsetLayout::Project(g_frame.corners, u, v, px, py);
}

}  // namespace

void DrawTextureQuad(render::Device& device, render::Texture* texture, float x0, float y0, float x1, float y1) {
  struct Vertex {  // XyzRhw | Tex1
    float x, y, z, rhw;
    float u, v;
  };
  if (!device.native || !texture) return;
  StateBlockGuard guard(device);
  if (!guard.Captured()) return;
  using render::RenderState;
  using render::SamplerState;
  render::SetVertexShader(device, nullptr);
  render::SetPixelShader(device, nullptr);
  render::SetFvf(device, render::Fvf::XyzRhw | render::Fvf::Tex1);
  render::SetRenderState(device, RenderState::ZEnable, 0);
  render::SetRenderState(device, RenderState::AlphaBlendEnable, 0);
  render::SetRenderState(device, RenderState::AlphaTestEnable, 0);
  render::SetRenderState(device, RenderState::CullMode, render::Cull::None);
  render::SetRenderState(device, RenderState::FogEnable, 0);
  render::SetRenderState(device, RenderState::Lighting, 0);
  render::SetTexture(device, 0, texture);
  render::SetStageState(device, 0, render::StageState::ColorOp, render::StageOp::SelectArg1);
  render::SetStageState(device, 0, render::StageState::ColorArg1, render::StageArg::Texture);
  render::SetStageState(device, 0, render::StageState::AlphaOp, render::StageOp::SelectArg1);
  render::SetStageState(device, 0, render::StageState::AlphaArg1, render::StageArg::Texture);
  render::SetStageState(device, 1, render::StageState::ColorOp, render::StageOp::Disable);
  render::SetSamplerState(device, 0, SamplerState::MagFilter, render::Filter::Linear);
  render::SetSamplerState(device, 0, SamplerState::MinFilter, render::Filter::Linear);
  render::SetSamplerState(device, 0, SamplerState::MipFilter, render::Filter::None);
  render::SetSamplerState(device, 0, SamplerState::AddressU, render::Address::Clamp);
  render::SetSamplerState(device, 0, SamplerState::AddressV, render::Address::Clamp);
  const Vertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, 0, 0},
                          {x1 - 0.5f, y0 - 0.5f, 0, 1, 1, 0},
                          {x0 - 0.5f, y1 - 0.5f, 0, 1, 0, 1},
                          {x1 - 0.5f, y1 - 0.5f, 0, 1, 1, 1}};
  render::DrawUp(device, render::Primitive::TriangleStrip, 2, quad, sizeof(Vertex));
}

void ScreenQuadSprite(const HandsetRect& rect) {
  const HostAddr white = SpriteCache::Get("white");
  float x[4], y[4];  // bottom-left, bottom-right, top-left, top-right, as the game's quad takes them
  HandsetPoint(rect.x0, rect.y1, x[0], y[0]);
  HandsetPoint(rect.x1, rect.y1, x[1], y[1]);
  HandsetPoint(rect.x0, rect.y0, x[2], y[2]);
  HandsetPoint(rect.x1, rect.y0, x[3], y[3]);
  if (!g_frame.cornersValid) {
    PhoneDraw::TexturedRect(white, x[2], y[2], x[1], y[1], kHighlight);
    return;
  }
  PhoneDraw::TexturedQuad(white, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], kHighlight);
}

void ScreenQuadDisc(float fx, float fy, float radius, uint32_t colour) {
  float cx = 0, cy = 0;
  HandsetPoint(fx, fy, cx, cy);
  float scale = 1.0f;
  if (g_frame.cornersValid) {
    const float ax = g_frame.corners[2] - g_frame.corners[0], ay = g_frame.corners[3] - g_frame.corners[1];
    scale = std::sqrt(ax * ax + ay * ay) / g_frame.at.canvasWidth;
  }
  const float r = radius * g_frame.at.width * scale;
  PhoneDraw::TexturedRect(SpriteCache::Get("disc"), cx - r, cy - r, cx + r, cy + r, colour);
}

// [SECTION] The HUD callback

void Draw() {
  PhoneState& p = g_phone;
  ShellGlobals& shell = Shell();
  // What the kit reads and draws from here on is this frame's work.
  PhoneDraw::ResetWork();
  if (FrozenPicture(p)) return;
  if (Host::IsMenuActive() || !PhoneFrame::CanUse()) {
    if (p.focused) PhoneFrame::Unfocus();
    return;
  }
  // The frame update's put-away rules watch for these.
  p.lastDrawnFrame = p.frameCounter;
  p.drawnSinceOpen = true;
  if (p.heldAsWeapon && !p.atEar && p.madeReady && PhonePose::FindPhoneWeaponType() < 1) {
    const PhoneSettings& settings = PhoneSettings::Get();
    PhoneModel::DrawOverFrame(Host::PlayerPed(), settings.handTurn, settings.handOffset, settings.handFlip);
  }

  const uint64_t now = Platform::TickCount64();
  p.frameDelta = HandsetLayout::FrameDelta(now, p.lastDrawTick);
  p.lastDrawTick = now;
  HandsetLayout::StepRaise(p.raise, p.raiseVelocity, HandsetLayout::RaiseTarget(p.out, p.focused), p.frameDelta);
  if (p.raise <= 0.0f || p.phoneSlot < 0) return;
  // A running game keeps the phone focused.
  if (p.overlay && !p.focused) PhoneFrame::Focus();

  // Where the handset lies: the 3D one in its place (it swings in by its pose), the flat one
  // slid down by what is left of its rise and shaken while it vibrates.
  const Host::ScreenDims screen = Host::ScreenSize();
  const Placement still = HandsetLayout::Place(screen.width, screen.height, shell.phoneHeight, shell.phoneOnRight);
  const float shake = HandsetLayout::Shake(now, p.vibrateUntil, still.width);
  const Placement flat = HandsetLayout::Place(screen.width, screen.height, shell.phoneHeight, shell.phoneOnRight,
                                              HandsetLayout::Slide(still, p.raise), shake);
  const LightRecord light = Light(p, now);

  render::Device* device = GameDeviceNow();
  bool screenTarget = false;
  if (device && Handset::Load3D(Host::GameDevice())) {
    PhoneDraw::FlushText();
    screenTarget = Phone3DRenderer::BeginScreenTarget(*device, static_cast<uint32_t>(std::lround(still.canvasWidth)),
                                                      static_cast<uint32_t>(std::lround(still.canvasHeight)));
  }
  const Placement& at = screenTarget ? still : flat;
  g_frame.at = at;
  g_frame.cornersValid = false;
  const bool lit = !screenTarget && FlatHandset(p, at, light);

  // While the screen target is bound the canvas paints into it from its corner.
  SetCanvas(screenTarget ? 0.0f : at.screenX, screenTarget ? 0.0f : at.screenY, at.scale);
  if (p.centreCursor && p.raise >= 1.0f) {
    p.centreCursor = false;
    InputCapture::SetCursor(at.screenX + 160 * at.scale, at.screenY + 288 * at.scale);
  }
  float cursorX = kParked, cursorY = kParked;
  if (p.focused) InputCapture::GetCursor(cursorX, cursorY);
  float projected[6];
  const bool throughDisplay = screenTarget && Phone3DRenderer::ScreenCorners(projected);
  if (throughDisplay) std::copy_n(projected, 6, g_frame.corners);
  TakeInput(p, cursorX, cursorY, throughDisplay);
  // A screen that wants typed keys registers its field again while it is drawn.
  p.keyboardTarget = KeyboardTarget{};
  NoteActivity(p, cursorX, cursorY, now);
  AutoLockAndDim(p, now);

  // Nothing but the kit sets the game's font while the screen is painted.
  PhoneDraw::BeginFontBatch();
  PaintScreen();
  ReleaseHiddenTextures(p);
  PhoneCanvas::ClearClip();
  PhoneCanvas::FlushText();
  PhoneDraw::EndFontBatch();

  std::copy_n(at.glass, 4, shell.glassRect);
  if (!screenTarget) {
    TapGlass(p, at, cursorX, cursorY);
    GlassOverScreen(p.frameDelta);
  } else {
    Compose3D(*device, p, at, shake, light, now);
  }
  HandsetButtons::Run({at.x, at.y, at.width});
  if (lit && PhoneSettings::Get().glassShine) Handset::DrawLit(true, at.x, at.y, at.width, at.body, light);
  if (p.focused && !OnCameraScreen(p)) Cursor(p, cursorX, cursorY);
  Flash(p, now);
  Capture(p, device);
}

void Reset() {
  g_frame = Frame{};
  g_lastLightLog = 0;
}

float HandsetWidth() { return g_frame.at.width; }

}  // namespace PhoneHud
