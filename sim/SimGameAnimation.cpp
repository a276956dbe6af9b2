// Index
//   [SECTION] Installing
//   [SECTION] Libraries
//   [SECTION] Tasks
//   [SECTION] Clips and the clump
//   [SECTION] Pads
//   [SECTION] The game's step
#include "sim/SimGameAnimation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/Text.h"
#include "sim/SimGame.h"

namespace sim {
namespace {

// Library animation names are stored and searched in this one spelling, so "dnce_M_a" and
// "DNCE_M_A" find the same entry. The cast to unsigned char is needed because toupper is undefined
// for negative char values.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The game's walk read begins with the test of the player's controls word:
// cmp word ptr [ecx+10Eh], 0.
const std::vector<uint8_t> kWalkUpDownPrologue = {0x66, 0x83, 0xB9, 0x0E, 0x01, 0x00, 0x00, 0x00};

}  // namespace

// [SECTION] Installing

void SimGameAnimation::Install(HostAddr pad0) {
  // Pad 0's memory comes from the caller; only the second pad is allocated here. The pad routines
  // recognise a pad by comparing against these two addresses.
  pads_[0] = pad0;
  pads_[1] = game_.AllocHeap(Layout::PadSize);
  DefineBlockRoutines();
  DefineTaskRoutines();
  DefineClipRoutines();
  DefinePadRoutines();
  // With no libraries added before, "ped" gets index 0 and "DANCING" index 1, since a library's
  // index is its position in blocks_.
  AddLibrary("ped", {{"IDLE_stance", 2.5f}, {"WALK_player", 1.2f}}, true);
  AddLibrary("DANCING", {{"DAN_LOOP_A", 2.0f}, {"dnce_M_a", 4.0f}}, false, 3);
}

// [SECTION] Libraries

void SimGameAnimation::AddLibrary(const std::string& name, const std::vector<Animation>& animations, bool resident,
                                  int loadFrames) {
  // The block is built in a local first, because filling it calls into the game and the mutex must
  // not be held then. The lock is taken only to add the finished record.
  Block block;
  block.name = name;
  block.address = game_.AllocHeap(Layout::AnimBlockSize);
  block.resident = resident;
  block.loadFrames = loadFrames;
  // At most 15 characters of the name go into the game's memory. FindBlock compares the full name
  // kept in the record, so the cut does not affect lookups here.
  game_.Memory().Poke(block.address, name.c_str(), static_cast<uint32_t>(std::min<size_t>(name.size(), 15)));
  game_.Poke8(block.address + HostOffset::AnimBlockLoaded, resident ? 1 : 0);
  for (const Animation& animation : animations) {
    const HostAddr hierarchy = game_.AllocHeap(Layout::HierarchySize);
    game_.PokeFloat(hierarchy + HostOffset::HierarchyTotalTime, animation.seconds);
    block.hierarchies[Upper(animation.name)] = hierarchy;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The index is taken under the same lock as the push, so it always equals the block's position.
  // BlockAt relies on that, so blocks must not be removed or reordered.
  block.index = static_cast<int32_t>(blocks_.size());
  blocks_.push_back(std::move(block));
}

// The caller must hold mutex_ and use the pointer only while holding it: AddLibrary's push_back
// can move the blocks elsewhere. Of two libraries with the same name, the one added first is
// found.
SimGameAnimation::Block* SimGameAnimation::FindBlock(const std::string& name) {
  for (Block& block : blocks_) {
    if (Text::EqualsNoCase(block.name, name)) return &block;
  }
  return nullptr;
}

// The shared search changes nothing and the result becomes const again, so nothing is written
// through the cast.
const SimGameAnimation::Block* SimGameAnimation::FindBlock(const std::string& name) const {
  return const_cast<SimGameAnimation*>(this)->FindBlock(name);
}

// Null for an index outside the list, including the -1 that the index routine answers for an
// unknown name.
SimGameAnimation::Block* SimGameAnimation::BlockAt(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(blocks_.size()) ? &blocks_[static_cast<size_t>(index)] : nullptr;
}

int SimGameAnimation::References(const std::string& library) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Block* block = FindBlock(library);
  return block ? block->references : 0;
}

int SimGameAnimation::Requests(const std::string& library) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Block* block = FindBlock(library);
  return block ? block->requests : 0;
}

