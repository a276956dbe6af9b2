// The settings file documents itself: a missing "ostrelle-phone.ini" is written whole, with
// every section, key and default and a note on each; an existing one only ever gains what
// it lacks.
//
// Index
//   [SECTION] The default texts
//   [SECTION] Writing the file
#include <cstdio>
#include <string>
#include <vector>

#include "data/Ini.h"
#include "data/PhoneSettings.h"
#include "host/Log.h"
#include "host/Platform.h"

namespace {

// [SECTION] The default texts
// Sixteen texts, one or more sections each, judged by their first section. They are kept
// here with "\n" line ends and written with the file's own (CR LF in a new file). Every
// text but the first begins with an empty line and its section header.
struct DefaultText {
  const char* firstSection;
  const char* text;  // null: the [Apps] text, made from the app tables
};

constexpr DefaultText kDefaultTexts[] = {
    {"Phone", R"(; Ostrelle phone settings. The phone reads this file each time the game starts.
; A section taken out of the file falls back to what the phone ships with.
; Lines that begin with ";" are notes for you; the phone does not read them.

[Phone]
; The key that takes the phone out: a letter, a virtual-key code such as 0x70 for F1,
; or None. The phone item in the inventory still takes the phone out either way.
Key=P
; How tall the phone stands, as a share of the screen's height.
Height=0.78
; Which side of the screen the phone comes up on: right or left.
Side=right
; 1: the 3D model comes in from the corner, with the ink round it.
; 0: the flat handset rises from the bottom of the screen.
Model3D=1
; The weapon icon while CJ holds the phone.
; Auto: Kestmoor's star-badge style when Kestmoor is installed, the plain one elsewhere.
; Detailed: the badge style with the screen drawn in.
; Or one of the pictures weapon_phone_kestmoor, weapon_phone_kestmoor_detailed,
; weapon_phone or app_phone.
WeaponIcon=Auto
; How strongly the display shows its red, green and blue stripes, 0 to 1.
ScreenEffect=0.5
; The phone's own built-in model. Any other name is a model with its .txd from the game
; folder. The game's own phone stays for the game's own calls.
Model=ostrelle-phone-model.dff
ModelTextures=ostrelle-phone-model.txd
)"},
    {"Look", R"(
[Look]
; Colours as AARRGGBB hex, alpha first.
; Accent is for titles, links and the values in Settings, AccentBar for a pressed row;
; Band and BandTop are the two ends of the title band.
Accent=FFACCBF1
AccentBar=5AACCBF1
Text=FFFFFFFF
Grey=FFB4B4B4
DimGrey=FF8A8A8A
Panel=AA000000
PanelDark=DC000000
Separator=30FFFFFF
Band=FF4F86C6
BandTop=FF7AA9DE
Green=FF36682C
Red=FFB4191D
; The ink round the 3D phone, and its width.
Ink=FF000000
InkWidth=1.0
)"},
    {"Features", R"(
[Features]
; 1 on, 0 off.
; Rain gathering on the glass, and how hard it falls.
Rain=1
RainAmount=1.0
; Quick taps in one spot crack the glass: how many taps it takes, and how many seconds
; the crack lasts.
Cracks=1
CrackTaps=10
CrackSeconds=60
; The start-up mark and bar, and for how many seconds.
Startup=1
StartupSeconds=14
; An ink outline round the 3D phone.
Outline=1
; Screens sliding, apps growing from their icons.
Motion=1
; Shaking when it buzzes.
Vibrate=1
; 1: the pause menu's cursor. 0: the phone's own arrow.
MenuCursor=1
; Holding an icon to move the icons about.
ArrangeIcons=1
GlassShine=1
; Fine scratches, most of them round the corners, seen where the light catches them.
; ScratchAmount goes up to 3. ScratchLook: Strong is plain in the sun, Subtle fewer and fainter.
Scratches=1
ScratchAmount=1.0
ScratchLook=Strong
; Blood on the glass after hitting someone with the phone, for this many seconds,
; fading over the last quarter.
Blood=1
BloodSeconds=60
; Pages load as slowly as on a 2007 EDGE network. 0: at once.
SlowPages=1
; Signal from the radio masts on the map. 0: full signal everywhere.
Signal=1
; The game's subtitles for what is said on a call.
Subtitles=0
; The Maps app, drawn from the Ostrelle-radar-tiles folder beside the game.
; 0 leaves the app off and draws nothing.
Maps=1
)"},
    {"Calendar", R"(
[Calendar]
; The year the calendar starts in. It turns over with the game's December; a running
; calendar keeps its year until the phone's data is reset.
Year=2007
)"},
    {"Stocks", R"(
[Stocks]
; Trading hours, as hours of the game's day (9.5 is half past nine).
Open=9.5
Close=16
; Then one company a line: TICKER=Name, price, drift
CLKB=Cluckin' Bell, 42.10, 0.22
BRGS=Burger Shot, 37.60, 0.20
WSPZ=Well Stacked Pizza, 21.35, 0.26
ECLA=eCola, 66.80, 0.14
SPNK=Sprunk, 71.25, 0.13
AMNU=Ammu-Nation, 54.90, 0.30
BNCO=Binco, 8.75, 0.35
ZIPC=Zip, 24.40, 0.24
DSCH=Didier Sachs, 118.50, 0.18
PRLP=ProLaps, 16.90, 0.32
VICT=Victim, 31.20, 0.25
SUBU=SubUrban, 12.60, 0.33
)"},
    {"Radio", R"(
[Radio]
; The stations, by the game's numbers: 1 Playback FM, 2 K-Rose, 3 K-DST, 4 Bounce FM,
; 5 SF-UR, 6 Radio Los Santos, 7 Radio X, 8 CSR 103.9, 9 K-Jah West,
; 10 Master Sounds 98.3, 11 WCTR, 12 User Track Player.
Stations=1,2,3,4,5,6,7,8,9,10,11,12
)"},
    {"Model", R"(
[Model]
; 0 matt to 1 as shiny as the game's cars. The phone on the screen shines with the light
; either way.
Shine=1.0
; 1 reflects the world, drawn a second time as for a mirror.
; 0: a studio picture that turns with the camera, fastest.
Reflections=1
; Degrees about and metres along the left hand's x, y and z: the game's own values for
; the second pistol of a pair.
HandTurn=180,0,0
HandOffset=0.04,0.05,0
; Turn the phone half round about its length so that the screen faces CJ.
; 0 for a model that already does.
HandFlip=1
)"},
    {"Apps", nullptr},  // made from the app tables: AppsText()
    {"Contacts", R"(
[Contacts]
; The people already in CJ's phone: Name=Number (digits, * and #), then, if you like, a
; comma and a picture of the kinds [Icons] takes. They are changed here, not on the phone.
; The numbers are made up, and none of them picks up.
Sweet=5550101, hud:radar_SWEET
Kendl=5550102
Big Smoke=5550103, hud:radar_BIGSMOKE
Ryder=5550104, hud:radar_RYDER
OG Loc=5550105, hud:radar_OGLOC
Cesar=5550106, hud:radar_CESARVIAPANDO
Catalina=5550107, hud:radar_CATALINAPINK
The Truth=5550108, hud:radar_THETRUTH
Woozie=5550109, hud:radar_WOOZIE
Mike Toreno=5550110, hud:radar_TORENO
Zero=5550111, hud:radar_ZERO
Jethro=5550112
Dwaine=5550113
Kent Paul=5550114
Maccer=5550115
Ken Rosenberg=5550116
Madd Dogg=5550117, hud:radar_MADDOG
Salvatore Leone=5550118, hud:radar_mafiaCasino
Emmet=5550119, hud:radar_emmetGun
Denise=5550120, hud:radar_girlfriend
Michelle=5550121, hud:radar_girlfriend
Helena=5550122, hud:radar_girlfriend
Katie=5550123, hud:radar_girlfriend
Barbara=5550124, hud:radar_girlfriend
Millie=5550125, hud:radar_girlfriend
)"},
    {"Ringtones", R"(
[Ringtones]
; The tones to pick from in Settings: Name=Sound. A sound is a game mission-audio number
; (the numbers SA-MP's PlayerPlaySound takes; the phone's own is 20600) or a .wav file in
; the game folder. Every .wav in ostrelle-phone-tones\ringtones is listed after these.
Ostrelle=20600

[TextTones]
; The same for an arriving text (folder ostrelle-phone-tones\texttones).
Ostrelle=20600

[Sounds]
; Heard while a call rings out (Holtmere's dial tone is 3600).
Ringback=3600
; A keypad key and a sent text. Empty is silent; 1000 to 1999 are the game's short
; sound effects.
Key=
Sent=
)"},
    {"Services", R"(
[Services]
; The numbers that answer, with the Holtmere lines. 911 sends the police (who guard you
; unless you are wanted), a fire engine (whose crew put out the fires round you) or an
; ambulance (whose paramedic treats you).
Emergency=911
NonEmergency=311
Hotline=726
Hotel=666
; Saves the game where CJ stands, after asking.
Save=100
; Opens ostrelle-trainer when it is installed.
Trainer=*#31590#
; Restaurants that deliver, at their shops' prices.
Pizza=5557492
Burger=5552874
Chicken=5552582
)"},
    {"Camera", R"(
[Camera]
; The Camera app shows what the phone sees. The mouse aims, a click takes the picture,
; the right button or Tab turns the phone round for a selfie, the wheel zooms and Esc
; goes back.
; How fast the mouse aims.
Sensitivity=1.0
)"},
    {"LiveView", R"(
[LiveView]
; 1 draws what the lens sees, through the game's mirror renderer.
; 0 turns it off; photos still work.
On=1
)"},
    {"Photos", R"(
[Photos]
; Photos are saved in the Gallery folder of the game's User Files.
; Portrait keeps the upright viewfinder picture, Screen the whole screen.
Shape=Portrait
; A white flash after each picture.
Flash=0
)"},
    {"Animations", R"(
[Animations]
; An animation, its .ifp (ped is always loaded, the others when needed) and whether it
; loops (1) or holds its last frame (0).
; Looking at the phone:
Use=betslp_loop
UseFile=otb
UseLoop=1
; Taking a picture:
Camera=picstnd_in
CameraFile=camera
CameraLoop=0
; A selfie:
Selfie=ARRESTgun
SelfieFile=ped
SelfieLoop=0
; Where the lens is in each pose, in metres from CJ's middle: to his right, in front, up.
CameraLens=0.05,0.60,0.65
SelfieLens=0.20,1.10,0.66
)"},
    {"Internet", R"(
[Internet]
; The page the browser opens on and Home goes to.
Home=www.ostrelle.sa
)"},
};

// The [Apps], [Icons] and [Labels] sections name every app as the tables do: the home
// screen's order is KnownAppNames', the icons BuiltInIcons' (in the file's order), each
// label the app's name. Made from them once, an app added to the tables is in a new file
// without a line of this text changed.
const std::string& AppsText() {
  static const std::string text = [] {
    std::string out = "\n[Apps]\n; The home screen in order, four to a row. An app left out is hidden.\n";
    // The apps named in the note above Order=, its lines kept under 90 characters.
    std::string line = "; The " + std::to_string(KnownAppNames.size()) + " apps:";
    std::string order;
    for (size_t i = 0; i < KnownAppNames.size(); ++i) {
      const std::string word = std::string(" ") + KnownAppNames[i] + (i + 1 < KnownAppNames.size() ? "," : ".");
      if (line.size() + word.size() > 90) {
        out += line + "\n";
        // assign rather than = ";": GCC 12 takes that copy for an overflow (-Wrestrict,
        // -Wstringop-overflow) when this file is compiled apart from the files it is batched with.
        line.assign(1, ';');
      }
      line += word;
      if (i) order += ',';
      order += KnownAppNames[i];
    }
    out += line + "\nOrder=" + order + "\n";
    out += "; The dock, up to four apps, which are not shown again above it.\nDock=Phone,Text,Internet,Games\n";
    out += "\n[Icons]\n; An icon is a picture of the phone's own texture set (the app_ pictures), hud:NAME for\n";
    out += "; one of the game's radar icons in models\\hud.txd, or a .png file under the game folder.\n";
    for (const AppIcon& row : BuiltInIcons) out += std::string(row.app) + "=" + row.icon + "\n";
    out += "\n[Labels]\n; The name under each icon.\n";
    for (const AppIcon& row : BuiltInIcons) out += std::string(row.app) + "=" + row.app + "\n";
    return out;
  }();
  return text;
}

const char* TextOf(const DefaultText& entry) { return entry.text ? entry.text : AppsText().c_str(); }

// The keys a default text gives one of its sections, in order.
std::vector<std::pair<std::string, std::string>> DefaultKeys(const char* text, const std::string& section) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string current;
  const std::string all = text;
  size_t start = 0;
  while (start < all.size()) {
    size_t stop = all.find('\n', start);
    if (stop == std::string::npos) stop = all.size();
    const std::string line = all.substr(start, stop - start);
    start = stop + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      current = line.substr(1, line.find(']') - 1);
    } else if (current == section) {
      const size_t equals = line.find('=');
      keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return keys;
}

std::vector<std::string> SectionsOf(const char* text) {
  std::vector<std::string> sections;
  const std::string all = text;
  for (size_t at = all.find("\n["); at != std::string::npos; at = all.find("\n[", at + 1)) {
    sections.push_back(all.substr(at + 2, all.find(']', at) - at - 2));
  }
  return sections;
}

// The [Features] keys that later versions introduced, each written with the value a missing
// key reads as, and only when the file has no line for it: a value the player set, or
// emptied, is theirs.
struct LaterKey {
  const char* key;
  const char* onlyWithout;  // written only when this key is missing too (null: always)
};
constexpr LaterKey kLaterFeatureKeys[] = {
    {"Scratches", nullptr},    {"ScratchAmount", "Scratches"}, {"ScratchLook", nullptr}, {"Blood", nullptr},
    {"BloodSeconds", nullptr}, {"SlowPages", nullptr},         {"Signal", nullptr},
};

// What a start added, for its log line: the sections added whole or filled, then the keys
// written into sections that had keys already (those from filled on), by section:
// "[Stocks], [Radio]; [Features] Blood, Signal; [Apps] Order, Added".
std::string WhatWasAdded(const std::vector<std::string>& sections, const std::vector<Ini::Setting>& keys,
                         size_t filled) {
  std::string text;
  for (const std::string& section : sections) text += (text.empty() ? "[" : ", [") + section + "]";
  std::string current;
  for (size_t i = filled; i < keys.size(); ++i) {
    if (keys[i].section != current) {
      current = keys[i].section;
      text += (text.empty() ? "[" : "; [") + current + "] " + keys[i].key;
    } else {
      text += ", " + keys[i].key;
    }
  }
  return text;
}

}  // namespace

// [SECTION] Writing the file
Ini::File PhoneSettings::WriteDefaultFile(const std::string& path, FurtherChanges further) {
  const bool existed = Platform::FileExists(path);
  Ini::File file = Ini::ReadFile(path);
  if (existed && !file.parsed) {
    // A file that is there but cannot be read would look empty: everything would be added
    // again. Leave it alone; the keys then read as their defaults.
    Log::Print("config: could not read %s", path.c_str());
    return file;
  }

  // What the file lacks is decided on the file as it is now, and everything is added to it
  // in memory: a big file is read and written once, not once per key.
  std::string collected;
  std::vector<std::string> sections;  // the sections added whole or filled, for the log
  std::vector<Ini::Setting> keys;
  for (const DefaultText& entry : kDefaultTexts) {
    const char* text = TextOf(entry);
    if (!existed || !Ini::HasSection(file, entry.firstSection)) {
      collected += text;
      for (const std::string& section : SectionsOf(text)) sections.push_back(section);
      continue;
    }
    if (Ini::SectionHasEntries(file, entry.firstSection)) continue;
    // The section is there but empty. A second copy would never be read (lookups stop at
    // the first section of a name) and would be added again at every start, so its keys
    // go into it instead, and into the text's other sections that hold nothing either.
    for (const std::string& section : SectionsOf(text)) {
      if (Ini::SectionHasEntries(file, section)) continue;
      sections.push_back(section);
      for (const auto& [key, value] : DefaultKeys(text, section)) keys.push_back({section, key, value});
    }
  }
  const size_t filled = keys.size();
  if (existed && Ini::SectionHasEntries(file, "Features")) {
    for (const LaterKey& later : kLaterFeatureKeys) {
      if (Ini::HasKey(file, "Features", later.key)) continue;
      if (later.onlyWithout && Ini::HasKey(file, "Features", later.onlyWithout)) continue;
      const char* value = SettingKeys::Find(PhoneSettings::Keys(), "Features", later.key)->def;
      keys.push_back({"Features", later.key, value});
    }
  }
  // Handed over, so that a big file is changed where it lies rather than copied.
  Ini::File completed =
      Ini::Changed(std::move(file), keys, collected.empty() ? "" : (existed ? "\n" : "") + collected);
  if (further) {
    const std::vector<Ini::Setting> more = further(completed);
    completed = Ini::Changed(std::move(completed), more);
    keys.insert(keys.end(), more.begin(), more.end());
  }
  if (keys.empty() && collected.empty()) return completed;

  if (!Ini::Save(completed)) {
    // The settings are read from the file as it stands, as when nothing could be added.
    Log::Print("config: could not write %s", path.c_str());
    return Ini::ReadFile(path);
  }
  if (!existed) {
    Log::Print("config: wrote %s", path.c_str());
  } else {
    Log::Print("config: %s %s - %s", sections.empty() ? "added missing keys to" : "added missing sections to",
               path.c_str(), WhatWasAdded(sections, keys, filled).c_str());
  }
  return completed;
}
