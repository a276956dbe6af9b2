// ostrelle-sim: plays the game loader's part natively. It builds a simulated game process,
// maps the plug-in into it (static construction happens there, as when the ASI loader maps
// the DLL), calls its entry where the game would call DllMain, runs frames of the game's
// main loop through the call sites the plug-in may have redirected, and prints the log.
//
//   ostrelle-sim [--game-dir G] [--user-dir U] [--frames N] [--pack FILE] [--script FILE]
//                [--pictures DIR] [--build compact|second|compatible|foreign]
//                [--module NAME[:EXPORT,...]]... [--no-tiles] [--no-phone-map] [--handset flat|3d]
//                [--photos N] [--texts N[:BYTES]] [--scene fire|street] [--radar-plugin]
//                [--print-game]
//
// The plug-in's asset pack (its resource 1) is the one this build made, unless --pack says
// otherwise. --module loads another module into the game process, with the exports named.
// --script plays the player's keys and mouse frame by frame (the format is in
// sim/SimInput.h and docs/sessions.md); the frames its "picture" lines name are drawn as PNG
// pictures of the game's screen into the folder --pictures gives, named in the last lines
// with what the game's screen showed in that frame as the plug-in names it (its
// OstrelleShownScreen: the phone's screen, the game, the call's stage and menu, the
// conversation's number, the trainer's menu).
// A picture line that names what it shows fails the run, in one line naming the session (the
// script's name), the picture, what it expected and what was shown, when the plug-in names
// another: exit status 5.
// Without --frames a script's run lasts to ten frames past its last line (300 at least); with
// it, a line past the run's end refuses the script. A script's "export" lines call the
// plug-in's exports as another module would, and the runner prints what each answered.
// --print-game prints, as they happen, what the plug-in asked of the game: each script
// command, subtitle and HUD message, sound started, vehicle or character made and action
// run, one line each with its frame (sim/SimGameWatch.h).
// The radar's tile set this build made lies beside the game as "Ostrelle-radar-tiles",
// unless --no-tiles leaves it out (a game folder given keeps one it has already). The
// game's "models\hud.txd" is the build's stand-in with the trainer's ten radar icons, and
// the plug-in carries the build's weapon icons as its resource 102, as the DLL does;
// "models\txd\" holds the simulated game's stand-ins for the game's arcade dictionaries
// (sim/SimArcadeTextures.h). A script's "launch" lines start mini-games as the Games screen
// does, the native build's test game ("Test Game") among them; its "world" lines seat the
// player in a car or on foot and start or end a mission.
// --photos N lays N made-up photos in the user folder's "Gallery" (gallery_1.jpg newest
// last, as the game numbers them), keeping any of those names already there.
// --texts N lays the phone's data file in the user folder (one it holds is written over) with
// N texts of one conversation, 5550142's, to and from it in turn, read, of a line to four,
// each ending with its number; with :BYTES the newest is BYTES of words, its last ones "and
// that is all I know". Nothing caps a data file's texts until the session's first one comes.
// --scene street sets a scene for the city services and the food deliveries: a road 200 units
// east of the player and cars that drive where they are sent; --scene fire lights a fire a
// few steps from him too. The crews' and the couriers' work shows only in the log (and with
// --print-game).
// --radar-plugin loads the simulated standalone radar plug-in "ostrelle-radar.asi"
// (sim/SimRadarPlugin.h), whose map comes 4 s into the run: its texture holds a picture,
// where the built-in radar's, drawn by the recording device, stays blank.
// Until the phone's Maps app asks for the map, the runner does (unless --no-phone-map): it
// asks the plug-in's phone-map export for a view of the town every frame and prints what
// each call did.
// The recording device draws nothing of the 3D handset (its model is drawn by shaders, which
// only a real device runs; its pictures come from the Windows tests), so the runner plays a
// machine whose graphics card runs shader model 2, on which the plug-in draws the flat
// handset whatever its settings say; the player's settings file is left as the plug-in
// keeps it (a first start writes the whole default file). --handset 3d plays a card of shader
// model 3.
// A folder an option names (--game-dir, --user-dir, --pictures) is made when missing; one that
// cannot be made, or a file it names that cannot be read (--pack, --script), stops the run
// before it starts with one line naming it and a non-zero exit. --help prints the usage.
// The log's stamps count from 09:00:00 on 14 December 2026 with the simulated clock, so a run
// logs the same lines twice. A run ends as the game's exit ends it: after the last frame
// nothing of the plug-in's threads runs any more (they are not woken to finish).
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "sim/LeakCheck.h"
#include "sim/SimArcadeTextures.h"
#include "sim/SimGame.h"
#include "sim/SimGameWatch.h"
#include "sim/SimRender.h"
#include "sim/SimSession.h"
#include "sim/SimRadarPlugin.h"
#include "sim/SimImaging.h"
#include "sim/SimFrontendTextures.h"
#include "sim/SimPicture.h"