// The answer is the loaded byte in the game's memory, not a field of the record. The address is
// copied out so that the read happens after the lock is released.
bool SimGameAnimation::Loaded(const std::string& library) const {
  HostAddr address = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* block = FindBlock(library);
    if (!block) return false;
    address = block->address;
  }
  return game_.Peek8(address + HostOffset::AnimBlockLoaded) != 0;
}

bool SimGameAnimation::Known(const std::string& library) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindBlock(library) != nullptr;
}

// The routines capture this object, so it must outlive their use by the game. Each takes the mutex
// itself and therefore must not be run by code that already holds it.
void SimGameAnimation::DefineBlockRoutines() {
  game_.DefineFunction(
      HostAddress::AnimBlockFind, CallConv::Cdecl,
      [this](const CallArgs& a) {
        const std::string name = game_.PeekString(a.Addr(0), 64);
        std::lock_guard<std::mutex> lock(mutex_);
        const Block* block = FindBlock(name);
        return CallResult::Word(block ? block->address : 0);
      },
      "CAnimManager::GetAnimationBlock");
  game_.DefineFunction(
      HostAddress::AnimBlockIndex, CallConv::Cdecl,
      [this](const CallArgs& a) {
        const std::string name = game_.PeekString(a.Addr(0), 64);
        std::lock_guard<std::mutex> lock(mutex_);
        const Block* block = FindBlock(name);
        return CallResult::Word(static_cast<uint32_t>(block ? block->index : -1));
      },
      "CAnimManager::GetAnimationBlockIndex");
  game_.DefineFunction(
      HostAddress::AnimBlockAddRef, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::unique_lock<std::mutex> lock(mutex_);
        Block* block = BlockAt(a.Int(0));
        if (!block) {
          // The lock is dropped before Fault, which calls into the game; that is why these
          // routines use unique_lock rather than lock_guard.
          lock.unlock();
          game_.Fault("a reference added to animation block %d, which does not exist", a.Int(0));
          return CallResult{};
        }
        ++block->references;
        return CallResult{};
      },
      "CAnimManager::AddAnimBlockRef");
  game_.DefineFunction(
      HostAddress::AnimBlockRemoveRef, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::unique_lock<std::mutex> lock(mutex_);
        Block* block = BlockAt(a.Int(0));
        // Checking for zero before the decrement keeps the count from going negative, so one
        // release too many shows up at the call that made it.
        if (!block || block->references == 0) {
          lock.unlock();
          game_.Fault("a reference removed from animation block %d, which holds none", a.Int(0));
          return CallResult{};
        }
        --block->references;
        return CallResult{};
      },
      "CAnimManager::RemoveAnimBlockRef");
  game_.DefineFunction(
      HostAddress::AnimationInBlock, CallConv::Cdecl,
      [this](const CallArgs& a) {
        const std::string name = Upper(game_.PeekString(a.Addr(0), 64));
        std::lock_guard<std::mutex> lock(mutex_);
        // The block is matched by its address in the game, not by name. An unknown block and an
        // animation the block lacks both answer 0.
        for (const Block& block : blocks_) {
          if (block.address != a.Addr(1)) continue;
          const auto found = block.hierarchies.find(name);
          return CallResult::Word(found == block.hierarchies.end() ? 0 : found->second);
        }
        return CallResult::Word(0);
      },
      "CAnimManager::GetAnimation");

  // The script commands that ask for a library and give the request back.
  game_.Script().Answer(HostOpcode::RequestAnimation, [this](const ScriptCall& call) {
    const std::string name = call.args.empty() ? std::string() : call.args[0].text;
    std::lock_guard<std::mutex> lock(mutex_);
    if (Block* block = FindBlock(name)) {
      ++block->requests;
      const bool loaded = game_.Peek8(block->address + HostOffset::AnimBlockLoaded) != 0;
      // Every request is counted, but only one made while the block is neither loading nor loaded
      // starts the countdown. With 3 load frames and one step done the countdown is 2, and a
      // second request leaves it at 2.
      if (block->countdown < 0 && !loaded) block->countdown = block->loadFrames;
    }
    return ScriptReply{};
  });
  game_.Script().Answer(HostOpcode::RemoveAnimation, [this](const ScriptCall& call) {
    const std::string name = call.args.empty() ? std::string() : call.args[0].text;
    std::unique_lock<std::mutex> lock(mutex_);
    Block* block = FindBlock(name);
    // A library kept no block of here is there as the game's own (the script's load check
    // answers so) and its requests are not counted.
    if (!block) return ScriptReply{};
    if (block->requests == 0) {
      lock.unlock();
      game_.Fault("the animation library %s given back without a request", name.c_str());
      return ScriptReply{};
    }
    // Only the count changes. The loaded byte stays as it is until StepStreaming finds both
    // requests and references at zero, and a countdown already running goes on.
    --block->requests;
    return ScriptReply{};
  });
}

