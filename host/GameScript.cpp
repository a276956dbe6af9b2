/*
 * Turns typed C++ calls into single script commands: each wrapper packs its arguments in the
 * command's own order and hands them to ScriptCommand::Run. Questions return the bool that comes
 * back, while plain actions drop it. Commands that produce a value name local variables as their
 * last arguments, and RunForInt or RunForPoint reads those locals afterwards. No state is kept
 * between calls, so callers hold the handles and keep the order: request a model or animation,
 * wait until it is loaded, use it, then release what they no longer need.
 */
#include "host/GameScript.h"

#include "host/HostTable.h"
#include "host/ScriptCommand.h"

namespace GameScript {
namespace {

using A = ScriptArg;

constexpr int32_t kPlayer = 0;
// The stat a meal is counted in.
constexpr int32_t kFoodStat = 245;

// The bool is the command's answer when it asks something, as in HasModelLoaded or IsCharDead;
// wrappers for actions ignore it.
bool Run(uint16_t opcode, std::initializer_list<ScriptArg> args) { return ScriptCommand::Run(opcode, args); }

int32_t RunForInt(uint16_t opcode, std::initializer_list<ScriptArg> args) {
  // Fresh locals on every call, so nothing from an earlier command can leak into the result. The
  // argument list must include A::Local(0), since that is the one read back.
  ScriptLocals locals{};
  ScriptCommand::Run(opcode, args, &locals);
  return locals.Int(0);
}

// Expects locals 0, 1 and 2 in the argument list, in x, y, z order. All three outputs are
// overwritten whatever Run answers, so a caller cannot rely on their old values surviving.
void RunForPoint(uint16_t opcode, std::initializer_list<ScriptArg> args, float& x, float& y, float& z) {
  ScriptLocals locals{};
  ScriptCommand::Run(opcode, args, &locals);
  x = locals.Float(0);
  y = locals.Float(1);
  z = locals.Float(2);
}

}  // namespace

// [SECTION] Models

void RequestModel(int32_t model) { Run(HostOpcode::RequestModel, {A::Int(model)}); }
// Takes no arguments because it works on the requests already made: call RequestModel for each
// model first. The alternative is to ask HasModelLoaded over several frames.
void LoadAllModelsNow() { Run(HostOpcode::LoadAllModelsNow, {}); }
bool HasModelLoaded(int32_t model) { return Run(HostOpcode::HasModelLoaded, {A::Int(model)}); }
void MarkModelAsNoLongerNeeded(int32_t model) { Run(HostOpcode::MarkModelAsNoLongerNeeded, {A::Int(model)}); }

// [SECTION] Roads and the screen

void GetClosestCarNode(float x, float y, float z, float& nodeX, float& nodeY, float& nodeZ) {
  // The point goes in by value and the node comes back through the locals, so a caller may pass
  // the same three variables as input and output.
  RunForPoint(HostOpcode::GetClosestCarNode, {A::Float(x), A::Float(y), A::Float(z), A::Local(0), A::Local(1), A::Local(2)},
              nodeX, nodeY, nodeZ);
}

bool IsPointOnScreen(float x, float y, float z, float radius) {
  return Run(HostOpcode::IsPointOnScreen, {A::Float(x), A::Float(y), A::Float(z), A::Float(radius)});
}

// [SECTION] Vehicles

int32_t CreateCar(int32_t model, float x, float y, float z) {
  // The handle comes back in local 0, after the inputs. It is a script handle, not the address
  // that the Host vehicle calls take.
  return RunForInt(HostOpcode::CreateCar, {A::Int(model), A::Float(x), A::Float(y), A::Float(z), A::Local(0)});
}
void SetCarHeading(int32_t vehicle, float degrees) { Run(HostOpcode::SetCarHeading, {A::Int(vehicle), A::Float(degrees)}); }
void SwitchCarSiren(int32_t vehicle, bool on) { Run(HostOpcode::SwitchCarSiren, {A::Int(vehicle), A::Int(on ? 1 : 0)}); }
void SetCarDrivingStyle(int32_t vehicle, int32_t style) { Run(HostOpcode::SetCarDrivingStyle, {A::Int(vehicle), A::Int(style)}); }
void SetCarCruiseSpeed(int32_t vehicle, float speed) { Run(HostOpcode::SetCarCruiseSpeed, {A::Int(vehicle), A::Float(speed)}); }
void CarGotoCoordinates(int32_t vehicle, float x, float y, float z) {
  Run(HostOpcode::CarGotoCoordinates, {A::Int(vehicle), A::Float(x), A::Float(y), A::Float(z)});
}
void CarWanderRandomly(int32_t vehicle) { Run(HostOpcode::CarWanderRandomly, {A::Int(vehicle)}); }
// Gives the vehicle back to the game, which may then remove it, so the handle should not be
// counted on afterwards.
void MarkCarAsNoLongerNeeded(int32_t vehicle) { Run(HostOpcode::MarkCarAsNoLongerNeeded, {A::Int(vehicle)}); }

// [SECTION] Blips

int32_t AddBlipForCar(int32_t vehicle) { return RunForInt(HostOpcode::AddBlipForCar, {A::Int(vehicle), A::Local(0)}); }
int32_t AddBlipForChar(int32_t character) { return RunForInt(HostOpcode::AddBlipForChar, {A::Int(character), A::Local(0)}); }
void ChangeBlipColour(int32_t blip, int32_t colour) { Run(HostOpcode::ChangeBlipColour, {A::Int(blip), A::Int(colour)}); }
void RemoveBlip(int32_t blip) { Run(HostOpcode::RemoveBlip, {A::Int(blip)}); }

// [SECTION] Characters

int32_t CreateCharInsideCar(int32_t vehicle, int32_t pedType, int32_t model) {
  return RunForInt(HostOpcode::CreateCharInsideCar, {A::Int(vehicle), A::Int(pedType), A::Int(model), A::Local(0)});
}
int32_t CreateCharAsPassenger(int32_t vehicle, int32_t pedType, int32_t model, int32_t seat) {
  // The seat goes before the local that receives the handle; with the two swapped, the command
  // would take the wrong argument for each.
  return RunForInt(HostOpcode::CreateCharAsPassenger,
                   {A::Int(vehicle), A::Int(pedType), A::Int(model), A::Int(seat), A::Local(0)});
}
// Worth asking before the other character commands, since the game can remove a character while
// its handle is still held.
bool DoesCharExist(int32_t character) { return Run(HostOpcode::DoesCharExist, {A::Int(character)}); }
bool IsCharDead(int32_t character) { return Run(HostOpcode::IsCharDead, {A::Int(character)}); }
void GetCharCoordinates(int32_t character, float& x, float& y, float& z) {
  RunForPoint(HostOpcode::GetCharCoordinates, {A::Int(character), A::Local(0), A::Local(1), A::Local(2)}, x, y, z);
}
bool IsCharOnFoot(int32_t character) { return Run(HostOpcode::IsCharOnFoot, {A::Int(character)}); }
bool IsCharInAnyCar(int32_t character) { return Run(HostOpcode::IsCharInAnyCar, {A::Int(character)}); }
bool IsCharInCar(int32_t character, int32_t vehicle) { return Run(HostOpcode::IsCharInCar, {A::Int(character), A::Int(vehicle)}); }
void GiveWeaponToChar(int32_t character, int32_t weapon, int32_t rounds) {
  Run(HostOpcode::GiveWeaponToChar, {A::Int(character), A::Int(weapon), A::Int(rounds)});
}
// Chooses among weapons the character already has, so GiveWeaponToChar comes first.
void SetCurrentCharWeapon(int32_t character, int32_t weapon) {
  Run(HostOpcode::SetCurrentCharWeapon, {A::Int(character), A::Int(weapon)});
}
void RemoveCharFromGroup(int32_t character) { Run(HostOpcode::RemoveCharFromGroup, {A::Int(character)}); }
void MarkCharAsNoLongerNeeded(int32_t character) { Run(HostOpcode::MarkCharAsNoLongerNeeded, {A::Int(character)}); }

// [SECTION] Tasks

void TaskLeaveAnyCar(int32_t character) { Run(HostOpcode::TaskLeaveAnyCar, {A::Int(character)}); }
void TaskGotoChar(int32_t character, int32_t target, int32_t ms, float stopRadius) {
  // ms is wrapped as an integer and stopRadius as a float. The kinds must match the command,
  // because 2 and 2.0f are different bit patterns.
  Run(HostOpcode::TaskGotoChar, {A::Int(character), A::Int(target), A::Int(ms), A::Float(stopRadius)});
}
void TaskTurnCharToFaceChar(int32_t character, int32_t target) {
  Run(HostOpcode::TaskTurnCharToFaceChar, {A::Int(character), A::Int(target)});
}
void TaskPlayAnim(int32_t character, const char* animation, const char* file, float blend, bool loop) {
  // Only the first flag after blend follows a parameter; the three after it stay 0. The closing -1
  // stands where a duration would go and leaves the length to the animation. The animation file
  // has to be loaded beforehand, through RequestAnimation and HasAnimationLoaded.
  Run(HostOpcode::TaskPlayAnim, {A::Int(character), A::Text(animation), A::Text(file), A::Float(blend), A::Int(loop ? 1 : 0),
                                 A::Int(0), A::Int(0), A::Int(0), A::Int(-1)});
}
void ClearCharTasks(int32_t character) { Run(HostOpcode::ClearCharTasks, {A::Int(character)}); }
void TaskEnterCarAsDriver(int32_t character, int32_t vehicle, int32_t ms) {
  Run(HostOpcode::TaskEnterCarAsDriver, {A::Int(character), A::Int(vehicle), A::Int(ms)});
}
void TaskEnterCarAsPassenger(int32_t character, int32_t vehicle, int32_t ms, int32_t seat) {
  Run(HostOpcode::TaskEnterCarAsPassenger, {A::Int(character), A::Int(vehicle), A::Int(ms), A::Int(seat)});
}
// Driver first, then vehicle, while the plain car commands start with the vehicle. Both handles
// are int32_t, so the compiler will not notice a swap.
void TaskCarDriveWander(int32_t driver, int32_t vehicle, float speed, int32_t style) {
  Run(HostOpcode::TaskCarDriveWander, {A::Int(driver), A::Int(vehicle), A::Float(speed), A::Int(style)});
}
// The second argument is fixed at 1, so this can switch keeping on but not off.
void KeepTask(int32_t character) { Run(HostOpcode::KeepTask, {A::Int(character), A::Int(1)}); }

// [SECTION] The player

int32_t StoreWantedLevel() { return RunForInt(HostOpcode::StoreWantedLevel, {A::Int(kPlayer), A::Local(0)}); }
int32_t GetPlayerGroup() { return RunForInt(HostOpcode::GetPlayerGroup, {A::Int(kPlayer), A::Local(0)}); }
int32_t StoreScore() { return RunForInt(HostOpcode::StoreScore, {A::Int(kPlayer), A::Local(0)}); }
// A difference, not a new total: with 500 in hand, AddScore(-20) leaves 480. Host::SetMoney
// replaces the total instead.
void AddScore(int32_t dollars) { Run(HostOpcode::AddScore, {A::Int(kPlayer), A::Int(dollars)}); }
void AddToFoodStat(float value) { Run(HostOpcode::AddToFoodStat, {A::Int(kFoodStat), A::Float(value)}); }

// [SECTION] Animations

void RequestAnimation(const char* file) { Run(HostOpcode::RequestAnimation, {A::Text(file)}); }
// Answers for the animation file as a whole, so pass the same name as to RequestAnimation, not
// that of a single animation.
bool HasAnimationLoaded(const char* file) { return Run(HostOpcode::HasAnimationLoaded, {A::Text(file)}); }

// [SECTION] The crews at the scene

void SetGroupMember(int32_t group, int32_t character) { Run(HostOpcode::SetGroupMember, {A::Int(group), A::Int(character)}); }
int32_t CountFiresNear(float x, float y, float z, float radius) {
  return RunForInt(HostOpcode::CountFiresNear, {A::Float(x), A::Float(y), A::Float(z), A::Float(radius), A::Local(0)});
}
void ExtinguishFiresNear(float x, float y, float z, float radius) {
  Run(HostOpcode::ExtinguishFiresNear, {A::Float(x), A::Float(y), A::Float(z), A::Float(radius)});
}
// moveMode comes before ms and both are plain integers, so a swapped pair compiles without
// complaint.
void TaskGoStraightToCoord(int32_t character, float x, float y, float z, int32_t moveMode, int32_t ms) {
  Run(HostOpcode::TaskGoStraightToCoord,
      {A::Int(character), A::Float(x), A::Float(y), A::Float(z), A::Int(moveMode), A::Int(ms)});
}
void TaskShootAtCoord(int32_t character, float x, float y, float z, int32_t ms) {
  Run(HostOpcode::TaskShootAtCoord, {A::Int(character), A::Float(x), A::Float(y), A::Float(z), A::Int(ms)});
}
void TaskLookAbout(int32_t character, int32_t ms) { Run(HostOpcode::TaskLookAbout, {A::Int(character), A::Int(ms)}); }
// The first handle is the one who looks, the second the one looked at, in the same order as
// TaskTurnCharToFaceChar.
void TaskLookAtChar(int32_t character, int32_t target, int32_t ms) {
  Run(HostOpcode::TaskLookAtChar, {A::Int(character), A::Int(target), A::Int(ms)});
}

}  // namespace GameScript