namespace fs = std::filesystem;

// The radar's phone-map export's own types, as its header declares them.
struct IDirect3DTexture9;
namespace radar3d {
struct PhoneMapRequest;
}

namespace {

struct RunnerOptions {
  std::string gameDir;
  std::string userDir;
  int frames = 300;
  bool framesGiven = false;
  sim::Build build = sim::Build::Compact;
  std::vector<std::string> modules;
  std::string plugin;
  std::string pack = OSTRELLE_PACK_FILE;
  std::string script;
  std::string pictures;
  bool tiles = true;
  bool phoneMap = true;
  bool flatHandset = true;
  int photos = 0;
  long texts = 0;
  long longestText = 0;
  bool streetScene = false;
  bool fireScene = false;
  bool radarPlugin = false;
  bool printGame = false;
};

constexpr const char* kUsage =
    "usage: ostrelle-sim [--game-dir G] [--user-dir U] [--frames N] [--pack FILE] [--script FILE]\n"
    "                    [--pictures DIR] [--build compact|second|compatible|foreign]\n"
    "                    [--module NAME[:EXPORT,...]]... [--no-tiles] [--no-phone-map] [--handset flat|3d]\n"
    "                    [--photos N] [--texts N[:BYTES]] [--scene fire|street] [--radar-plugin]\n"
    "                    [--print-game]\n";

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr, "ostrelle-sim: %s\n%s", problem, kUsage);
  std::exit(2);
}

// What stops a run before it starts, said in one line.
[[noreturn]] void Refuse(const std::string& line) {
  std::fprintf(stderr, "ostrelle-sim: %s\n", line.c_str());
  std::exit(2);
}

bool ParseBuild(const std::string& name, sim::Build& out) {
  if (name == "compact") out = sim::Build::Compact;
  else if (name == "second") out = sim::Build::Second;
  else if (name == "compatible") out = sim::Build::Compatible;
  else if (name == "foreign") out = sim::Build::Foreign;
  else return false;
  return true;
}

