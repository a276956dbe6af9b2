// Index
//   [SECTION] Night
//   [SECTION] The light in the game
//   [SECTION] The screen
#include "phone/apps/FlashlightApp.h"

#include <cmath>

#include "data/PhoneStore.h"
#include "data/ToneSynth.h"
#include "host/GameLights.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneState.h"

namespace FlashlightApp {
namespace {

using Palette::kWhite;
using Palette::kBlack;
// Colour of the lit switch and of its "On" label.
constexpr uint32_t kLampOn = 0xFFFFE890;

// The pool of light lies 6 m ahead of CJ, 12 m long and 6.4 m wide; the point light 5 m ahead.
constexpr float kPoolAhead = 6.0f;
constexpr float kPoolHalfWidth = 3.2f;
constexpr float kLightAhead = 5.0f;
// Without a hand to read, the light starts this far above CJ's position.
constexpr float kChestHeight = 0.4f;
// The lens on the phone model, in the model's own axes (metres).
constexpr float kLensRight = 0.054f, kLensUp = 0.016f, kLensAt = 0.064f;

// Label text for the screen; each call differs only in size and colour.
TextStyle Style(float size, uint32_t colour) {
  return TextStyle{.size = size, .colour = colour, .align = 0, .edge = 1};
}

}  // namespace

// [SECTION] Night

float NightFactor(int hours, int minutes) {
  // Decimal hours, so 19:30 is 19.5 and falls on the evening ramp at 0.25.
  const float t = static_cast<float>(hours) + static_cast<float>(minutes) / 60.0f;
  // The night spans midnight, so it takes an "or"; the tests below can then count on t being from
  // 5 up to 21.
  if (t >= 21.0f || t < 5.0f) return 1.0f;
  if (t >= 19.0f) return (t - 19.0f) * 0.5f;
  // Falls from 1 at 5:00 to 0 at 7:00; 6:00 gives 0.5.
  if (t < 7.0f) return 1.0f - (t - 5.0f) * 0.5f;
  return 0.0f;
}

float NightFactor() {
  uint8_t weekday = 0, hour = 0, minute = 0;
  // An unreadable clock counts as day, which leaves the light at its weakest rather than putting
  // it out.
  if (!Host::ClockBytes(weekday, hour, minute)) return 0.0f;
  return NightFactor(hour, minute);
}

// [SECTION] The light in the game

Host::Vec3 LightOrigin(HostAddr ped, const Host::Vec3& position, int32_t phoneWeaponType) {
  // Decides the fallback too: it picks which hand's bone is read when the model gives no matrix.
  const bool phoneWeapon = phoneWeaponType > 0;
  if (phoneWeapon) {
    Host::FrameMatrix m;
    if (Host::FrameWorldMatrix(Host::PedWeaponFrame(ped), m)) {
      // Each lens offset runs along one axis of the model's world matrix, so the light turns and
      // tilts with the phone instead of staying at a fixed offset from the hand.
      return {m.position.x + kLensRight * m.right.x + kLensUp * m.up.x + kLensAt * m.at.x,
              m.position.y + kLensRight * m.right.y + kLensUp * m.up.y + kLensAt * m.at.y,
              m.position.z + kLensRight * m.right.z + kLensUp * m.up.z + kLensAt * m.at.z};
    }
  }
  Host::Vec3 bone;
  if (Host::PedBonePosition(ped, phoneWeapon ? HostAddress::PedBoneRightHand : HostAddress::PedBoneLeftHand, bone)) {
    return bone;
  }
  return {position.x, position.y, position.z + kChestHeight};
}

void CastLight() {
  PhoneState& p = g_phone;
  if (!p.flashlightOn) return;
  // Putting the phone away turns the switch itself off, so the light does not come back with the
  // phone. The conditions further down only skip the frame and leave it on.
  if (!p.out) {
    p.flashlightOn = false;
    return;
  }
  const HostAddr ped = Host::PlayerPed();
  if (!ped || !p.heldAsWeapon || !PhoneFrame::CanUse() || Host::IsMenuActive() || Host::PlayerInVehicle()) return;
  const HostAddr matrix = HostMem::EntityMatrix(ped);
  if (!matrix) return;
  float fx = HostMem::ReadFloat(matrix + HostOffset::MatrixForwardX);
  float fy = HostMem::ReadFloat(matrix + HostOffset::MatrixForwardY);
  const Host::Vec3 feet{HostMem::ReadFloat(matrix + HostOffset::MatrixPosX),
                        HostMem::ReadFloat(matrix + HostOffset::MatrixPosY),
                        HostMem::ReadFloat(matrix + HostOffset::MatrixPosZ)};
  const float length = std::sqrt(fx * fx + fy * fy);
  // Written as a negated test so that a NaN length is refused as well. A forward vector that
  // points almost straight up or down has no usable heading, and dividing by its length would give
  // a meaningless one.
  if (!(length >= 0.01f) || !IsFiniteFloat(feet.x) || !IsFiniteFloat(feet.y) ||
      !IsFiniteFloat(feet.z)) {
    return;
  }
  fx /= length;
  fy /= length;
  const Host::Vec3 origin = LightOrigin(ped, feet, PhonePose::FindPhoneWeaponType());
  const float night = NightFactor();
  // Full strength at night and a quarter of it by day, so the light is never quite gone.
  const float k = night * 0.75f + 0.25f;

  // Without the texture only the pool on the ground is left out; the point light and the corona
  // are still added.
  if (const HostAddr pool = Host::LightPoolTexture()) {
    Host::ShadowRequest shadow{};
    shadow.type = HostAddress::ShadowAdditive;
    shadow.texture = pool;
    shadow.centre = {feet.x + kPoolAhead * fx, feet.y + kPoolAhead * fy, feet.z};
    // The front vector is half the pool's length. With the centre 6 m ahead, the pool runs from
    // CJ's feet to 12 m in front of him.
    shadow.frontX = kPoolAhead * fx;
    shadow.frontY = kPoolAhead * fy;
    // The heading turned by a right angle: facing (0, 1) gives the side (3.2, 0).
    shadow.sideX = kPoolHalfWidth * fy;
    shadow.sideY = -kPoolHalfWidth * fx;
    shadow.intensity = static_cast<int16_t>(255.0f * k);
    shadow.red = static_cast<uint8_t>(200.0f * k);
    shadow.green = static_cast<uint8_t>(200.0f * k);
    shadow.blue = static_cast<uint8_t>(175.0f * k);
    shadow.zDistance = 4.0f;
    shadow.drawOnWater = false;
    shadow.scale = 1.0f;
    shadow.realTimeShadow = 0;
    shadow.drawOnBuildings = true;
    Host::StoreShadow(shadow);
  }

  Host::PointLightRequest light{};
  light.type = HostAddress::PointLightPoint;
  // Placed ahead of the feet but at the height of the lens, so it rises and sinks with the phone.
  light.position = {feet.x + kLightAhead * fx, feet.y + kLightAhead * fy, origin.z};
  light.direction = {0, 0, 0};
  light.radius = 4.5f;
  light.red = 0.85f * k;
  light.green = 0.85f * k;
  light.blue = 0.72f * k;
  light.fogType = 0;
  light.extraShadows = false;
  light.entity = 0;
  Host::AddPointLight(light);

  Host::CoronaRequest corona{};
  corona.id = kCoronaId;
  corona.entity = 0;
  corona.red = 255;
  corona.green = 250;
  corona.blue = 225;
  // From 90 by day to 230 at night, within what a byte holds.
  corona.alpha = static_cast<uint8_t>(night * 140.0f + 90.0f);
  corona.position = origin;
  corona.size = 0.22f;
  corona.farClip = 60.0f;
  corona.checkObstacles = true;
  corona.nearClip = 0.3f;
  corona.fadeSpeed = 15.0f;
  Host::RegisterCorona(corona);
}

// [SECTION] The screen

void Screen() {
  PhoneState& p = g_phone;
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  const CanvasRect button{85, 139, 150, 150};
  // Glow, black rim, face and icon are drawn from back to front around one centre, (160, 214);
  // changing their order would cover the smaller ones.
  if (p.flashlightOn) PhoneCanvas::Sprite("disc", 67, 121, 186, 186, 0x40FFF2B0);
  PhoneCanvas::Sprite("disc", 81, 135, 158, 158, kBlack);
  // A finger on the button takes precedence over the on and off colours.
  const uint32_t face = PhoneCanvas::IsPressed(button) ? 0xFF909090 : p.flashlightOn ? kLampOn : 0xFF3A3A3E;
  PhoneCanvas::Sprite("disc", button.x, button.y, button.w, button.h, face);
  PhoneCanvas::Sprite("g_power", 124, 178, 72, 72, p.flashlightOn ? 0xFF6A5A10 : kWhite);
  // The discs are already drawn when the tap flips the switch, so the label below changes in this
  // frame and the button in the next.
  if (PhoneCanvas::Clicked(button)) {
    p.flashlightOn = !p.flashlightOn;
    Log::Print("phone: flashlight %s", p.flashlightOn ? "on" : "off");
    if (!PhoneStore::Get().silent) ToneSynth::Play(0);
  }
  PhoneCanvas::Text(160, 311, p.flashlightOn ? "On" : "Off", Style(26, p.flashlightOn ? kLampOn : kWhite));
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Flashlight", nullptr, nullptr);
}

}  // namespace FlashlightApp
