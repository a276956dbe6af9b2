// Reading "ostrelle-phone.ini" into the settings record: the defaults of a first start,
// each key's rule and range, the [Apps] migration, the lists, the tone files of the game
// folder and of the asset bundle, and the closing log line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "data/AssetBundle.h"
#include "data/Ini.h"
#include "data/PhoneSettings.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/AppTableFixtures.h"
#include "tests/native/PackFixture.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/ScopedProcess.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::ReadFile;
using testsupport::InFolder;
using testsupport::InsertedAppsWithout;
using testsupport::JoinedApps;
using testsupport::KnownAppsWithout;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// An empty ini writes nothing, so what is on disk decides the kind of start: in a new folder it is
// a first start without a file, after an earlier call it is a restart on the file that call left.
// The reference is to the record every load fills, so a test that loads twice takes it anew or is
// done with it before the second load.
const PhoneSettings& LoadFrom(const TempDir& dir, const std::string& ini) {
  if (!ini.empty()) WriteFile(dir / "ostrelle-phone.ini", ini);
  PhoneSettings::Load(dir.Path());
  return PhoneSettings::Get();
}

// Keeps the order of the list, so one comparison checks both which apps are there and where they
// stand.
std::vector<std::string> Names(const std::vector<AppEntry>& apps) {
  std::vector<std::string> names;
  for (const AppEntry& app : apps) names.push_back(app.name);
  return names;
}

// An empty picture still leaves its bar, as in "Kendl|5550102|", so a contact without a picture
// differs from one whose picture was not compared.
std::vector<std::string> ContactLines(const std::vector<Contact>& contacts) {
  std::vector<std::string> lines;
  for (const Contact& c : contacts) lines.push_back(c.name + "|" + c.number + "|" + c.picture);
  return lines;
}

// The sound is kept as the text the settings hold, which may be a number or the path of a tone
// file.
std::vector<std::string> ToneLines(const std::vector<ToneEntry>& tones) {
  std::vector<std::string> lines;
  for (const ToneEntry& t : tones) lines.push_back(t.name + "|" + t.sound);
  return lines;
}


