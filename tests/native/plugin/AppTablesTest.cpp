// The app tables agree: an app named in one of them is in every other, and each table's
// failure names the table to add it to (docs/phone.md, "Adding an app").
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/Ini.h"
#include "data/PhoneSettings.h"
#include "phone/kit/PhoneSprites.h"
#include "phone/shell/HomeScreen.h"
#include "phone/shell/PhoneApps.h"
#include "sim/SimTextures.h"
#include "tests/native/TestSupport.h"

namespace {

using testsupport::TempDir;

// One table of app names, where it lives and the names it holds.
struct AppTable {
  std::string name;
  std::vector<std::string> apps;
};

std::vector<std::string> AppTablesSplit(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t comma = list.find(','); ; comma = list.find(',', start)) {
    names.push_back(list.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

std::vector<AppTable> AppTablesOfThePhone() {
  std::vector<AppTable> tables;
  tables.push_back({"KnownAppNames (data/AppTables.h)", {KnownAppNames.begin(), KnownAppNames.end()}});
  AppTable icons{"BuiltInIcons (data/AppTables.h)", {}};
  for (const AppIcon& row : BuiltInIcons) icons.apps.push_back(row.app);
  tables.push_back(icons);
  AppTable catalogue{"HomeCatalogue (phone/shell/HomeScreen.h)", {}};
  for (const HomeCatalogueRow& row : HomeCatalogue) catalogue.apps.push_back(row.app);
  tables.push_back(catalogue);
  TempDir dir;
  const Ini::File file = PhoneSettings::WriteDefaultFile(dir / "ostrelle-phone.ini");
  tables.push_back({"the default file's [Apps] Order (data/DefaultSettings.cpp)",
                    AppTablesSplit(Ini::ReadString(file, "Apps", "Order", ""))});
  for (const char* section : {"Icons", "Labels"}) {
    AppTable listed{std::string("the default file's [") + section + "] (data/DefaultSettings.cpp)", {}};
    for (const auto& [app, value] : Ini::ReadSection(file, section)) listed.apps.push_back(app);
    tables.push_back(listed);
  }
  return tables;
}

TEST(AppTables, EveryAppIsInEveryTable) {
  const std::vector<AppTable> tables = AppTablesOfThePhone();
  std::set<std::string> every;
  for (const AppTable& table : tables) every.insert(table.apps.begin(), table.apps.end());
  ASSERT_EQ(every.size(), KnownAppNames.size()) << "an app is missing from KnownAppNames (data/AppTables.h)";
  for (const AppTable& table : tables) {
    EXPECT_EQ(table.apps.size(), every.size()) << table.name << " holds an app twice, or misses one";
    for (const std::string& app : every) {
      EXPECT_NE(std::find(table.apps.begin(), table.apps.end(), app), table.apps.end())
          << app << " is missing from " << table.name;
    }
  }
}

// A new phone's home screen is the apps in their canonical order, whether the file gives the
// order or not; the icons are the built-in ones.
TEST(AppTables, TheDefaultFileSaysWhatTheBuiltInTablesSay) {
  TempDir dir;
  const Ini::File file = PhoneSettings::WriteDefaultFile(dir / "ostrelle-phone.ini");
  std::string order;
  for (const char* app : KnownAppNames) order += std::string(order.empty() ? "" : ",") + app;
  EXPECT_EQ(Ini::ReadString(file, "Apps", "Order", ""), order);
  for (const AppIcon& row : BuiltInIcons) EXPECT_EQ(Ini::ReadString(file, "Icons", row.app, ""), row.icon) << row.app;
  for (const char* app : KnownAppNames) EXPECT_EQ(Ini::ReadString(file, "Labels", app, ""), app);
}

// A home screen written before an app existed gets the app only by a row of
// AppInsertionTable: every app but the first version's has one.
TEST(AppTables, EveryAppOfALaterVersionIsOfferedToOlderFiles) {
  const std::set<std::string> firstVersion = {"Phone", "Text",  "Contacts",   "Camera", "Photos",  "Internet",
                                              "Games", "Clock", "Calculator", "Notes",  "Settings"};
  for (const char* app : KnownAppNames) {
    if (firstVersion.count(app)) continue;
    EXPECT_TRUE(std::any_of(AppInsertionTable.begin(), AppInsertionTable.end(),
                            [&](const AppInsertion& row) { return std::string(row.app) == app; }))
        << app << " has no row of AppInsertionTable (data/AppTables.h): a home screen written before it never shows it";
  }
}

// An app's icon, when it is a sprite of the phone's own (not the game's HUD's, not a picture
// file), is in the dictionary the build packed: else the home screen shows a grey square.
TEST(AppTables, EveryAppsIconIsInThePhonesDictionary) {
  const std::string file = std::string(OSTRELLE_ASSET_DIR) + "/" + std::string(PhoneSprites::kDictionaryFile);
  sim::SimTextures store;
  const int slot = store.AddSlot(std::string(PhoneSprites::kSlotName));
  ASSERT_TRUE(store.LoadTxd(slot, file)) << testing::PrintToString(store.Lines());
  int sprites = 0;
  for (const AppIcon& row : BuiltInIcons) {
    if (!PhoneSprites::IsPhoneSprite(row.icon)) continue;
    ++sprites;
    EXPECT_NE(PhoneSprites::Find(row.icon), nullptr)
        << row.app << "'s icon " << row.icon << " is not in PhoneSprites::kSprites (phone/kit/PhoneSprites.h)";
    EXPECT_NE(store.FindTexture(slot, row.icon), nullptr)
        << row.app << "'s icon " << row.icon << " is not in the packed " << file;
  }
  EXPECT_GT(sprites, 0) << "no app shows a sprite of the phone's own";
}

// An app that later versions added is placed after a known one; the screen an app opens has
// its row in the router's table (plugin/PhoneAppTable.cpp) with something to draw.
TEST(AppTables, InsertionsAndScreensNameKnownOnes) {
  const auto known = [](const std::string& app) {
    return std::find(KnownAppNames.begin(), KnownAppNames.end(), app) != KnownAppNames.end();
  };
  for (const AppInsertion& row : AppInsertionTable) {
    EXPECT_TRUE(known(row.app)) << row.app << " of AppInsertionTable (data/AppTables.h) is no known app";
    EXPECT_TRUE(known(row.after)) << row.after << " of AppInsertionTable (data/AppTables.h) is no known app";
  }
  for (const HomeCatalogueRow& row : HomeCatalogue) {
    const int32_t screen = static_cast<int32_t>(row.screen);
    ASSERT_TRUE(screen >= 0 && screen < PhoneScreens::kScreenCount) << row.app << "'s screen is no ScreenId";
    EXPECT_EQ(Apps().screens[screen].id, row.screen) << row.app << "'s screen has no row in plugin/PhoneAppTable.cpp";
    EXPECT_NE(Apps().screens[screen].draw, nullptr) << row.app << "'s screen draws nothing";
  }
}

}  // namespace
