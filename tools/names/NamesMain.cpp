// ostrelle-file-local-names --root <checkout> [--stamp <file> --depfile <file>] <target>=<unity folder>...
//   or: ostrelle-file-local-names --root <checkout> --files <target> <source>...
//   or: ostrelle-file-local-names --root <checkout> --names <source>...
// Checks that each target's batched sources keep their file-local names to themselves
// (tools/names/FileLocalNames.h): the sources are those CMake batches, read from the unity
// sources in the target's Unity folder, or given from the root. Prints one line a problem,
// naming the files and the name, then a summary; exits 1 when there was a problem, 2 when
// the arguments or the batches cannot be read. --names lists what the check reads as each
// source's file-local names (its own macros expanded), to see why it says what it says.
// As a step of the build: --stamp is written when every target passed (and removed when
// one did not), and --depfile names, for make, every file the check read (the unity sources,
// the batched sources, the project's headers they include), so the step runs again when one
// changes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/names/FileLocalNames.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: ostrelle-file-local-names --root <checkout> [--stamp <file> --depfile <file>] "
               "<target>=<unity folder>...\n"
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
    if (!in || !FileLocalNames::Scan(content, scanned, error) ||
        !FileLocalNames::ReadExpandedNames(scanned, {}, names, error)) {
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

// A path as make reads it in a rule: its blanks escaped.
std::string MakeWord(const std::string& path) {
  std::string word;
  for (char c : path) {
    if (c == ' ' || c == '#') word += '\\';
    if (c == '$') word += '$';
    word += c;
  }
  return word;
}

bool WriteDepfile(const std::string& depfile, const std::string& stamp, const std::set<std::string>& read) {
  std::ofstream out(depfile, std::ios::binary | std::ios::trunc);
  out << MakeWord(stamp) << ":";
  for (const std::string& path : read) out << " \\\n  " << MakeWord(path);
  out << "\n";
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[1]) != "--root") return Usage();
  const std::filesystem::path root = argv[2];
  int at = 3;
  std::string stamp, depfile;
  while (at + 1 < argc && (std::string(argv[at]) == "--stamp" || std::string(argv[at]) == "--depfile")) {
    (std::string(argv[at]) == "--stamp" ? stamp : depfile) = std::filesystem::absolute(argv[at + 1]).string();
    at += 2;
  }
  if (at >= argc || stamp.empty() != depfile.empty()) return Usage();
  // The stamp goes first: whatever follows, the step is not done until it is written again.
  std::error_code ignored;
  if (!stamp.empty()) std::filesystem::remove(stamp, ignored);
  if (std::string(argv[at]) == "--names") return ListNames(root, std::vector<std::string>(argv + at + 1, argv + argc));
  std::vector<std::pair<std::string, std::vector<std::string>>> targets;
  std::set<std::string> read;  // absolute paths
  if (std::string(argv[at]) == "--files") {
    if (argc < at + 3) return Usage();
    targets.push_back({argv[at + 1], std::vector<std::string>(argv + at + 2, argv + argc)});
  } else {
    for (int i = at; i < argc; ++i) {
      const std::string argument = argv[i];
      const size_t equals = argument.find('=');
      if (equals == std::string::npos || equals == 0) return Usage();
      std::vector<std::string> files, batches;
      std::string error;
      if (!FileLocalNames::ReadBatches(argument.substr(equals + 1), root.string(), files, batches, error)) {
        std::fprintf(stderr, "file-local names: %s: %s\n", argument.substr(0, equals).c_str(), error.c_str());
        return 2;
      }
      for (const std::string& batch : batches) read.insert(std::filesystem::absolute(batch).lexically_normal().string());
      targets.push_back({argument.substr(0, equals), files});
    }
  }
  const FileLocalNames::ReadFile readFile = [&](const std::string& path) -> std::optional<std::string> {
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
    const FileLocalNames::Outcome outcome = FileLocalNames::CheckTarget(target, sources, readFile);
    for (const std::string& problem : outcome.problems) std::printf("file-local names: %s\n", problem.c_str());
    problems += outcome.problems.size();
    files += outcome.files;
    names += outcome.names;
    for (const std::string& path : outcome.read) read.insert(std::filesystem::absolute(root / path).lexically_normal().string());
  }
  if (!depfile.empty() && !WriteDepfile(depfile, stamp, read)) {
    std::fprintf(stderr, "file-local names: cannot write %s\n", depfile.c_str());
    return 2;
  }
  if (problems > 0) {
    std::printf("file-local names: %zu problems in the batched sources of %zu targets\n", problems, targets.size());
    return 1;
  }
  std::printf("file-local names: %d batched sources of %zu targets, %d file-local names, each its file's own\n", files,
              targets.size(), names);
  if (!stamp.empty() && !std::ofstream(stamp, std::ios::binary | std::ios::trunc).flush()) {
    std::fprintf(stderr, "file-local names: cannot write %s\n", stamp.c_str());
    return 2;
  }
  return 0;
}
