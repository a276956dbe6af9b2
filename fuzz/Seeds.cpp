// Writes every fuzz target's seed corpus, a folder each under the folder given, from the
// writers the tests use: the ini cases and the round trip's random files, the settings' key
// tables, the store's own save, the pack, ANP3, IMG, wave, signal grid, texture dictionary,
// tile and page pack writers, the default settings file, the small game's text files, the
// trainer's own files, the handset model's writer, the high-score tables' writer, pictures of
// the picture and photo writers, and the runner's scripts. Run at build time, so no seed
// file is kept in the source tree.
//   ostrelle-fuzz-seeds <folder> <the runner's scripts' folder>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "games/HighScoreTable.h"
#include "radar3d/RadarConfig.h"
#include "sim/SimImaging.h"
#include "tests/native/GameFileFixtures.h"
#include "tests/native/PackFixture.h"
#include "tests/shared/IniCases.h"
#include "tests/shared/IniRoundTrip.h"
#include "tools/model/DffWriter.h"
#include "tools/model/HandsetModel.h"
#include "tools/picture/Picture.h"
#include "tools/signal/SignalMap.h"
#include "tools/tiles/TileWriter.h"
#include "tools/tones/ToneFiles.h"
#include "tools/txd/TxdWriter.h"
#include "tools/web/WebPackWriter.h"
#include "trainer/actions/AnimationHotkeys.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/actions/QuickState.h"