// [SECTION] Tasks

void SimGameAnimation::SetTaskRoom(int room) {
  std::lock_guard<std::mutex> lock(mutex_);
  taskRoom_ = room;
}

int SimGameAnimation::LiveTasks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The map also holds the tasks from PutGameTask, which did not come from the pool and are left
  // out of the count.
  return static_cast<int>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t.second.fromPool; }));
}

std::vector<SimGameAnimation::Construction> SimGameAnimation::Constructions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return constructions_;
}

int SimGameAnimation::AbortRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return abortRequests_;
}

// A slot is a 4-byte pointer, so slot 3 lies 12 bytes after the first one.
HostAddr SimGameAnimation::SlotAddress(HostAddr intelligence, uint32_t slot) {
  return intelligence + HostOffset::IntelligenceTaskManager + HostOffset::TaskManagerPrimarySlots + 4 * slot;
}

// The pointers are followed from the current player ped on every call, so the answer stays right
// after ReplacePlayerPed.
HostAddr SimGameAnimation::PlayerTask(uint32_t slot) {
  const HostAddr intelligence = game_.Peek32(game_.World().PlayerPed() + HostOffset::PedIntelligence);
  return game_.Peek32(SlotAddress(intelligence, slot));
}

void SimGameAnimation::PutGameTask(uint32_t slot) {
  const HostAddr ped = game_.World().PlayerPed();
  const HostAddr task = game_.AllocHeap(HostAddress::TaskRunNamedAnimSize);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Not being from the pool keeps this task out of LiveTasks and Balance and makes StepTask
    // leave it alone.
    tasks_[task] = Task{false, true, true, ped};
  }
  const HostAddr at = SlotAddress(game_.Peek32(ped + HostOffset::PedIntelligence), slot);
  // The old task is destroyed before its pointer is overwritten; otherwise its record would stay
  // among the live tasks with no slot leading to it.
  if (const HostAddr before = game_.Peek32(at)) DestroyTask(before, "replaced by the game");
  game_.Poke32(at, task);
}

// This only raises the finished bit. A pool task stays in its slot and stays live until the next
// StepTask takes it out and destroys it. An empty slot is left as it is.
void SimGameAnimation::FinishScriptedTask() {
  const HostAddr task = PlayerTask(HostOffset::PrimarySlotScripted);
  if (task) game_.Poke8(task + HostOffset::TaskFlags, game_.Peek8(task + HostOffset::TaskFlags) | HostOffset::TaskFinishedBit);
}

// Call this without holding mutex_, which it locks itself. It removes only the record: the slot
// still holds the address, so the caller has to clear or overwrite it.
void SimGameAnimation::DestroyTask(HostAddr task, const char* how) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto found = tasks_.find(task);
  if (found == tasks_.end()) {
    lock.unlock();
    game_.Fault("task %08X %s, but it is no live task (destroyed twice?)", task, how);
    return;
  }
  tasks_.erase(found);
  // Clips can outlast their task. Owner 0 marks such a clip, and Process takes it off its clump
  // once its blend delta is negative.
  for (auto& [clip, owner] : clipTask_) {
    if (owner == task) owner = 0;
  }
}

