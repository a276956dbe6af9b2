// .wav files through the tone player into the simulated PlaySound, which records a fault
// when what it was handed would make the real one read past the image.
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/TonePlayer.h"
#include "fuzz/FuzzSupport.h"
#include "sim/SimGame.h"

namespace {
sim::SimGame* g_game = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static sim::SimGame game;
  g_game = &game;
  TonePlayer::SetGameFolder(fuzz::Folder());
  TonePlayer::SetVolume(0.5f);  // below 1, so 16-bit samples are scaled in place
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("tone.wav", data, size);
  g_game->Audio().Clear();
  TonePlayer::Play("tone.wav", false);
  TonePlayer::Stop();
  for (const std::string& fault : g_game->Faults()) std::fprintf(stderr, "sim: %s\n", fault.c_str());
  fuzz::Require(g_game->Faults().empty(), "PlaySound is never handed what it would read past");
  return 0;
}
