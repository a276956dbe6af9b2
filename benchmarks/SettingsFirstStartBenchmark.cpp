// The first start of a new version with a player's big settings file: the 10 MB file of
// SettingsLoadTenMegabyteFile (a phone book pasted into [Contacts]) as an older version left
// it, without the [Features] keys that later versions introduced, read by the whole of
// PhoneSettings::Load, which adds the missing keys. The file is read once and written once,
// every addition made in memory, so the time follows the file's size, not its size times the
// number of keys added.
//
// Goal: under 300 ms, as a start that adds nothing.
//
// Each run makes its folder before timing and removes it afterwards; each timed load finds
// the older file again (written while the timer is paused).
#include <benchmark/benchmark.h>

#include <string>

#include "benchmarks/Goals.h"
#include "benchmarks/SettingsFiles.h"
#include "data/PhoneSettings.h"

namespace {

constexpr double kFirstStartGoalMs = 300.0;
constexpr size_t kFirstStartFileBytes = 10u << 20;

// The [Features] keys an older file lacks: those later versions added.
constexpr const char* kKeysOfLaterVersions[] = {"Scratches", "ScratchAmount", "ScratchLook", "Blood",
                                               "BloodSeconds", "SlowPages", "Signal"};

// The default file as an older version left it, grown past 10 MB; empty when the default
// file is not as expected.
std::string OlderTenMegabyteFile(const std::string& folder) {
  PhoneSettings::Load(folder);
  std::string text = benchsupport::ReadWhole(folder + PhoneSettings::kFileName);
  for (const char* key : kKeysOfLaterVersions) {
    const size_t at = text.find(std::string("\r\n") + key + "=");
    if (at == std::string::npos) return {};
    text.erase(at + 2, text.find("\r\n", at + 2) - at);
  }
  return benchsupport::GrowContacts(text, kFirstStartFileBytes) ? text : std::string();
}

void SettingsFirstStartTenMegabyteFile(benchmark::State& state) {
  const benchsupport::SettingsFolder made("ostrelle-first-start-bench");
  const std::string& folder = made.path;
  if (folder.empty()) {
    state.SkipWithError("no folder for the settings file");
    return;
  }
  const std::string path = folder + PhoneSettings::kFileName;
  const std::string older = OlderTenMegabyteFile(folder);
  if (older.empty()) {
    state.SkipWithError("the default file is not as this case expects");
  } else {
    for (auto _ : state) {
      state.PauseTiming();
      const bool written = benchsupport::WriteWhole(path, older);
      state.ResumeTiming();
      if (!written) {
        state.SkipWithError("the older file could not be written");
        break;
      }
      PhoneSettings::Load(folder);
      benchmark::DoNotOptimize(PhoneSettings::Get().contacts.data());
    }
    const std::string after = benchsupport::ReadWhole(path);
    if (after.find("\r\nSignal=1\r\n") == std::string::npos) state.SkipWithError("the start added no Signal key");
    benchsupport::Goal(state, kFirstStartGoalMs * 1000.0);
    state.counters["file bytes"] = static_cast<double>(older.size());
  }
}
BENCHMARK(SettingsFirstStartTenMegabyteFile)->Unit(benchmark::kMillisecond);

}  // namespace
