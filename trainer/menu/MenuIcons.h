// The names the menu's icons are found by in the game's texture dictionaries: the weapon
// icons ("<model>icon", one per weapon type, in the plug-in's own dictionary) and the tabs'
// icons (radar icons of the game's "models\hud.txd"). Shared with the build's generator of
// the plug-in's icon dictionary (tools/txd).
#pragma once

namespace MenuIcons {

// The game's weapon model names by weapon type (0 unused); 19 to 21 have no model and no
// icon.
constexpr int kWeaponTypes = 47;
constexpr const char* kWeaponModels[kWeaponTypes] = {
    "",          "brassknuckle", "golfclub", "nitestick", "knifecur",   "bat",        "shovel",    "poolcue",
    "katana",    "chnsaw",       "gun_dildo1", "gun_dildo2", "gun_vibe1", "gun_vibe2", "flowera",  "gun_cane",
    "grenade",   "teargas",      "molotov",  "",          "",          "",           "colt45",    "silenced",
    "desert_eagle", "chromegun", "sawnoff",  "shotgspa",  "micro_uzi", "mp5lng",     "ak47",      "m4",
    "tec9",      "cuntgun",      "sniper",   "rocketla",  "heatseek",  "flame",      "minigun",   "satchel",
    "bomb",      "spraycan",     "fire_ex",  "camera",    "nvgoggles", "irgoggles",  "gun_para",
};
constexpr const char* kWeaponIconSuffix = "icon";

// The tabs' icons, in the tabs' order.
constexpr int kTabCount = 10;
constexpr const char* kTabIcons[kTabCount] = {
    "radar_CJ",       "radar_ammugun", "radar_impound",  "radar_north",    "radar_waypoint",
    "radar_dateDisco", "radar_tshirt", "radar_tooledUp", "radar_modGarage", "radar_qmark",
};

}  // namespace MenuIcons