RunnerOptions Parse(int argc, char** argv) {
  RunnerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", kUsage);
      std::exit(0);
    } else if (arg == "--game-dir") options.gameDir = value();
    else if (arg == "--user-dir") options.userDir = value();
    else if (arg == "--frames") {
      const std::string text = value();
      char* end = nullptr;
      const long frames = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end || frames < 0 || frames > 10000000) Usage("--frames takes a count of frames");
      options.frames = static_cast<int>(frames);
      options.framesGiven = true;
    } else if (arg == "--build") {
      if (!ParseBuild(value(), options.build)) Usage("unknown --build");
    } else if (arg == "--module") options.modules.push_back(value());
    else if (arg == "--plugin") options.plugin = value();
    else if (arg == "--pack") options.pack = value();
    else if (arg == "--script") options.script = value();
    else if (arg == "--pictures") options.pictures = value();
    else if (arg == "--no-tiles") options.tiles = false;
    else if (arg == "--no-phone-map") options.phoneMap = false;
    else if (arg == "--handset") {
      const std::string handset = value();
      if (handset != "flat" && handset != "3d") Usage("--handset takes flat or 3d");
      options.flatHandset = handset == "flat";
    }
    else if (arg == "--scene") {
      const std::string scene = value();
      if (scene != "fire" && scene != "street") Usage("--scene takes fire or street");
      options.streetScene = true;
      options.fireScene = scene == "fire";
    } else if (arg == "--photos") {
      const std::string text = value();
      char* end = nullptr;
      const long photos = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end || photos < 0 || photos > 100) Usage("--photos takes a count up to 100");
      options.photos = static_cast<int>(photos);
    } else if (arg == "--texts") {
      const std::string text = value();
      char* end = nullptr;
      const long texts = std::strtol(text.c_str(), &end, 10);
      long bytes = 0;
      if (*end == ':') bytes = std::strtol(end + 1, &end, 10);
      if (text.empty() || *end || texts < 1 || texts > 1000000 || bytes < 0 || bytes > (10l << 20)) {
        Usage("--texts takes a count up to 1000000, and after a colon bytes up to 10485760");
      }
      options.texts = texts;
      options.longestText = bytes;
    }
    else if (arg == "--radar-plugin") options.radarPlugin = true;
    else if (arg == "--print-game") options.printGame = true;
    else Usage(("unknown option " + arg).c_str());
  }
  return options;
}

fs::path RunnerFolder() {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::error_code failed;
  return length > 0 ? fs::path(std::string(path, static_cast<size_t>(length))).parent_path() : fs::current_path(failed);
}

// A folder the run needs, made when missing, as an absolute path; one that cannot be made (a
// file stands in its way, no right to write there) refuses the run.
fs::path MakeFolder(const fs::path& folder, const char* what) {
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (!failed && fs::is_directory(folder, failed)) {
    const fs::path absolute = fs::absolute(folder, failed);
    if (!failed) return absolute;
  }
  Refuse(std::string("cannot make the ") + what + " folder " + folder.string() + ": " +
         (failed ? failed.message() : "a file of that name is there"));
}

// The default folders are the runner's own and start empty on each run; folders given on
// the command line are the player's and are only created when missing.
fs::path PrepareFolder(const std::string& given, const fs::path& fallback, const char* what) {
  if (!given.empty()) return MakeFolder(given, what);
  std::error_code failed;
  fs::remove_all(fallback, failed);
  if (failed) Refuse("cannot empty the " + std::string(what) + " folder " + fallback.string() + ": " + failed.message());
  return MakeFolder(fallback, what);
}

// A file an option names, there to be read before the run starts. A folder opens as a file
// here, and reading it then throws out of the stream: it is refused as not a file.
void MustRead(const std::string& path, const char* what) {
  std::error_code failed;
  if (!fs::is_regular_file(path, failed)) {
    Refuse(std::string("cannot read the ") + what + " " + path + ": " +
           (failed ? failed.message() : "not a file"));
  }
  if (!std::ifstream(path, std::ios::binary)) Refuse(std::string("cannot read the ") + what + " " + path);
}

// The game's lists of vehicle and character models (data\vehicles.ide, data\peds.ide), a
// few of each as the game's files name them, for the trainer's model lists; a game folder
// given keeps the files it has.
void LayModelLists(const fs::path& gameDir) {
  MakeFolder(gameDir / "data", "game's data");
  std::error_code failed;
  if (!fs::exists(gameDir / "data" / "vehicles.ide", failed)) {
    std::ofstream(gameDir / "data" / "vehicles.ide")
        << "# The simulated game's vehicles\ncars\n400, landstal\n411, infernus\n415, cheetah\n448, pizzaboy\n"
           "475, sabre\n522, nrg500\n541, bullet\n560, sultan\n596, copcarla\nend\n";
  }
  if (!fs::exists(gameDir / "data" / "peds.ide", failed)) {
    std::ofstream(gameDir / "data" / "peds.ide")
        << "# The simulated game's characters\npeds\n0, null\n7, male01\n102, ballas1\n105, fam1\n155, wmypizz\n"
           "280, lapd1\nend\n";
  }
}

