// Index
//   [SECTION] The commands
//   [SECTION] The crews' world: walks, groups, fires, drives
//   [SECTION] The scene a test sets
//   [SECTION] What the commands made
#include "sim/SimGameScript.h"

#include <algorithm>
#include <cmath>

#include "sim/SimGame.h"

namespace sim {
namespace {

// The handlers test for this handle before they look in chars_, and answer for it from the game's
// world. A character record with the same number would be out of their reach.
constexpr int32_t kPlayerHandle = 1;
// The one group whose members are kept: SetGroupMember for any other number changes nothing.
constexpr int32_t kPlayerGroup = 1;

ScriptReply Condition(bool value) { return ScriptReply{}.Condition(value); }

float Distance3(const SimPoint& a, float x, float y, float z) { return std::hypot(a.x - x, a.y - y, a.z - z); }

// A step of at most step units from from toward to, ending stop short of it; true once there.
bool StepToward(SimPoint& from, const SimPoint& to, float step, float stop) {
  const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  const float length = std::hypot(dx, dy, dz);
  // Besides arrival, this covers the case of both points being the same: the length is then 0, and
  // the division below is not reached as long as stop is not negative.
  if (length <= stop) return true;
  // With a length of 10, a stop of 2 and a step of 5, the first call moves 5 and returns false (5
  // < 8). The next finds a length of 5, moves 3 and returns true, 2 short of the target.
  const float move = std::min(step, length - stop);
  from = {from.x + dx / length * move, from.y + dy / length * move, from.z + dz / length * move};
  return move >= length - stop;
}

// The index is not checked: callers keep it below HostOffset::FireCount.
HostAddr FireEntry(uint32_t index) { return HostAddress::FireArray + index * HostOffset::FireSize; }

}  // namespace

// [SECTION] The commands

void SimGameScript::Install() {
  // Walks and drives count their time from here, so the time before the install moves nobody.
  advancedTo_ = game_.Clock().Ticks();
  // The functions and answers registered here keep this object's pointer, so it must live as long
  // as the game may call them.
  game_.DefineFunction(
      HostAddress::VehiclePoolGetAt, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        // An unknown handle gives a null address, and so does a vehicle taken away by
        // RemoveVehicle, whose record stays with address 0.
        for (const SimScriptVehicle& v : vehicles_) {
          if (v.handle == a.Int(0)) return CallResult::Word(v.address);
        }
        return CallResult::Word(0);
      },
      "CPools::GetVehicle");
  game_.DefineFunction(
      HostAddress::ZonePoliceCarModel, CallConv::Cdecl,
      [this](const CallArgs&) {
        std::lock_guard<std::mutex> lock(mutex_);
        return CallResult::Word(static_cast<uint32_t>(zonePoliceCar_));
      },
      "CStreaming::GetDefaultCopCarModel");

