// The trainer's named actions: everything it can do with one command ("God Mode",
// "Repair", a travel to a place), in one ordered list. A record's position is its index
// everywhere (the exports, the Controls page, the order in which bound keys are tested).
// The list is filled once, by ActionTable::Build, and after that never changes until the
// process ends: texts handed out stay valid for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct ActionRecord {
  std::string label;  // the action's name and identifier: unique, the key of a key binding
  std::string group;  // "Player", "Vehicle", "Character", "Weapons", "Travel", ...
  std::function<void()> run;
  std::function<bool()> state;  // only for toggles: true while on
};

namespace ActionRegistry {

// Appends a record, unless one with the same label (exact, case-sensitive) exists: then
// nothing changes and the first registration keeps its callables.
void Add(std::string label, std::string group, std::function<void()> run, std::function<bool()> state = {});
// The registration helpers of the action table: the run does nothing while the game has no
// player ped; the state is kept as it is.
void AddPlain(std::string label, std::string group, std::function<void()> run);
void AddToggle(std::string label, std::string group, std::function<void()> run, std::function<bool()> state);

int32_t Count();
// The record at index, or null out of range. Records never move once added.
const ActionRecord* At(int32_t index);
// The index of the record with this label, or -1.
int32_t Find(std::string_view label);
// Empty texts out of range; the texts live as long as the process.
const std::string& Label(int32_t index);
const std::string& Group(int32_t index);
// Runs the record's action; nothing out of range.
void Run(int32_t index);
// -1 out of range or for an action without a state; else 1 on, 0 off.
int32_t State(int32_t index);
// Changes whenever a record is added, so that whoever keeps something made from the list
// (the Controls page's search texts) knows when to make it again.
uint32_t Generation();

}  // namespace ActionRegistry