void SimGameAnimation::DefineTaskRoutines() {
  game_.DefineFunction(
      HostAddress::TaskAllocate, CallConv::Cdecl,
      [this](const CallArgs& a) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // Zero room answers a null task, a positive room is used up one by one, and a negative
          // one is never reduced. With room 1 the first call succeeds and the second gets 0.
          // Destroying a task does not give room back.
          if (taskRoom_ == 0) return CallResult::Word(0);
          if (taskRoom_ > 0) --taskRoom_;
        }
        const HostAddr task = game_.AllocHeap(a.Word(0));
        std::lock_guard<std::mutex> lock(mutex_);
        // The task is known but not yet constructed, and SetTask refuses it until the constructor
        // routine has run on it.
        tasks_[task] = Task{true, false, false, 0};
        return CallResult::Word(task);
      },
      "CTask::operator new");
  game_.DefineFunction(
      HostAddress::TaskRunNamedAnimConstruct, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // The strings are copied here because StartClip needs the names in a later step, reading
        // them from this record rather than from the caller's memory.
        Construction made{a.self, game_.PeekString(a.Addr(0), 64), game_.PeekString(a.Addr(1), 64), a.Word(2),
                          a.Float(3), a.Int(4), a.Bool(5), a.Bool(6), a.Bool(7), a.Bool(8)};
        {
          std::unique_lock<std::mutex> lock(mutex_);
          const auto found = tasks_.find(a.self);
          if (found == tasks_.end() || !found->second.fromPool) {
            lock.unlock();
            game_.Fault("a task constructed at %08X, which the task pool did not hand out", a.self);
            return CallResult{};
          }
          found->second.constructed = true;
          constructions_.push_back(made);
        }
        // Through this table a virtual call on the task reaches the make-abortable routine.
        game_.Poke32(a.self + HostOffset::TaskVtable, Layout::RunNamedAnimVtable);
        // A clip of 0 means that none has started; StepTask, ScriptedClip and make-abortable all
        // test for it.
        game_.Poke32(a.self + HostOffset::TaskClip, 0);
        // The whole byte is written, so the finished bit starts out clear.
        game_.Poke8(a.self + HostOffset::TaskFlags, made.holdLastFrame ? HostOffset::TaskHoldLastFrameBit : 0);
        return CallResult::Word(a.self);
      },
      "CTaskSimpleRunNamedAnim::CTaskSimpleRunNamedAnim");
  game_.DefineFunction(
      HostAddress::TaskManagerSetTask, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // The routine is called on the task manager, which sits inside the intelligence. The
        // offset is taken off because SlotAddress adds it again.
        const HostAddr intelligence = a.self - HostOffset::IntelligenceTaskManager;
        const uint32_t slot = a.Word(1);
        const HostAddr task = a.Addr(0);
        if (slot >= HostOffset::PrimarySlotCount) {
          game_.Fault("a task put into primary slot %u of %u", slot, HostOffset::PrimarySlotCount);
          return CallResult{};
        }
        const HostAddr at = SlotAddress(intelligence, slot);
        const HostAddr before = game_.Peek32(at);
        // Putting a task where it already is must change nothing; going on would destroy the very
        // task being set.
        if (before == task) return CallResult{};
        // Whatever was in the slot is destroyed, also when the new task is 0, which is how a slot
        // is emptied.
        if (before) DestroyTask(before, "taken out of its slot");
        if (task) {
          std::unique_lock<std::mutex> lock(mutex_);
          const auto found = tasks_.find(task);
          if (found == tasks_.end() || !found->second.constructed) {
            lock.unlock();
            game_.Fault("%08X put into a primary slot, which is no task made", task);
            return CallResult{};
          }
          found->second.ped = game_.World().PlayerPed();
        }
        game_.Poke32(at, task);
        return CallResult{};
      },
      "CTaskManager::SetTask");
  game_.DefineFunction(
      Layout::TaskMakeAbortableFunction, CallConv::Thiscall,
      [this](const CallArgs& a) {
        {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!tasks_.count(a.self)) {
            lock.unlock();
            game_.Fault("make-abortable asked of %08X, which is no live task", a.self);
            return CallResult::Word(0);
          }
          ++abortRequests_;
        }
        if (a.Addr(0) != game_.World().PlayerPed() || a.Int(1) != HostOffset::TaskAbortUrgent) {
          game_.Fault("make-abortable of %08X for ped %08X at priority %d", a.self, a.Addr(0), a.Int(1));
        }
        // An urgent abort blends the task's clip out at once.
        if (const HostAddr clip = game_.Peek32(a.self + HostOffset::TaskClip)) {
          game_.PokeFloat(clip + HostOffset::ClipBlendDelta, HostOffset::ClipBlendOutAtOnce);
        }
        return CallResult::Word(1);
      },
      "CTaskSimpleRunNamedAnim::MakeAbortable");
  // Every entry is cleared first, so that only the make-abortable entry leads to a routine.
  // Entries are 4 bytes each, hence the factor.
  for (uint32_t i = 0; i < Layout::RunNamedAnimVtableEntries; ++i) game_.Poke32(Layout::RunNamedAnimVtable + 4 * i, 0);
  game_.Poke32(Layout::RunNamedAnimVtable + HostOffset::TaskVtableMakeAbortable * 4, Layout::TaskMakeAbortableFunction);

  game_.DefineFunction(
      HostAddress::PedPoolGetAtRef, CallConv::Cdecl,
      [this](const CallArgs& a) { return CallResult::Word(game_.Script().PedAt(a.Int(0))); }, "CPools::GetPed");
}

