// Is this the game we know? Decided once; afterwards small accessors of the game's state
// that answer nothing unless the answer was yes, so no other code reads or calls a host
// address inside an executable that failed the check.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

struct PlayerVehicleInfo {
  HostAddr vehicle;
  uint32_t word430;
  int32_t model;
  float speed;     // length of the move speed times 50; 0 when not finite
  float value4C0;  // copied bit for bit
  bool flagA;      // bit 4 of the byte at 0x428
  bool flagB;      // bit 1 of the byte at 0x42D
  bool playerDrives;
  float x, y, z;
};

bool IsFiniteFloat(float value);

namespace Host {

struct ScreenDims {
  float width;
  float height;
};

bool CheckExecutable();
bool ProbeLayout();
bool MemoryEquals(HostAddr address, const void* expected, uint32_t count);
bool IsSafeChainTarget(HostAddr address);
// True once CheckExecutable has accepted the executable, with the build's name for the log.
bool IsChecked();
const char* BuildName();

// Guarded: nothing is read or called while the check has not passed.
void DrawFonts();
bool IsMenuActive();
int CurrentInterior();
bool PlayerXY(float& x, float& y);
// Where the player is, from the game's own routine (the vehicle's position while in one).
bool PlayerPosition(float& x, float& y, float& z);
bool PlayerVehicle(PlayerVehicleInfo& out);
bool ReadStampedPoint(float point[2], uint32_t& ageMs, int32_t& value);

// Unguarded: their callers run only inside hooks, which exist only after the check.
ScreenDims ScreenSize();
float HudScale();
void FillRect(float left, float top, float right, float bottom, uint32_t colour);

}  // namespace Host
