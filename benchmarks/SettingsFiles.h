// What the settings benchmarks share: a folder of the run's own and whole files in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace benchsupport {

// A folder of the run's own under TMPDIR ("NAME-XXXXXX"), removed with everything in it at
// the end; its path ends in '/', and is empty when none could be made.
struct SettingsFolder {
  std::string path;
  explicit SettingsFolder(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    path = std::string(base && *base ? base : "/tmp") + "/" + name + "-XXXXXX";
    path = mkdtemp(path.data()) ? path + '/' : std::string();
  }
  ~SettingsFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace benchsupport