// [SECTION] Clips and the clump

HostAddr SimGameAnimation::NewClump() {
  const HostAddr clump = game_.AllocHeap(Layout::ClumpSize);
  std::lock_guard<std::mutex> lock(mutex_);
  // Indexing the map creates an empty clip list. Without that entry the first-association routine
  // would fault on the clump instead of answering that it has no clips.
  clumps_[clump];
  return clump;
}

HostAddr SimGameAnimation::ScriptedClip() {
  const HostAddr task = PlayerTask(HostOffset::PrimarySlotScripted);
  return task ? game_.Peek32(task + HostOffset::TaskClip) : 0;
}

float SimGameAnimation::ClipTime(HostAddr clip) { return game_.PeekFloat(clip + HostOffset::ClipCurrentTime); }

float SimGameAnimation::ClipSpeed(HostAddr clip) { return game_.PeekFloat(clip + HostOffset::ClipSpeed); }

uint16_t SimGameAnimation::ClipFlags(HostAddr clip) {
  uint16_t flags = 0;
  // The flags are a 16-bit field, so exactly two bytes are read; StartClip writes them at the same
  // width.
  game_.Memory().Peek(clip + HostOffset::ClipFlags, &flags, 2);
  return flags;
}

float SimGameAnimation::ClipBlendDelta(HostAddr clip) { return game_.PeekFloat(clip + HostOffset::ClipBlendDelta); }

std::vector<HostAddr> SimGameAnimation::PlayerClips() {
  const HostAddr clump = game_.Peek32(game_.World().PlayerPed() + HostOffset::EntityRwObject);
  // The clump's address is read from the game before the lock is taken. The list is returned as a
  // copy, so later steps do not change it for the caller.
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = clumps_.find(clump);
  return found == clumps_.end() ? std::vector<HostAddr>{} : found->second;
}

// The steps here test only whether the delta is below zero and compute no gradual fade: the clip
// leaves its clump at the next step that handles it.
void SimGameAnimation::BlendOut(HostAddr clip) { game_.PokeFloat(clip + HostOffset::ClipBlendDelta, -4.0f); }

// The old clump keeps its entry and its clips in clumps_. A running task still points to its clip
// there, though PlayerClips no longer shows it.
void SimGameAnimation::ReplaceClump() { game_.Poke32(game_.World().PlayerPed() + HostOffset::EntityRwObject, NewClump()); }

void SimGameAnimation::ReplacePlayerPed() {
  const HostAddr old = game_.World().PlayerPed();
  const HostAddr intelligence = game_.Peek32(old + HostOffset::PedIntelligence);
  // The slots are emptied through the old ped's intelligence, so this has to come before the world
  // replaces the ped.
  for (uint32_t slot = 0; slot < HostOffset::PrimarySlotCount; ++slot) {
    const HostAddr at = SlotAddress(intelligence, slot);
    if (const HostAddr task = game_.Peek32(at)) DestroyTask(task, "deleted with its ped");
    game_.Poke32(at, 0);
  }
  game_.World().ReplacePlayerPed();
}