  SimScript& script = game_.Script();
  script.Answer(HostOpcode::RequestModel, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    requested_.insert(IntArg(call, 0));
    // Requests are counted per model: two requests and one release leave one hold, which
    // ModelsHeld shows. The set above only remembers what the next LoadAllModelsNow is to load.
    ++held_[IntArg(call, 0)];
    return ScriptReply{};
  });
  script.Answer(HostOpcode::LoadAllModelsNow, [this](const ScriptCall&) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A failing model leaves the requests like the others but never enters loaded_, so
    // HasModelLoaded keeps denying it.
    for (int32_t model : requested_) {
      if (!failingModels_.count(model)) loaded_.insert(model);
    }
    requested_.clear();
    return ScriptReply{};
  });
  script.Answer(HostOpcode::HasModelLoaded, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Condition(loaded_.count(IntArg(call, 0)) != 0);
  });
  script.Answer(HostOpcode::MarkModelAsNoLongerNeeded, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = held_.find(IntArg(call, 0));
    // A release without a request is ignored. At zero the entry goes, so ModelsHeld lists only
    // models still held; loaded_ is left alone, so a released model still counts as loaded.
    if (found != held_.end() && --found->second == 0) held_.erase(found);
    return ScriptReply{};
  });
  script.Answer(HostOpcode::GetClosestCarNode, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimPoint best;
    float bestDistance = INFINITY;
    for (const SimPoint& node : roadNodes_) {
      // Nearest on the map only: height is ignored, and of two nodes equally far the first in the
      // list wins. Without nodes the reply is a default SimPoint.
      const float d = std::hypot(node.x - FloatArg(call, 0), node.y - FloatArg(call, 1));
      if (d < bestDistance) {
        bestDistance = d;
        best = node;
      }
    }
    return ScriptReply{}.Float(best.x).Float(best.y).Float(best.z);
  });
  script.Answer(HostOpcode::IsPointOnScreen, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const SimPoint& p : onScreen_) {
      // Argument 3 is a radius around the asked point, measured without height. A point exactly on
      // the edge counts.
      if (std::hypot(p.x - FloatArg(call, 0), p.y - FloatArg(call, 1)) <= FloatArg(call, 3)) return Condition(true);
    }
    return Condition(false);
  });
  script.Answer(HostOpcode::CreateCar, [this](const ScriptCall& call) {
    {
      // The lock covers only the flag and is let go before the world spawns the vehicle. Handle 0
      // reports the failure, since 0 in a character's record means no vehicle.
      std::lock_guard<std::mutex> lock(mutex_);
      if (carsFail_) return ScriptReply{}.Int(0);
    }
    const HostAddr address = game_.World().SpawnVehicle(static_cast<uint16_t>(IntArg(call, 0)), FloatArg(call, 1),
                                                        FloatArg(call, 2), FloatArg(call, 3));
    std::lock_guard<std::mutex> lock(mutex_);
    // The record and the reply use the same number, and the counter moves on under this one lock,
    // so two threads creating cars cannot get the same handle.
    vehicles_.push_back({nextVehicle_, IntArg(call, 0), address});
    return ScriptReply{}.Int(nextVehicle_++);
  });
  // Serves drivers and passengers alike: which seat was meant is not recorded. The character's own
  // position is not set here, as CharPoint takes the vehicle's while it is seated.
  auto makeChar = [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimScriptChar c;
    c.handle = nextChar_++;
    c.vehicle = IntArg(call, 0);
    c.pedType = IntArg(call, 1);
    c.model = IntArg(call, 2);
    chars_.push_back(c);
    return ScriptReply{}.Int(c.handle);
  };
  script.Answer(HostOpcode::CreateCharInsideCar, makeChar);
  script.Answer(HostOpcode::CreateCharAsPassenger, makeChar);
  // Builds one answer for each kind of blip. The inner lambda holds forChar by value, because it
  // is called long after this one has returned.
  auto addBlip = [this](bool forChar) {
    return [this, forChar](const ScriptCall& call) {
      std::lock_guard<std::mutex> lock(mutex_);
      blips_.push_back({nextBlip_, forChar, IntArg(call, 0), 0});
      return ScriptReply{}.Int(nextBlip_++);
    };
  };
  script.Answer(HostOpcode::AddBlipForCar, addBlip(false));
  script.Answer(HostOpcode::AddBlipForChar, addBlip(true));
  script.Answer(HostOpcode::ChangeBlipColour, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SimScriptBlip& b : blips_) {
      if (b.handle == IntArg(call, 0)) b.colour = IntArg(call, 1);
    }
    return ScriptReply{};
  });
  script.Answer(HostOpcode::RemoveBlip, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(blips_, [&](const SimScriptBlip& b) { return b.handle == IntArg(call, 0); });
    return ScriptReply{};
  });
  // The simple world: a task to get out or in is done at once.
  script.Answer(HostOpcode::TaskLeaveAnyCar, [this](const ScriptCall& call) {
    const int32_t handle = IntArg(call, 0);
    int32_t vehicle = 0;
    {
      // The vehicle is looked up in a lock of its own: VehiclePoint takes the same mutex, which is
      // not recursive, so calling it with the lock held would deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      for (SimScriptChar& c : chars_) {
        if (c.handle == handle) vehicle = c.vehicle;
      }
    }
    if (vehicle) {
      const SimPoint at = VehiclePoint(vehicle);
      std::lock_guard<std::mutex> lock(mutex_);
      // Searched afresh, as the list may have changed while the lock was free. A vehicle at (10,
      // 5, 3) puts the character at (12, 5, 3).
      for (SimScriptChar& c : chars_) {
        if (c.handle == handle) {
          c.vehicle = 0;
          c.position = {at.x + 2.0f, at.y, at.z};
        }
      }
    }
    return ScriptReply{};
  });
  auto enterCar = [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SimScriptChar& c : chars_) {
      // The dead stay where they are. The vehicle's handle is stored unchecked, and a walk under
      // way is ended by the next Advance, which finds the character seated.
      if (c.handle == IntArg(call, 0) && !c.dead) c.vehicle = IntArg(call, 1);
    }
    return ScriptReply{};
  };
  script.Answer(HostOpcode::TaskEnterCarAsDriver, enterCar);
  script.Answer(HostOpcode::TaskEnterCarAsPassenger, enterCar);
  script.Answer(HostOpcode::DoesCharExist, [this](const ScriptCall& call) {
    const int32_t handle = IntArg(call, 0);
    if (handle == kPlayerHandle) return Condition(true);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const SimScriptChar& c : chars_) {
      // A released or removed character keeps its record with exists false, so it gets the same
      // answer as a handle never given out.
      if (c.handle == handle) return Condition(c.exists);
    }
    return Condition(false);
  });
  script.Answer(HostOpcode::IsCharDead, [this](const ScriptCall& call) {
    const int32_t handle = IntArg(call, 0);
    // The player's death is read from the ped's health in game memory each time, so a change made
    // there shows at once.
    if (handle == kPlayerHandle) return Condition(game_.PeekFloat(game_.World().PlayerPed() + HostOffset::PedHealth) <= 0);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const SimScriptChar& c : chars_) {
      if (c.handle == handle) return Condition(c.dead);
    }
    // A handle nobody has counts as dead, while a character that was removed but not killed still
    // answers from its record as alive.
    return Condition(true);
  });
  script.Answer(HostOpcode::GetCharCoordinates, [this](const ScriptCall& call) {
    // Nothing moves walkers between commands: asking for a position is what brings them up to the
    // present. This has to come before the lock below, which Advance takes itself.
    Advance();
    SimPoint at;
    const int32_t handle = IntArg(call, 0);
    if (handle == kPlayerHandle) {
      game_.World().EntityPosition(game_.World().PlayerPed(), at.x, at.y, at.z);
    } else {
      // Copied out under the lock and placed after it, since CharPoint may go on to VehiclePoint,
      // which locks again.
      SimScriptChar found;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const SimScriptChar& c : chars_) {
          if (c.handle == handle) found = c;
        }
      }
      at = CharPoint(found);
    }
    return ScriptReply{}.Float(at.x).Float(at.y).Float(at.z);
  });
  auto seatedIn = [this](int32_t handle, int32_t& vehicle) {
    if (handle == kPlayerHandle) {
      // The player's vehicle has no script handle here, so -1 stands for some car: IsCharInAnyCar
      // says yes, IsCharOnFoot no, and IsCharInCar no for any handle but -1.
      vehicle = game_.World().PlayerSeated() ? -1 : 0;
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown handle keeps this 0 and so counts as on foot.
    vehicle = 0;
    for (const SimScriptChar& c : chars_) {
      if (c.handle == handle) vehicle = c.vehicle;
    }
  };
  // seatedIn is captured by copy, as the local is gone once Install returns.
  script.Answer(HostOpcode::IsCharOnFoot, [seatedIn](const ScriptCall& call) {
    int32_t vehicle = 0;
    seatedIn(IntArg(call, 0), vehicle);
    return Condition(vehicle == 0);
  });
  script.Answer(HostOpcode::IsCharInAnyCar, [seatedIn](const ScriptCall& call) {
    int32_t vehicle = 0;
    seatedIn(IntArg(call, 0), vehicle);
    return Condition(vehicle != 0);
  });
  script.Answer(HostOpcode::IsCharInCar, [seatedIn](const ScriptCall& call) {
    int32_t vehicle = 0;
    seatedIn(IntArg(call, 0), vehicle);
    return Condition(vehicle != 0 && vehicle == IntArg(call, 1));
  });
  script.Answer(HostOpcode::StoreWantedLevel, [this](const ScriptCall&) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ScriptReply{}.Int(wanted_);
  });
  script.Answer(HostOpcode::GetPlayerGroup, [](const ScriptCall&) { return ScriptReply{}.Int(kPlayerGroup); });
  script.Answer(HostOpcode::StoreScore, [this](const ScriptCall&) { return ScriptReply{}.Int(Money()); });
  script.Answer(HostOpcode::AddScore, [this](const ScriptCall& call) {
    // Money and SetMoney each take the lock when they need it, so this answer must not hold it
    // around them.
    SetMoney(Money() + IntArg(call, 1));
    return ScriptReply{};
  });
  // A library the animation side keeps streams in on request; any other is there unless a
  // test took it away.
  script.Answer(HostOpcode::HasAnimationLoaded, [this](const ScriptCall& call) {
    const std::string name = TextArg(call, 0);
    // Being loaded is not enough: a library the animation side knows and has loaded is still
    // denied below when it is in missingAnimations_.
    if (game_.Animation().Known(name) && !game_.Animation().Loaded(name)) return Condition(false);
    std::lock_guard<std::mutex> lock(mutex_);
    return Condition(!missingAnimations_.count(name));
  });
  InstallCrews();
  script.Answer(HostOpcode::MarkCharAsNoLongerNeeded, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SimScriptChar& c : chars_) {
      // The record is kept, so Chars still lists the character; only its existence ends, and with
      // it any walk at the next Advance.
      if (c.handle == IntArg(call, 0)) c.exists = false;
    }
    return ScriptReply{};
  });
}

