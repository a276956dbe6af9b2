/*
 * Keeps the actions in a list in order of registration, with a map from label to position beside
 * it. Add fills both together, so a position found by label can be passed straight to At, Label,
 * Group, Run or State. Those four readers go through At, which holds the one range check. Nothing
 * here takes a lock.
 */
#include "trainer/actions/ActionRegistry.h"

#include <deque>
#include <unordered_map>
#include <utility>

#include "host/GameOperations.h"

namespace ActionRegistry {
namespace {

// Looked up with the labels the menu's widgets hand over every frame: by view, without
// making a string of each.
struct LabelHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A deque: records stay where they are as others are added, so their texts do too.
struct Registry {
  std::deque<ActionRecord> records;
  // Find by string_view needs both the transparent hash and the transparent std::equal_to<>; with
  // either one missing, the lookup would need a std::string.
  std::unordered_map<std::string, int32_t, LabelHash, std::equal_to<>> byLabel;
  uint32_t generation = 0;
};

Registry& Get() {
  // Built on first use, so registration does not depend on the order in which globals are
  // constructed.
  static Registry registry;
  return registry;
}

const std::string& Empty() {
  static const std::string empty;
  return empty;
}

std::function<void()> WithPlayer(std::function<void()> run) {
  return [run = std::move(run)] {
    // The ped is looked up at each run, not at registration, so actions can be registered before a
    // player exists.
    if (Host::FindPlayerPed()) run();
  };
}

}  // namespace

void Add(std::string label, std::string group, std::function<void()> run, std::function<bool()> state) {
  Registry& registry = Get();
  if (registry.byLabel.contains(label)) return;
  // The size before the append is the new record's position: the first gets 0. The map copies the
  // label before the next statement moves it away.
  const int32_t index = static_cast<int32_t>(registry.records.size());
  registry.byLabel.emplace(label, index);
  registry.records.push_back({std::move(label), std::move(group), std::move(run), std::move(state)});
  // A refused duplicate returns earlier and leaves this unchanged, so nobody rebuilds for nothing.
  ++registry.generation;
}

void AddPlain(std::string label, std::string group, std::function<void()> run) {
  Add(std::move(label), std::move(group), WithPlayer(std::move(run)));
}

void AddToggle(std::string label, std::string group, std::function<void()> run, std::function<bool()> state) {
  Add(std::move(label), std::move(group), WithPlayer(std::move(run)), std::move(state));
}

int32_t Count() { return static_cast<int32_t>(Get().records.size()); }

const ActionRecord* At(int32_t index) {
  Registry& registry = Get();
  if (index < 0 || index >= static_cast<int32_t>(registry.records.size())) return nullptr;
  return &registry.records[static_cast<size_t>(index)];
}

int32_t Find(std::string_view label) {
  const Registry& registry = Get();
  const auto it = registry.byLabel.find(label);
  return it == registry.byLabel.end() ? -1 : it->second;
}

const std::string& Label(int32_t index) {
  const ActionRecord* record = At(index);
  return record ? record->label : Empty();
}

const std::string& Group(int32_t index) {
  const ActionRecord* record = At(index);
  return record ? record->group : Empty();
}

void Run(int32_t index) {
  if (const ActionRecord* record = At(index)) record->run();
}

int32_t State(int32_t index) {
  const ActionRecord* record = At(index);
  // An empty std::function tests false, which is how an action registered without a state is told
  // from a toggle that is off.
  if (!record || !record->state) return -1;
  return record->state() ? 1 : 0;
}

uint32_t Generation() { return Get().generation; }

}  // namespace ActionRegistry
