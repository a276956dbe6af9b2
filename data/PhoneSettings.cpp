// Reading "ostrelle-phone.ini" into the settings record.
//
// Index
//   [SECTION] The record and its built-in tables
//   [SECTION] Small readers
//   [SECTION] The file's typed readers
//   [SECTION] Keys with rules of their own
//   [SECTION] Lists: stocks, stations, apps, contacts
//   [SECTION] Load
#include "data/PhoneSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/AssetBundle.h"
#include "data/Ini.h"
#include "host/Log.h"
#include "host/Platform.h"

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

// The default of [Icons] <App>.
constexpr NamePicture kBuiltInIcons[] = {
    {"Phone", "app_phone"},         {"Text", "app_text"},         {"Contacts", "app_contacts"},
    {"Camera", "app_photos"},       {"Photos", "hud:radar_1hourphoto"}, {"Maps", "app_maps"},
    {"Internet", "app_internet"},   {"Games", "app_games"},       {"Clock", "app_clock"},
    {"Calculator", "app_calculator"}, {"Notes", "app_notes"},     {"Settings", "hud:radar_modGarage"},
    {"Weather", "app_weather"},     {"Stocks", "app_stocks"},     {"Radio", "app_radio"},
    {"Calendar", "app_calendar"},   {"Flashlight", "app_flashlight"},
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

const char* LookUp(const NamePicture* table, size_t count, const std::string& name) {
  for (size_t i = 0; i < count; ++i) {
    if (name == table[i].name) return table[i].picture;
  }
  return "";
}

// [SECTION] Small readers
template <class T>
T Clamp(T value, T low, T high) {
  return value < low ? low : value > high ? high : value;
}

// A number as the C library reads it; a NaN or an infinity (which would pass every clamp,
// comparisons with NaN being false, and reach screen coordinates) takes the default.
float ReadNumber(const std::string& path, const char* section, const char* key, const char* def, float low,
                 float high) {
  double value = Ini::ToDouble(Ini::ReadString(path, section, key, def).c_str());
  if (!std::isfinite(value)) value = Ini::ToDouble(def);
  // Clamped as a double: a huge finite value must not become an infinity as a float first.
  return static_cast<float>(Clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

int32_t ReadInteger(const std::string& path, const char* section, const char* key, const char* def, int32_t low,
                    int32_t high) {
  return Clamp(Ini::ToInt32(Ini::ReadString(path, section, key, def).c_str(), 10), low, high);
}

bool ReadFlag(const std::string& path, const char* section, const char* key, bool def) {
  return Ini::ToInt32(Ini::ReadString(path, section, key, def ? "1" : "0").c_str(), 10) != 0;
}

// Three numbers as "%f , %f , %f" scans them: white space allowed round the commas.
bool ScanTriple(const std::string& text, SettingsVector& out) {
  const char* p = text.c_str();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
      if (*p != ',') return false;
      ++p;
    }
    const char* end = p;
    const double value = Ini::ToDouble(p, &end);
    if (end == p) return false;
    out[static_cast<size_t>(i)] = static_cast<float>(value);
    p = end;
  }
  return true;
}

bool AllFinite(const SettingsVector& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

std::string TrimSpaces(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool ContainsItem(const std::string& list, const std::string& item) {
  return ("," + list + ",").find("," + item + ",") != std::string::npos;
}

}  // namespace

// [SECTION] The file's typed readers
namespace Ini {

bool ReadFeature(const std::string& path, const std::string& key, bool def) {
  return ReadFlag(path, "Features", key.c_str(), def);
}

void ReadColour(const std::string& path, const std::string& key, uint32_t& colour) {
  const std::string value = ReadString(path, "Look", key, "");
  if (!value.empty()) colour = ToUnsigned32(value.c_str(), 16);
}

SettingsVector ReadVector3(const std::string& path, const std::string& key, const char* defaultText) {
  SettingsVector v{};
  if (ScanTriple(ReadString(path, "Model", key, ""), v) && AllFinite(v)) return v;
  v = {};
  ScanTriple(defaultText, v);
  return v;
}

SettingsVector ReadLens(const std::string& path, const std::string& key, const SettingsVector& def) {
  SettingsVector v{};
  if (!ScanTriple(ReadString(path, "Animations", key, ""), v) || !AllFinite(v)) return def;
  for (float& part : v) part = Clamp(part, -1.5f, 1.5f);
  return v;
}

AnimationSetting ReadAnimation(const std::string& path, const std::string& name, const std::string& defAnimation,
                               const std::string& defFile, bool defLoop) {
  AnimationSetting setting;
  setting.animation = ReadString(path, "Animations", name, defAnimation);
  setting.file = ReadString(path, "Animations", name + "File", defFile);
  setting.loop = ReadFlag(path, "Animations", (name + "Loop").c_str(), defLoop);
  if (setting.file.empty()) setting.file = "ped";
  return setting;
}

std::vector<AppEntry> ReadAppList(const std::string& path, const std::string& key, const std::string& def) {
  std::vector<AppEntry> list;
  for (const std::string& part : SplitAtCommas(ReadString(path, "Apps", key, def))) {
    const std::string item = TrimSpaces(part);
    if (item.empty()) continue;
    const char* canonical = nullptr;
    for (const char* name : KnownAppNames) {
      if (EqualsNoCase(item, name)) canonical = name;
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

std::vector<ToneEntry> ReadToneList(const std::string& path, const std::string& section, const std::string& defName,
                                    const std::string& defSound) {
  std::vector<ToneEntry> list;
  for (const auto& [name, sound] : ReadSection(path, section)) {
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

void AddToneFiles(const std::string& baseFolder, const std::string& kind, std::vector<ToneEntry>& list,
                  bool absolute) {
  const std::string relativeFolder = "ostrelle-phone-tones\\" + kind + "\\";
  std::vector<std::string> files;
  for (std::string& file : Platform::ListFiles(baseFolder + relativeFolder)) {
    // A real ".wav" ending: Windows' own "*.wav" would also take "a.wave" by its short name.
    if (file.size() > 4 && EqualsNoCase(file.substr(file.size() - 4), ".wav")) files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string la(a.size(), '\0'), lb(b.size(), '\0');
    std::transform(a.begin(), a.end(), la.begin(), lower);
    std::transform(b.begin(), b.end(), lb.begin(), lower);
    return la != lb ? la < lb : a < b;
  });
  for (const std::string& file : files) {
    const std::string name = file.substr(0, file.size() - 4);
    const bool listed = std::any_of(list.begin(), list.end(),
                                    [&](const ToneEntry& entry) { return EqualsNoCase(entry.name, name); });
    if (listed) continue;
    list.push_back({name, (absolute ? baseFolder : std::string()) + relativeFolder + file});
  }
}

}  // namespace Ini

namespace {

// [SECTION] Keys with rules of their own
int32_t ReadKey(const std::string& path) {
  const std::string value = Ini::ReadString(path, "Phone", "Key", "P");
  if (value.empty()) return 80;
  if (Ini::EqualsNoCase(value, "none") || Ini::EqualsNoCase(value, "off") || value == "0") return 0;
  // A letter or digit is its own virtual-key code.
  if (value.size() == 1) return std::toupper(static_cast<unsigned char>(value[0]));
  return Ini::ToInt32(value.c_str(), 0);
}

std::string ReadWeaponIcon(const std::string& path, const std::string& folder) {
  const std::string value = Ini::ReadString(path, "Phone", "WeaponIcon", "Auto");
  if (Ini::EqualsNoCase(value, "Auto") || value == "weapon_phone") {
    // Kestmoor draws its weapon icons in a star-badge style of its own.
    return Platform::FileExists(folder + "KMCore.asi") ? "weapon_phone_kestmoor" : "weapon_phone";
  }
  if (Ini::EqualsNoCase(value, "Detailed")) return "weapon_phone_kestmoor_detailed";
  return value;
}

// [SECTION] Lists: stocks, stations, apps, contacts
std::vector<StockEntry> ReadStocks(const std::string& path) {
  std::vector<StockEntry> stocks;
  for (const auto& [ticker, value] : Ini::ReadSection(path, "Stocks")) {
    if (Ini::EqualsNoCase(ticker, "Open") || Ini::EqualsNoCase(ticker, "Close")) continue;
    const size_t first = value.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : value.find(',', first + 1);
    if (second == std::string::npos) continue;
    const double price = Ini::ToDouble(value.substr(first + 1, second - first - 1).c_str());
    // An infinite price is as unusable as a negative one.
    if (!(price > 0.0) || !std::isfinite(price)) continue;
    double drift = Ini::ToDouble(value.substr(second + 1).c_str());
    if (!std::isfinite(drift)) drift = 0.0;
    stocks.push_back({ticker, Ini::Trim(value.substr(0, first)), static_cast<float>(price),
                      static_cast<float>(Clamp(drift, 0.0, 1.0))});
  }
  if (stocks.empty()) stocks.push_back({"CLKB", "Cluckin' Bell", 42.10f, 0.22f});
  return stocks;
}

std::vector<int32_t> ReadStations(const std::string& path) {
  std::vector<int32_t> stations;
  for (const std::string& part : SplitAtCommas(Ini::ReadString(path, "Radio", "Stations", "1,2,3,4,5,6,7,8,9,10,11,12"))) {
    const int32_t station = Ini::ToInt32(part.c_str(), 10);
    if (station >= 1 && station <= 12) stations.push_back(station);
  }
  return stations;
}

// Lets an [Apps] Order written before some apps existed receive each of them once: Added
// remembers which were offered, so an app the player took out later stays out.
void MigrateAppOrder(const std::string& path) {
  std::string order = Ini::ReadString(path, "Apps", "Order", "");
  std::string added = Ini::ReadString(path, "Apps", "Added", "");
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
  if (!changed) return;
  bool written = order.empty() || Ini::WriteString(path, "Apps", "Order", order);
  written = Ini::WriteString(path, "Apps", "Added", added) && written;
  if (!written) Log::Print("config: could not write %s", path.c_str());
}

void ReadAppLists(const std::string& path, PhoneSettings& s) {
  MigrateAppOrder(path);
  s.apps = Ini::ReadAppList(path, "Order", "");
  if (s.apps.empty()) {
    for (const char* name : KnownAppNames) s.apps.push_back({name, name, ""});
  }
  s.dock = Ini::ReadAppList(path, "Dock", "Phone,Text,Internet,Games");
  if (s.dock.size() > 4) s.dock.resize(4);
  for (std::vector<AppEntry>* list : {&s.apps, &s.dock}) {
    for (AppEntry& entry : *list) {
      entry.icon = Ini::ReadString(path, "Icons", entry.name,
                                   LookUp(kBuiltInIcons, std::size(kBuiltInIcons), entry.name));
      entry.label = Ini::ReadString(path, "Labels", entry.name, entry.name);
    }
    if (!s.maps) {
      list->erase(std::remove_if(list->begin(), list->end(), [](const AppEntry& e) { return e.name == "Maps"; }),
                  list->end());
    }
  }
}

std::vector<Contact> ReadContacts(const std::string& path) {
  std::vector<Contact> contacts;
  for (const auto& [name, value] : Ini::ReadSection(path, "Contacts")) {
    const size_t comma = value.find(',');
    Contact contact;
    contact.name = name;
    for (char c : value.substr(0, comma)) {
      if ((c >= '0' && c <= '9') || c == '*' || c == '#') contact.number += c;
    }
    if (comma != std::string::npos) {
      const size_t picture = value.find_first_not_of(" \t", comma + 1);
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

void ReadServices(const std::string& path, PhoneSettings& s) {
  s.emergencyNumber = Ini::ReadString(path, "Services", "Emergency", "911");
  s.nonEmergencyNumber = Ini::ReadString(path, "Services", "NonEmergency", "311");
  s.hotlineNumber = Ini::ReadString(path, "Services", "Hotline", "726");
  s.hotelNumber = Ini::ReadString(path, "Services", "Hotel", "666");
  s.saveNumber = Ini::ReadString(path, "Services", "Save", "100");
  s.trainerCode = Ini::ReadString(path, "Services", "Trainer", "*#31590#");
  s.pizzaNumber = Ini::ReadString(path, "Services", "Pizza", "5557492");
  s.burgerNumber = Ini::ReadString(path, "Services", "Burger", "5552874");
  s.chickenNumber = Ini::ReadString(path, "Services", "Chicken", "5552582");

  // The numbers that answer appear in the contacts, unless the player listed them already.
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

void PhoneSettings::Load(const std::string& folder) {
  const std::string path = folder + kFileName;
  WriteDefaultFile(path);

  PhoneSettings s;
  s.key = ReadKey(path);
  s.height = ReadNumber(path, "Phone", "Height", "0.78", 0.4f, 0.95f);
  s.rightSide = !Ini::EqualsNoCase(Ini::ReadString(path, "Phone", "Side", "right"), "left");
  s.model = Ini::ReadString(path, "Phone", "Model", "ostrelle-phone-model.dff");
  s.weaponIcon = ReadWeaponIcon(path, folder);
  s.modelTextures = Ini::ReadString(path, "Phone", "ModelTextures", "ostrelle-phone-model.txd");
  s.reflections = ReadFlag(path, "Model", "Reflections", true);
  s.handTurn = Ini::ReadVector3(path, "HandTurn", "180,0,0");
  s.handOffset = Ini::ReadVector3(path, "HandOffset", "0.04,0.05,0");
  s.handFlip = ReadFlag(path, "Model", "HandFlip", true);
  s.model3D = ReadFlag(path, "Phone", "Model3D", true);

  const std::pair<const char*, uint32_t*> colours[] = {
      {"Accent", &s.accent}, {"AccentBar", &s.accentBar}, {"Text", &s.text},       {"Grey", &s.grey},
      {"DimGrey", &s.dimGrey}, {"Panel", &s.panel},       {"PanelDark", &s.panelDark}, {"Separator", &s.separator},
      {"Band", &s.band},     {"BandTop", &s.bandTop},     {"Green", &s.green},     {"Red", &s.red},
      {"Ink", &s.ink},
  };
  for (const auto& [key, colour] : colours) Ini::ReadColour(path, key, *colour);
  s.inkWidth = ReadNumber(path, "Look", "InkWidth", "1.0", 0.0f, 4.0f);

  const std::pair<const char*, bool*> flags[] = {
      {"Rain", &s.rain},           {"Cracks", &s.cracks},       {"Startup", &s.startup},
      {"Outline", &s.outline},     {"Motion", &s.motion},       {"Vibrate", &s.vibrate},
      {"MenuCursor", &s.menuCursor}, {"ArrangeIcons", &s.arrangeIcons}, {"GlassShine", &s.glassShine},
      {"Maps", &s.maps},           {"Scratches", &s.scratches}, {"Blood", &s.blood},
      {"SlowPages", &s.slowPages}, {"Signal", &s.signal},       {"Subtitles", &s.subtitles},
  };
  for (const auto& [key, flag] : flags) *flag = Ini::ReadFeature(path, key, *flag);
  s.bloodSeconds = ReadNumber(path, "Features", "BloodSeconds", "60", 5.0f, 3600.0f);
  s.scratchLookStrong = !Ini::EqualsNoCase(Ini::ReadString(path, "Features", "ScratchLook", "Strong"), "Subtle");
  s.scratchAmount = ReadNumber(path, "Features", "ScratchAmount", "1.0", 0.0f, 3.0f);
  s.rainAmount = ReadNumber(path, "Features", "RainAmount", "1.0", 0.0f, 4.0f);
  s.crackTaps = ReadInteger(path, "Features", "CrackTaps", "10", 2, 50);
  s.crackSeconds = ReadNumber(path, "Features", "CrackSeconds", "60", 5.0f, 3600.0f);
  s.startupSeconds = ReadNumber(path, "Features", "StartupSeconds", "14", 1.0f, 120.0f);

  s.calendarYear = ReadInteger(path, "Calendar", "Year", "2007", 1, 9999);
  s.stocksOpen = ReadNumber(path, "Stocks", "Open", "9.5", 0.0f, 23.0f);
  s.stocksClose = ReadNumber(path, "Stocks", "Close", "16", s.stocksOpen + 0.5f, 24.0f);
  s.stocks = ReadStocks(path);
  s.radioStations = ReadStations(path);
  s.screenEffect = ReadNumber(path, "Phone", "ScreenEffect", "0.5", 0.0f, 1.0f);
  s.shine = ReadNumber(path, "Model", "Shine", "1.0", 0.0f, 1.0f);

  ReadAppLists(path, s);

  s.contacts = ReadContacts(path);
  s.ringtones = Ini::ReadToneList(path, "Ringtones", "Ostrelle", "20600");
  s.textTones = Ini::ReadToneList(path, "TextTones", "Ostrelle", "20600");
  Ini::AddToneFiles(folder, "ringtones", s.ringtones, false);
  Ini::AddToneFiles(folder, "texttones", s.textTones, false);
  const std::string& bundle = AssetBundle::Folder();
  if (!bundle.empty()) {
    Ini::AddToneFiles(bundle, "ringtones", s.ringtones, true);
    Ini::AddToneFiles(bundle, "texttones", s.textTones, true);
  }
  s.ringbackSound = Ini::ReadString(path, "Sounds", "Ringback", "3600");
  s.keySound = Ini::ReadString(path, "Sounds", "Key", "");
  s.sentSound = Ini::ReadString(path, "Sounds", "Sent", "");
  ReadServices(path, s);
  s.cameraSensitivity = ReadNumber(path, "Camera", "Sensitivity", "1.0", 0.1f, 5.0f);
  s.liveView = ReadFlag(path, "LiveView", "On", true);
  s.photoPortrait = !Ini::EqualsNoCase(Ini::ReadString(path, "Photos", "Shape", "Portrait"), "Screen");
  s.photoFlash = ReadFlag(path, "Photos", "Flash", false);
  s.useAnimation = Ini::ReadAnimation(path, "Use", "betslp_loop", "otb", true);
  s.cameraAnimation = Ini::ReadAnimation(path, "Camera", "picstnd_in", "camera", false);
  s.selfieAnimation = Ini::ReadAnimation(path, "Selfie", Ini::ReadString(path, "Camera", "SelfieAnim", "ARRESTgun"),
                                         Ini::ReadString(path, "Camera", "SelfieAnimFile", "ped"), false);
  s.cameraLens = Ini::ReadLens(path, "CameraLens", {0.05f, 0.60f, 0.65f});
  s.selfieLens = Ini::ReadLens(path, "SelfieLens", {0.20f, 1.10f, 0.66f});
  s.internetHome = Ini::ReadString(path, "Internet", "Home", kBuiltInHomeSite);

  Global() = std::move(s);
  const PhoneSettings& loaded = Global();
  Log::Print("config: key %d, %u apps, %u contacts, %u ringtones", static_cast<int>(loaded.key),
             static_cast<unsigned>(loaded.apps.size()), static_cast<unsigned>(loaded.contacts.size()),
             static_cast<unsigned>(loaded.ringtones.size()));
}