// [SECTION] The crews' world: walks, groups, fires, drives

void SimGameScript::InstallCrews() {
  SimScript& script = game_.Script();
  // Any task replaces the one before, a walk included.
  // An animation or a cleared task on CJ (no character of ours) is the animation model's.
  auto task = [this](const ScriptCall& call) {
    bool ours = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (SimScriptChar& c : chars_) {
        if (c.handle != IntArg(call, 0)) continue;
        // The record holds the opcode of the latest task, with 0 for none, so clearing is stored
        // as 0 and not as its own opcode.
        c.task = call.opcode == HostOpcode::ClearCharTasks ? 0 : call.opcode;
        c.walking = false;
        ours = true;
      }
    }
    // Runs after the lock is released. Any handle without a record comes here, not only the
    // player's; the other tasks do nothing for such a handle.
    if (!ours && call.opcode == HostOpcode::TaskPlayAnim) game_.CharAnimations().Play(TextArg(call, 1), IntArg(call, 4) != 0);
    if (!ours && call.opcode == HostOpcode::ClearCharTasks) game_.CharAnimations().Stop();
    return ScriptReply{};
  };
  for (uint16_t opcode : {HostOpcode::TaskShootAtCoord, HostOpcode::TaskLookAbout, HostOpcode::TaskLookAtChar,
                          HostOpcode::TaskPlayAnim, HostOpcode::TaskTurnCharToFaceChar, HostOpcode::ClearCharTasks}) {
    script.Answer(opcode, task);
  }
  script.Answer(HostOpcode::TaskGoStraightToCoord, [this](const ScriptCall& call) {
    // The pace in the order is not used, since Advance walks everyone at kWalkPace. Target
    // character 0 means the point is the goal, and a stop of 0 means walking right up to it.
    StartWalk(IntArg(call, 0), call.opcode, {FloatArg(call, 1), FloatArg(call, 2), FloatArg(call, 3)}, 0, 0.0f,
              IntArg(call, 5));
    return ScriptReply{};
  });
  script.Answer(HostOpcode::TaskGotoChar, [this](const ScriptCall& call) {
    // The point is left at its default, as Advance looks up where the target character is each
    // time. Argument 2 is the time allowed and argument 3 the distance to stop at.
    StartWalk(IntArg(call, 0), call.opcode, {}, IntArg(call, 1), FloatArg(call, 3), IntArg(call, 2));
    return ScriptReply{};
  });
  script.Answer(HostOpcode::SetGroupMember, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (IntArg(call, 0) == kPlayerGroup) group_.insert(IntArg(call, 1));
    return ScriptReply{};
  });
  script.Answer(HostOpcode::RemoveCharFromGroup, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    group_.erase(IntArg(call, 0));
    return ScriptReply{};
  });
  script.Answer(HostOpcode::CountFiresNear, [this](const ScriptCall& call) {
    const float x = FloatArg(call, 0), y = FloatArg(call, 1), z = FloatArg(call, 2), radius = FloatArg(call, 3);
    int32_t count = 0;
    SimPoint at;
    // Each test adds 0 or 1. The && matters: BurningFireAt fills at only for a burning entry, so
    // the distance must not be taken for any other.
    for (uint32_t i = 0; i < HostOffset::FireCount; ++i) count += BurningFireAt(i, at) && Distance3(at, x, y, z) <= radius;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const SimPoint& fire : unlistedFires_) count += Distance3(fire, x, y, z) <= radius;
    return ScriptReply{}.Int(count);
  });
  script.Answer(HostOpcode::ExtinguishFiresNear, [this](const ScriptCall& call) {
    const float x = FloatArg(call, 0), y = FloatArg(call, 1), z = FloatArg(call, 2), radius = FloatArg(call, 3);
    SimPoint at;
    for (uint32_t i = 0; i < HostOffset::FireCount; ++i) {
      if (!BurningFireAt(i, at) || Distance3(at, x, y, z) > radius) continue;
      const HostAddr flags = FireEntry(i) + HostOffset::FireFlags;
      // Only the burning bit is cleared; the entry's other flags and its position stay.
      game_.Poke8(flags, static_cast<uint8_t>(game_.Peek8(flags) & ~HostOffset::FireBurningBit));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(unlistedFires_, [&](const SimPoint& f) { return Distance3(f, x, y, z) <= radius; });
    return ScriptReply{};
  });
  script.Answer(HostOpcode::SetCarCruiseSpeed, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept apart from the drives, so the speed may be set before or after the destination. A
    // vehicle never given one has speed 0 and stays put.
    cruise_[IntArg(call, 0)] = FloatArg(call, 1);
    return ScriptReply{};
  });
  script.Answer(HostOpcode::CarGotoCoordinates, [this](const ScriptCall& call) {
    // The drive being replaced first gets the time it is owed; otherwise the new one would be
    // credited with time from before it was ordered.
    Advance();
    std::lock_guard<std::mutex> lock(mutex_);
    // A vehicle has at most one drive, so the old order goes before the new one is added.
    std::erase_if(drives_, [&](const Drive& d) { return d.vehicle == IntArg(call, 0); });
    drives_.push_back({IntArg(call, 0), {FloatArg(call, 1), FloatArg(call, 2), FloatArg(call, 3)}});
    return ScriptReply{};
  });
  script.Answer(HostOpcode::CarWanderRandomly, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Wandering is not simulated: the car just loses its destination and stays where it is.
    std::erase_if(drives_, [&](const Drive& d) { return d.vehicle == IntArg(call, 0); });
    return ScriptReply{};
  });
}

