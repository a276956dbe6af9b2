// Index
//   [SECTION] Module state
//   [SECTION] Redirected game calls
//   [SECTION] Made ready
//   [SECTION] When the phone may be used
//   [SECTION] Out, focused, away
//   [SECTION] The steps of a frame
//   [SECTION] Update
#include "phone/shell/PhoneFrame.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/AssetBundle.h"
#include "data/GameClock.h"
#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "host/CooperativeCallHook.h"
#include "host/GameActions.h"
#include "host/GameState.h"
#include "host/InputCapture.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/ScriptCommand.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/SpriteCache.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/GlassEffects.h"
#include "phone/shell/Handset.h"
#include "phone/shell/Phone3DRenderer.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/PhoneModel.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalGrid.h"
#include "phone/shell/SignalModel.h"

namespace PhoneFrame {
namespace {

// [SECTION] Module state

// Before its first draw after opening or focusing, the phone counts as drawn this long.
constexpr uint32_t kDrawGraceFrames = 180;
// After its first draw, a phone not drawn within this many frames is not in view.
constexpr uint32_t kRecentDrawFrames = 4;
// A phone out and not drawn for longer than this is put away.
constexpr uint32_t kUndrawnFrames = 120;
// An open request that cannot be served waits this long.
constexpr uint64_t kOpenRequestPatienceMs = 2000;
// The ear: how long the phone may be gone from it before it is put back, and the pause
// after putting it back. Once it leaves the ear, the pose checks CJ's animations at
// kEarCheckMs and forgets them at kEarDropMs.
constexpr uint64_t kEarLostMs = 1200;
constexpr uint64_t kEarRetryMs = 2500;
constexpr uint64_t kEarCheckMs = 2500;
constexpr uint64_t kEarDropMs = 5500;
// Random offsets of the hand when the phone is opened.
constexpr float kHandOffsetX = 0.044f;
constexpr float kHandOffsetY = 0.044f;
constexpr float kHandOffsetZ = 0.026f;

bool g_firstRunDone = false;
// The last frame on which the game's menu was up while the phone was out: the undrawn
// count starts again from there, since the HUD draws nothing under the menu.
uint32_t g_menuFrame = 0;
// Texts being delivered; swapped with the queue so that delivering allocates nothing.
std::vector<QueuedText> g_delivering;

// Built on first use and seeded with the tick count.
std::mt19937& HandOffsetDice() {
  static std::mt19937 dice(Platform::TickCount());
  return dice;
}

// 24 bits of the generator as a number in [0, 1).
float Uniform01(std::mt19937& dice) { return static_cast<float>(dice() >> 8) * (1.0f / 16777216.0f); }

// Milliseconds from tick to now; 0 for a tick that is not yet now (another thread's stamp
// taken after this frame's clock was read).
uint64_t Since(uint64_t now, uint64_t tick) { return tick < now ? now - tick : 0; }

// The path of a file of the asset pack, or of the game folder when the pack has none.
std::string Resolve(const char* name) {
  const std::string bundled = AssetBundle::ResolveFile(name);
  return bundled.empty() ? GameFolder() + name : bundled;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// [SECTION] Redirected game calls

// One of the game's calls redirected to target, with its previous target kept in site,
// the same way as the frame and HUD hooks. A call that cannot be redirected is left alone
// with one line: "phone: <what> at <site> ..." and what that means for the player.
void Redirect(CooperativeCallHook::Site& site, HostAddr target, const char* what, const char* meaning) {
  const CooperativeCallHook::Outcome outcome = CooperativeCallHook::Install(site, target, nullptr, nullptr);
  const unsigned address = site.site;
  switch (outcome.status) {
    case CooperativeCallHook::Status::Installed:
    case CooperativeCallHook::Status::CallbacksSwapped:
      return;
    case CooperativeCallHook::Status::NotACall:
      Log::Print("phone: %s at %08X is not a call - %s", what, address, meaning);
      return;
    case CooperativeCallHook::Status::MutexNotOwned:
      Log::Print("phone: %s at %08X is being patched by another module - %s", what, address, meaning);
      return;
    case CooperativeCallHook::Status::UnsafeTarget:
      Log::Print("phone: %s at %08X reaches %08X, which is not code to chain onto - %s", what, address,
                 static_cast<unsigned>(outcome.previous), meaning);
      return;
    case CooperativeCallHook::Status::NotWritable:
      Log::Print("phone: %s at %08X cannot be made writable - %s", what, address, meaning);
      return;
  }
}

void RedirectWeaponIcons() {
  ShellGlobals& shell = Shell();
  const HostAddr detours[2] = {HostMem::CodeAddress(WeaponIconDetour<0>), HostMem::CodeAddress(WeaponIconDetour<1>)};
  for (int i = 0; i < 2; ++i) {
    Redirect(shell.weaponIconSites[i], detours[i], "the weapon icon call", "the HUD keeps its icon");
  }
}

void RedirectRadioCalls() {
  ShellGlobals& shell = Shell();
  Redirect(shell.radioPauseSite, Apps().radioPauseCheck(), "the radio's pause check",
           "left alone");
  for (int i = 0; i < 3; ++i) {
    Redirect(shell.ambienceStopSites[i], Apps().ambienceStop(i), "the radio guard's call", "left alone");
  }
  Log::Print("phone: radio guarded from the ambience manager");
}

// [SECTION] Made ready

void LoadHandModel(const PhoneSettings& settings) {
  std::string model = GameFolder() + settings.model;
  std::string textures = GameFolder() + settings.modelTextures;
  if (EqualsIgnoringCase(settings.model, "ostrelle-phone-model.dff")) {
    const std::string bundled = AssetBundle::ResolveFile("ostrelle-phone-model.dff");
    if (!bundled.empty()) {
      model = bundled;
      textures = AssetBundle::Folder() + "ostrelle-phone-model.txd";
    }
  }
  if (!PhoneModel::Load(model, textures) || !(settings.shine > 0.0f)) return;
  // The game's own car reflections, from its "vehicle" dictionary (loaded by the game, so
  // the slot needs no file); the phone's own picture when the game has none.
  HostAddr reflection = SpriteSlots::FindTexture(SpriteSlots::Load("vehicle", ""), "vehicleenvmap128");
  if (!reflection) reflection = SpriteCache::Get("phone_env");
  PhoneModel::MakeReflective(reflection, settings.shine);
}

void MakeReady() {
  PhoneState& p = g_phone;
  const PhoneSettings& settings = PhoneSettings::Get();
  // The time the log gives is the whole hitch the player feels: every load below.
  const uint64_t started = Platform::TickCount64();
  p.madeReady = true;

  PhoneStore::SetPath(PhoneStore::DataFilePath(GameFolder()));
  PhoneStore::Load();
  // Changes a failed save left off the disk get one more try as the game closes.
  InputCapture::SetClosingStep(PhoneStore::SaveBeforeClose);
  PhoneStore& store = PhoneStore::Get();
  // The settings' contacts go into the list that is never saved: written into the saved
  // contacts they would come back from the file on the next start, once more each time.
  store.configContacts.clear();
  for (const Contact& contact : settings.contacts) {
    if (!Apps().contactHidden(contact)) store.configContacts.push_back(contact);
  }

  p.phoneSlot = SpriteSlots::Load("ostrelle_phone", Resolve("ostrelle-phone.txd"));
  p.hudSlot = SpriteSlots::Load("ostrelle_phone_hud", GameFolder() + "models\\hud.txd");
  p.frontendSlot = SpriteSlots::Load("ostrelle_phone_frontend", GameFolder() + "models\\fronten_pc.txd");
  PhoneCanvas::SetTextureSlot(p.phoneSlot);
  Apps().loadPages(Resolve("ostrelle-web.dat"));
  SignalGrid::Load(Resolve("ostrelle-signal.bin"), Platform::FileExists(GameFolder() + "KMCore.asi"));
  LoadHandModel(settings);

  p.screen = store.unlock ? ScreenId::Lock : ScreenId::Home;
  TonePlayer::SetVolume(static_cast<float>(store.volume) / 10.0f);

  const HostWord device = Host::GameDevice();
  if (Handset::Load3D(device)) {
    HandsetPose pose;
    Phone3DRenderer::ScratchesFromSettings(pose);
    if (!Phone3DRenderer::Prepare(device, pose)) Log::Print("phone: the 3D phone's shaders would not compile");
  }
  Host::StreamModelNow(HostAddress::ModelCellphone);
  RedirectRadioCalls();
  Log::Print("phone: made ready in %llu ms",
             static_cast<unsigned long long>(Since(Platform::TickCount64(), started)));
}

}  // namespace

// [SECTION] When the phone may be used

bool CanUse() {
  const HostAddr ped = Host::PlayerPed();
  if (!ped || !(Host::PedHealth(ped) > 0.0f)) return false;
  const int32_t state = Host::PedState(ped);
  for (const int32_t without : HostAddress::PedStatesWithoutPhone) {
    if (state == without) return false;
  }
  return !Host::IsGameStarting() && !Host::IsCutsceneRunning();
}

bool CanUseNow() { return CanUse() && !Host::IsMenuActive(); }

bool PedHasBlockingTask() {
  const HostAddr ped = Host::PlayerPed();
  return ped && Host::PedBusyTask(ped) != 0;
}

// [SECTION] Out, focused, away

void Open() {
  PhoneState& p = g_phone;
  if (!p.madeReady || p.phoneSlot < 0 || !InputCapture::Install() || !CanUse() || Host::IsMenuActive() ||
      PedHasBlockingTask()) {
    return;
  }
  const uint64_t now = Platform::TickCount64();
  p.screenOff = false;
  p.wakeTick = now;
  p.lastActivityTick = now;
  p.graceUntilFrame = p.frameCounter + kDrawGraceFrames;
  p.out = true;
  p.focused = true;
  p.centreCursor = true;
  p.drawnSinceOpen = false;
  std::mt19937& dice = HandOffsetDice();
  const float scale[3] = {kHandOffsetX, kHandOffsetY, kHandOffsetZ};
  for (int i = 0; i < 3; ++i) p.handOffset[i] = (Uniform01(dice) * 2.0f - 1.0f) * scale[i];
  InputCapture::SetCapture(true);
  // A locked phone always opens on its lock screen, without a transition.
  if (PhoneStore::Get().unlock && !p.inCall) {
    if (!IsLockScreen(p.screen)) p.returnScreen = p.screen;
    p.screen = ScreenId::Lock;
    p.lockSlide = 0.0f;
  }
  Log::Print("phone: taken out");
}

void Focus() {
  PhoneState& p = g_phone;
  p.drawnSinceOpen = false;
  p.graceUntilFrame = p.frameCounter + kDrawGraceFrames;
  p.lastActivityTick = Platform::TickCount64();
  p.focused = true;
  p.centreCursor = true;
  InputCapture::SetCapture(true);
}

void Unfocus() {
  PhoneState& p = g_phone;
  Apps().cameraSuspend();
  p.focused = false;
  InputCapture::SetCapture(false);
}

void PutAway() {
  PhoneState& p = g_phone;
  p.flashlightOn = false;
  p.cameraResume = false;
  Apps().cameraTurnOff(false);
  p.powerSliderShown = false;
  PhoneShell::EndGame();
  const bool wasOut = p.out;
  p.out = false;
  p.focused = false;
  InputCapture::SetCapture(false);
  if (wasOut) Log::Print("phone: put away");
}

namespace {

// [SECTION] The steps of a frame

void ClearOpenRequest() { Shell().openRequested.exchange(0, std::memory_order_acq_rel); }

// An open request posted by another module: served at once when the phone may come out,
// else it waits and is dropped once it is too old.
void ServeOpenRequest(uint64_t now) {
  ShellGlobals& shell = Shell();
  PhoneState& p = g_phone;
  if (shell.openRequested.load(std::memory_order_acquire) == 0) return;
  if (p.out) {
    ClearOpenRequest();
    if (!p.focused) Focus();
    return;
  }
  if (!CanUse() || Host::IsMenuActive() || PedHasBlockingTask()) {
    if (Since(now, shell.openRequestTick.load(std::memory_order_relaxed)) <= kOpenRequestPatienceMs) return;
    if (shell.openRequested.exchange(0, std::memory_order_acq_rel) == 0) return;
    // A request posted while this one was being given up carries a fresh stamp: it is a
    // request of its own and waits its own time.
    if (Since(now, shell.openRequestTick.load(std::memory_order_relaxed)) <= kOpenRequestPatienceMs) {
      shell.openRequested.store(1, std::memory_order_release);
      return;
    }
    Log::Print("phone: asked to open but the phone cannot be used now");
    InputCapture::SetCapture(false);
    return;
  }
  ClearOpenRequest();
  Open();
  if (!p.out) InputCapture::SetCapture(false);
}

void PhoneKey(bool typing) {
  const int32_t key = Shell().phoneKey;
  // Asked even while typing: the press is used up, so the key held on in a text field does
  // not act once the field lets go of the keyboard.
  if (key == 0 || !InputCapture::WasKeyPressed(key) || typing) return;
  PhoneState& p = g_phone;
  ClearOpenRequest();
  if (p.cameraOn) {
    Apps().cameraTurnOff(true);
  } else if (!p.out) {
    Open();
  } else if (!p.focused) {
    Focus();
  } else {
    PutAway();
  }
}

void RightButton() {
  const PhoneState& p = g_phone;
  if (p.out && !p.focused && p.heldAsWeapon && !p.atEar && !p.cameraOn && CanUseNow() && !PedHasBlockingTask()) {
    InputCapture::SetRightButtonLook(true);
    if (InputCapture::WasRightPressedForLook()) {
      ClearOpenRequest();
      Focus();
    }
  } else {
    InputCapture::SetRightButtonLook(false);
  }
}

void PutAwayRules() {
  PhoneState& p = g_phone;
  if (!p.out) return;
  const bool menu = Host::IsMenuActive();
  if (menu) g_menuFrame = p.frameCounter;
  // The frozen picture of a capture is all the HUD shows meanwhile: the phone is in view,
  // and a slow save must not unfocus it and switch the camera off mid-capture.
  const bool capturing = p.cameraOn && p.cameraState >= 2;
  const bool recentlyDrawn = capturing || (!p.drawnSinceOpen && p.frameCounter <= p.graceUntilFrame) ||
                             p.frameCounter - p.lastDrawnFrame < kRecentDrawFrames;
  const bool canUse = CanUse();
  if (!canUse || menu || !recentlyDrawn) {
    if (!canUse) {
      PutAway();
    } else if (p.focused) {
      Unfocus();
    }
  }
  const uint32_t undrawn = p.frameCounter - std::max(p.lastDrawnFrame, g_menuFrame);
  if (p.out && !capturing && CanUse() && !Host::IsMenuActive() &&
      (p.drawnSinceOpen || p.graceUntilFrame < p.frameCounter) && undrawn > kUndrawnFrames) {
    Log::Print("phone: not drawn for a while - putting it away");
    PutAway();
  }
}

void CaptureLeak() {
  const PhoneState& p = g_phone;
  if (!InputCapture::IsCaptured() || Shell().openRequested.load(std::memory_order_acquire) != 0) return;
  if (p.out && p.focused) return;
  Log::Print("phone: had the keyboard and mouse while not in use - given back");
  InputCapture::SetCapture(false);
}

void BlockingTaskAndCalls() {
  const PhoneState& p = g_phone;
  if (!p.madeReady) return;
  if (p.out && !p.inCall && CanUse() && PedHasBlockingTask()) PutAway();
  if (p.inCall && !CanUse()) Apps().endCall();
}

void AddOnce(std::vector<std::string>& names, const char* name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

bool PlayerScriptTest(uint16_t opcode, int32_t handle) { return ScriptCommand::Run(opcode, {ScriptArg::Int(handle)}); }

void Ear(uint64_t now) {
  PhoneState& p = g_phone;
  const bool wanted = p.inCall && !p.speakerOn && CanUse() && !PedHasBlockingTask();
  const HostAddr ped = Host::PlayerPed();
  if (wanted != p.atEar) {
    if (wanted) PhoneModel::SwapIntoModel330(true);
    if (ped) {
      ScriptCommand::Run(HostOpcode::TaskUseMobilePhone,
                         {ScriptArg::Int(ScriptCommand::PedHandle(ped)), ScriptArg::Int(wanted ? 1 : 0)});
      Log::Print("phone: %s the ear", wanted ? "to" : "away from");
      if (!wanted) {
        // CJ may be left in a phone animation: the pose looks again once he has put it down.
        PoseRecord& pose = PhonePose::Pose();
        AddOnce(pose.usedAnimations, "phone_talk");
        AddOnce(pose.usedAnimations, "phone_in");
        pose.dropTick = now + kEarDropMs;
        pose.checkTick = now + kEarCheckMs;
        pose.checked = false;
        pose.awayTick = now;
      }
    }
    p.atEar = wanted;
    p.earLostSince = 0;
  }
  if (!(p.atEar && wanted && ped)) {
    p.earLostSince = 0;
    return;
  }
  const int32_t handle = ScriptCommand::PedHandle(ped);
  const bool playing =
      ScriptCommand::Run(HostOpcode::IsCharPlayingAnim, {ScriptArg::Int(handle), ScriptArg::Text("phone_talk")}) ||
      ScriptCommand::Run(HostOpcode::IsCharPlayingAnim, {ScriptArg::Int(handle), ScriptArg::Text("phone_in")});
  const bool calm = !PlayerScriptTest(HostOpcode::IsCharInAir, handle) &&
                    !PlayerScriptTest(HostOpcode::IsCharInWater, handle) && !PhonePose::PedStateBusy(ped);
  if (playing || !calm || now < p.earRetryAfter) {
    p.earLostSince = 0;
    return;
  }
  if (p.earLostSince == 0) p.earLostSince = now;
  if (Since(now, p.earLostSince) <= kEarLostMs) return;
  Log::Print("phone: CJ lost the phone from his ear mid-call - putting it back");
  PhoneModel::SwapIntoModel330(true);
  ScriptCommand::Run(HostOpcode::TaskUseMobilePhone, {ScriptArg::Int(handle), ScriptArg::Int(1)});
  p.earRetryAfter = now + kEarRetryMs;
  p.earLostSince = 0;
}

void Hand() {
  const PhoneState& p = g_phone;
  const PhoneSettings& settings = PhoneSettings::Get();
  if (p.madeReady) PhonePose::HoldAsWeapon();
  const bool draw = p.heldAsWeapon && !p.atEar && p.madeReady && PhonePose::FindPhoneWeaponType() <= 0;
  PhoneModel::RequestDraw(draw, settings.handTurn, settings.handOffset, settings.handFlip);
  if (!p.heldAsWeapon && !p.atEar) PhoneModel::SwapIntoModel330(false);
}

void QueuedTexts() {
  std::vector<QueuedText>& queue = Shell().queuedTexts;
  if (!SignalModel::HasSignal() || queue.empty()) return;
  std::swap(queue, g_delivering);
  for (const QueuedText& text : g_delivering) Apps().receiveText(text.from, text.body);
  g_delivering.clear();
}

}  // namespace

// [SECTION] Update

void Update() {
  PhoneState& p = g_phone;
  ++p.frameCounter;
  InputCapture::Install();
  if (!g_firstRunDone) {
    g_firstRunDone = true;
    RedirectWeaponIcons();
    PhoneModel::PatchWeaponPass();
  }
  if (!p.madeReady && !Host::IsGameStarting() && Host::PlayerPed()) MakeReady();

  const uint64_t now = Platform::TickCount64();
  // The phone key types into a text field that takes letters rather than closing the phone.
  const bool typing = p.focused && p.keyboardTarget.text && !p.keyboardTarget.digitsOnly;
  ServeOpenRequest(now);
  PhoneKey(typing);
  RightButton();
  PutAwayRules();
  CaptureLeak();
  BlockingTaskAndCalls();
  const PhoneApps& apps = Apps();
  apps.saveScreen();
  apps.callTiming(now);
  if (p.madeReady) {
    apps.phoneRadio(now);
    PhonePose::Update();
  }
  Ear(now);
  Hand();
  apps.cameraUpdate();
  apps.alarm();
  apps.timer(now);
  TonePlayer::Tick();
  apps.castLight();
  GlassEffects::BloodOnPhone();
  SignalModel::Update(PhoneSettings::Get().signal);
  QueuedTexts();
  apps.cityServices();
  // Last, so that a save this frame's steps made puts the next try off: one save a frame.
  if (p.madeReady) PhoneStore::SaveWhenDue(now);
}

void Reset() {
  g_firstRunDone = false;
  g_menuFrame = 0;
  g_delivering.clear();
}

bool FirstRunDone() { return g_firstRunDone; }

}  // namespace PhoneFrame
