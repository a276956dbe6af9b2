// Reading "ostrelle-phone.ini" at start-up, the whole of PhoneSettings::Load: the file as a
// first start writes it, and the same file grown to 10 MB by a [Contacts] section a player
// pasted a phone book into. The file is read and parsed once and every key answered from
// that parse, so the time follows the file's size, not its size times the number of keys.
//
// Goals: the default file in under 2 ms, the 10 MB file in under 300 ms.
//
// Each run makes its folder and its file before timing and removes them afterwards: the
// benchmarks hold whether they run alone, together or repeated.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "benchmarks/Goals.h"
#include "benchmarks/SettingsFiles.h"
#include "data/PhoneSettings.h"

namespace {

constexpr double kDefaultFileGoalMs = 2.0;
constexpr double kTenMegabyteFileGoalMs = 300.0;
constexpr size_t kTenMegabytes = 10u << 20;

// Loads the folder's settings until the state stops: a first start writes the default file
// (and its [Apps] migration) before timing begins, so every timed load only reads. Every
// load must have read the file's contacts, as many as the first one did (the record is put
// back to its defaults, which hold none, before the loads).
void TimeLoads(benchmark::State& state, const benchsupport::SettingsFolder& folder, double goalMs) {
  if (folder.path.empty()) {
    state.SkipWithError("no folder for the settings file");
    return;
  }
  PhoneSettings::Load(folder.path);
  const size_t contacts = PhoneSettings::Get().contacts.size();
  const uintmax_t size = std::filesystem::file_size(folder.path + PhoneSettings::kFileName);
  PhoneSettings::Reset();
  uint64_t read = 0;
  for (auto _ : state) {
    PhoneSettings::Load(folder.path);
    read += PhoneSettings::Get().contacts.size();
  }
  benchsupport::Goal(state, goalMs * 1000.0);
  state.counters["file bytes"] = static_cast<double>(size);
  state.counters["contacts"] = static_cast<double>(contacts);
  if (contacts == 0 || read != contacts * static_cast<uint64_t>(state.iterations())) {
    state.SkipWithError("a load did not read the file's contacts");
  }
}

void SettingsLoadDefaultFile(benchmark::State& state) {
  const benchsupport::SettingsFolder folder("ostrelle-settings-bench");
  TimeLoads(state, folder, kDefaultFileGoalMs);
}
BENCHMARK(SettingsLoadDefaultFile)->Unit(benchmark::kMillisecond);

void SettingsLoadTenMegabyteFile(benchmark::State& state) {
  const benchsupport::SettingsFolder folder("ostrelle-settings-bench");
  if (!folder.path.empty()) {
    // The default file, its [Contacts] section grown past 10 MB with the line ends the file
    // has: far past the 64 KiB the section reader takes, so most of it is cut.
    PhoneSettings::Load(folder.path);
    const std::string path = folder.path + PhoneSettings::kFileName;
    std::string text = benchsupport::ReadWhole(path);
    if (!benchsupport::GrowContacts(text, kTenMegabytes)) {
      state.SkipWithError("the default file has no [Contacts] section");
      return;
    }
    benchsupport::WriteWhole(path, text);
  }
  TimeLoads(state, folder, kTenMegabyteFileGoalMs);
}
BENCHMARK(SettingsLoadTenMegabyteFile)->Unit(benchmark::kMillisecond);

}  // namespace