// Fresh game processes stay for the bodies below that still leave state no reset covers
// (OSTRELLE_TRY_IN_PROCESS=1 shows which fail in the test process).
TEST(PhoneSettings, AFirstStartReadsTheShippedDefaults) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    // The log is opened by its bare name and read back from dir, so the game has to be set up in
    // this folder.
    sim::SimGame game(InFolder(dir));
    // Opened before the load, because the lines the load logs are compared at the end.
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    const PhoneSettings& s = LoadFrom(dir, "");
    const std::string path = dir / "ostrelle-phone.ini";

    // 80 is the code of the letter P; the Key=p row below gives the same number.
    EXPECT_EQ(s.key, 80);
    EXPECT_FLOAT_EQ(s.height, 0.78f);
    EXPECT_TRUE(s.rightSide);
    EXPECT_EQ(s.model, "ostrelle-phone-model.dff");
    EXPECT_EQ(s.modelTextures, "ostrelle-phone-model.txd");
    EXPECT_FLOAT_EQ(s.shine, 1.0f);
    EXPECT_TRUE(s.reflections && s.handFlip && s.model3D);
    EXPECT_EQ(s.handTurn, (SettingsVector{180.0f, 0.0f, 0.0f}));
    EXPECT_EQ(s.handOffset, (SettingsVector{0.04f, 0.05f, 0.0f}));
    EXPECT_FLOAT_EQ(s.screenEffect, 0.5f);
    EXPECT_EQ(s.weaponIcon, "weapon_phone");
    // The two arrays run in step: a colour added to one needs its value at the same place in the
    // other. The loop is bounded by the second array, and a failure names the colour by its index
    // in this order.
    const uint32_t colours[] = {s.accent, s.accentBar, s.text,  s.grey,  s.dimGrey, s.panel, s.panelDark,
                                s.separator, s.band,  s.bandTop, s.green, s.red,     s.ink};
    const uint32_t shipped[] = {0xFFACCBF1, 0x5AACCBF1, 0xFFFFFFFF, 0xFFB4B4B4, 0xFF8A8A8A, 0xAA000000, 0xDC000000,
                                0x30FFFFFF, 0xFF4F86C6, 0xFF7AA9DE, 0xFF36682C, 0xFFB4191D, 0xFF000000};
    for (size_t i = 0; i < std::size(shipped); ++i) EXPECT_EQ(colours[i], shipped[i]) << "colour " << i;
    EXPECT_FLOAT_EQ(s.inkWidth, 1.0f);
    EXPECT_TRUE(s.rain && s.cracks && s.startup && s.outline && s.motion && s.vibrate && s.menuCursor &&
                s.arrangeIcons && s.glassShine && s.scratches && s.maps && s.blood && s.slowPages && s.signal);
    EXPECT_FALSE(s.subtitles);
    EXPECT_FLOAT_EQ(s.rainAmount, 1.0f);
    EXPECT_EQ(s.crackTaps, 10);
    EXPECT_FLOAT_EQ(s.crackSeconds, 60.0f);
    EXPECT_FLOAT_EQ(s.startupSeconds, 14.0f);
    EXPECT_FLOAT_EQ(s.scratchAmount, 1.0f);
    EXPECT_TRUE(s.scratchLookStrong);
    EXPECT_FLOAT_EQ(s.bloodSeconds, 60.0f);
    EXPECT_EQ(s.calendarYear, 2007);
    // Asserted, not just expected, because the first and the twelfth company are indexed below.
    ASSERT_EQ(s.stocks.size(), 12u);
    EXPECT_EQ(s.stocks[0].ticker, "CLKB");
    EXPECT_EQ(s.stocks[0].name, "Cluckin' Bell");
    EXPECT_FLOAT_EQ(s.stocks[0].price, 42.10f);
    EXPECT_FLOAT_EQ(s.stocks[0].drift, 0.22f);
    EXPECT_EQ(s.stocks[11].ticker, "SUBU");
    EXPECT_FLOAT_EQ(s.stocksOpen, 9.5f);
    EXPECT_FLOAT_EQ(s.stocksClose, 16.0f);
    EXPECT_EQ(s.radioStations, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // With no order of the player's, the home screen holds every known app in the order of the
    // known names.
    EXPECT_EQ(Names(s.apps), std::vector<std::string>(KnownAppNames.begin(), KnownAppNames.end()));
    EXPECT_EQ(Names(s.dock), (std::vector<std::string>{"Phone", "Text", "Internet", "Games"}));
    // A name that is not in the list gives a blank entry, so the checks below fail on an empty
    // icon or label instead of dereferencing the end iterator.
    const auto app = [&s](const char* name) {
      const auto found = std::find_if(s.apps.begin(), s.apps.end(), [&](const AppEntry& e) { return e.name == name; });
      return found == s.apps.end() ? AppEntry{} : *found;
    };
    EXPECT_EQ(app("Photos").icon, "hud:radar_1hourphoto");
    EXPECT_EQ(app("Photos").label, "Photos");
    EXPECT_EQ(app("Settings").icon, "hud:radar_modGarage");
    const std::vector<std::string> contacts = ContactLines(s.contacts);
    // The 29 are 25 contacts of the shipped list, at 0 to 24, and four that come from the service
    // numbers: the trainer and the three restaurants, which follow at 25 to 28.
    ASSERT_EQ(contacts.size(), 29u);
    EXPECT_EQ(contacts[0], "Sweet|5550101|hud:radar_SWEET");
    EXPECT_EQ(contacts[1], "Kendl|5550102|");
    EXPECT_EQ(contacts[24], "Millie|5550125|hud:radar_girlfriend");
    EXPECT_EQ(std::vector<std::string>(contacts.begin() + 25, contacts.end()),
              (std::vector<std::string>{"Trainer|*#31590#|", "Well Stacked Pizza|5557492|hud:radar_pizza",
                                        "Burger Shot|5552874|hud:radar_burgerShot",
                                        "Cluckin' Bell|5552582|hud:radar_chicken"}));
    EXPECT_EQ(ToneLines(s.ringtones), std::vector<std::string>{"Ostrelle|20600"});
    EXPECT_EQ(ToneLines(s.textTones), std::vector<std::string>{"Ostrelle|20600"});
    EXPECT_EQ(s.ringbackSound, "3600");
    EXPECT_EQ(s.keySound, "");
    EXPECT_EQ(s.sentSound, "");
    // Five numbers joined in this order and compared as one text, so a change to one of the
    // defaults has to be made at its place in the joined digits.
    EXPECT_EQ(s.emergencyNumber + s.nonEmergencyNumber + s.hotlineNumber + s.hotelNumber + s.saveNumber,
              "911311726666100");
    EXPECT_EQ(s.trainerCode, "*#31590#");
    EXPECT_FLOAT_EQ(s.cameraSensitivity, 1.0f);
    EXPECT_TRUE(s.liveView && s.photoPortrait);
    EXPECT_FALSE(s.photoFlash);
    // Animation and file are checked as a pair, since the name of an animation means something
    // only within its file.
    EXPECT_EQ(s.useAnimation.animation + "/" + s.useAnimation.file, "betslp_loop/otb");
    EXPECT_TRUE(s.useAnimation.loop);
    EXPECT_EQ(s.cameraAnimation.animation + "/" + s.cameraAnimation.file, "picstnd_in/camera");
    EXPECT_FALSE(s.cameraAnimation.loop);
    EXPECT_EQ(s.selfieAnimation.animation + "/" + s.selfieAnimation.file, "ARRESTgun/ped");
    EXPECT_FALSE(s.selfieAnimation.loop);
    EXPECT_EQ(s.cameraLens, (SettingsVector{0.05f, 0.60f, 0.65f}));
    EXPECT_EQ(s.selfieLens, (SettingsVector{0.20f, 1.10f, 0.66f}));
    EXPECT_EQ(s.internetHome, kBuiltInHomeSite);

    // The first start writes the file and, as the migration finds every new app in the
    // order already, only Added into [Apps].
    EXPECT_EQ(Ini::ReadString(path, "Apps", "Added", ""), InsertedAppsWithout());
    // Read back from the file and not from the record: the order on disk must still be the full
    // one, with no app inserted a second time.
    EXPECT_EQ(Ini::ReadString(path, "Apps", "Order", ""), JoinedApps(KnownAppsWithout()));
    // The whole log is compared, so an extra line fails too. The file is written before it is
    // read, which puts the "wrote" line ahead of the closing summary.
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              (std::vector<std::string>{"config: wrote " + path, "config: key 80, " + std::to_string(KnownAppNames.size()) +
                                                                     " apps, 29 contacts, 1 ringtones"}));
  });
}

