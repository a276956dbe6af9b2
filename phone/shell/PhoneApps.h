// What the shell reaches in the apps, without knowing one: the screens the router draws, the
// apps' steps the frame update and the HUD draw take in their places, and the few answers
// the shell asks of an app. The root fills the one table when the module is built
// (plugin/PhoneAppTable.cpp), so the shell includes no app and every entry is set before
// the first frame. Game's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostTable.h"
#include "phone/shell/PhoneState.h"

struct Contact;

using ScreenFunction = void (*)();

// One row of the router's switch.
struct AppScreen {
  ScreenId id;
  const char* name;  // as the phone shows it ("Home", "World Clock")
  ScreenFunction draw;
};

namespace PhoneScreens {
constexpr int32_t kScreenCount = 39;
}  // namespace PhoneScreens

struct PhoneApps {
  // [SECTION] The router
  AppScreen screens[PhoneScreens::kScreenCount];  // one row per ScreenId, in order
  ScreenFunction inCall;            // the view while a call is in progress
  ScreenFunction ringing;           // the view while the alarm or timer rings

  // [SECTION] Made ready
  bool (*contactHidden)(const Contact& contact);  // a settings contact the list leaves out
  void (*loadPages)(const std::string& path);     // the browser's page pack
  // What the radio's pause check and the ambience manager's three radio stops are redirected
  // to (the phone radio on foot keeps playing through them).
  HostAddr (*radioPauseCheck)();
  HostAddr (*ambienceStop)(int32_t site);

  // [SECTION] The frame update's steps, in its order
  void (*endCall)();
  void (*saveScreen)();
  void (*callTiming)(uint64_t now);
  void (*phoneRadio)(uint64_t now);
  void (*cameraUpdate)();
  void (*alarm)();
  void (*timer)(uint64_t now);
  void (*castLight)();
  void (*receiveText)(const std::string& from, const std::string& body);
  void (*cityServices)();

  // [SECTION] The camera, as the shell switches it
  void (*cameraTurnOn)(bool front);
  void (*cameraTurnOff)(bool resetRoll);
  void (*cameraSuspend)();
  void (*cameraInput)();

  // [SECTION] The HUD draw
  void (*releasePageImage)();       // the page's picture, off the browser's page
  void (*releaseHiddenPictures)();  // the gallery's, off its screens
  HostAddr (*mirrorTexture)();      // the live camera picture for the 3D glass; 0 none
  bool (*alarmOn)();                // the status bar's alarm mark
};

// The table as the root built it.
const PhoneApps& Apps();