void SimGameScript::StartWalk(int32_t handle, uint16_t task, SimPoint to, int32_t toChar, float stop, int32_t ms) {
  // Whoever was walking gets as far as the time so far took them first.
  Advance();
  // Read after Advance, so the deadline counts from the present. An order of 5000 ms at tick 12000
  // ends at 17000.
  const uint64_t now = game_.Clock().Ticks();
  std::lock_guard<std::mutex> lock(mutex_);
  for (SimScriptChar& c : chars_) {
    if (c.handle != handle) continue;
    c.task = task;
    c.walking = true;
    c.walkTo = to;
    c.walkToChar = toChar;
    c.walkStop = stop;
    // A negative time is taken as 0: the deadline is then now, and the next Advance ends the walk
    // without a step.
    c.walkUntil = now + static_cast<uint32_t>(std::max(ms, 0));
  }
}

// Brings walks and drives up to the clock, on demand rather than on a timer. It claims the time
// since the last call and moves the walkers under the lock, then moves the cars after releasing
// it. Callers must not hold mutex_.
void SimGameScript::Advance() {
  const uint64_t now = game_.Clock().Ticks();
  {
    // Nothing under way: the world is left unread (a game without a player has none to read).
    std::lock_guard<std::mutex> lock(mutex_);
    const bool walks = std::any_of(chars_.begin(), chars_.end(), [](const SimScriptChar& c) { return c.walking; });
    if (!walks && !(carsDrive_ && !drives_.empty())) {
      // Idle time is used up here, so a later walk does not get it as a head start. The max keeps
      // the mark from going back when another thread has already passed this tick.
      advancedTo_ = std::max(advancedTo_, now);
      return;
    }
  }
  SimPoint player;
  game_.World().EntityPosition(game_.World().PlayerPed(), player.x, player.y, player.z);
  std::vector<Drive> drives;
  uint64_t before = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested and moved on under one lock, so two threads arriving together cannot walk the same
    // stretch of time twice. A second call in the same tick does nothing.
    if (now <= advancedTo_) return;
    before = advancedTo_;
    advancedTo_ = now;
    for (SimScriptChar& c : chars_) {
      if (!c.walking) continue;
      // A walk is dropped, not paused: a character that gets out of its car later does not resume
      // it.
      if (!c.exists || c.dead || c.vehicle) {
        c.walking = false;
        continue;
      }
      SimPoint to = c.walkTo;
      if (c.walkToChar == kPlayerHandle) to = player;
      // Walkers move in list order, so a target listed earlier is followed to where it has just
      // stepped, and one listed later to where it stood before this round.
      for (const SimScriptChar& other : chars_) {
        if (c.walkToChar != 0 && other.handle == c.walkToChar) to = other.position;
      }
      // Only the time before the order's deadline is walked.
      const uint64_t walkedMs = std::min(now, c.walkUntil) - std::min(before, c.walkUntil);
      const bool there = StepToward(c.position, to, kWalkPace * static_cast<float>(walkedMs) / 1000.0f, c.walkStop);
      if (there || now >= c.walkUntil) c.walking = false;
    }
    // A car drives only with somebody at the wheel.
    if (carsDrive_) {
      for (const Drive& d : drives_) {
        // Any living occupant will do, a passenger too, since the records do not tell the seats
        // apart.
        if (std::any_of(chars_.begin(), chars_.end(),
                        [&](const SimScriptChar& c) { return c.vehicle == d.vehicle && c.exists && !c.dead; })) {
          // Copied out because VehiclePoint and MoveVehicle below both take the lock.
          drives.push_back(d);
        }
      }
    }
  }
  const float seconds = static_cast<float>(now - before) / 1000.0f;
  for (const Drive& d : drives) {
    SimPoint at = VehiclePoint(d.vehicle);
    float speed = 0.0f;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = cruise_.find(d.vehicle);
      if (found != cruise_.end()) speed = found->second;
    }
    // At speed 10, half a second moves the car 5 units, without passing its target. A finished
    // drive is not removed, so a car that is moved away afterwards sets off for the same point
    // again.
    StepToward(at, d.to, speed * seconds, 0.0f);
    MoveVehicle(d.vehicle, at.x, at.y, at.z);
  }
}

