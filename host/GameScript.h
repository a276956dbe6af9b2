// The game's script commands that the city services and the food deliveries run, one typed
// call per command over ScriptCommand::Run. Handles are the game's script handles (0 for
// none); a command that hands back a value writes it into the record's local variables
// from 0 on, and the call returns it. Game's main thread only.
//
// Index
//   [SECTION] Models
//   [SECTION] Roads and the screen
//   [SECTION] Vehicles
//   [SECTION] Blips
//   [SECTION] Characters
//   [SECTION] Tasks
//   [SECTION] The player
//   [SECTION] Animations
//   [SECTION] The crews at the scene
#pragma once

#include <cstdint>

namespace GameScript {

// [SECTION] Models
void RequestModel(int32_t model);
void LoadAllModelsNow();
bool HasModelLoaded(int32_t model);
void MarkModelAsNoLongerNeeded(int32_t model);

// [SECTION] Roads and the screen
// The road node nearest the point, into x, y, z.
void GetClosestCarNode(float x, float y, float z, float& nodeX, float& nodeY, float& nodeZ);
bool IsPointOnScreen(float x, float y, float z, float radius);

// [SECTION] Vehicles
int32_t CreateCar(int32_t model, float x, float y, float z);
void SetCarHeading(int32_t vehicle, float degrees);
void SwitchCarSiren(int32_t vehicle, bool on);
void SetCarDrivingStyle(int32_t vehicle, int32_t style);
void SetCarCruiseSpeed(int32_t vehicle, float speed);
void CarGotoCoordinates(int32_t vehicle, float x, float y, float z);
void CarWanderRandomly(int32_t vehicle);
void MarkCarAsNoLongerNeeded(int32_t vehicle);

// [SECTION] Blips
int32_t AddBlipForCar(int32_t vehicle);
int32_t AddBlipForChar(int32_t character);
void ChangeBlipColour(int32_t blip, int32_t colour);
void RemoveBlip(int32_t blip);

// [SECTION] Characters
int32_t CreateCharInsideCar(int32_t vehicle, int32_t pedType, int32_t model);
int32_t CreateCharAsPassenger(int32_t vehicle, int32_t pedType, int32_t model, int32_t seat);
bool DoesCharExist(int32_t character);
bool IsCharDead(int32_t character);
void GetCharCoordinates(int32_t character, float& x, float& y, float& z);
bool IsCharOnFoot(int32_t character);
bool IsCharInAnyCar(int32_t character);
bool IsCharInCar(int32_t character, int32_t vehicle);
void GiveWeaponToChar(int32_t character, int32_t weapon, int32_t rounds);
void SetCurrentCharWeapon(int32_t character, int32_t weapon);
void RemoveCharFromGroup(int32_t character);
void MarkCharAsNoLongerNeeded(int32_t character);

// [SECTION] Tasks
void TaskLeaveAnyCar(int32_t character);
void TaskGotoChar(int32_t character, int32_t target, int32_t ms, float stopRadius);
void TaskTurnCharToFaceChar(int32_t character, int32_t target);
// Blended in over blend, for as long as the animation runs; again and again when loop.
void TaskPlayAnim(int32_t character, const char* animation, const char* file, float blend, bool loop = false);
void ClearCharTasks(int32_t character);
void TaskEnterCarAsDriver(int32_t character, int32_t vehicle, int32_t ms);
void TaskEnterCarAsPassenger(int32_t character, int32_t vehicle, int32_t ms, int32_t seat);
void TaskCarDriveWander(int32_t driver, int32_t vehicle, float speed, int32_t style);
// The character keeps its task after the command's throw-away script ends.
void KeepTask(int32_t character);

// [SECTION] The player
// Player 0: the one the phone belongs to.
int32_t StoreWantedLevel();
int32_t GetPlayerGroup();
int32_t StoreScore();
void AddScore(int32_t dollars);
// What a meal counts for in the game's stats.
void AddToFoodStat(float value);

// [SECTION] Animations
void RequestAnimation(const char* file);
bool HasAnimationLoaded(const char* file);

// [SECTION] The crews at the scene
void SetGroupMember(int32_t group, int32_t character);
// The game's own count of the fires within radius of the point.
int32_t CountFiresNear(float x, float y, float z, float radius);
void ExtinguishFiresNear(float x, float y, float z, float radius);
void TaskGoStraightToCoord(int32_t character, float x, float y, float z, int32_t moveMode, int32_t ms);
void TaskShootAtCoord(int32_t character, float x, float y, float z, int32_t ms);
void TaskLookAbout(int32_t character, int32_t ms);
void TaskLookAtChar(int32_t character, int32_t target, int32_t ms);

}  // namespace GameScript
