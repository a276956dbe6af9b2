// The menu's icons in the simulated game: loaded once the menu is open, from the plug-in's
// resource 102 (or the file beside the game) and the game's "models\hud.txd", into slots of
// the game's texture store that keep a reference; each icon is its texture's Direct3D
// texture; whatever does not load leaves its icons out and no slot behind. The dictionaries
// are the ones the build made from our drawings; they are also read back here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/trainer/MenuGame.h"
#include "tools/txd/TrainerIconSet.h"
#include "tools/txd/TxdReader.h"
#include "trainer/menu/MenuIcons.h"
#include "trainer/menu/TrainerIcons.h"
#include "trainer/menu/TrainerUi.h"

using testsupport::MenuGame;
using testsupport::ReadFile;
using testsupport::RowName;

namespace {

// The Direct3D texture the simulated store gave a texture of a slot's dictionary.
HostWord DeviceTextureOf(sim::SimGame& game, int slot, const std::string& name) {
  const HostAddr texture = game.Textures().TextureAddress(slot, name);
  if (!texture) return 0;
  return game.Peek32(game.Peek32(texture + HostOffset::TextureRaster) + HostOffset::RasterDeviceTexture);
}

Txd::Dictionary ReadDictionary(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Txd::Dictionary dictionary;
  std::string error;
  EXPECT_TRUE(TxdReader::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dictionary, error)) << error;
  return dictionary;
}

TEST(TrainerIconSet, TheBuildsDictionariesHoldEveryIconTheMenuLooksFor) {
  const Txd::Dictionary weapons = ReadDictionary(OSTRELLE_WEAPON_ICONS);
  std::vector<std::string> names;
  for (const Txd::Texture& texture : weapons.textures) {
    names.push_back(texture.name);
    EXPECT_EQ(texture.width, TrainerIconSet::kWeaponIconSize) << texture.name;
    EXPECT_TRUE(texture.alpha) << texture.name;
  }
  size_t models = 0;
  for (const char* model : MenuIcons::kWeaponModels) {
    if (!*model) continue;
    ++models;
    EXPECT_NE(std::find(names.begin(), names.end(), std::string(model) + "icon"), names.end()) << model;
  }
  EXPECT_EQ(names.size(), models) << "one texture per weapon model, no more";

  const Txd::Dictionary hud = ReadDictionary(OSTRELLE_HUD_ICONS);
  ASSERT_GE(hud.textures.size(), static_cast<size_t>(MenuIcons::kTabCount));
  for (int tab = 0; tab < MenuIcons::kTabCount; ++tab) {
    EXPECT_EQ(hud.textures[tab].name, MenuIcons::kTabIcons[tab]);
  }
  std::vector<std::string> hudNames;
  for (const Txd::Texture& texture : hud.textures) {
    EXPECT_EQ(texture.width, TrainerIconSet::kRadarIconSize) << texture.name;
    EXPECT_TRUE(texture.alpha) << texture.name;
    EXPECT_EQ(std::count(hudNames.begin(), hudNames.end(), texture.name), 0) << texture.name << " twice";
    hudNames.push_back(texture.name);
  }
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
// The simulated game's HUD dictionary stands in for the game's: every picture of the default
// settings file that names a HUD texture ("hud:" and its name) is there, and so is the
// player's arrow the Maps app draws, so no picture of a run shows the grey placeholder that
// is kept for a player's own broken names.
TEST(TrainerIconSet, TheHudStandInHoldsEveryPictureTheDefaultSettingsName) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::CheckedGame g;
    const std::string path = g.dir / "ostrelle-phone.ini";
    PhoneSettings::WriteDefaultFile(path);
    const std::string text = ReadFile(path);
    std::vector<std::string> wanted = {"radar_centre"};
    const std::regex hudName("hud:([A-Za-z0-9_]+)");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == ';') continue;  // the notes name no picture
      for (auto it = std::sregex_iterator(line.begin(), line.end(), hudName); it != std::sregex_iterator(); ++it) {
        wanted.push_back((*it)[1].str());
      }
    }
    ASSERT_GT(wanted.size(), 20u) << "the default file names the contacts' and two apps' pictures";
    std::vector<std::string> held;
    for (const Txd::Texture& texture : ReadDictionary(OSTRELLE_HUD_ICONS).textures) held.push_back(texture.name);
    for (const std::string& name : wanted) {
      EXPECT_TRUE(std::find(held.begin(), held.end(), name) != held.end()) << name << " is not in the HUD stand-in";
    }
  });
}