// A data file of count texts of 5550142's conversation, the newest of bytes of words when not 0.
void LayTexts(const fs::path& userDir, long count, long bytes) {
  if (count == 0) return;
  const char* const lines[] = {"ok", "Meet me at the Ten Green Bottles after dark, and bring the van",
                               "Ryder says the stash moved from Idlewood to the docks, so bring the van and two of "
                               "the boys, and park it round the back of the Pig Pen",
                               "Sweet wants the whole street at the meet tonight: the Ballas moved in on Ganton and "
                               "Big Smoke says wait, but nobody waits when the house is on fire, CJ"};
  std::string file = "power\t1\n";
  for (long i = 0; i < count; ++i) {
    std::string text = std::string(lines[i * 7 % 4]) + " " + std::to_string(i);
    if (i == count - 1 && bytes > 0) {
      text.clear();
      while (static_cast<long>(text.size()) < bytes) text += "Ryder says the Ballas moved the stash from Idlewood to the docks, ";
      text += "and that is all I know";
    }
    file += "message\t5550142\t" + std::to_string(i % 2) + "\t1\t1\t" + std::to_string(1 + i % 7) + "\t" +
            std::to_string(i % 24) + "\t" + std::to_string(i % 60) + "\t" + text + "\n";
  }
  std::ofstream out(userDir / "ostrelle-phone.dat", std::ios::binary | std::ios::trunc);
  out << file;
  if (!out) std::fprintf(stderr, "ostrelle-sim: no data file of texts in %s\n", userDir.string().c_str());
}

// The photos the camera would have taken, a second apart: portraits as the phone's crop
// leaves them, every third one as wide as the game's screen.
void LayPhotos(const fs::path& gallery, int count) {
  if (count == 0) return;
  MakeFolder(gallery, "gallery");
  const auto first = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (int i = 1; i <= count; ++i) {
    const fs::path path = gallery / ("gallery_" + std::to_string(i) + ".jpg");
    std::error_code failed;
    if (fs::exists(path, failed)) continue;
    const bool wide = i % 3 == 0;
    const int width = wide ? 960 : 405, height = 540;
    if (!sim::WriteJpeg(path.string(), width, height, sim::MakePhoto(width, height, static_cast<uint32_t>(i)))) {
      std::fprintf(stderr, "ostrelle-sim: cannot write %s\n", path.c_str());
      continue;
    }
    fs::last_write_time(path, first + std::chrono::seconds(i), failed);
  }
}

// NAME or NAME:EXPORT,EXPORT: the exports are there to be found, not to be called.
void LoadModule(sim::SimGame& game, const std::string& text) {
  static char exported;
  const size_t colon = text.find(':');
  std::map<std::string, void*> exports;
  if (colon != std::string::npos) {
    std::string list = text.substr(colon + 1) + ",";
    for (size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
      if (comma > start) exports[list.substr(start, comma - start)] = &exported;
    }
  }
  game.Process().LoadModule(text.substr(0, colon), std::move(exports));
}

// [SECTION] The phone map, asked for as the Maps app will
// Every frame a view of the town around the player on Grove Way, tilted, 300 units away,
// turning by 0.1 rad a second. A call that rendered prints its line (the tiles the radar's
// device now holds: one more per call while the view builds up; and the draws of tile
// groups); calls answered from the kept picture, and calls
// without a picture (before the radar's device exists), print one line a run.
class PhoneMapAsker {
 public:
  explicit PhoneMapAsker(void* plugin)
      : map_(reinterpret_cast<MapFn>(plugin ? dlsym(plugin, "OstrelleRadarPhoneMap") : nullptr)) {}

