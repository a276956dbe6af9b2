// The log: its file, header and lines. Each test is a game process of its own, because the
// log opens once per process.
#include <regex>
#include <thread>

#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::ReadFile;
using testsupport::InFolder;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {


TEST(Log, HeaderThenStampedLines) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    // A fixed time makes the whole file predictable. The single digits 9, 5 and 7 also check the
    // zero padding in the header and the line stamp.
    game.Clock().SetLocalTime({2026, 12, 14, 9, 5, 7});
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    Log::Print("phone: key %d, height %.2f, %s side", 80, 0.5, "right");
    EXPECT_EQ(ReadFile(dir / "ostrelle-phone.log"),
              "Ostrelle phone - started 2026-12-14 09:05:07\n\n"
              "[09:05:07] phone: key 80, height 0.50, right side\n");
  });
}

TEST(Log, NullNamesTakeTheFamilyDefaults) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open(nullptr, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves out the start time, which is not set here.
    EXPECT_EQ(ReadFile(dir / "holtmere-client.log").rfind("Holtmere client component - started ", 0), 0u);
  });
}

TEST(Log, KeepsThePreviousRunUnderItsSecondName) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    // Both files exist before the log opens, so Open has to replace an existing second name, not
    // just rename onto a free one.
    WriteFile(dir / "ostrelle-phone.log", "the last run\n");
    WriteFile(dir / "ostrelle-phone.previous.log", "the run before\n");
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    Log::Print("phone: this run");
    // Only one earlier run is kept: the text of the run before that is gone.
    EXPECT_EQ(ReadFile(dir / "ostrelle-phone.previous.log"), "the last run\n");
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"), std::vector<std::string>{"phone: this run"});
  });
}

TEST(Log, DropsLinesBeforeItOpensAndIgnoresASecondOpen) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    // A line printed this early is dropped, not held back and written once the log opens.
    Log::Print("phone: too early");
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    Log::Open("other.log", "Other");
    Log::Print("phone: in time");
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"), std::vector<std::string>{"phone: in time"});
    EXPECT_FALSE(std::filesystem::exists(dir / "other.log"));
  });
}

TEST(Log, WritesALongMessageWhole) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    // Far longer than a typical fixed line buffer. The bar after it in the format shows that the
    // end of the message arrived too.
    const std::string longText(100000, 'x');
    Log::Print("web: %s|", longText.c_str());
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"), std::vector<std::string>{"web: " + longText + "|"});
  });
}

TEST(Log, LinesFromManyThreadsStayWhole) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 250; ++i) Log::Print("thread %d: line %d of a message that is not short", t, i);
      });
    }
    // All writers must be done before the file is read, or lines could still be on their way.
    for (std::thread& thread : threads) thread.join();
    const std::vector<std::string> messages = LogMessages(dir / "ostrelle-phone.log");
    // Four threads with 250 lines each; a lost or split line would change the count.
    ASSERT_EQ(messages.size(), 1000u);
    const std::regex whole("thread [0-3]: line [0-9]+ of a message that is not short");
    // The pattern has to match the entire message, so two lines run together fail. The order
    // between threads is left open.
    for (const std::string& message : messages) EXPECT_TRUE(std::regex_match(message, whole)) << message;
  });
}

}  // namespace