// The ini text is the whole settings file of a row, and check gets the record loaded from it. The
// name is what a failure is traced by, since the check itself stands in the table and not in the
// test.
struct KeyCase {
  const char* name;
  std::string ini;
  std::function<void(const PhoneSettings&)> check;
};

// Rows show the value after both steps, reading and then clamping: "tall" reads as 0, which the
// range lifts to 0.4, and 070 is octal, 7 * 8 = 56. The table is built before main runs, including
// the row that calls InsertedAppsWithout, so that helper must not depend on anything set up by a
// test.
const KeyCase kKeyCases[] = {
    {"Key=0x70 is F1", "[Phone]\r\nKey=0x70\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 112); }},
    {"Key=F1 is no key", "[Phone]\r\nKey=F1\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 0); }},
    {"Key=p is P", "[Phone]\r\nKey=p\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 80); }},
    {"Key=9 is the digit's own code", "[Phone]\r\nKey=9\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 57); }},
    {"Key=NONE", "[Phone]\r\nKey=NONE\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 0); }},
    {"Key=Off", "[Phone]\r\nKey=Off\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 0); }},
    {"Key=0", "[Phone]\r\nKey=0\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 0); }},
    {"Key=070 is octal", "[Phone]\r\nKey=070\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 56); }},
    {"an empty Key keeps P", "[Phone]\r\nKey=\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.key, 80); }},
    {"Height=2 reads 0.95", "[Phone]\r\nHeight=2\r\n", [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.height, 0.95f); }},
    {"a malformed Height reads 0, then 0.4", "[Phone]\r\nHeight=tall\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.height, 0.4f); }},
    {"Height=nan takes the default", "[Phone]\r\nHeight=nan\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.height, 0.78f); }},
    {"ScreenEffect=NaN takes the default", "[Phone]\r\nScreenEffect=NaN\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.screenEffect, 0.5f); }},
    {"Side=LEFT", "[Phone]\r\nSide=LEFT\r\n", [](const PhoneSettings& s) { EXPECT_FALSE(s.rightSide); }},
    {"any other Side is right", "[Phone]\r\nSide=middle\r\n", [](const PhoneSettings& s) { EXPECT_TRUE(s.rightSide); }},
    {"WeaponIcon=detailed", "[Phone]\r\nWeaponIcon=detailed\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.weaponIcon, "weapon_phone_kestmoor_detailed"); }},
    {"a WeaponIcon picture is kept", "[Phone]\r\nWeaponIcon=app_phone\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.weaponIcon, "app_phone"); }},
    {"Close=9 with Open=9.5 reads 10", "[Stocks]\r\nOpen=9.5\r\nClose=9\r\nA=B, 1, 0\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.stocksClose, 10.0f); }},
    {"Open=30 reads 23, and Close at least half past", "[Stocks]\r\nOpen=30\r\nA=B, 1, 0\r\n",
     [](const PhoneSettings& s) {
       // Open stops at 23, and Close must be at least half an hour later, so it is raised to 23.5.
       // The cap on Open is what leaves room for that half hour before 24.
       EXPECT_FLOAT_EQ(s.stocksOpen, 23.0f);
       EXPECT_FLOAT_EQ(s.stocksClose, 23.5f);
     }},
    {"CrackTaps=1 reads 2", "[Features]\r\nCrackTaps=1\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.crackTaps, 2); }},
    // A 64-bit long would keep 4294967297 and cut it to 1 as an int: Windows' 32-bit long
    // stops at its largest value.
    {"CrackTaps beyond 32 bits reads 50", "[Features]\r\nCrackTaps=4294967297\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.crackTaps, 50); }},
    {"Rain=4294967296 is on", "[Features]\r\nRain=4294967296\r\n", [](const PhoneSettings& s) { EXPECT_TRUE(s.rain); }},
    {"Subtitles=1", "[Features]\r\nSubtitles=1\r\n", [](const PhoneSettings& s) { EXPECT_TRUE(s.subtitles); }},
    {"ScratchLook=subtle", "[Features]\r\nScratchLook=subtle\r\n",
     [](const PhoneSettings& s) { EXPECT_FALSE(s.scratchLookStrong); }},
    {"StartupSeconds=0 reads 1", "[Features]\r\nStartupSeconds=0\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.startupSeconds, 1.0f); }},
    {"Year=0 reads 1", "[Calendar]\r\nYear=0\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.calendarYear, 1); }},
    {"Year=10000 reads 9999", "[Calendar]\r\nYear=10000\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.calendarYear, 9999); }},
    {"a colour with 0x", "[Look]\r\nAccent=0x80FF0000\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.accent, 0x80FF0000u); }},
    {"an empty colour keeps the default", "[Look]\r\nAccent=\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.accent, 0xFFACCBF1u); }},
    {"a colour without hex digits is 0", "[Look]\r\nAccent=zz\r\n", [](const PhoneSettings& s) { EXPECT_EQ(s.accent, 0u); }},
    // A 64-bit unsigned long would keep the low 32 bits, 0x3456789A.
    {"a colour too long for 32 bits is white", "[Look]\r\nAccent=123456789A\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.accent, 0xFFFFFFFFu); }},
    {"InkWidth=9 reads 4", "[Look]\r\nInkWidth=9\r\n", [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.inkWidth, 4.0f); }},
    {"HandTurn with blanks round the commas", "[Model]\r\nHandTurn=1 , 2 ,3\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.handTurn, (SettingsVector{1.0f, 2.0f, 3.0f})); }},
    {"HandTurn with two numbers takes the default", "[Model]\r\nHandTurn=1,2\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.handTurn, (SettingsVector{180.0f, 0.0f, 0.0f})); }},
    {"HandOffset with a NaN takes the default", "[Model]\r\nHandOffset=1,nan,3\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.handOffset, (SettingsVector{0.04f, 0.05f, 0.0f})); }},
    {"Shine=-1 reads 0", "[Model]\r\nShine=-1\r\n", [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.shine, 0.0f); }},
    {"a lens is clamped part by part", "[Animations]\r\nCameraLens=2,-2,0.5\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.cameraLens, (SettingsVector{1.5f, -1.5f, 0.5f})); }},
    {"a lens with two numbers takes the default", "[Animations]\r\nSelfieLens=1,1\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.selfieLens, (SettingsVector{0.20f, 1.10f, 0.66f})); }},
    {"an animation's empty file is ped, its loop an integer", "[Animations]\r\nUse=sit\r\nUseFile=\r\nUseLoop=0\r\n",
     [](const PhoneSettings& s) {
       // UseFile is there but empty, which counts as not given and falls back to "ped". UseLoop is
       // read as an integer, so 0 turns the loop off.
       EXPECT_EQ(s.useAnimation.animation + "/" + s.useAnimation.file, "sit/ped");
       EXPECT_FALSE(s.useAnimation.loop);
     }},
    {"the selfie falls back to [Camera] SelfieAnim", "[Animations]\r\nUse=x\r\n[Camera]\r\nSelfieAnim=wave\r\nSelfieAnimFile=misc\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.selfieAnimation.animation + "/" + s.selfieAnimation.file, "wave/misc"); }},
    {"stations 1 to 12 in order, repeats kept", "[Radio]\r\nStations=3, 13,0,3,x,12\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.radioStations, (std::vector<int32_t>{3, 3, 12})); }},
    {"companies need two commas and a price above 0",
     "[Stocks]\r\nopen=9\r\nAAA= Name , 10, 2\r\nBBB=No price\r\nCCC=Neg, -1, 0.1\r\nDDD=Inf, inf, 0.1\r\nEEE=E, 5, nan\r\n",
     [](const PhoneSettings& s) {
       // Two of the five companies stay. BBB has no commas, CCC a price below 0 and DDD an
       // infinite one. The lower-case "open" is still the opening hour and does not become a
       // company.
       ASSERT_EQ(s.stocks.size(), 2u);
       EXPECT_EQ(s.stocks[0].ticker + "|" + s.stocks[0].name, "AAA|Name");
       EXPECT_FLOAT_EQ(s.stocks[0].price, 10.0f);
       // The drift of 2 is cut to 1, the top of its range.
       EXPECT_FLOAT_EQ(s.stocks[0].drift, 1.0f);
       // This is EEE, moved up to index 1 by the three lines refused before it. Its NaN drift
       // becomes 0 and the company stays, while a bad price drops the whole line.
       EXPECT_FLOAT_EQ(s.stocks[1].drift, 0.0f);
     }},
    {"no company at all gives Cluckin' Bell", "[Stocks]\r\nOpen=9\r\n",
     [](const PhoneSettings& s) {
       // The section is there but lists no company, so a single built-in one stands in, not the
       // twelve of a first start.
       ASSERT_EQ(s.stocks.size(), 1u);
       EXPECT_EQ(s.stocks[0].ticker + "|" + s.stocks[0].name, "CLKB|Cluckin' Bell");
     }},
    {"a price too large for the phone's numbers is refused", "[Stocks]\r\nBIG=Big, 1e300, 0.1\r\nOK=Ok, 3.4e38, 0\r\n",
     [](const PhoneSettings& s) {
       // 1e300 is finite as a double but beyond a float, so that line is refused. 3.4e38 lies just
       // under the largest float, about 3.4028e38, and is kept.
       ASSERT_EQ(s.stocks.size(), 1u);
       EXPECT_EQ(s.stocks[0].ticker, "OK");
       EXPECT_TRUE(std::isfinite(s.stocks[0].price));
     }},
    {"Dock keeps its first four", "[Apps]\r\nDock=Phone,Text,Internet,Games,Camera\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(Names(s.dock), (std::vector<std::string>{"Phone", "Text", "Internet", "Games"})); }},
    {"Dock=Phone,Phone keeps one", "[Apps]\r\nDock=Phone,Phone\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(Names(s.dock), std::vector<std::string>{"Phone"}); }},
    {"app names in any case, blanks and empty items skipped",
     "[Apps]\r\nOrder= notes ,,PHONE\r\nAdded=" + InsertedAppsWithout() + "\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(Names(s.apps), (std::vector<std::string>{"Notes", "Phone"})); }},
    {"Maps=0 takes Maps off the home screen and the dock", "[Features]\r\nMaps=0\r\n[Apps]\r\nDock=Maps,Phone\r\n",
     [](const PhoneSettings& s) {
       // The switch works on the finished lists: Maps is gone from a home screen that was never
       // told its order, which leaves one app fewer than are known, and from a dock that asks for
       // it by name.
       const std::vector<std::string> home = Names(s.apps);
       EXPECT_EQ(std::count(home.begin(), home.end(), "Maps"), 0);
       EXPECT_EQ(home.size(), KnownAppNames.size() - 1);
       EXPECT_EQ(Names(s.dock), std::vector<std::string>{"Phone"});
     }},
    {"icons and labels of the player's", "[Apps]\r\nDock=Phone\r\n[Icons]\r\nPhone=my.png\r\n[Labels]\r\nPhone=Call\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.dock[0].icon + "|" + s.dock[0].label, "my.png|Call"); }},
    {"contacts: digits, * and #, pictures by name or after a comma",
     "[Contacts]\r\nSweet=555-0101\r\nBob=(12) *3#x, my.png\r\nAnn=1,   hud:radar_x\r\nNobody=none\r\n=123\r\n",
     [](const PhoneSettings& s) {
       // Numbers keep digits, * and #: "555-0101" becomes 5550101 and "(12) *3#x" becomes 12*3#.
       // "none" leaves no digit and "=123" has no name, so neither line makes a contact.
       const std::vector<std::string> lines = ContactLines(s.contacts);
       ASSERT_GE(lines.size(), 3u);
       EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
                 (std::vector<std::string>{"Sweet|5550101|hud:radar_SWEET", "Bob|12*3#|my.png", "Ann|1|hud:radar_x"}));
       // The first place after the three valid lines, which shows that the two bad ones left no
       // gap and that the service contacts are added behind the player's own.
       EXPECT_EQ(lines[3], "Trainer|*#31590#|");
     }},
    {"an emptied Trainer adds no contact; a listed number adds none either",
     "[Contacts]\r\nMy pizza=5557492\r\n[Services]\r\nTrainer=\r\nBurger=\r\n",
     [](const PhoneSettings& s) {
       // The pizza number is already listed under the player's name, so it is not added a second
       // time. The empty Trainer and Burger lines take those two out, and of the four service
       // contacts Cluckin' Bell is left.
       EXPECT_EQ(ContactLines(s.contacts),
                 (std::vector<std::string>{"My pizza|5557492|", "Cluckin' Bell|5552582|hud:radar_chicken"}));
     }},
    {"Holtmere lists as the phone's own tone", "[Ringtones]\r\nHoltmere=1234\r\nSilent=\r\nBell=1000\r\n",
     [](const PhoneSettings& s) {
       // For Holtmere both the name and the sound are replaced, so its 1234 is dropped in favour
       // of the phone's own 20600. Silent has no sound and is left out; Bell stays as written.
       EXPECT_EQ(ToneLines(s.ringtones), (std::vector<std::string>{"Ostrelle|20600", "Bell|1000"}));
     }},
    {"a tone list without tones gets the phone's own", "[TextTones]\r\nQuiet=\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(ToneLines(s.textTones), std::vector<std::string>{"Ostrelle|20600"}); }},
    {"sounds and numbers are texts", "[Sounds]\r\nKey=1052\r\n[Services]\r\nEmergency= 112 \r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.keySound + "|" + s.emergencyNumber, "1052|112"); }},
    {"Photos: Shape=screen, Flash=1", "[Photos]\r\nShape=screen\r\nFlash=1\r\n",
     [](const PhoneSettings& s) {
       // Both defaults are turned round here: a first start has the portrait shape on and the
       // flash off.
       EXPECT_FALSE(s.photoPortrait);
       EXPECT_TRUE(s.photoFlash);
     }},
    {"Sensitivity=0 reads 0.1", "[Camera]\r\nSensitivity=0\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.cameraSensitivity, 0.1f); }},
};

// A number is read, then clamped: an infinity (or a number too large for a double) lands on
// its range's edge, while NaN, which no clamp moves, keeps the default. A triple without a
// range has no edge to land on.
const KeyCase kUnboundedNumberCases[] = {
    {"Height=1e999 reads the top", "[Phone]\r\nHeight=1e999\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.height, 0.95f); }},
    {"Height=-1e999 reads the bottom", "[Phone]\r\nHeight=-1e999\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.height, 0.4f); }},
    {"Height=inf reads the top", "[Phone]\r\nHeight=inf\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.height, 0.95f); }},
    {"Height=-Infinity reads the bottom", "[Phone]\r\nHeight=-Infinity\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.height, 0.4f); }},
    {"Height=-nan keeps the default", "[Phone]\r\nHeight=-nan\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.height, 0.78f); }},
    {"BloodSeconds=inf reads 3600", "[Features]\r\nBloodSeconds=inf\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.bloodSeconds, 3600.0f); }},
    {"InkWidth=-inf reads 0", "[Look]\r\nInkWidth=-inf\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.inkWidth, 0.0f); }},
    {"Shine=1e999 reads 1", "[Model]\r\nShine=1e999\r\n", [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.shine, 1.0f); }},
    {"Open=-inf reads 0 and Close=inf 24", "[Stocks]\r\nOpen=-inf\r\nClose=inf\r\nA=B, 1, 0\r\n",
     [](const PhoneSettings& s) {
       // Each infinity lands on the outer edge of its own range, 0 for Open and 24 for Close, and
       // the half-hour rule has nothing left to correct.
       EXPECT_FLOAT_EQ(s.stocksOpen, 0.0f);
       EXPECT_FLOAT_EQ(s.stocksClose, 24.0f);
     }},
    {"Close=-1e999 is still half an hour after Open", "[Stocks]\r\nOpen=9\r\nClose=-1e999\r\nA=B, 1, 0\r\n",
     [](const PhoneSettings& s) { EXPECT_FLOAT_EQ(s.stocksClose, 9.5f); }},
    // Integers are read as Windows' strtol reads them: "1e999" is the integer 1, and digits
    // past 32 bits stop at the largest long.
    {"CrackTaps=1e999 is 1, then 2", "[Features]\r\nCrackTaps=1e999\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.crackTaps, 2); }},
    {"Year=99999999999999 reads 9999", "[Calendar]\r\nYear=99999999999999\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.calendarYear, 9999); }},
    {"Year=-inf is no number: 0, then 1", "[Calendar]\r\nYear=-inf\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.calendarYear, 1); }},
    {"a lens keeps its finite part and clamps its infinities", "[Animations]\r\nCameraLens=1e999, -inf ,0.5\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.cameraLens, (SettingsVector{1.5f, -1.5f, 0.5f})); }},
    {"a lens with a NaN takes the default", "[Animations]\r\nSelfieLens=0.1,nan,0.2\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.selfieLens, (SettingsVector{0.20f, 1.10f, 0.66f})); }},
    {"HandTurn with an infinity takes the default", "[Model]\r\nHandTurn=inf,0,0\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.handTurn, (SettingsVector{180.0f, 0.0f, 0.0f})); }},
    {"HandOffset past a float's range takes the default", "[Model]\r\nHandOffset=0,1e300,0\r\n",
     [](const PhoneSettings& s) { EXPECT_EQ(s.handOffset, (SettingsVector{0.04f, 0.05f, 0.0f})); }},
    {"a company's drift of 1e999 is 1, of -inf 0, of NaN 0", "[Stocks]\r\nA=A, 5, 1e999\r\nB=B, 5, -inf\r\nC=C, 5, nan\r\n",
     [](const PhoneSettings& s) {
       // All three companies stay, because their price of 5 is good and a drift is mended instead
       // of refused. 1e999 is too large for a double, reads as infinity and lands on 1; minus
       // infinity lands on 0. NaN has no side to land on and becomes 0.
       ASSERT_EQ(s.stocks.size(), 3u);
       EXPECT_FLOAT_EQ(s.stocks[0].drift, 1.0f);
       EXPECT_FLOAT_EQ(s.stocks[1].drift, 0.0f);
       EXPECT_FLOAT_EQ(s.stocks[2].drift, 0.0f);
     }},
};

TEST(PhoneSettings, InfinitiesLandOnTheRangesEdgeAndNaNKeepsTheDefault) {
  for (const KeyCase& c : kUnboundedNumberCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The rows share one process and one settings record, so each load has to set every field
    // anew, lists included; a value left from the row before would show up here.
    c.check(LoadFrom(dir, c.ini));
  }
}

TEST(PhoneSettings, EachKeyReadsByItsRule) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so that the file is the row's own text and what the load adds to
    // it, with nothing from the row before.
    TempDir dir;
    c.check(LoadFrom(dir, c.ini));
  }
}

TEST(PhoneSettings, TheWeaponIconFollowsKestmoor) {
  // "weapon_phone" is also what a first start gives, so a file that names the default still
  // follows Kestmoor, just as "Auto" does in either case.
  for (const char* value : {"Auto", "auto", "weapon_phone"}) {
    TempDir dir;
    // An empty file is enough: the icon depends on the file being in the folder, not on what it
    // holds.
    WriteFile(dir / "KMCore.asi", "");
    EXPECT_EQ(LoadFrom(dir, std::string("[Phone]\r\nWeaponIcon=") + value + "\r\n").weaponIcon, "weapon_phone_kestmoor")
        << value;
  }
}

TEST(PhoneSettings, NewAppsAreInsertedOnceAfterTheirPredecessors) {
  TempDir dir;
  const std::string path = dir / "ostrelle-phone.ini";
  // The six rows this test is about; a row added after them is offered to this file already.
  const std::string later = InsertedAppsWithout({"Maps", "Weather", "Stocks", "Radio", "Calendar", "Flashlight"});
  // Each missing app goes in right behind its predecessor, which may itself have just been
  // inserted: Maps behind Photos, then Weather and Stocks, all ahead of Games. Radio goes behind
  // Games, followed by Calendar and Flashlight.
  const PhoneSettings& s = LoadFrom(dir, "[Apps]\r\nOrder=Phone,Photos,Games\r\nDock=Phone\r\nAdded=" + later + "\r\n");
  const std::string migrated = "Phone,Photos,Maps,Weather,Stocks,Games,Radio,Calendar,Flashlight";
  // The new order has to reach the file and not just the record; otherwise the next start would
  // have Added without the apps it speaks of.
  EXPECT_EQ(Ini::ReadString(path, "Apps", "Order", ""), migrated);
  EXPECT_EQ(Ini::ReadString(path, "Apps", "Added", ""),
            (later.empty() ? "" : later + ",") + "Maps,Weather,Stocks,Radio,Calendar,Flashlight");
  EXPECT_EQ(Names(s.apps), (std::vector<std::string>{"Phone", "Photos", "Maps", "Weather", "Stocks", "Games", "Radio",
                                                     "Calendar", "Flashlight"}));

  // The second start changes nothing, and an app taken out after it was offered stays out.
  const std::string once = ReadFile(path);
  // No text is given, so this start reads the file the first one left. Its Added list now names
  // every inserted app, so there is nothing more to offer.
  LoadFrom(dir, "");
  EXPECT_EQ(ReadFile(path), once);
  // Stands for a player who takes the six apps out again. Order alone changes; Added still names
  // them, and that is what keeps the next start from putting them back.
  ASSERT_TRUE(Ini::WriteString(path, "Apps", "Order", "Phone,Photos,Games"));
  const std::string trimmed = ReadFile(path);
  EXPECT_EQ(Names(LoadFrom(dir, "").apps), (std::vector<std::string>{"Phone", "Photos", "Games"}));
  // Compared byte for byte: a start with nothing to add must leave the player's file untouched.
  EXPECT_EQ(ReadFile(path), trimmed);
}

TEST(PhoneSettings, AnAppAddedLaterIsOfferedEvenWithoutItsPredecessor) {
  TempDir dir;
  const std::string path = dir / "ostrelle-phone.ini";
  // Added already lists all but Radio: only Radio is new to this file, and Games is missing.
  const std::string allButRadio = InsertedAppsWithout({"Radio"});
  LoadFrom(dir, "[Apps]\r\nOrder=Phone,Text\r\nAdded=" + allButRadio + "\r\n");
  // Radio belongs behind Games, which this order lacks, so it goes to the end. The other missing
  // apps are in Added and stay out.
  EXPECT_EQ(Ini::ReadString(path, "Apps", "Order", ""), "Phone,Text,Radio");
  // The new name is put at the end of Added, whatever its place among the known apps, so the names
  // already there keep their order.
  EXPECT_EQ(Ini::ReadString(path, "Apps", "Added", ""), allButRadio + ",Radio");
}

TEST(PhoneSettings, UnknownAppsAreLoggedOneByOne) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    // One unknown name stands in Order and one in Dock, to show that both lists are checked. Added
    // is complete, so no app is inserted and the count in the closing line stays at the two known
    // names.
    LoadFrom(dir, "[Apps]\r\nOrder=Phone,Pager,Notes\r\nAdded=" + InsertedAppsWithout() + "\r\nDock=Fax\r\n");
    const std::string path = dir / "ostrelle-phone.ini";
    // The order of the lines is part of the check: sections are added first, then Order is read,
    // then Dock. [Apps] is not among the added sections because the file has it. The 29 contacts
    // come from the [Contacts] section just added.
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              (std::vector<std::string>{"config: added missing sections to " + path +
                                            " - [Phone], [Look], [Features], [Calendar], [Stocks], [Radio], [Model], "
                                            "[Contacts], [Ringtones], [TextTones], [Sounds], [Services], [Camera], "
                                            "[LiveView], [Photos], [Animations], [Internet]",
                                        "config: no app called \"Pager\"",
                                        "config: no app called \"Fax\"",
                                        "config: key 80, 2 apps, 29 contacts, 1 ringtones"}));
  });
}

// A [Contacts] section past the 65,536 bytes of the section call is cut where the call cuts
// it, and said so once, with the entries read.
TEST(PhoneSettings, ASectionPastTheBufferIsCutAndSaidSo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    // 800 lines of 100 characters: 648 whole, the 649th with its number cut short.
    std::string ini = "[Contacts]\r\n";
    // "C000=" to "C799=" take 5 characters each and 95 digits follow, which makes the 100 of a
    // line. The three-digit index keeps every line the same length, and the sums below rest on
    // that.
    for (int i = 0; i < 800; ++i) {
      char line[16];
      std::snprintf(line, sizeof line, "C%03d=", i);
      ini += line + std::string(95, '5') + "\r\n";
    }
    const PhoneSettings& s = LoadFrom(dir, ini);
    // The cut falls on the file's own entries; the four service contacts are added after it and
    // are not lost with the rest of the section.
    ASSERT_EQ(s.contacts.size(), 649u + 4u) << "and the trainer and the three restaurants";
    // Index 647 is the 648th line, the last to fit whole.
    EXPECT_EQ(s.contacts[647].number, std::string(95, '5'));
    EXPECT_EQ(s.contacts[648].name, "C648");
    // A line takes 101 bytes with its terminator, so 648 lines fill 65,448 and leave 88 of the
    // 65,536. "C648=" takes 5 of them, the value's terminator and the list's own take 2, and 81
    // digits remain.
    EXPECT_EQ(s.contacts[648].number, std::string(81, '5'));
    const std::vector<std::string> log = LogMessages(dir / "ostrelle-phone.log");
    // The line is counted, not compared with the whole log, because other lines are logged as
    // well. A count of 1 also catches a section that is read twice and reported each time.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "config: [Contacts] is longer than the 65536 bytes the phone reads of a section - 649 entries "
                         "read, the rest left out"),
              1);
  });
}

// A start that finds the file whole reads it once, however many keys and sections it asks
// about; a big file would otherwise be read once per key.
TEST(PhoneSettings, AStartReadsTheFileOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    const std::string path = dir / "ostrelle-phone.ini";
    LoadFrom(dir, "");  // the first start writes the file
    // Taken after the first start, so that the opens which writing the file needed are left out of
    // the difference.
    const int before = game.Process().ReadOpens(path);
    const PhoneSettings& s = LoadFrom(dir, "");
    // One open for every key, section and list together. A lookup that goes to the path instead of
    // the file already read would raise this count.
    EXPECT_EQ(game.Process().ReadOpens(path) - before, 1);
    EXPECT_FLOAT_EQ(s.height, 0.78f) << "and it was read";
    // The count alone would also hold for a start that opened the file and made nothing of it, so
    // the values are checked too.
    EXPECT_EQ(s.apps.size(), std::size(KnownAppNames));
  });
}

// Tone files beside the game are stored relative to the game folder; those of the asset
// bundle with their full path. Only names that really end in ".wav" count.
TEST(PhoneSettings, ToneFilesFromTheGameFolderAndTheBundle) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir, temp;
    // Set before the pack is extracted, so that what is unpacked for this test goes under a folder
    // of its own.
    const testsupport::ScopedEnv tempFolder("TMPDIR", temp.Path());
    const std::string ringtones = dir / "ostrelle-phone-tones/ringtones/";
    // Makes the ringtones folder and, inside it, a folder whose name ends like a tone file. It
    // must not be listed, since it is not a file.
    std::filesystem::create_directories(ringtones + "Folder.wav");
    // Two of the six count, b.wav and A.WAV, as the ending is matched in any case. c.wave and
    // notes.txt end otherwise, ostrelle.wav repeats the name of a tone already listed, and ".wav"
    // has no name before its ending.
    for (const char* name : {"b.wav", "A.WAV", "c.wave", "notes.txt", "ostrelle.wav", ".wav"}) {
      WriteFile(ringtones + name, "RIFF");
    }
    // Chimes is new to the ringtones, while B meets the b.wav of the game folder, which is listed
    // first and wins, the case of the name aside. Ding lies in the other folder and must show up
    // among the text tones alone.
    const std::vector<uint8_t> pack = testsupport::OpakBytes({
        {"ostrelle-phone-tones\\ringtones\\Chimes.wav", "RIFF"},
        {"ostrelle-phone-tones\\ringtones\\B.wav", "RIFF"},
        {"ostrelle-phone-tones\\texttones\\Ding.wav", "RIFF"},
    });
    ASSERT_TRUE(AssetBundle::ExtractPack(pack.data(), static_cast<uint32_t>(pack.size())));
    const std::string bundle = AssetBundle::Folder();

    // Names the phone's own tone in the file, so the lists below show that tones from the settings
    // come ahead of those found in folders.
    const PhoneSettings& s = LoadFrom(dir, "[Ringtones]\r\nOstrelle=20600\r\n");
    // Three groups follow one another: the settings, the game folder by name without regard to
    // case, so A comes before b, and the bundle. The paths have backslashes even though the files
    // were made with slashes. A tone from the bundle carries the bundle's folder in front, as it
    // does not lie beside the game.
    EXPECT_EQ(ToneLines(s.ringtones),
              (std::vector<std::string>{"Ostrelle|20600", "A|ostrelle-phone-tones\\ringtones\\A.WAV",
                                        "b|ostrelle-phone-tones\\ringtones\\b.wav",
                                        "Chimes|" + bundle + "ostrelle-phone-tones\\ringtones\\Chimes.wav"}));
    // The file had no [TextTones], so the phone's own tone leads here as well, and none of the
    // ringtones found above has slipped in.
    EXPECT_EQ(ToneLines(s.textTones),
              (std::vector<std::string>{"Ostrelle|20600",
                                        "Ding|" + bundle + "ostrelle-phone-tones\\texttones\\Ding.wav"}));
  });
}

}  // namespace