void SimGameAnimation::StartClip(HostAddr task, HostAddr ped) {
  HostAddr hierarchy = 0;
  Construction made{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The search runs from the newest record back, because the log is never trimmed and may hold
    // the same address more than once; the latest construction counts.
    const auto found = std::find_if(constructions_.rbegin(), constructions_.rend(),
                                    [task](const Construction& c) { return c.task == task; });
    if (found == constructions_.rend()) return;
    made = *found;
    if (const Block* block = FindBlock(made.library)) {
      const auto animation = block->hierarchies.find(Upper(made.animation));
      if (animation != block->hierarchies.end()) hierarchy = animation->second;
    }
  }
  if (!hierarchy) {
    // StepTask has already marked the task as started, so this fault comes once per task and not
    // at every step. The task stays without a clip.
    game_.Fault("a task started %s / %s, which its library does not hold", made.animation.c_str(),
                made.library.c_str());
    return;
  }
  const HostAddr clip = game_.AllocHeap(Layout::ClipSize);
  game_.Poke32(clip + HostOffset::ClipHierarchy, hierarchy);
  // The constructor's blend argument becomes the clip's starting delta. If it were negative, the
  // next StepTask would take the clip for one that has blended out.
  game_.PokeFloat(clip + HostOffset::ClipBlendDelta, made.blend);
  game_.PokeFloat(clip + HostOffset::ClipCurrentTime, 0.0f);
  game_.PokeFloat(clip + HostOffset::ClipSpeed, 1.0f);
  uint16_t flags = HostOffset::ClipStartedBit;
  if (made.flags & HostAddress::RunNamedAnimLooped) flags |= HostOffset::ClipLoopedBit;
  game_.Memory().Poke(clip + HostOffset::ClipFlags, &flags, 2);
  game_.Poke32(task + HostOffset::TaskClip, clip);
  const HostAddr clump = game_.Peek32(ped + HostOffset::EntityRwObject);
  // The lock is taken only now, after the calls into the game. The clip goes to the end of the
  // list, which is the order the association walk follows.
  std::lock_guard<std::mutex> lock(mutex_);
  clumps_[clump].push_back(clip);
  clipTask_[clip] = task;
}

void SimGameAnimation::RemoveClip(HostAddr clip) {
  std::lock_guard<std::mutex> lock(mutex_);
  // All clumps are searched, since after ReplaceClump the clip may be on one the player no longer
  // uses. The task's own clip field is not cleared.
  for (auto& [clump, clips] : clumps_) std::erase(clips, clip);
  clipTask_.erase(clip);
}

void SimGameAnimation::DefineClipRoutines() {
  game_.DefineFunction(
      HostAddress::ClumpFirstAssociation, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The lookup uses find, since indexing would add an unknown address as a clump and hide
        // the fault. A known clump without clips answers 0.
        const auto found = clumps_.find(a.Addr(0));
        if (found == clumps_.end()) {
          lock.unlock();
          game_.Fault("the clips of %08X asked for, which is no clump", a.Addr(0));
          return CallResult::Word(0);
        }
        return CallResult::Word(found->second.empty() ? 0 : found->second.front());
      },
      "RpAnimBlendClumpGetFirstAssociation");
  game_.DefineFunction(
      HostAddress::AssociationNext, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (const auto& [clump, clips] : clumps_) {
          const auto at = std::find(clips.begin(), clips.end(), a.Addr(0));
          if (at == clips.end()) continue;
          // The last clip answers 0, which ends a walk over the clump. To go on after a clip that
          // is being removed, its successor must be asked for first.
          return CallResult::Word(at + 1 == clips.end() ? 0 : *(at + 1));
        }
        lock.unlock();
        game_.Fault("the clip after %08X asked for, which plays on no clump", a.Addr(0));
        return CallResult::Word(0);
      },
      "RpAnimBlendGetNextAssociation");
  game_.DefineFunction(
      HostAddress::AssociationSetTime, CallConv::Thiscall,
      [this](const CallArgs& a) {
        const HostAddr hierarchy = game_.Peek32(a.self + HostOffset::ClipHierarchy);
        const float total = game_.PeekFloat(hierarchy + HostOffset::HierarchyTotalTime);
        // Negative times become 0. For a 2.0 s clip, 2.5 becomes 0.5 when it loops and 2.0 when it
        // does not; exactly 2.0 becomes 0 when looping.
        float time = std::max(0.0f, a.Float(0));
        // A looping clip wraps the time into its length: its end is its start again.
        if (ClipFlags(a.self) & HostOffset::ClipLoopedBit) {
          time = std::fmod(time, total);
        } else {
          time = std::min(time, total);
        }
        game_.PokeFloat(a.self + HostOffset::ClipCurrentTime, time);
        return CallResult{};
      },
      "CAnimBlendAssociation::SetCurrentTime");
}

