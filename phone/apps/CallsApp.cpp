#include "phone/apps/CallsApp.h"

#include "data/TonePlayer.h"
#include "host/Log.h"
#include "host/Platform.h"

namespace CallsApp {
namespace {

const char* LogWord(CallState state) {
  switch (state) {
    case CallState::Dialing:
      return "dialing";
    case CallState::Unreachable:
      return "unreachable";
    case CallState::Connected:
      return "connected";
    case CallState::Choose:
      return "choose";
    case CallState::Describe:
      return "describe";
    case CallState::Ending:
      return "ending";
  }
  return "?";
}

}  // namespace

// Waiting for the calls app's own issue, which speaks the answering line of each number.
void Connect() {}

void SetState(CallState state) {
  Log::Print("phone: call to %s - %s", g_phone.callNumber.c_str(), LogWord(state));
  g_phone.callState = state;
  g_phone.callStateTick = Platform::TickCount64();
}

void EndCall() {
  if (g_phone.inCall) Log::Print("phone: call to %s ended", g_phone.callNumber.c_str());
  g_phone.inCall = false;
  TonePlayer::Stop();
}

}  // namespace CallsApp
