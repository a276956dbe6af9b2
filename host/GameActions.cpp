/*
 * Calls the game's streaming, radio and subtitle routines at their table addresses, once IsChecked
 * allows it. The radio functions all work on the one audio engine object.
 */
#include "host/GameActions.h"

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"

namespace Host {

void StreamModelNow(int32_t model) {
  if (!IsChecked()) return;
  // The request has to come first: the second call loads what has been requested by then.
  HostCall::Cdecl<void>(HostAddress::StreamingRequestModel, model, HostAddress::StreamingKeepLoaded);
  HostCall::Cdecl<void>(HostAddress::StreamingLoadRequested, false);
}

void StartRadio(int32_t station) {
  if (!IsChecked()) return;
  HostCall::Thiscall<void>(HostAddress::AudioStartRadio, HostAddress::AudioEngine, station, 0);
}

void RetuneRadio(int32_t station) {
  if (!IsChecked()) return;
  HostCall::Thiscall<void>(HostAddress::AudioRetuneRadio, HostAddress::AudioEngine, static_cast<int8_t>(station));
}

void StopRadio() {
  if (!IsChecked()) return;
  HostCall::Thiscall<void>(HostAddress::AudioStopRadio, HostAddress::AudioEngine, HostAddr{0}, false);
}

bool IsRadioOn() { return IsChecked() && HostCall::Thiscall<bool>(HostAddress::AudioIsRadioOn, HostAddress::AudioEngine); }

int32_t RadioStation() {
  if (!IsChecked()) return 0;
  // The byte is taken as signed, so 255 comes out as -1.
  return static_cast<int8_t>(HostCall::Thiscall<uint8_t>(HostAddress::AudioRadioStation, HostAddress::AudioEngine));
}

void ShowSubtitle(const char* text, uint32_t ms) {
  if (!IsChecked()) return;
  // LastingText, not a local HostText, because the pointer is still in use after this returns.
  HostCall::Cdecl<void>(HostAddress::MessageShowNow, HostMem::LastingText(text), ms, 1u, false);
}

}  // namespace Host
