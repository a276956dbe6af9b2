// The player's changes reach the disk without another save of the player's: a whole session
// of the phone whose user folder is read-only for a while (a sync tool's lock, a backup, a
// scan), in which a text arrives and a note is written. The frame update tries the save again
// every few seconds, and once more as the game closes; the log says when saving first fails,
// when it works again, and what a game closed meanwhile lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "host/WindowMessages.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/shell/SignalModel.h"
#include "sim/SimGame.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"
#include "tests/native/phone/shell/PhoneSession.h"

namespace UnsavedChangesTests {
namespace {

using FileCall = sim::SimProcess::FileCall;
using testsupport::LinesBeginning;
using testsupport::PhoneSession;
using testsupport::ReadFile;

constexpr uint64_t kFramesASecond = 30;  // the simulated game's frames of 33 ms

const std::string kText = "Meet me at the Ten Green Bottles";
const std::string kNote = "Buy a suit before the meeting";

// The data file as the phone names it, and as the test reads it.
std::string PhonesPath() { return PhoneStore::Get().path; }
std::string FileOf(PhoneSession& s) { return ReadFile(s.game.Process().UserDir() + "/ostrelle-phone.dat"); }

// The user folder read-only, or writable again: every save's new file is refused there as
// Windows refuses it ("access denied").
void ReadOnly(sim::SimGame& game, bool readOnly) {
  game.Process().FailFileCalls(FileCall::OpenToWrite, PhonesPath() + ".new", readOnly ? EACCES : 0);
}

int Tries(PhoneSession& s) {
  return s.game.Process().FileCallsMade(FileCall::OpenToWrite, PhonesPath() + ".new");
}

// What the player does while the folder is read-only: a text arrives and a note is written,
// each saved at once, as the apps do.
void TextAndNote() {
  ASSERT_TRUE(SignalModel::HasSignal());
  MessagesApp::ReceiveText("5550101", kText);
  NotesApp::Save({kNote});
}

bool HoldsTextAndNote(const std::string& file) {
  return file.find("\t" + kText + "\n") != std::string::npos &&
         file.find("store\tnote.0\t" + kNote + "\n") != std::string::npos;
}

// The session past its first frame (the store loaded), the folder read-only, the text and the
// note made and their saves failed; the frame they were made on.
uint64_t ChangesWhileReadOnly(PhoneSession& s) {
  s.PlayTo(2);
  ReadOnly(s.game, true);
  TextAndNote();
  EXPECT_GE(Tries(s), 2) << "the text's saves and the note's";
  return s.game.FrameCount();
}

// The folder read-only for 20 s, then writable: the next try, a few seconds on and with no
// save by the player, writes both; the next start reads them. The log tells the first
// failure once for every try alike, and the save that works again.
TEST(UnsavedChanges, ATextAndANoteMadeWhileTheFolderIsReadOnlyAreSavedOnceItIsWritable) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    const uint64_t made = ChangesWhileReadOnly(s);
    const int madeTries = Tries(s);
    s.PlayTo(made + 20 * kFramesASecond);
    EXPECT_EQ(Tries(s), madeTries + 3) << "three tries in 20 s: at 5, 10 and 15 s from the note's save";
    EXPECT_FALSE(HoldsTextAndNote(FileOf(s)));
    const std::string path = PhonesPath();
    EXPECT_EQ(LinesBeginning(s.Log(), "phone: cannot write "), 1);
    EXPECT_TRUE(testsupport::LogHasInOrder(
        s.Log(), {"phone: cannot write " + path + ".new (13) - not saved, and the file at the name is untouched; "
                  "the phone tries again every 5 s and as the game closes"}));

    ReadOnly(s.game, false);
    s.PlayTo(made + 26 * kFramesASecond);
    EXPECT_TRUE(HoldsTextAndNote(FileOf(s)));
    EXPECT_EQ(LinesBeginning(s.Log(), "phone: " + path + " is saved again - "), 1);
    const int tries = Tries(s);
    s.PlayTo(made + 40 * kFramesASecond);
    EXPECT_EQ(Tries(s), tries) << "nothing more to try";

    // The next start.
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    const PhoneStore& store = PhoneStore::Get();
    ASSERT_FALSE(store.messages.empty());
    EXPECT_EQ(store.messages.back().text, kText);
    EXPECT_EQ(store.values.at("note.0"), kNote);
  });
}

// The game closes while the changes are not on the disk: its window tells the phone, which
// tries once more. Writable by then, the text and the note are saved; still read-only, one
// line says what is lost, once, however many closing messages come. A session's end called
// off tries nothing.
TEST(UnsavedChanges, TheGameClosingTriesOnceMoreAndSaysWhatIsLost) {
  const struct {
    const char* name;
    bool writable;                           // the folder writable again as the game closes
    std::vector<sim::WindowMessage> closing;  // what the game's window hears
    int tries;                               // the tries they make
    bool saved;
  } cases[] = {
      {"writable again, the window destroyed", true, {{WindowMessage::Destroy, 0, 0}}, 1, true},
      {"writable again, Windows ending the session", true, {{WindowMessage::EndSession, 1, 0}}, 1, true},
      {"still read-only, closed and destroyed", false,
       {{WindowMessage::Close, 0, 0}, {WindowMessage::Destroy, 0, 0}}, 2, false},
      {"a session's end called off", true, {{WindowMessage::EndSession, 0, 0}}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      PhoneSession s;
      const uint64_t made = ChangesWhileReadOnly(s);
      s.PlayTo(made + 2 * kFramesASecond);  // before the first try
      const int before = Tries(s);
      if (c.writable) ReadOnly(s.game, false);
      for (const sim::WindowMessage& message : c.closing) s.game.Input().Send(message.message, message.wParam, 0);
      EXPECT_EQ(Tries(s) - before, c.tries);
      EXPECT_EQ(HoldsTextAndNote(FileOf(s)), c.saved);
      const std::string path = PhonesPath();
      EXPECT_EQ(LinesBeginning(s.Log(), "phone: " + path + " is saved again - "), c.saved ? 1 : 0);
      const int lost = LinesBeginning(s.Log(), "phone: cannot save " + path + " as the game closes - the changes since "
                                               "saving first failed, at ");
      EXPECT_EQ(lost, c.writable ? 0 : 1);
      if (lost) {
        EXPECT_TRUE(s.Log().back().ends_with(", are lost; the file at the name is as it was before that save"))
            << s.Log().back();
      }
    });
  }
}

}  // namespace
}  // namespace UnsavedChangesTests