// [SECTION] Pads

void SimGameAnimation::SetWalk(int pad, int16_t leftRight, int16_t upDown) { walk_[pad == 1 ? 1 : 0] = {leftRight, upDown}; }

void SimGameAnimation::SetControlsDisabled(int pad, bool disabled) {
  // The word goes into the pad's own memory, so a hook that tests it there sees the same state as
  // the walk reads here. PadAt takes every number but 1 as pad 0.
  const HostAddr at = PadAt(pad) + HostOffset::PadControlsDisabled;
  const uint16_t word = disabled ? 1 : 0;
  game_.Memory().Poke(at, &word, 2);
}

void SimGameAnimation::DefinePadRoutines() {
  game_.DefineFunction(
      HostAddress::PadGet, CallConv::Cdecl,
      [this](const CallArgs& a) { return CallResult::Word(a.Int(0) == 0 || a.Int(0) == 1 ? pads_[a.Int(0)] : 0); },
      "CPad::GetPad");
  // One builder makes both reads, with the axis captured by value so that each routine keeps its
  // own.
  const auto read = [this](bool upDown) {
    return [this, upDown](const CallArgs& a) {
      // An address that is not pad 1 is provisionally taken as pad 0, and the comparison below
      // then catches one that is neither.
      const int pad = a.self == pads_[1] ? 1 : 0;
      if (a.self != pads_[pad]) {
        game_.Fault("a walk read of %08X, which is no pad", a.self);
        return CallResult::Word(0);
      }
      uint16_t disabled = 0;
      game_.Memory().Peek(a.self + HostOffset::PadControlsDisabled, &disabled, 2);
      const int16_t value = disabled ? 0 : upDown ? walk_[pad].upDown : walk_[pad].leftRight;
      // Widening through int32_t keeps the sign: -128 is returned as FFFFFF80, which reads as -128
      // at 16 or 32 bits.
      return CallResult::Word(static_cast<uint32_t>(static_cast<int32_t>(value)));
    };
  };
  game_.DefineFunction(HostAddress::PadWalkLeftRight, CallConv::Thiscall, read(false), "CPad::GetPedWalkLeftRight");
  game_.DefineFunction(HostAddress::PadWalkUpDown, CallConv::Thiscall, read(true), "CPad::GetPedWalkUpDown",
                       kWalkUpDownPrologue);
}

// [SECTION] The game's step

void SimGameAnimation::StepStreaming() {
  // The new loaded bytes are collected under the lock and written after it is released.
  std::vector<std::pair<HostAddr, uint8_t>> loaded;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Block& block : blocks_) {
      if (block.resident) continue;
      // With a countdown of 3, the steps leave 2, then 1, and the third reaches 0: the block
      // counts as loaded and the countdown returns to -1, ready for a later request.
      if (block.countdown > 0 && --block.countdown == 0) {
        block.countdown = -1;
        loaded.emplace_back(block.address, 1);
      } else if (block.requests == 0 && block.references == 0 && block.countdown < 0) {
        // Nothing asks for it or holds it: the streaming may throw it out.
        loaded.emplace_back(block.address, 0);
      }
    }
  }
  for (const auto& [address, value] : loaded) game_.Poke8(address + HostOffset::AnimBlockLoaded, value);
}