  void Ask(int frame) {
    if (!map_) return;
    const float request[6] = {2495.0f, -1687.0f, 13.5f, 0.1f * static_cast<float>(frame / 30), 0.3f, 300.0f};
    sim::SimRender* radar = sim::SimRender::NewestOwnDevice();
    if (radar) radar->ClearCalls();
    // Handed over as six floats, as another module hands it.
    const void* picture = map_(reinterpret_cast<const radar3d::PhoneMapRequest*>(request), 480, 720);
    radar = sim::SimRender::NewestOwnDevice();
    if (!picture || !radar) return Quiet(frame, "no picture");
    const std::vector<std::string> calls = radar->CallNames();
    if (std::find(calls.begin(), calls.end(), "BeginScene") == calls.end()) {
      return Quiet(frame, "answered from the kept picture");
    }
    Flush();
    const std::vector<sim::RecordedDraw>& draws = radar->Draws();
    const auto tileDraws = std::count_if(draws.begin(), draws.end(), [](const auto& draw) { return draw.indexed; });
    const int tiles = radar->LiveObjects(sim::RenderKind::Texture);
    std::printf("phone map: frame %d rendered 480x720 - tiles on the radar's device %d, tile draws %ld\n", frame,
                tiles, static_cast<long>(tileDraws));
    radar->ClearCalls();
  }
  // The run of like answers still unprinted.
  void Flush() {
    if (quietFrom_ < 0) return;
    if (quietFrom_ == quietTo_) std::printf("phone map: frame %d %s\n", quietFrom_, quiet_);
    else std::printf("phone map: frames %d-%d %s\n", quietFrom_, quietTo_, quiet_);
    quietFrom_ = -1;
  }

 private:
  // The export's own type: a call through another one is undefined.
  using MapFn = IDirect3DTexture9* (*)(const radar3d::PhoneMapRequest*, int32_t, int32_t);

  void Quiet(int frame, const char* what) {
    if (quietFrom_ >= 0 && std::strcmp(what, quiet_) != 0) Flush();
    if (quietFrom_ < 0) quietFrom_ = frame;
    quietTo_ = frame;
    quiet_ = what;
  }

  MapFn map_;
  int quietFrom_ = -1, quietTo_ = -1;
  const char* quiet_ = "";
};

}  // namespace

