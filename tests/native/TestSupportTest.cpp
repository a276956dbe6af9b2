// The fresh-process runner's verdict (TestSupport.h): a body passes only when its process
// came to the body's end and ended well. A body that leaves its process early, with an
// exit status of 0 or not, has not run its last lines and fails.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/native/TestSupport.h"

namespace {

struct FreshProcessEnding {
  const char* name;
  void (*body)();
  bool passes;
  const char* says;  // a part of the verdict's message
};

TEST(FreshProcessVerdict, ABodyThatEndsEarlyFails) {
  if (const char* in = std::getenv("OSTRELLE_TRY_IN_PROCESS"); in && *in == '1') {
    GTEST_SKIP() << "the bodies would end this process";
  }
  const FreshProcessEnding cases[] = {
      {"comes to its end", [] {}, true, ""},
      {"leaves by _exit(0) before its end", [] { _exit(0); }, false, "ended before the end of its body"},
      {"leaves by exit(0) before its end", [] { std::exit(0); }, false, "ended before the end of its body"},
      {"leaves by _exit(3)", [] { _exit(3); }, false, "failed (wait status 768)"},
  };
  for (const FreshProcessEnding& c : cases) {
    const ::testing::AssertionResult verdict = testsupport::InFreshProcess(c.body);
    EXPECT_EQ(static_cast<bool>(verdict), c.passes) << c.name;
    EXPECT_NE(std::string(verdict.message()).find(c.says), std::string::npos) << c.name << ": " << verdict.message();
  }
}

}  // namespace