namespace {

namespace fs = std::filesystem;

std::string g_out;
std::string g_scripts;

std::string Folder(const std::string& target) {
  const std::string folder = g_out + "/" + target + "/";
  fs::create_directories(folder);
  return folder;
}

bool Put(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::string path = Folder(target) + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = file && std::fclose(file) == 0;
  if (!written || !closed) std::fprintf(stderr, "fuzz seeds: cannot write %s\n", path.c_str());
  return written && closed;
}

template <class Bytes>
std::string Text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

bool IniSeeds() {
  std::set<std::string> files;
  for (const auto& c : inicases::kReadCases) files.insert(c.file);
  for (const auto& c : inicases::kSectionCases) files.insert(c.file);
  for (const auto& c : inicases::kNamesCases) files.insert(c.file);
  for (const auto& c : inicases::kWriteCases) files.insert({c.before, c.after});
  files.insert(inicases::kUtf8MarkCase.file);
  files.erase(inicases::kNoFile);
  bool ok = true;
  int n = 0;
  for (const std::string& file : files) ok = Put("ini", "case" + std::to_string(n++) + ".ini", file) && ok;
  // The file a first start writes, every section and note of it.
  const std::string defaults = Folder("ini") + "ostrelle-phone.ini";
  fs::remove(defaults);
  PhoneSettings::WriteDefaultFile(defaults);
  return ok && fs::exists(defaults);
}

// The write cases, and random files of the round-trip test each with a write into one of
// its own sections and keys, as the ini-write target reads them: section, key and value a
// line each, then the file.
bool IniWriteSeeds() {
  const auto put = [](int n, const std::string& section, const std::string& key, const std::string& value,
                      const std::string& file) {
    if (!inicases::Writable(section, key, value)) return true;
    return Put("ini-write", "write" + std::to_string(n) + ".txt", section + "\n" + key + "\n" + value + "\n" + file);
  };
  bool ok = true;
  int n = 0;
  for (const auto& c : inicases::kWriteCases) {
    ok = put(n++, c.section, c.key, c.value, c.before == inicases::kNoFile ? "" : c.before) && ok;
  }
  const std::string folder = Folder("ini-write");
  std::mt19937 random(20261214);
  for (int i = 0; i < 16; ++i) {
    const std::string file = inicases::RandomFile(random);
    const std::string path = folder + "random.ini";
    if (!Put("ini-write", "random.ini", file)) return false;
    const std::vector<std::string> sections = Ini::SectionNames(path);
    const std::string section = sections.empty() ? "A" : sections[random() % sections.size()];
    const Ini::Pairs pairs = Ini::ReadSection(path, section);
    const std::string key = pairs.empty() ? "x" : pairs[random() % pairs.size()].first;
    ok = put(n++, section, key, "v", file) && ok;
  }
  fs::remove(folder + "random.ini");
  return ok;
}

// The phone's default file, and two radar files of every key: one with the lower end of
// each range, a colour and the words "off" and "km", one with the upper end and the other
// words.
bool SettingsSeeds() {
  using Kind = SettingKeys::Kind;
  const std::string defaults = Folder("settings") + PhoneSettings::kFileName;
  fs::remove(defaults);
  PhoneSettings::WriteDefaultFile(defaults);
  std::string files[2];
  std::string section;
  for (const SettingKeys::Key<RadarSettings>& k : RadarConfig::Keys()) {
    for (int high = 0; high < 2; ++high) {
      std::string& file = files[high];
      if (section != k.section) file += std::string("[") + k.section + "]\n";
      std::string value = std::to_string(high ? k.hi : k.lo);
      if (k.kind == Kind::StrictColour) value = high ? "FF00FF00" : "80123456";
      if (k.kind == Kind::WordFlag) value = high ? "on" : "off";
      if (k.kind == Kind::Units) value = high ? "miles" : "km";
      file += std::string(k.key) + "=" + value + "\n";
    }
    section = k.section;
  }
  return fs::exists(defaults) && Put("settings", "radar-low.ini", files[0]) &&
         Put("settings", "radar-high.ini", files[1]);
}

bool PhoneStoreSeeds() {
  PhoneStore& store = PhoneStore::Get();
  const std::string awkward = "back\\slash\ttab\nnewline\\";
  store.number = "165555";
  store.wallpaper = 26;
  store.unlock = false;
  store.volume = 0;
  store.silent = true;
  store.contacts = {{"Big " + awkward, "555-" + awkward, "pic\\" + awkward}, {"Cesar", "5550101", ""}};
  store.messages = {{"5550101", awkward, false, true, false, {7, 23, 59}}, {awkward, "hi", true, false, true, {1, 0, 0}}};
  store.recentCalls = {{"911", true, {4, 12, 30}}, {awkward, false, {7, 23, 59}}};
  store.values = {{"note.0", awkward}, {awkward, "value"}, {"empty", ""}};
  store.path = Folder("phone-store") + "every-record.dat";
  if (!PhoneStore::Save()) return false;
  // The same file as the phone sets it aside: cut short in a message, and saved as UTF-16.
  std::string whole;
  if (FILE* file = std::fopen(store.path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) whole.append(chunk, got);
    std::fclose(file);
  }
  std::string utf16 = "\xFF\xFE";
  for (const char c : whole) utf16 += {c, '\0'};
  // And as editors save it whole: CR LF and lone CR line ends, a UTF-8 byte-order mark.
  std::string crlf, cr;
  for (const char c : whole) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  if (whole.empty() || !Put("phone-store", "cut-short.dat", whole.substr(0, whole.find("message") + 12)) ||
      !Put("phone-store", "utf-16.dat", utf16) || !Put("phone-store", "crlf.dat", crlf) ||
      !Put("phone-store", "cr.dat", cr) || !Put("phone-store", "utf-8-mark.dat", "\xEF\xBB\xBF" + whole)) {
    return false;
  }
  // A file holding one more text and one more recent call than the phone keeps, as another
  // program or a later version may write it: the store saves what it holds.
  store.messages.resize(PhoneStore::kMostMessages + 1, {"5550101", "a text", false, true, true, {3, 9, 30}});
  store.recentCalls.resize(PhoneStore::kMostRecentCalls + 1, {"5550101", true, {3, 9, 31}});
  store.path = Folder("phone-store") + "over-the-bounds.dat";
  return PhoneStore::Save();
}

bool AssetBundleSeeds() {
  const std::vector<testsupport::PackEntry> entries = {
      {"ostrelle-phone.txd", "texture dictionary"},
      {"ostrelle-phone-tones\\ringtones\\Grove Beat.wav", "RIFF....WAVE"},
      {"ostrelle-web.dat", ""},
  };
  return Put("asset-bundle", "three.opak", Text(testsupport::OpakBytes(entries))) &&
         Put("asset-bundle", "empty.opak", Text(testsupport::OpakBytes({})));
}

bool WavSeeds() {
  // The start of a real tone: a whole one would make every input of the run that long.
  const std::vector<int16_t> tone = ToneFiles::Render(ToneFiles::Catalogue().back().entry);
  const std::vector<int16_t> start(tone.begin(), tone.begin() + std::min<size_t>(tone.size(), 256));
  return Put("wav", "tone.wav", Text(ToneFiles::WaveFile(start))) &&
         Put("wav", "silence.wav", Text(ToneFiles::WaveFile({})));
}

bool AnimationSeeds() {
  using fixtures::IfpFile;
  const fixtures::Bytes walk = IfpFile({{"walk"}, {"run", {{4, 2}, {3, 0}}}});
  // A directory of members the archive does not hold, each claiming 64 MiB: read in no
  // time, or the run's time-out catches it.
  std::vector<fixtures::ImgMember> claims;
  for (int i = 0; i < 64; ++i) claims.push_back({"far" + std::to_string(i) + ".ifp", {}, 1, 32768});
  return Put("ifp", "walk.ifp", Text(walk)) && Put("ifp", "empty.ifp", Text(IfpFile({}))) &&
         Put("img", "anim.img",
             fixtures::ImgFile({{"ped.ifp", walk}, {"other.txd", {1, 2, 3}}, {"EMPTY.IFP", IfpFile({})}})) &&
         Put("img", "claims.img", fixtures::ImgFile(claims));
}

bool SignalGridSeeds() {
  SignalMap::Map map;
  map.west = -100;
  map.north = 200;
  map.cell = 50;
  map.columns = 3;
  map.rows = 2;
  map.grids = {{"stock", {10, 20, 30, 40, 50, 60}}, {"kestmoor", {1, 2, 3, 4, 5, 255}}};
  return Put("signal-grid", "two-grids.bin", Text(SignalMap::FileBytes(map)));
}

bool TxdSeeds() {
  // A texture with alpha and its smaller levels, an opaque one of one level and a wallpaper
  // stored as DXT1.
  Txd::Texture drop;
  drop.name = "g_drop";
  drop.mask = "g_dropa";
  drop.width = 4;
  drop.height = 2;
  drop.alpha = true;
  drop.levels = {std::vector<uint32_t>(8, 0x80FF0000), std::vector<uint32_t>(2, 0x40123456), {0x20000000}};
  Txd::Texture wall;
  wall.name = "wall";
  wall.width = 2;
  wall.height = 2;
  wall.levels = {std::vector<uint32_t>(4, 0xFF2A3A6A)};
  Txd::Texture paper;
  paper.name = "paper";
  paper.width = 8;
  paper.height = 4;
  paper.storage = Txd::Storage::Dxt1;
  paper.levels = {std::vector<uint32_t>(32, 0xFF336699)};
  Txd::Dictionary dictionary;
  dictionary.textures = {drop, wall, paper};
  std::vector<uint8_t> bytes;
  std::string error;
  if (!TxdWriter::Write(dictionary, bytes, error)) {
    std::fprintf(stderr, "fuzz seeds: %s\n", error.c_str());
    return false;
  }
  return Put("txd", "three-textures.txd", Text(bytes));
}

bool TileSeeds() {
  // A square of ground in two triangles, one group fading, and a texture of 2 x 2.
  TileWriter::Mesh mesh;
  mesh.vertices = {{0, 0, 1, 0xFF808080, 0, 1}, {512, 0, 1, 0xFF808080, 1, 1}, {512, 512, 2, 0xFF808080, 1, 0},
                   {0, 512, 2, 0xFF808080, 0, 0}};
  mesh.groups = {{{0, 0, 1, 512, 512, 2}, 0, {0, 1, 2}}, {{0, 0, 1, 512, 512, 2}, 1, {0, 2, 3}}};
  TileWriter::Texture texture{2, 2, {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC}};
  return Put("tile-mesh", "groups.r3g", Text(TileWriter::GroupsFile(mesh))) &&
         Put("tile-mesh", "single-list.r3g", Text(TileWriter::SingleListFile(mesh))) &&
         Put("tile-texture", "ground.r3a", Text(TileWriter::TextureFile(texture)));
}

bool TextSeeds() {
  return Put("ide", "peds.ide", fixtures::kPedsIde) && Put("carcols", "carcols.dat", fixtures::kCarcolsDat) &&
         Put("gta-dat", "gta.dat", fixtures::kGtaDat) && Put("zone", "map.zon", fixtures::kMapZon) &&
         Put("zone", "info.zon", fixtures::kInfoZon);
}

// The trainer's own files, as its writers write them: bindings with quoted labels, escapes
// and every modifier, and a quick state with a location, a ride and a loadout.
bool TrainerFileSeeds() {
  KeyBindings::Load("\"God Mode\" 71 1\r\n\"Say \\\"hi\\\"\" 72 3\r\n\"C:\\\\path\" 112 4\r\nPlain 65 0\r\n");
  const std::string bindings = KeyBindings::Save();
  KeyBindings::Load("");
  QuickState state;
  state.location = {true, {2488.56201f, -1666.8645f, 13.34375f}, 3};
  state.rideModel = 411;
  state.loadoutSaved = true;
  state.loadout = {{22, 120}, {31, 999999}, {46, 1}};
  QuickState empty;
  return !bindings.empty() && Put("key-bindings", "four.cfg", bindings) &&
         Put("quick-state", "everything.cfg", QuickState::Format(state)) &&
         Put("quick-state", "nothing.cfg", QuickState::Format(empty));
}

// The shop stock the clothes tests dress CJ from.
bool ShoppingSeeds() { return Put("shopping", "shopping.dat", fixtures::kShoppingDat); }

// Page packs of both versions with every kind of link, a hidden page and a site of its own.
bool PagePackSeeds() {
  const auto page = [](const char* address, const char* title, std::vector<webpack::Link> links) {
    webpack::Page p;
    p.address = address;
    p.title = title;
    p.width = 480;
    p.height = 720;
    p.picture = {0x89, 'P', 'N', 'G'};
    p.links = std::move(links);
    return p;
  };
  const std::vector<webpack::Page> pages = {
      page("www.home.sa", "Home",
           {{1, 10, 20, 30, 40, ""}, {webpack::kDead, 0, 0, 5, 5, ""}, {webpack::kExternal, 7, 8, 9, 10, "https://example.org/"}}),
      page("www.home.sa/news/today", "News", {{webpack::kBack, 1, 2, 3, 4, ""}, {2, 0, 0, 1, 1, ""}}),
      page("hidden/door", "", {{0, 0, 0, 480, 720, ""}}), page("beach.sa", "Beach", {})};
  return Put("page-pack", "four-pages.dat", Text(webpack::Write(pages, 2))) &&
         Put("page-pack", "version-one.dat", Text(webpack::Write(pages, 1))) &&
         Put("page-pack", "empty.dat", Text(webpack::Write({}, 2)));
}

// A small model with a triangle of each slot's texture, one of a texture no slot has and a
// chrome triangle reaching out past the back's side, and the handset the build makes.
bool HandsetModelSeeds() {
  Dff::Model small;
  small.materials = {"op_front", "op_screen", "op_back", "op_chrome", "op_black", "op_lens", "op_button", "other"};
  const auto vertex = [](float x, float y, float z) {
    return Phone3DRenderer::ModelVertex{{x, y, z}, {0, 0, 1}, {x / 70, z / 130}};
  };
  for (uint16_t m = 0; m < small.materials.size(); ++m) {
    const auto first = static_cast<uint16_t>(small.vertices.size());
    const float x = m == 3 ? 40.0f : -30.0f + 8.0f * m;
    small.vertices.push_back(vertex(x, m < 2 ? 4.0f : -4.0f, 0));
    small.vertices.push_back(vertex(x + 5, m < 2 ? 4.0f : -4.0f, 0));
    small.vertices.push_back(vertex(x, m < 2 ? 4.0f : -4.0f, 10));
    small.triangles.push_back({{first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)}, m});
  }
  std::string error;
  if (!DffWriter::Check(small, error)) {
    std::fprintf(stderr, "fuzz seeds: %s\n", error.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  DffWriter::Write(small, bytes);
  std::vector<uint8_t> handset;
  DffWriter::Write(HandsetModel::Build(), handset);
  return Put("handset-model", "small.dff", Text(bytes)) && Put("handset-model", "handset.dff", Text(handset));
}

// Slots as the hotkeys' writer writes them: one animation, a sequence with every value, an
// unused slot.
bool AnimationHotkeysSeeds() {
  AnimationHotkeys::Parse(
      "SLOT 0\nUSED 1\nLOOP 0\nLABEL  leading blank\nSTEP DANCING DAN_LOOP_A 192 8 3000 1\n"
      "SLOT 2\nUSED 1\nLOOP 1\nLABEL Walk then wave\nSTEP ped WALK_civi 64 2.5 1500 0\n"
      "STEP ON_LOOKERS wave_loop 0 0.125 -1 1\n");
  return Put("animation-hotkeys", "two-slots.cfg", AnimationHotkeys::Format());
}

// The values as the apps write them: each high-score table's defaults, an arrangement of the
// home screen, a day's events, a note, a hidden contacts list and a number.
bool StoreValuesSeeds() {
  using games::HighScoreRules, games::Random;
  namespace HighScores = games::HighScores;
  const HighScoreRules* const tables[] = {&HighScores::kZarozirLight, &HighScores::kZarozirDark, &HighScores::kBumble,
                                          &HighScores::kUranus, &HighScores::kSpaceMonkey};
  bool ok = true;
  for (const HighScoreRules* rules : tables) {
    Random random(20261215);
    ok = Put("store-values", std::string("scores-") + rules->key + ".txt",
             HighScores::Format(HighScores::Defaults(*rules, random), *rules)) &&
         ok;
  }
  return ok && Put("store-values", "home.txt", "Phone,Messages,Camera,Photos,Internet,Maps,Music") &&
         Put("store-values", "day.txt", "Meet Sweet at the Ten Green Bottles\nGym\n\nCluckin' Bell") &&
         Put("store-values", "note.txt", "Shopping\nBeer, cigars\n\tand a bandana") &&
         Put("store-values", "hidden.txt", "Ry\\|der|Sweet|back\\\\slash") && Put("store-values", "number.txt", "15");
}

// Pictures as the tools draw them (PNG with and without alpha) and as the game writes its
// photos (JPEG).
bool PictureSeeds() {
  const std::string folder = Folder("picture");
  bool ok = true;
  int n = 0;
  for (const auto& [width, height, alpha] : {std::tuple{3, 2, true}, std::tuple{17, 5, false}}) {
    Picture::Image image(width, height, 0x80336699);
    for (int i = 0; i < width * height; ++i) image.argb[static_cast<size_t>(i)] ^= static_cast<uint32_t>(i * 0x010305);
    std::string error;
    const std::string path = folder + "picture" + std::to_string(n++) + ".png";
    ok = Picture::WritePng(image, path, alpha, error) && ok;
  }
  for (const auto& [width, height] : {std::pair{8, 8}, std::pair{19, 7}}) {
    const std::string path = folder + "photo" + std::to_string(n++) + ".jpg";
    ok = sim::WriteJpeg(path, width, height, sim::MakePhoto(width, height, static_cast<uint32_t>(n))) && ok;
  }
  return ok;
}

// The runner's own scripts, and a line of every kind.
bool ScriptSeeds() {
  bool ok = true;
  for (const fs::directory_entry& entry : fs::directory_iterator(g_scripts)) {
    if (entry.path().extension() != ".script") continue;
    std::error_code failed;
    fs::copy_file(entry.path(), Folder("script") + entry.path().filename().string(), failed);
    ok = !failed && ok;
  }
  return ok && Put("script", "every-line.script",
                   "# a comment\n0 down Shift\n1 up shift\n2 press 0x50\n3 type hello, world\n4 move 12 -3.5\n"
                   "5 button right down\n6 click left\n7 wheel -2\n8 picture\n9 picture named_one\n"
                   "10 launch Space Monkey\n11 clock 1 23 59\n12 date 31 12\n13 weather -1\n"
                   "14 world place 2488.5 -1666.8 13.3\n15 world mission on\n16 rain 0.5\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ostrelle-fuzz-seeds <folder> <the runner's scripts' folder>\n");
    return 2;
  }
  g_out = argv[1];
  g_scripts = argv[2];
  const bool ok = IniSeeds() && IniWriteSeeds() && SettingsSeeds() && PhoneStoreSeeds() && AssetBundleSeeds() &&
                  WavSeeds() && AnimationSeeds() && SignalGridSeeds() && TxdSeeds() && TileSeeds() && TextSeeds() &&
                  TrainerFileSeeds() && ShoppingSeeds() && PagePackSeeds() && HandsetModelSeeds() &&
                  AnimationHotkeysSeeds() && StoreValuesSeeds() && PictureSeeds() && ScriptSeeds();
  if (!ok) std::fprintf(stderr, "fuzz seeds: not every corpus could be written in %s\n", g_out.c_str());
  return ok ? 0 : 1;
}
