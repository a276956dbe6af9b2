#include "benchmarks/BenchWorld.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "imgui.h"
#include "phone/shell/PhoneState.h"
#include "plugin/Startup.h"
#include "radar3d/MapsSetup.h"
#include "sim/SimArcadeTextures.h"
#include "sim/SimFrontendTextures.h"
#include "sim/SimImaging.h"
#include "sim/SimRender.h"
#include "sim/SimText.h"
#include "tests/native/GameFileFixtures.h"
#include "trainer/menu/TrainerMenu.h"

namespace BenchWorld {
namespace {

namespace fs = std::filesystem;

std::string g_folder;
sim::SimGame* g_game = nullptr;
uint64_t g_imguiAllocations = 0;

void* CountedAlloc(size_t size, void*) {
  ++g_imguiAllocations;
  return std::malloc(size);
}
void CountedFree(void* memory, void*) { std::free(memory); }

// gta.dat naming one zone file of 300 districts, "P000" to "P299".
void WritePlaces(const fs::path& folder) {
  fs::create_directories(folder / "data");
  std::ofstream(folder / "data/gta.dat") << "IPL data/places.zon\n";
  std::ofstream zones(folder / "data/places.zon");
  for (int i = 0; i < 300; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "P%03dZ, 0, %d, 0, 0, %d, 10, 10, 1, P%03d\n", i, 20 * i - 3000, 20 * i - 2990, i);
    zones << line;
  }
}

// The game's animation files with 20,000 animations: 10,000 in ped.ifp and as many in the
// archive's DANCING.ifp.
void WriteAnimations(const fs::path& folder) {
  using fixtures::Bytes, fixtures::IfpAnimation, fixtures::ImgFile, fixtures::Text;
  std::vector<IfpAnimation> animations(10000);
  for (size_t i = 0; i < animations.size(); ++i) {
    animations[i].name = "dance" + std::to_string(i);
    animations[i].objects.clear();
  }
  const Bytes file = IfpFile(animations);
  fs::create_directories(folder / "anim");
  std::ofstream(folder / "anim/ped.ifp", std::ios::binary) << Text(file);
  std::ofstream(folder / "anim/anim.img", std::ios::binary) << ImgFile({{"DANCING.ifp", file}});
}

// Photos the camera would have taken, as the runner lays them: portraits as the phone's crop
// leaves them, every third one as wide as the game's screen.
void LayPhotos(const fs::path& gallery, int count) {
  fs::create_directories(gallery);
  for (int i = 1; i <= count; ++i) {
    const bool wide = i % 3 == 0;
    const int width = wide ? 960 : 405, height = 540;
    sim::WriteJpeg((gallery / ("gallery_" + std::to_string(i) + ".jpg")).string(), width, height,
                   sim::MakePhoto(width, height, static_cast<uint32_t>(i)));
  }
}

void LayFolder(const fs::path& folder, bool flatHandset) {
  fs::create_directories(folder / "user");
  fs::create_directories(folder / "temp");
  // The plug-in unpacks its assets into the temporary folder: this world's own.
  setenv("TMPDIR", (folder / "temp").c_str(), 1);
  fs::copy(OSTRELLE_TILE_SET, folder / "Ostrelle-radar-tiles", fs::copy_options::recursive);
  fs::create_directories(folder / "models");
  fs::copy_file(OSTRELLE_HUD_ICONS, folder / "models" / "hud.txd");
  std::string error;
  if (!sim::SimArcadeTextures::Write(folder.string() + "/", error) ||
      !sim::SimFrontendTextures::Write(folder.string() + "/", error)) {
    std::fprintf(stderr, "benchmarks: %s\n", error.c_str());
  }
  if (flatHandset) std::ofstream(folder / "ostrelle-phone.ini") << "[Phone]\nModel3D=0\n";
  WritePlaces(folder);
  WriteAnimations(folder);
  LayPhotos(folder / "user" / "Gallery", 5);
}

}  // namespace

void RemoveFolder() {
  if (g_folder.empty()) return;
  std::error_code ignored;
  fs::remove_all(g_folder, ignored);
  g_folder.clear();
}

sim::SimGame& Lay(bool flatHandset) {
  if (g_game) return *g_game;
  std::string pattern = "/tmp/ostrelle-benchmark-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  g_folder = pattern;
  std::atexit(RemoveFolder);
  LayFolder(g_folder, flatHandset);
  // Before the trainer makes its context: ImGui's buffers are counted from their first.
  ImGui::SetAllocatorFunctions(CountedAlloc, CountedFree);
  sim::Options options;
  options.gameDir = g_folder + "/";
  options.userDir = g_folder + "/user/";
  g_game = new sim::SimGame(options);
  g_game->Process().SetPluginResourceFromFile(1, OSTRELLE_PACK_FILE);
  g_game->Process().SetPluginResourceFromFile(102, OSTRELLE_WEAPON_ICONS);
  sim::SetGameTexts(*g_game, {});
  g_game->Script().KeepRecords(false);
  g_game->Device().Render().KeepRecords(false);
  sim::SimRender::TheAdapter().ownKeepRecords = false;
  // The device's copies are the graphics card's work in the game: apart from the figures.
  sim::SimRender::TheAdapter().copyPixels = false;
  return *g_game;
}

void Start() {
  sim::SimGame& game = *g_game;
  game.Clock().SetSleepPolicy(sim::SleepPolicy::WaitForFrames);
  ProcessAttach();
  game.Clock().WaitUntilThreadsAsleep();
}

bool Settle(std::string& why) {
  sim::SimGame& game = *g_game;
  // The maps thread waits 2 s, then the set-up 5 s more: some 210 frames of the game.
  for (int frame = 0; frame < 400 && !(g_phone.madeReady && radar3d::SetupFinished()); ++frame) game.RunFrame();
  if (!g_phone.madeReady || g_phone.phoneSlot < 0) why = "the phone was not made ready";
  else if (!radar3d::MapAvailable()) why = "the maps found no tiles";
  else if (!TrainerMenu::IsReady()) why = "the trainer's menu was not set up";
  else if (!game.Faults().empty()) why = "the game faulted: " + game.Faults().front();
  return why.empty();
}

namespace {

struct Shared {
  sim::SimGame* game = nullptr;
  std::string problem;
};

const Shared& TheShared() {
  static const Shared shared = [] {
    Shared made;
    made.game = &Lay(true);
    Start();
    if (!Settle(made.problem)) std::fprintf(stderr, "benchmarks: the world is not ready: %s\n", made.problem.c_str());
    return made;
  }();
  return shared;
}

}  // namespace

sim::SimGame& Game() { return *TheShared().game; }

const std::string& Problem() { return TheShared().problem; }

uint64_t ImGuiAllocations() { return g_imguiAllocations; }

uint64_t GameTouches() {
  const sim::Stats stats = Game().SeamStats();
  return stats.reads + stats.writes + stats.calls;
}

}  // namespace BenchWorld