// Drives ordered while this is off are kept, and can move their cars once it is on.
void SimGameScript::SetCarsDrive(bool drive) {
  std::lock_guard<std::mutex> lock(mutex_);
  carsDrive_ = drive;
}

int SimGameScript::AddFire(float x, float y, float z) {
  SimPoint burning;
  for (uint32_t i = 0; i < HostOffset::FireCount; ++i) {
    // The first entry not burning is reused. With all of them burning the result is -1 and nothing
    // is written.
    if (BurningFireAt(i, burning)) continue;
    const HostAddr fire = FireEntry(i);
    const uint8_t flags = game_.Peek8(fire + HostOffset::FireFlags);
    game_.PokeFloat(fire + HostOffset::FirePosX, x);
    game_.PokeFloat(fire + HostOffset::FirePosY, y);
    game_.PokeFloat(fire + HostOffset::FirePosZ, z);
    // Set after the position is in place, and added to the flags the entry already had.
    game_.Poke8(fire + HostOffset::FireFlags, static_cast<uint8_t>(flags | HostOffset::FireBurningBit));
    return static_cast<int>(i);
  }
  return -1;
}

// These fires are counted and put out by the script commands like the rest, but take no entry in
// the game's fire array and so have no limit of FireCount.
void SimGameScript::AddUnlistedFire(float x, float y, float z) {
  std::lock_guard<std::mutex> lock(mutex_);
  unlistedFires_.push_back({x, y, z});
}

