// What the settings benchmarks share: a folder of the run's own, whole files in it and the
// phone book that grows a file to 10 MB.
#pragma once

#include <cstdio>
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

// A player's phone book pasted into the file's [Contacts] section, grown past `bytes` with
// the file's own line ends; false when the text has no such section.
inline bool GrowContacts(std::string& text, size_t bytes) {
  const std::string header = "[Contacts]\r\n";
  const size_t at = text.find(header);
  if (at == std::string::npos) return false;
  std::string book;
  book.reserve(bytes + 64);
  char line[64];
  for (unsigned i = 0; book.size() < bytes; ++i) {
    const int length = std::snprintf(line, sizeof line, "Caller %07u=555-%04u, hud:radar_girlfriend\r\n", i, i % 10000);
    book.append(line, static_cast<size_t>(length));
  }
  text.insert(at + header.size(), book);
  return true;
}

}  // namespace benchsupport