TEST(TrainerIconSet, TheHudListSaysWhatIsWrong) {
  std::vector<TrainerIconSet::Family> families;
  std::string error;
  EXPECT_TRUE(TrainerIconSet::ReadHudFamilies("# people\nfigure: radar_SWEET radar_RYDER\n", families, error)) << error;
  ASSERT_EQ(families.size(), 1u);
  EXPECT_EQ(families[0].models, (std::vector<std::string>{"radar_SWEET", "radar_RYDER"}));
  const std::pair<const char*, const char*> broken[] = {
      {"figure: radar_SWEET\nother: radar_SWEET\n", "hud.txt, line 2: radar_SWEET has a drawing already"},
      {"figure: radar_CJ\n", "hud.txt, line 1: radar_CJ has a drawing already"},
      {"figure radar_SWEET\n", "hud.txt, line 1: not \"<drawing>: <name>...\""},
  };
  for (const auto& [text, reason] : broken) {
    EXPECT_FALSE(TrainerIconSet::ReadHudFamilies(text, families, error)) << text;
    EXPECT_EQ(error, reason);
  }
}

struct FamiliesRow {
  const char* name;
  const char* text;
  const char* error;  // "" when it reads
};

class TrainerIconFamilies : public ::testing::TestWithParam<FamiliesRow> {};