int main(int argc, char** argv) {
  RunnerOptions options = Parse(argc, argv);
  MustRead(options.pack, "asset pack");
  if (!options.script.empty()) MustRead(options.script, "script");
  const fs::path here = RunnerFolder();
  const fs::path runFolder = here.parent_path() / "run";
  const fs::path gameDir = PrepareFolder(options.gameDir, runFolder / "game", "game");
  const fs::path userDir = PrepareFolder(options.userDir, runFolder / "user", "user");
  // Made before the run, so that a folder it cannot make refuses it before it plays.
  if (!options.pictures.empty()) options.pictures = MakeFolder(options.pictures, "pictures").string();
  // The plug-in unpacks its assets into the temporary folder: the run's own, not the
  // machine's, and one per game folder, so that runs side by side never share it.
  const fs::path tempDir =
      options.gameDir.empty() ? PrepareFolder("", runFolder / "temp", "temporary") : MakeFolder(gameDir / "temp", "temporary");
  setenv("TMPDIR", tempDir.c_str(), 1);
  if (options.plugin.empty()) options.plugin = (here / OSTRELLE_PLUGIN_FILE).string();
  if (options.tiles) {
    std::error_code failed;
    fs::copy(OSTRELLE_TILE_SET, gameDir / "Ostrelle-radar-tiles",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
    if (failed) std::fprintf(stderr, "ostrelle-sim: no tile set beside the game: %s\n", failed.message().c_str());
  }

  {
    std::error_code failed;
    fs::create_directories(gameDir / "models", failed);
    fs::copy_file(OSTRELLE_HUD_ICONS, gameDir / "models" / "hud.txd", fs::copy_options::overwrite_existing, failed);
    if (failed) std::fprintf(stderr, "ostrelle-sim: no models\\hud.txd beside the game: %s\n", failed.message().c_str());
    std::string error;
    if (!sim::SimArcadeTextures::Write(gameDir.string(), error)) {
      std::fprintf(stderr, "ostrelle-sim: no arcade dictionaries beside the game: %s\n", error.c_str());
    }
    if (!sim::SimFrontendTextures::Write(gameDir.string(), error)) {
      std::fprintf(stderr, "ostrelle-sim: no models\\fronten1.txd beside the game: %s\n", error.c_str());
    }
  }

  // A card of shader model 2 runs the flat handset's light but not the 3D phone's programs.
  if (options.flatHandset) {
    sim::SimRender::TheAdapter().caps.vertexShaderModel = 2;
    sim::SimRender::TheAdapter().caps.pixelShaderModel = 2;
  }

  LayPhotos(userDir / "Gallery", options.photos);
  LayTexts(userDir, options.texts, options.longestText);
  LayModelLists(gameDir);

  sim::Options simOptions;
  simOptions.build = options.build;
  simOptions.gameDir = gameDir.string();
  simOptions.userDir = userDir.string() + "/";
  sim::SimGame game(simOptions);
  game.Clock().SetSleepPolicy(sim::SleepPolicy::WaitForFrames);
  game.Clock().SetLocalTime({2026, 12, 14, 9, 0, 0});
  for (const std::string& module : options.modules) LoadModule(game, module);
  if (options.streetScene) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    game.World().EntityPosition(game.World().PlayerPed(), x, y, z);
    game.GameScript().SetRoadNodes({{x + 200.0f, y, z}});
    if (options.fireScene) game.GameScript().AddFire(x + 10.0f, y + 6.0f, z);
    game.GameScript().SetCarsDrive(true);
  }
  if (options.radarPlugin) sim::SimRadarPlugin::Load(game, sim::SimRadarPlugin::Exports::Both, 4000);
  if (!options.script.empty()) {
    std::ifstream script(options.script, std::ios::binary);
    std::string error;
    if (!script) Usage(("cannot read the script " + options.script).c_str());
    const std::string text(std::istreambuf_iterator<char>(script), {});
    if (!options.framesGiven) {
      std::vector<sim::InputEvent> events;
      if (sim::SimInput::ParseScript(text, 0, events, error) && !events.empty()) {
        options.frames = std::max<int>(options.frames, static_cast<int>(events.back().frame) + 10);
      }
    }
    if (!game.Input().LoadScript(text, error, static_cast<uint64_t>(options.frames))) {
      Usage((options.script + ", " + error).c_str());
    }
  }
  game.Process().SetPluginResourceFromFile(1, options.pack);
  game.Process().SetPluginResourceFromFile(102, OSTRELLE_WEAPON_ICONS);

  // The loader maps the plug-in: its globals are built now, then its entry runs.
  void* plugin = dlopen(options.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin) {
    std::fprintf(stderr, "ostrelle-sim: cannot load the plug-in: %s\n", dlerror());
    return 1;
  }
  using Entry = void (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(plugin, "OstrelleProcessAttach"));
  if (!entry) {
    std::fprintf(stderr, "ostrelle-sim: the plug-in has no entry\n");
    return 1;
  }
  entry();

  // What the game's screen shows, asked as each frame ends, before the script's frame-end
  // lines change anything: what that frame drew.
  using ShownFn = const char* (*)();
  const auto shownScreen = reinterpret_cast<ShownFn>(dlsym(plugin, "OstrelleShownScreen"));
  const std::string session = fs::path(options.script).stem().string();

  // The game's main loop. The plug-in's set-up threads run between frames, in game time:
  // each frame waits until they sleep or have ended, so every run plays out alike.
  // A picture is drawn from a frame's display list once the frame is over.
  std::vector<std::string> pictures, pictureFailures, wrongScreens;
  int picturesSkipped = 0;
  PhoneMapAsker phoneMap(options.phoneMap ? plugin : nullptr);
  sim::SimGameWatch watch(game);
  for (int frame = 0; frame < options.frames; ++frame) {
    game.RunFrame();
    const char* shown = shownScreen ? shownScreen() : "unknown (the plug-in names no screen)";
    if (options.printGame) {
      for (const std::string& line : watch.Take(static_cast<uint64_t>(frame))) std::printf("game: %s\n", line.c_str());
    }
    // The Games screen's taps, the world's changes, the files held and the exports called, as
    // the frame ends: the plug-in meets them from the next frame on.
    for (const sim::InputEvent& line : game.Input().TakeFrameEnds()) {
      const std::string said = sim::SimSession::PlayFrameEnd(game, plugin, line);
      if (!said.empty()) std::printf("ostrelle-sim: frame %d: %s\n", frame, said.c_str());
    }
    if (options.printGame) {
      for (const std::string& line : watch.Take(static_cast<uint64_t>(frame))) std::printf("game: %s\n", line.c_str());
    }
    for (const sim::InputEvent& picture : game.Input().TakePictures()) {
      if (!picture.screen.empty() && picture.screen != shown) {
        wrongScreens.push_back(session + ", picture " + picture.text + ": expected " + picture.screen + ", shown " +
                               shown);
      }
      if (options.pictures.empty()) {
        ++picturesSkipped;
        continue;
      }
      const std::string path = (fs::path(options.pictures) / (picture.text + ".png")).string();
      std::string error;
      if (sim::SimPicture::Write(game, path, error)) pictures.push_back(path + " shows " + shown);
      else pictureFailures.push_back(error);
    }
    phoneMap.Ask(frame);
  }
  phoneMap.Flush();
  // The game's exit: its threads are stopped where they are, not woken to finish.
  game.Clock().Halt();

  const std::vector<std::string> faults = game.Faults();
  for (const std::string& fault : faults) std::fprintf(stderr, "ostrelle-sim: game fault: %s\n", fault.c_str());

  const fs::path log = gameDir / "ostrelle-phone.log";
  std::printf("ostrelle-sim: %d frames of the simulated game in %s%s%s\n", options.frames, gameDir.c_str(),
              options.script.empty() ? "" : ", played from ", options.script.c_str());
  std::ifstream in(log);
  if (in) {
    std::printf("---- %s ----\n%s", log.c_str(), std::string(std::istreambuf_iterator<char>(in), {}).c_str());
  } else {
    std::printf("ostrelle-sim: the plug-in wrote no log\n");
  }
  for (const std::string& failure : pictureFailures) std::printf("ostrelle-sim: no picture: %s\n", failure.c_str());
  for (const std::string& wrong : wrongScreens) std::printf("ostrelle-sim: wrong screen in %s\n", wrong.c_str());
  if (picturesSkipped) {
    std::printf("ostrelle-sim: the script asks for %d pictures; --pictures DIR keeps them\n", picturesSkipped);
  }
  for (const std::string& path : pictures) std::printf("ostrelle-sim: picture %s\n", path.c_str());
  std::fflush(stdout);
  // Like the game at exit: the process ends without unloading the plug-in, and the plug-in's
  // memory is still reached from its globals and threads; whatever nothing reaches leaked.
  const bool leaked = sim::LeaksFound();
  std::_Exit(!faults.empty() ? 3 : !wrongScreens.empty() ? 5 : leaked ? 4 : 0);
}
