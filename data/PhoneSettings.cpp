// Reading "ostrelle-phone.ini" into the settings record.
//
// Index
//   [SECTION] The record and its built-in tables
//   [SECTION] The key table
//   [SECTION] Keys with rules of their own
//   [SECTION] Lists: stocks, stations, apps, contacts
//   [SECTION] Load
#include "data/PhoneSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/AssetBundle.h"
#include "data/Ini.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/Text.h"

namespace {

// [SECTION] The record and its built-in tables
PhoneSettings& Global() {
  static PhoneSettings settings;
  return settings;
}

struct NamePicture {
  const char* name;
  const char* picture;
};

// The picture of a [Contacts] line written without one, by the exact name.
constexpr NamePicture kContactPictures[] = {
    {"Sweet", "hud:radar_SWEET"},
    {"Big Smoke", "hud:radar_BIGSMOKE"},
    {"Ryder", "hud:radar_RYDER"},
    {"OG Loc", "hud:radar_OGLOC"},
    {"Cesar", "hud:radar_CESARVIAPANDO"},
    {"Catalina", "hud:radar_CATALINAPINK"},
    {"The Truth", "hud:radar_THETRUTH"},
    {"Woozie", "hud:radar_WOOZIE"},
    {"Mike Toreno", "hud:radar_TORENO"},
    {"Zero", "hud:radar_ZERO"},
    {"Madd Dogg", "hud:radar_MADDOG"},
    {"Salvatore Leone", "hud:radar_mafiaCasino"},
    {"Emmet", "hud:radar_emmetGun"},
    {"Denise", "hud:radar_girlfriend"},
    {"Michelle", "hud:radar_girlfriend"},
    {"Helena", "hud:radar_girlfriend"},
    {"Katie", "hud:radar_girlfriend"},
    {"Barbara", "hud:radar_girlfriend"},
    {"Millie", "hud:radar_girlfriend"},
};

// The default of [Icons] <App>.
const char* BuiltInIconOf(const std::string& app) {
  for (const AppIcon& row : BuiltInIcons) {
    if (app == row.app) return row.icon;
  }
  return "";
}

const char* LookUp(const NamePicture* table, size_t count, const std::string& name) {
  for (size_t i = 0; i < count; ++i) {
    if (name == table[i].name) return table[i].picture;
  }
  return "";
}

// [SECTION] The key table
using K = SettingKeys::Key<PhoneSettings>;
using S = PhoneSettings;

constexpr K kKeys[] = {
    K::KeyCode("Phone", "Key", &S::key, "P"),
    K::ClampedNumber("Phone", "Height", &S::height, "0.78", 0.4f, 0.95f),
    K::WordChoice("Phone", "Side", &S::rightSide, "right", "left"),
    K::Text("Phone", "Model", &S::model, "ostrelle-phone-model.dff"),
    K::Text("Phone", "ModelTextures", &S::modelTextures, "ostrelle-phone-model.txd"),
    K::IntegerFlag("Model", "Reflections", &S::reflections, "1"),
    K::Triple("Model", "HandTurn", &S::handTurn, "180,0,0"),
    K::Triple("Model", "HandOffset", &S::handOffset, "0.04,0.05,0"),
    K::IntegerFlag("Model", "HandFlip", &S::handFlip, "1"),
    K::IntegerFlag("Phone", "Model3D", &S::model3D, "1"),

    K::AnyHexColour("Look", "Accent", &S::accent),
    K::AnyHexColour("Look", "AccentBar", &S::accentBar),
    K::AnyHexColour("Look", "Text", &S::text),
    K::AnyHexColour("Look", "Grey", &S::grey),
    K::AnyHexColour("Look", "DimGrey", &S::dimGrey),
    K::AnyHexColour("Look", "Panel", &S::panel),
    K::AnyHexColour("Look", "PanelDark", &S::panelDark),
    K::AnyHexColour("Look", "Separator", &S::separator),
    K::AnyHexColour("Look", "Band", &S::band),
    K::AnyHexColour("Look", "BandTop", &S::bandTop),
    K::AnyHexColour("Look", "Green", &S::green),
    K::AnyHexColour("Look", "Red", &S::red),
    K::AnyHexColour("Look", "Ink", &S::ink),
    K::ClampedNumber("Look", "InkWidth", &S::inkWidth, "1.0", 0.0f, 4.0f),

    K::IntegerFlag("Features", "Rain", &S::rain, "1"),
    K::IntegerFlag("Features", "Cracks", &S::cracks, "1"),
    K::IntegerFlag("Features", "Startup", &S::startup, "1"),
    K::IntegerFlag("Features", "Outline", &S::outline, "1"),
    K::IntegerFlag("Features", "Motion", &S::motion, "1"),
    K::IntegerFlag("Features", "Vibrate", &S::vibrate, "1"),
    K::IntegerFlag("Features", "MenuCursor", &S::menuCursor, "1"),
    K::IntegerFlag("Features", "ArrangeIcons", &S::arrangeIcons, "1"),
    K::IntegerFlag("Features", "GlassShine", &S::glassShine, "1"),
    K::IntegerFlag("Features", "Maps", &S::maps, "1"),
    K::IntegerFlag("Features", "Scratches", &S::scratches, "1"),
    K::IntegerFlag("Features", "Blood", &S::blood, "1"),
    K::IntegerFlag("Features", "SlowPages", &S::slowPages, "1"),
    K::IntegerFlag("Features", "Signal", &S::signal, "1"),
    K::IntegerFlag("Features", "Subtitles", &S::subtitles, "0"),
    K::ClampedNumber("Features", "BloodSeconds", &S::bloodSeconds, "60", 5.0f, 3600.0f),
    K::WordChoice("Features", "ScratchLook", &S::scratchLookStrong, "Strong", "Subtle"),
    K::ClampedNumber("Features", "ScratchAmount", &S::scratchAmount, "1.0", 0.0f, 3.0f),
    K::ClampedNumber("Features", "RainAmount", &S::rainAmount, "1.0", 0.0f, 4.0f),
    K::ClampedInteger("Features", "CrackTaps", &S::crackTaps, "10", 2, 50),
    K::ClampedNumber("Features", "CrackSeconds", &S::crackSeconds, "60", 5.0f, 3600.0f),
    K::ClampedNumber("Features", "StartupSeconds", &S::startupSeconds, "14", 1.0f, 120.0f),

    K::ClampedInteger("Calendar", "Year", &S::calendarYear, "2007", 1, 9999),
    K::ClampedNumber("Stocks", "Open", &S::stocksOpen, "9.5", 0.0f, 23.0f),
    // At least half an hour after Open, which Load sees to once both are read.
    K::ClampedNumber("Stocks", "Close", &S::stocksClose, "16", 0.0f, 24.0f),
    K::ClampedNumber("Phone", "ScreenEffect", &S::screenEffect, "0.5", 0.0f, 1.0f),
    K::ClampedNumber("Model", "Shine", &S::shine, "1.0", 0.0f, 1.0f),

    K::Text("Sounds", "Ringback", &S::ringbackSound, "3600"),
    K::Text("Sounds", "Key", &S::keySound, ""),
    K::Text("Sounds", "Sent", &S::sentSound, ""),
    K::Text("Services", "Emergency", &S::emergencyNumber, "911"),
    K::Text("Services", "NonEmergency", &S::nonEmergencyNumber, "311"),
    K::Text("Services", "Hotline", &S::hotlineNumber, "726"),
    K::Text("Services", "Hotel", &S::hotelNumber, "666"),
    K::Text("Services", "Save", &S::saveNumber, "100"),
    K::Text("Services", "Trainer", &S::trainerCode, "*#31590#"),
    K::Text("Services", "Pizza", &S::pizzaNumber, "5557492"),
    K::Text("Services", "Burger", &S::burgerNumber, "5552874"),
    K::Text("Services", "Chicken", &S::chickenNumber, "5552582"),
    K::ClampedNumber("Camera", "Sensitivity", &S::cameraSensitivity, "1.0", 0.1f, 5.0f),
    K::IntegerFlag("LiveView", "On", &S::liveView, "1"),
    K::WordChoice("Photos", "Shape", &S::photoPortrait, "Portrait", "Screen"),
    K::IntegerFlag("Photos", "Flash", &S::photoFlash, "0"),
    K::Triple("Animations", "CameraLens", &S::cameraLens, "0.05,0.60,0.65", -1.5f, 1.5f),
    K::Triple("Animations", "SelfieLens", &S::selfieLens, "0.20,1.10,0.66", -1.5f, 1.5f),
    K::Text("Internet", "Home", &S::internetHome, kBuiltInHomeSite),
};

// [SECTION] Keys with rules of their own
// A section of the file as the profile call gives it; one line when the call's buffer cut it.
Ini::Pairs ReadListSection(const Ini::File& file, const char* section) {
  bool cut = false;
  Ini::Pairs pairs = Ini::ReadSection(file, section, &cut);
  if (cut) {
    Log::Print("config: [%s] is longer than the %u bytes the phone reads of a section - %u entries read, the rest "
               "left out",
               section, static_cast<unsigned>(Ini::kSectionBuffer), static_cast<unsigned>(pairs.size()));
  }
  return pairs;
}

std::string ReadWeaponIcon(const Ini::File& file, const std::string& folder) {
  const std::string value = Ini::ReadString(file, "Phone", "WeaponIcon", "Auto");
  if (Text::EqualsNoCase(value, "Auto") || value == "weapon_phone") {
    // Kestmoor draws its weapon icons in a star-badge style of its own.
    return Platform::FileExists(folder + "KMCore.asi") ? "weapon_phone_kestmoor" : "weapon_phone";
  }
  if (Text::EqualsNoCase(value, "Detailed")) return "weapon_phone_kestmoor_detailed";
  return value;
}

// [Animations] name, name + "File" and name + "Loop".
AnimationSetting ReadAnimation(const Ini::File& file, const std::string& name, const std::string& defAnimation,
                               const std::string& defFile, bool defLoop) {
  AnimationSetting setting;
  setting.animation = Ini::ReadString(file, "Animations", name, defAnimation);
  setting.file = Ini::ReadString(file, "Animations", name + "File", defFile);
  setting.loop = SettingKeys::IntegerFlag(file, "Animations", (name + "Loop").c_str(), defLoop ? "1" : "0");
  if (setting.file.empty()) setting.file = "ped";
  return setting;
}

bool ContainsItem(const std::string& list, const std::string& item) {
  return ("," + list + ",").find("," + item + ",") != std::string::npos;
}

// [Apps] key as a list of app names: unknown names are logged and skipped, repeats skipped.
std::vector<AppEntry> ReadAppList(const Ini::File& file, const std::string& key, const std::string& def) {
  std::vector<AppEntry> list;
  for (const std::string& part : Text::Split(Ini::ReadString(file, "Apps", key, def), ',')) {
    const std::string item(Text::Trim(part, Text::kBlanks));
    if (item.empty()) continue;
    const char* canonical = nullptr;
    for (const char* name : KnownAppNames) {
      if (Text::EqualsNoCase(item, name)) canonical = name;
    }
    if (!canonical) {
      Log::Print("config: no app called \"%s\"", item.c_str());
      continue;
    }
    const bool listed =
        std::any_of(list.begin(), list.end(), [&](const AppEntry& entry) { return entry.name == canonical; });
    if (!listed) list.push_back({canonical, canonical, ""});
  }
  return list;
}

// A section of Name=Sound lines; the one default entry when it gives none.
std::vector<ToneEntry> ReadToneList(const Ini::File& file, const char* section, const std::string& defName,
                                    const std::string& defSound) {
  std::vector<ToneEntry> list;
  for (const auto& [name, sound] : ReadListSection(file, section)) {
    if (sound.empty()) continue;
    // Older versions listed the phone's own tone under this name.
    if (name == "Holtmere") {
      list.push_back({"Ostrelle", "20600"});
    } else {
      list.push_back({name, sound});
    }
  }
  if (list.empty()) list.push_back({defName, defSound});
  return list;
}

// Adds the .wav files of baseFolder + "ostrelle-phone-tones\<kind>\" whose names the list
// does not have yet, sorted by name; their sounds are relative to the game folder, or
// (absolute) full paths.
void AddToneFiles(const std::string& baseFolder, const std::string& kind, std::vector<ToneEntry>& list,
                  bool absolute) {
  const std::string relativeFolder = "ostrelle-phone-tones\\" + kind + "\\";
  std::vector<std::string> files;
  for (std::string& file : Platform::ListFiles(baseFolder + relativeFolder)) {
    // A real ".wav" ending: Windows' own "*.wav" would also take "a.wave" by its short name.
    if (file.size() > 4 && Text::EndsWithNoCase(file, ".wav")) files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    const int order = Text::CompareNoCase(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  for (const std::string& file : files) {
    const std::string name = file.substr(0, file.size() - 4);
    const bool listed = std::any_of(list.begin(), list.end(),
                                    [&](const ToneEntry& entry) { return Text::EqualsNoCase(entry.name, name); });
    if (listed) continue;
    list.push_back({name, (absolute ? baseFolder : std::string()) + relativeFolder + file});
  }
}

// [SECTION] Lists: stocks, stations, apps, contacts
std::vector<StockEntry> ReadStocks(const Ini::File& file) {
  std::vector<StockEntry> stocks;
  for (const auto& [ticker, value] : ReadListSection(file, "Stocks")) {
    if (Text::EqualsNoCase(ticker, "Open") || Text::EqualsNoCase(ticker, "Close")) continue;
    const size_t first = value.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : value.find(',', first + 1);
    if (second == std::string::npos) continue;
    const double price = Ini::ToDouble(value.substr(first + 1, second - first - 1).c_str());
    // An infinite price is as unusable as a negative one, and so is one past what the float
    // it is kept in holds (it would turn infinite there).
    if (!(price > 0.0) || !(price <= std::numeric_limits<float>::max())) continue;
    double drift = Ini::ToDouble(value.substr(second + 1).c_str());
    if (std::isnan(drift)) drift = 0.0;  // an infinity lands on the range's edge below
    stocks.push_back({ticker, std::string(Text::Trim(std::string_view(value).substr(0, first))),
                      static_cast<float>(price), static_cast<float>(std::clamp(drift, 0.0, 1.0))});
  }
  if (stocks.empty()) stocks.push_back({"CLKB", "Cluckin' Bell", 42.10f, 0.22f});
  return stocks;
}

std::vector<int32_t> ReadStations(const Ini::File& file) {
  std::vector<int32_t> stations;
  const std::string list = Ini::ReadString(file, "Radio", "Stations", "1,2,3,4,5,6,7,8,9,10,11,12");
  for (const std::string& part : Text::Split(list, ',')) {
    const int32_t station = Ini::ToInt32(part.c_str(), 10);
    if (station >= 1 && station <= 12) stations.push_back(station);
  }
  return stations;
}

// Lets an [Apps] Order written before some apps existed receive each of them once: Added
// remembers which were offered, so an app the player took out later stays out. What to
// write back ([Apps] Order when it is not empty, and Added) when anything was offered; it is
// written with what the start adds to the file.
std::vector<Ini::Setting> MigrateAppOrder(const Ini::File& file) {
  std::string order = Ini::ReadString(file, "Apps", "Order", "");
  std::string added = Ini::ReadString(file, "Apps", "Added", "");
  bool changed = false;
  for (const AppInsertion& pair : AppInsertionTable) {
    if (ContainsItem(added, pair.app)) continue;
    added += added.empty() ? pair.app : std::string(",") + pair.app;
    changed = true;
    if (order.empty() || ContainsItem(order, pair.app)) continue;
    const size_t at = ("," + order + ",").find("," + std::string(pair.after) + ",");
    if (at != std::string::npos) {
      order.insert(at + std::strlen(pair.after), "," + std::string(pair.app));
    } else {
      order += "," + std::string(pair.app);
    }
  }
  std::vector<Ini::Setting> writes;
  if (!changed) return writes;
  if (!order.empty()) writes.push_back({"Apps", "Order", order});
  writes.push_back({"Apps", "Added", added});
  return writes;
}

// The lists are read from the file as the migration left it.
void ReadAppLists(const Ini::File& file, PhoneSettings& s) {
  s.apps = ReadAppList(file, "Order", "");
  if (s.apps.empty()) {
    for (const char* name : KnownAppNames) s.apps.push_back({name, name, ""});
  }
  s.dock = ReadAppList(file, "Dock", "Phone,Text,Internet,Games");
  if (s.dock.size() > 4) s.dock.resize(4);
  for (std::vector<AppEntry>* list : {&s.apps, &s.dock}) {
    for (AppEntry& entry : *list) {
      entry.icon = Ini::ReadString(file, "Icons", entry.name,
                                   BuiltInIconOf(entry.name));
      entry.label = Ini::ReadString(file, "Labels", entry.name, entry.name);
    }
    if (!s.maps) {
      list->erase(std::remove_if(list->begin(), list->end(), [](const AppEntry& e) { return e.name == "Maps"; }),
                  list->end());
    }
  }
}

std::vector<Contact> ReadContacts(const Ini::File& file) {
  std::vector<Contact> contacts;
  for (const auto& [name, value] : ReadListSection(file, "Contacts")) {
    const size_t comma = value.find(',');
    Contact contact;
    contact.name = name;
    for (char c : value.substr(0, comma)) {
      if ((c >= '0' && c <= '9') || c == '*' || c == '#') contact.number += c;
    }
    if (comma != std::string::npos) {
      const size_t picture = value.find_first_not_of(Text::kBlanks, comma + 1);
      if (picture != std::string::npos) contact.picture = value.substr(picture);
    } else {
      contact.picture = LookUp(kContactPictures, std::size(kContactPictures), name);
    }
    if (contact.name.empty() || contact.number.empty()) continue;
    contacts.push_back(std::move(contact));
  }
  return contacts;
}

bool HasNumber(const std::vector<Contact>& contacts, const std::string& number) {
  return std::any_of(contacts.begin(), contacts.end(), [&](const Contact& c) { return c.number == number; });
}

// The numbers that answer appear in the contacts, unless the player listed them already.
void AddServiceContacts(PhoneSettings& s) {
  if (!s.trainerCode.empty() && !HasNumber(s.contacts, s.trainerCode)) {
    s.contacts.push_back({"Trainer", s.trainerCode, ""});
  }
  const Contact restaurants[] = {
      {"Well Stacked Pizza", s.pizzaNumber, "hud:radar_pizza"},
      {"Burger Shot", s.burgerNumber, "hud:radar_burgerShot"},
      {"Cluckin' Bell", s.chickenNumber, "hud:radar_chicken"},
  };
  for (const Contact& restaurant : restaurants) {
    if (!restaurant.number.empty() && !HasNumber(s.contacts, restaurant.number)) s.contacts.push_back(restaurant);
  }
}

}  // namespace

// [SECTION] Load
const PhoneSettings& PhoneSettings::Get() { return Global(); }

SettingKeys::Table<PhoneSettings> PhoneSettings::Keys() { return kKeys; }

void PhoneSettings::Reset() { Global() = PhoneSettings(); }

void PhoneSettings::Load(const std::string& folder) {
  const std::string path = folder + kFileName;
  // Read once: every key below is answered from this parse. The [Apps] migration writes with
  // what the default file adds, in one write.
  const Ini::File file = WriteDefaultFile(path, MigrateAppOrder);

  PhoneSettings s;
  SettingKeys::Read(file, kKeys, s);
  s.stocksClose = std::max(s.stocksClose, s.stocksOpen + 0.5f);
  s.weaponIcon = ReadWeaponIcon(file, folder);
  s.stocks = ReadStocks(file);
  s.radioStations = ReadStations(file);

  ReadAppLists(file, s);

  s.contacts = ReadContacts(file);
  s.ringtones = ReadToneList(file, "Ringtones", "Ostrelle", "20600");
  s.textTones = ReadToneList(file, "TextTones", "Ostrelle", "20600");
  AddToneFiles(folder, "ringtones", s.ringtones, false);
  AddToneFiles(folder, "texttones", s.textTones, false);
  const std::string& bundle = AssetBundle::Folder();
  if (!bundle.empty()) {
    AddToneFiles(bundle, "ringtones", s.ringtones, true);
    AddToneFiles(bundle, "texttones", s.textTones, true);
  }
  AddServiceContacts(s);
  s.useAnimation = ReadAnimation(file, "Use", "betslp_loop", "otb", true);
  s.cameraAnimation = ReadAnimation(file, "Camera", "picstnd_in", "camera", false);
  s.selfieAnimation = ReadAnimation(file, "Selfie", Ini::ReadString(file, "Camera", "SelfieAnim", "ARRESTgun"),
                                    Ini::ReadString(file, "Camera", "SelfieAnimFile", "ped"), false);

  Global() = std::move(s);
  const PhoneSettings& loaded = Global();
  Log::Print("config: key %d, %u apps, %u contacts, %u ringtones", static_cast<int>(loaded.key),
             static_cast<unsigned>(loaded.apps.size()), static_cast<unsigned>(loaded.contacts.size()),
             static_cast<unsigned>(loaded.ringtones.size()));
}