TEST_P(TrainerIconFamilies, ReadOrSayWhatIsWrong) {
  const FamiliesRow row = GetParam();
  // Every model but the pistols' on one line, then the row's own lines.
  std::string all = "everything:";
  for (const char* model : MenuIcons::kWeaponModels) {
    const std::string m = model;
    if (!m.empty() && m != "colt45" && m != "silenced" && m != "desert_eagle") all += " " + m;
  }
  std::vector<TrainerIconSet::Family> families;
  std::string error;
  const bool read = TrainerIconSet::ReadFamilies(all + "\n" + row.text, families, error);
  EXPECT_EQ(read, *row.error == '\0') << error;
  if (*row.error) {
    EXPECT_EQ(error, row.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrainerIconFamilies,
    ::testing::Values(
        FamiliesRow{"complete", "# pistols\npistol: colt45 silenced desert_eagle\n", ""},
        FamiliesRow{"a model left out", "pistol: colt45 silenced\n", "weapons.txt: no drawing for desert_eagle"},
        FamiliesRow{"a model twice", "pistol: colt45 silenced desert_eagle colt45\n",
                    "weapons.txt, line 2: colt45 has a drawing already"},
        FamiliesRow{"an unknown model", "pistol: colt45 silenced desert_eagle peashooter\n",
                    "weapons.txt, line 2: no weapon model peashooter"},
        FamiliesRow{"no colon", "pistol colt45 silenced desert_eagle\n",
                    "weapons.txt, line 2: not \"<drawing>: <model>...\""}),
    RowName<FamiliesRow>);

// [SECTION] Loading

struct LoadRow {
  const char* name;
  bool resource;      // the plug-in carries resource 102
  const char* weaponsFile;  // "ostrelle-trainer-weapons.txd" beside the game: "good", "damaged" or "none"
  const char* hud;    // "models\hud.txd": "good", "damaged" or "none"
  bool weapons;       // the weapon icons are found
  bool tabs;          // the tabs' icons are found
};

class TrainerIconsLoad : public ::testing::TestWithParam<LoadRow> {};

TEST_P(TrainerIconsLoad, FindEachIconOrLeaveItOut) {
  const LoadRow row = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([row] {
    MenuGame menu([&row](sim::SimGame& game) {
      const std::string folder = game.Process().GameDir();
      const std::string weapons = ReadFile(OSTRELLE_WEAPON_ICONS);
      if (row.resource) game.Process().SetPluginResource(102, {weapons.begin(), weapons.end()});
      if (std::string(row.weaponsFile) != "none") {
        testsupport::WriteFile(folder + "ostrelle-trainer-weapons.txd",
                               std::string(row.weaponsFile) == "good" ? weapons : weapons.substr(0, 200));
      }
      std::filesystem::create_directories(folder + "models");
      const std::string hud = ReadFile(OSTRELLE_HUD_ICONS);
      if (std::string(row.hud) == "good") testsupport::WriteFile(folder + "models/hud.txd", hud);
      if (std::string(row.hud) == "damaged") testsupport::WriteFile(folder + "models/hud.txd", hud.substr(0, 200));
    });
    sim::SimTextures& store = menu.game.Textures();
    menu.game.RunFrame();
    EXPECT_EQ(store.FindSlot("ostrelle_trainer_weapons"), -1) << "nothing loads while the menu is closed";
    ASSERT_EQ(menu.AltZ(), 0);
    menu.game.RunFrames(2);

    const int weaponSlot = store.FindSlot("ostrelle_trainer_weapons");
    const int hudSlot = store.FindSlot("ostrelle_trainer_hud");
    EXPECT_EQ(weaponSlot >= 0, row.weapons) << "a slot that did not load is removed";
    EXPECT_EQ(hudSlot >= 0, row.tabs);
    if (row.weapons) {
      EXPECT_EQ(store.References(weaponSlot), 1) << "loaded once, kept for the run";
    }
    if (row.tabs) {
      EXPECT_EQ(store.References(hudSlot), 1);
    }
    EXPECT_EQ(store.OpenStreams(), 0);

    for (int type = 1; type < MenuIcons::kWeaponTypes; ++type) {
      const std::string model = MenuIcons::kWeaponModels[type];
      const HostWord wanted = row.weapons && !model.empty() ? DeviceTextureOf(menu.game, weaponSlot, model + "icon") : 0;
      EXPECT_EQ(TrainerIcons::WeaponIcon(type), wanted) << type;
      if (row.weapons && !model.empty()) {
        EXPECT_NE(wanted, 0u) << model;
      }
    }
    for (int tab = 0; tab < MenuIcons::kTabCount; ++tab) {
      const HostWord wanted = row.tabs ? DeviceTextureOf(menu.game, hudSlot, MenuIcons::kTabIcons[tab]) : 0;
      EXPECT_EQ(TrainerIcons::NavigationIcon(tab), wanted) << MenuIcons::kTabIcons[tab];
    }
    for (const int outside : {0, 47, -1}) EXPECT_EQ(TrainerIcons::WeaponIcon(outside), 0u) << outside;
    EXPECT_EQ(TrainerIcons::NavigationIcon(10), 0u);
    EXPECT_TRUE(menu.game.Faults().empty()) << menu.game.Faults().front();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrainerIconsLoad,
    ::testing::Values(LoadRow{"the resource and the game's icons", true, "none", "good", true, true},
                      LoadRow{"the resource before a damaged file", true, "damaged", "good", true, true},
                      LoadRow{"the file without the resource", false, "good", "good", true, true},
                      LoadRow{"a damaged file without the resource", false, "damaged", "good", false, true},
                      LoadRow{"no weapon icons", false, "none", "good", false, true},
                      LoadRow{"no hud dictionary", true, "none", "none", true, false},
                      LoadRow{"a damaged hud dictionary", true, "none", "damaged", true, false}),
    RowName<LoadRow>);

// Once the action table installs the tab icon source, each tab draws its icon.
TEST(TrainerIcons, TheTabsDrawTheIconsTheSourceGives) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu([](sim::SimGame& game) {
      const std::string folder = game.Process().GameDir();
      std::filesystem::create_directories(folder + "models");
      testsupport::WriteFile(folder + "models/hud.txd", ReadFile(OSTRELLE_HUD_ICONS));
    });
    TrainerUi::SetTabIconSource(TrainerIcons::NavigationIcon);
    ASSERT_EQ(menu.AltZ(), 0);
    menu.game.RunFrames(2);
    std::vector<ImTextureID> drawn;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int list = 0; list < data->CmdListsCount; ++list) {
      for (const ImDrawCmd& command : data->CmdLists[list]->CmdBuffer) drawn.push_back(command.TextureId);
    }
    for (int tab = 0; tab < MenuIcons::kTabCount; ++tab) {
      const ImTextureID icon = reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(TrainerIcons::NavigationIcon(tab)));
      ASSERT_NE(icon, nullptr);
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), icon), drawn.end()) << MenuIcons::kTabIcons[tab];
    }
  });
}

}  // namespace
