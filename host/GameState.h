// Reads of the game's state. Each one answers nothing (false, -1, a default) and reads or
// calls nothing of the game until the executable check has passed, so no other code reads
// a host address inside an executable that failed it: the guard is written here once, and
// the components above (the game clock, the phone store's folder, the tones...) ask here.
//
// Index
//   [SECTION] Guarded by the executable check
//   [SECTION] The player ped
//   [SECTION] Navigation's reads, guarded the same way
//   [SECTION] The radar's view
//   [SECTION] The trainer's reads
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/HostMemory.h"

struct PlayerVehicleInfo {
  HostAddr vehicle;
  uint32_t word430;  // the word at 0x430, as is: what the game keeps there is not known to us
  int32_t model;
  float speed;     // length of the move speed times 50; 0 when not finite
  float health;    // 1000 is a sound vehicle; copied bit for bit
  bool engineOn;
  bool flag42D;    // bit 1 of the byte at 0x42D: what the game means by it is not known to us
  bool playerDrives;
  float x, y, z;
};

bool IsFiniteFloat(float value);

// The game's light this frame, as its time cycle and camera keep it.
struct GameLight {
  float sun[3];      // towards the sun, world space (z up)
  float right[3];    // the game camera's rows, world space
  float forward[3];
  float up[3];
  float ambient[3];  // red, green, blue, as the time cycle reports them
};

namespace Host {

// [SECTION] Guarded by the executable check
bool IsMenuActive();
int CurrentInterior();
// The game's float at NoSignalAmount: above 0 means no signal reaches the player; 0 until
// the check has passed.
float NoSignalAmount();
bool PlayerXY(float& x, float& y);
// Where the player is, from the game's own routine (the vehicle's position while in one).
bool PlayerPosition(float& x, float& y, float& z);
bool PlayerVehicle(PlayerVehicleInfo& out);
// The game's own lookup of the player's vehicle (not a remote one) gives one.
bool PlayerInVehicle();
bool ReadStampedPoint(float point[2], uint32_t& ageMs, int32_t& value);
// The game's clock bytes as it keeps them: weekday (1 is Sunday), hour, minute.
bool ClockBytes(uint8_t& weekday, uint8_t& hour, uint8_t& minute);
// The folder the game keeps saves and photos in, as it names it; empty when it names none
// or its name runs past a Windows path (260 characters).
std::string UserFilesFolder();
// The game is starting or loading a game: there is no world to play in yet.
bool IsGameStarting();
bool IsCutsceneRunning();
// The main script's on-mission variable is 1. Its offset is honoured only from 1 to
// OnMissionOffsetMax: before the main script has set it, or with a value no script would
// set, nothing is read and the answer is no mission.
bool OnMission();
// RenderWare's Direct3D 9 device, as the game keeps it (a pointer of the game's process, as
// the device hooks hand it over); 0 until it exists.
HostWord GameDevice();
// The sun of the time cycle's current slot, the camera's rows and the ambient light; false
// (and nothing read) before the check.
bool ReadLight(GameLight& out);

// [SECTION] The player ped
// Guarded like the rest: 0, 0.0 or false before the check. The ped getters take a ped the
// game handed out (PlayerPed) and read it as it is.
HostAddr PlayerPed();
float PedHealth(HostAddr ped);
int32_t PedState(HostAddr ped);
// A task the ped is busy with that leaves no hand for a phone; 0 when none, or when the
// ped has no intelligence to ask.
HostAddr PedBusyTask(HostAddr ped);
float PedMaxHealth(HostAddr ped);
// The city services' reads: the vehicle a script handle names in the game's vehicle pool
// (0 when there is none now) and where it is, from its matrix or, without one, its
// placement (false when there is no such vehicle or the position is not finite); the police
// car model the game uses where the player is.
HostAddr VehicleAt(int32_t handle);
bool VehiclePosition(int32_t handle, float& x, float& y, float& z);
int32_t ZonePoliceCarModel();
// Entry index (below HostOffset::FireCount) of the game's fire array: true, with where it
// burns, only for a burning fire at a finite position.
bool BurningFire(uint32_t index, float& x, float& y, float& z);

// [SECTION] Navigation's reads, guarded the same way
// Where the player is for navigation: the vehicle the player sits in (remote-controlled ones
// not counted), else the player, from the entity's matrix or, without one, its placement.
// The outputs are written in any case (0 when there is nothing to read); true only when
// both are finite.
bool PlayerEntityXY(float& x, float& y);
// The player's waypoint on the pause map: the handle of the menu's target blip, 0 when
// none, and where it is (true only when both coordinates are finite).
int32_t MapWaypointHandle();
bool MapWaypointXY(float& x, float& y);

// [SECTION] The radar's view
// What the game's own radar looks at, and where the player stands and faces, read as the
// game keeps it: nothing here is checked for sense (the radar's capture decides).
struct RadarViewRead {
  float centreX = 0, centreY = 0;  // the game's radar centre
  float orientation = 0;           // the game's radar turn, radians
  float range = 0;                 // the game's radar range
  bool hasPlayer = false;          // the game named a player ped; nothing below is read without
  float playerZ = 0;               // the ped's matrix z, or its placement z without a matrix
  bool hasForward = false;         // the player sits in a vehicle that has a matrix
  float forwardX = 0, forwardY = 0;  // that matrix's second row
};
// Reads the radar centre first, then asks for the player and his vehicle (remote ones not
// counted); false before the check has passed.
bool ReadRadarView(RadarViewRead& out);

// [SECTION] The trainer's reads
// Not guarded by the phone's check: the trainer runs on its own probe of the game's layout,
// and under a multiplayer client the phone stands down before its check while the trainer
// goes on. Its callers run only once that probe has passed.
// The game's text for key from its text table, at most maxLength characters of it; false
// when the game has no text for the key.
bool LookupText(const char* key, size_t maxLength, std::string& text);

}  // namespace Host
