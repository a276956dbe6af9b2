// The settings read through the Windows platform layer: a first start in a game folder
// with a backslash path, tone files found with FindFirstFileA, and Kestmoor's module seen
// beside the game.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "data/Ini.h"
#include "data/PhoneSettings.h"
#include "host/Platform.h"
#include "tests/native/AppTableFixtures.h"

namespace PhoneSettingsWinTests {
namespace {

void Put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(PhoneSettingsOnWindows, AFirstStartInAGameFolder) {
  const std::string game = Platform::FolderOf(Platform::ExecutablePath()) + "settings-game\\";
  const std::string tones = game + "ostrelle-phone-tones\\ringtones\\";
  CreateDirectoryA(game.c_str(), nullptr);
  CreateDirectoryA((game + "ostrelle-phone-tones").c_str(), nullptr);
  CreateDirectoryA(tones.c_str(), nullptr);
  CreateDirectoryA((tones + "Folder.wav").c_str(), nullptr);
  DeleteFileA((game + "ostrelle-phone.ini").c_str());
  // A long name whose 8.3 short name ends in .WAV: where short names are kept, a "*.wav"
  // search would take it too.
  for (const char* name : {"Harp.wav", "Long name.wave", "readme.txt"}) Put(tones + name, "RIFF");
  Put(game + "KMCore.asi", "");

  PhoneSettings::Load(game);
  const PhoneSettings& s = PhoneSettings::Get();
  ASSERT_EQ(s.ringtones.size(), 2u);
  EXPECT_EQ(s.ringtones[0].name + "|" + s.ringtones[0].sound, "Ostrelle|20600");
  EXPECT_EQ(s.ringtones[1].name + "|" + s.ringtones[1].sound, "Harp|ostrelle-phone-tones\\ringtones\\Harp.wav");
  EXPECT_EQ(s.weaponIcon, "weapon_phone_kestmoor");
  EXPECT_EQ(s.apps.size(), KnownAppNames.size());
  EXPECT_EQ(s.contacts.size(), 29u);

  // The file we wrote reads the same through the real profile calls.
  char value[512] = {};
  GetPrivateProfileStringA("Apps", "Added", "", value, sizeof value, (game + "ostrelle-phone.ini").c_str());
  EXPECT_EQ(std::string(value), testsupport::InsertedAppsWithout());
  GetPrivateProfileStringA("Contacts", "Sweet", "", value, sizeof value, (game + "ostrelle-phone.ini").c_str());
  EXPECT_STREQ(value, "5550101, hud:radar_SWEET");
}

}  // namespace
}  // namespace PhoneSettingsWinTests
