// ostrelle-file-local-names --root <checkout> <target>=<unity folder>...
//   or: ostrelle-file-local-names --root <checkout> --files <target> <source>...
//   or: ostrelle-file-local-names --root <checkout> --names <source>...
// Checks that each target's batched sources keep their file-local names to themselves
// (tools/names/FileLocalNames.h): the sources are those CMake batches, read from the unity
// sources in the target's Unity folder, or given from the root. Prints one line a problem,
// naming the files and the name, then a summary; exits 1 when there was a problem, 2 when
// the arguments or the batches cannot be read. --names lists what the check reads as each
// source's file-local names, to see why it says what it says.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/names/FileLocalNames.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: ostrelle-file-local-names --root <checkout> <target>=<unity folder>...\n"
               "       ostrelle-file-local-names --root <checkout> --files <target> <source>...\n"
               "       ostrelle-file-local-names --root <checkout> --names <source>...\n");
  return 2;
}

int ListNames(const std::filesystem::path& root, const std::vector<std::string>& sources) {
  int status = 0;
  for (const std::string& source : sources) {
    std::ifstream in(root / source, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    FileLocalNames::Scanned scanned;
    FileLocalNames::FileNames names;
    std::string error;
    if (!in || !FileLocalNames::Scan(content, scanned, error) || !FileLocalNames::ReadNames(scanned.tokens, names, error)) {
      std::printf("%s: cannot be read%s%s\n", source.c_str(), error.empty() ? "" : ", ", error.c_str());
      status = 1;
      continue;
    }
    for (const FileLocalNames::Declared& d : names.names) {
      if (!d.fileLocal) continue;
      std::printf("%s:%d %s%s%s\n", source.c_str(), d.line, d.scope.c_str(), d.scope.empty() ? "" : "::", d.name.c_str());
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "--root") return Usage();
  const std::filesystem::path root = argv[2];
  if (std::string(argv[3]) == "--names") return ListNames(root, std::vector<std::string>(argv + 4, argv + argc));
  std::vector<std::pair<std::string, std::vector<std::string>>> targets;
  if (std::string(argv[3]) == "--files") {
    if (argc < 6) return Usage();
    targets.push_back({argv[4], std::vector<std::string>(argv + 5, argv + argc)});
  } else {
    for (int i = 3; i < argc; ++i) {
      const std::string argument = argv[i];
      const size_t equals = argument.find('=');
      if (equals == std::string::npos || equals == 0) return Usage();
      std::vector<std::string> files;
      std::string error;
      if (!FileLocalNames::ReadBatches(argument.substr(equals + 1), root.string(), files, error)) {
        std::fprintf(stderr, "file-local names: %s: %s\n", argument.substr(0, equals).c_str(), error.c_str());
        return 2;
      }
      targets.push_back({argument.substr(0, equals), files});
    }
  }
  const FileLocalNames::ReadFile read = [&](const std::string& path) -> std::optional<std::string> {
    const std::filesystem::path file = root / path;
    std::error_code failed;
    if (!std::filesystem::is_regular_file(file, failed)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return std::nullopt;
    return text.str();
  };
  size_t problems = 0;
  int files = 0, names = 0;
  for (const auto& [target, sources] : targets) {
    const FileLocalNames::Outcome outcome = FileLocalNames::CheckTarget(target, sources, read);
    for (const std::string& problem : outcome.problems) std::printf("file-local names: %s\n", problem.c_str());
    problems += outcome.problems.size();
    files += outcome.files;
    names += outcome.names;
  }
  if (problems > 0) {
    std::printf("file-local names: %zu problems in the batched sources of %zu targets\n", problems, targets.size());
    return 1;
  }
  std::printf("file-local names: %d batched sources of %zu targets, %d file-local names, each its file's own\n", files,
              targets.size(), names);
  return 0;
}
