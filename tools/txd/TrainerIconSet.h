// The trainer's icon dictionaries, made from the drawings under resources/trainer-icons:
// the weapon icons the DLL carries as resource 102, one texture "<model>icon" per weapon
// model of trainer/menu/MenuIcons.h from the drawing of its family (weapons.txt), and for the
// simulated game a "models\hud.txd" with the ten radar icons the menu's tabs show and the
// radar icons the phone names (hud.txt), so that no picture of the default settings is
// missing there (the game's own dictionary is the player's). Every texture is 32-bit with alpha, one level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/txd/TxdFormat.h"

namespace TrainerIconSet {

constexpr uint32_t kWeaponIconSize = 64;
constexpr uint32_t kRadarIconSize = 32;

// One drawing and the weapon models whose icons it makes.
struct Family {
  std::string drawing;  // the SVG's name without ".svg"
  std::vector<std::string> models;
};

// Reads weapons.txt: "<drawing>: <model> <model>..." a line, '#' starts a comment. False,
// with the line and what is wrong, for a line that does not read, a model the trainer does
// not know or names twice, and when a model the trainer knows is left out.
bool ReadFamilies(const std::string& text, std::vector<Family>& out, std::string& error);
// Reads hud.txt in the same shape: false for a line that does not read, or a name given
// twice or among the menu's ten.
bool ReadHudFamilies(const std::string& text, std::vector<Family>& out, std::string& error);

// The two dictionaries from the drawings in folder (weapons.txt and its drawings, hud/ with
// the menu's radar icons' drawings named after their textures, and hud.txt), rendered
// through workFolder.
bool BuildWeapons(const std::string& folder, const std::string& workFolder, Txd::Dictionary& out, std::string& error);
bool BuildHud(const std::string& folder, const std::string& workFolder, Txd::Dictionary& out, std::string& error);

}  // namespace TrainerIconSet