// When the entry is not burning, at is left as it was, so callers must look at the result first.
bool SimGameScript::BurningFireAt(uint32_t index, SimPoint& at) {
  const HostAddr fire = FireEntry(index);
  if (!(game_.Peek8(fire + HostOffset::FireFlags) & HostOffset::FireBurningBit)) return false;
  at = {game_.PeekFloat(fire + HostOffset::FirePosX), game_.PeekFloat(fire + HostOffset::FirePosY),
        game_.PeekFloat(fire + HostOffset::FirePosZ)};
  return true;
}

std::vector<SimPoint> SimGameScript::BurningFires() {
  std::vector<SimPoint> out;
  SimPoint at;
  for (uint32_t i = 0; i < HostOffset::FireCount; ++i) {
    if (BurningFireAt(i, at)) out.push_back(at);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The array's fires come first, in order of entry, and then the unlisted ones.
  out.insert(out.end(), unlistedFires_.begin(), unlistedFires_.end());
  return out;
}

// Death or removal does not end membership; only RemoveCharFromGroup takes a handle out.
bool SimGameScript::InPlayerGroup(int32_t handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return group_.count(handle) != 0;
}

// Locks for the lookup alone and reads the world after, so it must be called without mutex_ held.
// An unknown or removed vehicle gives a default SimPoint.
SimPoint SimGameScript::VehiclePoint(int32_t handle) {
  HostAddr address = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const SimScriptVehicle& v : vehicles_) {
      if (v.handle == handle) address = v.address;
    }
  }
  SimPoint at;
  if (address) game_.World().EntityPosition(address, at.x, at.y, at.z);
  return at;
}