// Each call moves the task on by one stage at most: remove it when finished, start its clip, end
// it when the clip has blended out, or advance the time. The early returns matter, as a new clip
// first moves in the step after it starts.
void SimGameAnimation::StepTask(HostAddr ped, uint32_t frameMs, bool paused) {
  const HostAddr at = SlotAddress(game_.Peek32(ped + HostOffset::PedIntelligence), HostOffset::PrimarySlotScripted);
  const HostAddr task = game_.Peek32(at);
  if (!task) return;
  bool ours = false, started = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = tasks_.find(task);
    ours = found != tasks_.end() && found->second.fromPool;
    started = ours && found->second.started;
  }
  // Tasks the game put there itself are neither advanced nor removed by this step.
  if (!ours) return;
  uint8_t taskFlags = game_.Peek8(task + HostOffset::TaskFlags);
  if (taskFlags & HostOffset::TaskFinishedBit) {
    game_.Poke32(at, 0);
    DestroyTask(task, "finished and taken out by the game");
    return;
  }
  if (!started) {
    // The task stays unstarted while clips are held back, so it gets its clip in the first step
    // after they are allowed again.
    if (!clipsStart_) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_[task].started = true;
    }
    StartClip(task, ped);
    return;
  }
  const HostAddr clip = game_.Peek32(task + HostOffset::TaskClip);
  if (!clip) return;
  // This comes before the pause test, so a blend-out also completes while the game is paused. The
  // task is only marked here; the next step empties the slot and destroys it.
  if (game_.PeekFloat(clip + HostOffset::ClipBlendDelta) < 0) {
    // The clip has blended out: it leaves the clump, and the task ends with it.
    RemoveClip(clip);
    game_.Poke8(task + HostOffset::TaskFlags, taskFlags | HostOffset::TaskFinishedBit);
    return;
  }
  const uint16_t flags = ClipFlags(clip);
  if (paused || !(flags & HostOffset::ClipStartedBit)) return;
  const float total = game_.PeekFloat(game_.Peek32(clip + HostOffset::ClipHierarchy) + HostOffset::HierarchyTotalTime);
  // Milliseconds are turned into seconds: at 1.99 s, speed 1 and a 33 ms frame the time becomes
  // 2.023. A looping 2.0 s clip goes on at 0.023, while another stops at 2.0.
  float time = ClipTime(clip) + ClipSpeed(clip) * static_cast<float>(frameMs) / 1000.0f;
  if (time >= total) {
    if (flags & HostOffset::ClipLoopedBit) {
      time = std::fmod(time, total);
    } else {
      time = total;
      // A task that holds its last frame is not finished by time and stays at the end until
      // something else ends it. Otherwise the next step destroys the task, while its clip stays on
      // the clump until its blend delta turns negative.
      if (!(taskFlags & HostOffset::TaskHoldLastFrameBit)) taskFlags |= HostOffset::TaskFinishedBit;
      game_.Poke8(task + HostOffset::TaskFlags, taskFlags);
    }
  }
  game_.PokeFloat(clip + HostOffset::ClipCurrentTime, time);
}

void SimGameAnimation::Process(uint32_t frameMs) {
  const bool paused = game_.Peek8(HostAddress::PausedByUser) || game_.Peek8(HostAddress::PausedByGame);
  // The read goes through the game's address rather than straight to walk_, so a hook there
  // decides the value. The cast takes the low 16 bits back as a signed number.
  playerWalk_ = static_cast<int16_t>(game_.Invoke(HostAddress::PadWalkUpDown, CallConv::Thiscall, pads_[0]).eax);
  StepStreaming();
  // Clips that blended out without a task of ours leave their clump too.
  std::vector<HostAddr> fading;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [clip, task] : clipTask_) {
      if (!task) fading.push_back(clip);
    }
  }
  for (const HostAddr clip : fading) {
    if (game_.PeekFloat(clip + HostOffset::ClipBlendDelta) < 0) RemoveClip(clip);
  }
  StepTask(game_.World().PlayerPed(), frameMs, paused);
}

std::vector<std::string> SimGameAnimation::Balance() const {
  std::vector<std::string> held;
  std::lock_guard<std::mutex> lock(mutex_);
  // A library can give two lines, one for references and one for requests. Tasks are counted here
  // directly, since LiveTasks would lock the mutex already held.
  for (const Block& block : blocks_) {
    if (block.references) held.push_back(block.name + ": " + std::to_string(block.references) + " reference(s)");
    if (block.requests) held.push_back(block.name + ": " + std::to_string(block.requests) + " request(s)");
  }
  const auto live = std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t.second.fromPool; });
  if (live) held.push_back(std::to_string(live) + " task(s)");
  return held;
}

}  // namespace sim
