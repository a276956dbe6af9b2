// The suite's main: GoogleTest's, able to run one of two parts of the suite.
//
// A test body run in a fresh process (InFreshProcess) is forked from the test program as it
// stands. Under the sanitizers the leak check at the end of such a body walks every heap
// block the program ever made and scans every pointer the parent holds: a parent that has
// run hundreds of tests in its own process makes each forked body several times slower.
// So ctest runs the suite in two parts, each in processes of its own:
//   OSTRELLE_SUITE_PART=forking  the tests of the files that fork a fresh process for a body;
//   OSTRELLE_SUITE_PART=resident every other test.
// Together they are the whole suite, each test in one of them (the suite_parts test checks
// it). A file forks when its text calls InFreshProcess or OSTRELLE_EXPECT_IN_FRESH_PROCESS; the files
// are read when the program starts, so a change to a test file counts at its next run.
// Without the variable the program runs what GoogleTest's own flags select, as always. With
// it, a --gtest_filter narrows the part further.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace {

// A test's file as the compiler named it: absolute, or relative to where it compiled (a
// compiler cache makes paths relative); found in the source tree either way.
bool FileForks(const std::string& compiled) {
  const std::string tests = "tests/native/";
  const size_t at = compiled.rfind(tests);
  const std::string path = at == std::string::npos ? compiled : std::string(OSTRELLE_SOURCE_DIR) + "/" + compiled.substr(at);
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  return text.find("InFreshProcess(") != std::string::npos || text.find("IN_FRESH_PROCESS(") != std::string::npos;
}

// GoogleTest's filter: positive patterns, then after a '-' negative ones, ':' between them.
bool MatchesAny(const std::string& name, std::string_view patterns) {
  while (!patterns.empty()) {
    const size_t end = patterns.find(':');
    const std::string pattern(patterns.substr(0, end));
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
    if (end == std::string_view::npos) break;
    patterns.remove_prefix(end + 1);
  }
  return false;
}

bool PassesFilter(const std::string& name, const std::string& filter) {
  const size_t dash = filter.find('-');
  const std::string_view positive = std::string_view(filter).substr(0, dash);
  const bool in = positive.empty() ? true : MatchesAny(name, positive);
  return in && (dash == std::string::npos || !MatchesAny(name, std::string_view(filter).substr(dash + 1)));
}

// Narrows GoogleTest's filter to the tests of one part: false when the part is unknown.
bool SelectPart(const std::string& part) {
  if (part != "forking" && part != "resident") return false;
  const bool wantForking = part == "forking";
  const std::string filter = GTEST_FLAG_GET(filter);
  std::map<std::string, bool> forks;
  std::string selected;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(t);
      auto known = forks.find(test.file());
      if (known == forks.end()) known = forks.emplace(test.file(), FileForks(test.file())).first;
      const std::string name = std::string(test.test_suite_name()) + "." + test.name();
      if (known->second != wantForking || !PassesFilter(name, filter)) continue;
      if (!selected.empty()) selected += ':';
      selected += name;
    }
  }
  // No test at all: a pattern that names none, as GoogleTest says for an empty selection.
  GTEST_FLAG_SET(filter, selected.empty() ? std::string("-*") : selected);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const char* part = std::getenv("OSTRELLE_SUITE_PART"); part && *part) {
    if (!SelectPart(part)) {
      std::fprintf(stderr, "OSTRELLE_SUITE_PART must be forking or resident, not %s\n", part);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