// While a character is seated its own position is out of date, so the vehicle's is used. That path
// takes the lock.
SimPoint SimGameScript::CharPoint(const SimScriptChar& c) { return c.vehicle ? VehiclePoint(c.vehicle) : c.position; }

// [SECTION] The scene a test sets

void SimGameScript::SetRoadNodes(std::vector<SimPoint> nodes) {
  std::lock_guard<std::mutex> lock(mutex_);
  roadNodes_ = std::move(nodes);
}

void SimGameScript::SetOnScreen(std::vector<SimPoint> points) {
  std::lock_guard<std::mutex> lock(mutex_);
  onScreen_ = std::move(points);
}

void SimGameScript::SetModelFails(int32_t model) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Takes effect at the next LoadAllModelsNow and has no undo here; a model already loaded stays
  // so.
  failingModels_.insert(model);
}

void SimGameScript::SetCarsFail(bool fail) {
  std::lock_guard<std::mutex> lock(mutex_);
  carsFail_ = fail;
}

// The money is the player info's, which the HUD shows and the trainer's money field reads and
// writes; without a player info only the score commands know it.
void SimGameScript::SetMoney(int32_t dollars) {
  if (const HostAddr info = game_.World().PlayerInfo()) {
    // The cast keeps the bits, so a debt survives the trip: -500 is stored as FFFFFE0C and Money
    // reads -500 back. money_ is not updated on this path.
    game_.Poke32(info + HostOffset::PlayerInfoMoney, static_cast<uint32_t>(dollars));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  money_ = dollars;
}

int32_t SimGameScript::Money() const {
  // Decided on each call, so once a player info exists its amount is reported and money_ is no
  // longer looked at.
  if (const HostAddr info = game_.World().PlayerInfo()) {
    return static_cast<int32_t>(game_.Peek32(info + HostOffset::PlayerInfoMoney));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return money_;
}

void SimGameScript::SetWantedLevel(int32_t level) {
  std::lock_guard<std::mutex> lock(mutex_);
  wanted_ = level;
}

int32_t SimGameScript::WantedLevel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wanted_;
}

void SimGameScript::SetZonePoliceCar(int32_t model) {
  std::lock_guard<std::mutex> lock(mutex_);
  zonePoliceCar_ = model;
}

void SimGameScript::SetAnimationMissing(const std::string& file, bool missing) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (missing) {
    missingAnimations_.insert(file);
  } else {
    missingAnimations_.erase(file);
  }
}

