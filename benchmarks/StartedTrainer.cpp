#include "benchmarks/StartedTrainer.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "imgui.h"
#include "trainer/Main.h"

namespace StartedTrainer {
namespace {

std::string g_folder = "/tmp/ostrelle-benchmark-XXXXXX";
uint64_t g_imguiAllocations = 0;

void* CountedAlloc(size_t size, void*) {
  ++g_imguiAllocations;
  return std::malloc(size);
}
void CountedFree(void* memory, void*) { std::free(memory); }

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
    auto* started = new sim::SimGame(options);
    Main::Start();
    started->RunFrames(2);
    return started;
  }();
  return *game;
}

uint64_t ImGuiAllocations() { return g_imguiAllocations; }

}  // namespace StartedTrainer
