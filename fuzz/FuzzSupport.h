// What the fuzz targets share: a folder of their own for the readers that take a path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder of this process's own under TMPDIR (the runner points it into the build
// folder), made on first use and removed when the process ends normally. With its
// trailing slash.
inline const std::string& Folder() {
  struct Owned {
    std::string path;
    Owned() {
      const char* base = std::getenv("TMPDIR");
      path = std::string(base && *base ? base : "/tmp") + "/ostrelle-fuzz-XXXXXX";
      if (!mkdtemp(path.data())) std::abort();
      path += '/';
    }
    ~Owned() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Owned folder;
  return folder.path;
}

// Writes bytes as the file name (relative, with slashes) of the folder, making the folders
// on the way; its full path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) std::abort();
  return path;
}

// Stops the run, keeping the input, when a reader breaks a promise its header makes.
inline void Require(bool kept, const char* promise) {
  if (kept) return;
  std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
  std::abort();
}

}  // namespace fuzz
