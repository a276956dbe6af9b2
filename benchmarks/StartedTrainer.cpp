/*
 * Builds a simulated game on the first call to Game and hands back the same one afterwards. The
 * zone files are written before the game is made, and ImGui's allocator is replaced before the
 * trainer starts, so its allocations then are counted. The folder is removed when the process
 * exits normally.
 */
#include "benchmarks/StartedTrainer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "imgui.h"
#include "sim/SimText.h"
#include "trainer/Main.h"

namespace StartedTrainer {
namespace {

// mkdtemp overwrites the X's in place, so this holds the real path only once Game has run.
std::string g_folder = "/tmp/ostrelle-benchmark-XXXXXX";
uint64_t g_imguiAllocations = 0;

void* CountedAlloc(size_t size, void*) {
  ++g_imguiAllocations;
  return std::malloc(size);
}
void CountedFree(void* memory, void*) { std::free(memory); }

// gta.dat naming one zone file of 300 districts, "P000" to "P299".
void WritePlaces(const std::string& folder) {
  std::filesystem::create_directories(folder + "/data");
  std::ofstream(folder + "/data/gta.dat") << "IPL data/places.zon\n";
  std::ofstream zones(folder + "/data/places.zon");
  for (int i = 0; i < 300; ++i) {
    char line[96];
    // Strips 10 wide, 20 apart: P000 spans -3000 to -2990, P299 2980 to 2990.
    std::snprintf(line, sizeof line, "P%03dZ, 0, %d, 0, 0, %d, 10, 10, 1, P%03d\n", i, 20 * i - 3000, 20 * i - 2990, i);
    zones << line;
  }
}

}  // namespace

sim::SimGame& Game() {
  static sim::SimGame* game = [] {
    if (!mkdtemp(g_folder.data())) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(g_folder, ignored);
    });
    ImGui::SetAllocatorFunctions(CountedAlloc, CountedFree);
    sim::Options options;
    options.gameDir = g_folder + "/";
    WritePlaces(g_folder);
    auto* started = new sim::SimGame(options);
    sim::SetGameTexts(*started, {});
    Main::Start();
    started->RunFrames(2);
    return started;
  }();
  return *game;
}

uint64_t ImGuiAllocations() { return g_imguiAllocations; }

}  // namespace StartedTrainer