void SimGameScript::MoveVehicle(int32_t handle, float x, float y, float z) {
  HostAddr address = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const SimScriptVehicle& v : vehicles_) {
      if (v.handle == handle) address = v.address;
    }
  }
  // The world is called after the lock is released. An unknown or removed vehicle is passed over
  // in silence.
  if (address) game_.World().SetEntityPosition(address, x, y, z);
}

void SimGameScript::RemoveVehicle(int32_t handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (SimScriptVehicle& v : vehicles_) {
    // The record stays and only its address goes, so the handle remains listed while pool lookups
    // give null. The entity in the world is not touched here.
    if (v.handle == handle) v.address = 0;
  }
}

void SimGameScript::MoveChar(int32_t handle, float x, float y, float z) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (SimScriptChar& c : chars_) {
    // For a seated character this shows nowhere while it rides, and TaskLeaveAnyCar overwrites it.
    // A walk under way goes on from the new place.
    if (c.handle == handle) c.position = {x, y, z};
  }
}

void SimGameScript::KillChar(int32_t handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (SimScriptChar& c : chars_) {
    // The body keeps its record and still exists to the script. Its walk ends at the next Advance,
    // and a car with no other living occupant stops driving.
    if (c.handle == handle) c.dead = true;
  }
}

void SimGameScript::RemoveChar(int32_t handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (SimScriptChar& c : chars_) {
    // Does the same as the script's MarkCharAsNoLongerNeeded.
    if (c.handle == handle) c.exists = false;
  }
}

void SimGameScript::SeatChar(int32_t handle, int32_t vehicle) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (SimScriptChar& c : chars_) {
    // Vehicle 0 puts the character on foot at its own last position, not beside the car as
    // TaskLeaveAnyCar does.
    if (c.handle == handle) c.vehicle = vehicle;
  }
}

// [SECTION] What the commands made

std::vector<SimScriptVehicle> SimGameScript::Vehicles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return vehicles_;
}

// A copy as things stood at the last Advance: this does not move walkers on, and a seated
// character's position is not that of its vehicle.
std::vector<SimScriptChar> SimGameScript::Chars() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return chars_;
}

std::vector<SimScriptBlip> SimGameScript::Blips() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blips_;
}

std::map<int32_t, int> SimGameScript::ModelsHeld() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

}  // namespace sim
