// A data file may hold any number of texts until the first text of the session drops the
// oldest: no frame may cost more for them. Counted by the texts the index of the texts looks
// at (MessageIndex::TextsLooked): a still frame of the home screen, the Text list, a thread,
// the Notes list and the note editor looks at as many with 128 texts in the store as with
// 50,000, and a text received, read or sent or a conversation deleted costs the texts it
// changed, not all of them.
// And shown on the screen: texts changed where they stand and not saved, which a frame
// reading every text would show, change nothing drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "benchmarks/ReadWatch.h"
#include "data/MessageIndex.h"
#include "data/PhoneStore.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/SettingsApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CallGame;

namespace {

constexpr const char* kLookedThread = "5550142";
constexpr size_t kLookedThreadTexts = 24;

// total texts: the thread's 24 spread among texts of 200 other numbers, the last 20 of
// those unread and incoming; saved, as a file read at the start is.
void StoreOfTexts(size_t total) {
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  messages.clear();
  const size_t every = total / kLookedThreadTexts;
  char number[16];
  for (size_t i = 0; i < total; ++i) {
    TextMessage text;
    if (i % every == every - 1 && i / every < kLookedThreadTexts) {
      text.number = kLookedThread;
      text.text = "Meet me at the Ten Green Bottles, text " + std::to_string(i);
      text.outgoing = i % 2 == 0;
    } else {
      std::snprintf(number, sizeof number, "555%04zu", 1000 + i * 7 % 200);
      text.number = number;
      text.text = "the van is outside";
      text.outgoing = false;
      text.read = i + 20 < total;
    }
    text.delivered = true;
    messages.push_back(std::move(text));
  }
  PhoneStore::Save();
}

struct LookedScreen {
  const char* name;
  ScreenId id;
};

const LookedScreen kLookedScreens[] = {
    {"the home screen", ScreenId::Home},          {"the Text list", ScreenId::Messages},
    {"a thread of 24", ScreenId::Conversation},   {"the Notes list", ScreenId::Notes},
    {"the note editor", ScreenId::NoteEditor},
};

// The screen drawn still, warm; the texts its next frame looks at.
uint64_t StillFrameLooks(CallGame& g, const LookedScreen& screen) {
  g_phone.screen = screen.id;
  g_messages.conversationNumber = kLookedThread;
  g_notes.noteIndex = -1;
  g_notes.noteText = "Milk\nEggs";
  for (int i = 0; i < 3; ++i) g.Draw();
  const uint64_t before = MessageIndex::TextsLooked();
  g.Draw();
  return MessageIndex::TextsLooked() - before;
}

// And the count is what the frame read of the store's texts: the 50,000 records lie side by
// side, and the frame touches the pages of those the index looked at (a record may lie across
// two) and no other, by the processor's account (ReadWatch::WatchPhoneTexts). Code that goes
// through the store's texts itself (a badge counting the unread) reads them where the index's
// count does not see.
TEST(TextsLooked, AStillFrameLooksAtAsManyTextsWithFiftyThousandAsWith128) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    for (const LookedScreen& screen : kLookedScreens) {
      std::vector<uint64_t> looked;
      for (const size_t total : {size_t{128}, size_t{50000}}) {
        StoreOfTexts(total);
        looked.push_back(StillFrameLooks(g, screen));
      }
      EXPECT_EQ(looked[0], looked[1]) << screen.name;
      // At most what the screen shows: the list's rows (480 - 64 high, 64 each, and one cut at
      // each edge); none elsewhere (a thread's bubbles, laid out once, hold what it draws).
      const uint64_t most = screen.id == ScreenId::Messages ? 8 : 0;
      EXPECT_LE(looked[1], most) << screen.name;
      const ReadWatch::PhoneTextsRead read = ReadWatch::WatchPhoneTexts([&g] { g.Draw(); });
      ASSERT_TRUE(read.watched);
      EXPECT_LE(read.touched, read.counted) << screen.name << ": touched " << read.touched << " bytes of the texts";
    }
  });
}

// Each change made on the screen where it shows, in a store of 128 (at the bound: a text
// stored drops the oldest) and of 50,000 read from a file; the looks at the texts it touched.
struct LookedChange {
  const char* name;
  ScreenId screen;
  size_t total;
  size_t touched;
  void (*make)();
};

const LookedChange kLookedChanges[] = {
    {"a text received, on the Text list, at the bound", ScreenId::Messages, 128, 1,
     [] { MessagesApp::ReceiveText("5551009", "Where are you?"); }},
    {"a text received, on the home screen, at the bound", ScreenId::Home, 128, 1,
     [] { MessagesApp::ReceiveText("5551009", "Where are you?"); }},
    // The index takes it, and the thread lays it out.
    {"a text sent, in the thread, at the bound", ScreenId::Conversation, 128, 2,
     [] {
       g_messages.composeText = "On my way";
       MessagesApp::Send(kLookedThread);
     }},
    // The last 20 texts are of 20 numbers, one each: 5551193, the last, has one unread.
    {"a conversation read, on the home screen, among 50,000", ScreenId::Home, 50000, 1,
     [] { MessagesApp::MarkRead("5551193"); }},
    {"a conversation read, on the Text list, among 50,000", ScreenId::Messages, 50000, 1,
     [] { MessagesApp::MarkRead("5551193"); }},
};

TEST(TextsLooked, AChangeCostsTheTextsItTouched) {
  for (const LookedChange& c : kLookedChanges) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&c] {
      CallGame g({}, false);
      StoreOfTexts(c.total);
      const uint64_t still = StillFrameLooks(g, {c.name, c.screen});
      const uint64_t before = MessageIndex::TextsLooked();
      c.make();
      g.Draw();
      const uint64_t changed = MessageIndex::TextsLooked() - before;
      const uint64_t after = StillFrameLooks(g, {c.name, c.screen});
      // The frame after looks at what a still frame does (a thread one text longer).
      EXPECT_LE(changed, std::max(still, after) + c.touched);
      EXPECT_EQ(PhoneStore::Get().messages.size(), c.total);
    });
  }
}

// A conversation deleted on the Text list, its first row's Delete tapped: the frame of the tap
// looks at the rows it drew and the texts it dropped, and the frame after it at what a still
// frame of the list does, with 128 texts as with 50,000: the app tells the index what it
// deleted, where a plain save would have it built anew from every text.
TEST(TextsLooked, TheFrameAfterAConversationIsDeletedLooksAtNoMoreThanAStillFrame) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    std::vector<uint64_t> afterDeleting;
    for (const size_t total : {size_t{128}, size_t{50000}}) {
      SCOPED_TRACE(total);
      StoreOfTexts(total);
      const uint64_t still = StillFrameLooks(g, kLookedScreens[1]);
      g_phone.listEditMode = true;
      g.Draw();
      const std::string newest = MessageIndex::ConversationAt(0).number;
      const size_t dropped = MessageIndex::Find(newest)->Count();
      const uint64_t before = MessageIndex::TextsLooked();
      g.Draw(testsupport::Tap(270, 64 + 27));
      const uint64_t after = MessageIndex::TextsLooked();
      EXPECT_EQ(after - before, still + dropped);
      g.Draw();
      afterDeleting.push_back(MessageIndex::TextsLooked() - after);
      EXPECT_EQ(afterDeleting.back(), still);
      EXPECT_EQ(MessageIndex::Find(newest), nullptr);
      EXPECT_EQ(PhoneStore::Get().messages.size(), total - dropped);
      g_phone.listEditMode = false;
    }
    EXPECT_EQ(afterDeleting[0], afterDeleting[1]);
  });
}

// The saves of the other apps - a setting's, a call's, a contact's, a note's, an alarm's -
// say they changed no text: the frame after each looks at as many texts as a still frame,
// with 128 texts as with 50,000, on each screen drawn from them. A save that does not say so
// after a text was changed where it stands is seen: the frame after it looks at every text.
TEST(TextsLooked, AFrameAfterASaveOfAnotherAppLooksAtNoMoreThanAStillFrame) {
  const struct {
    const char* name;
    void (*save)();
    bool texts;  // the save changed a text
  } saves[] = {
      {"a setting's", [] { SettingsApp::SetStoreFlag("autobright", !PhoneShell::StoreFlag("autobright", true)); },
       false},
      {"a call's", [] { CallsApp::StartCall("5551009"); }, false},
      {"a contact's",
       [] {
         g_contacts.editName = "Ryder " + std::to_string(PhoneStore::Get().contacts.size());
         g_contacts.editNumber = "5551009";
         g_contacts.contactIndex = g_contacts.configContactIndex = -1;
         ASSERT_TRUE(ContactsApp::SaveEditor());
       },
       false},
      {"a note's", [] { NotesApp::Save({"Milk\nEggs " + std::to_string(MessageIndex::TextsLooked())}); }, false},
      {"an alarm's", [] { ClockApp::SetAlarm(static_cast<int32_t>(MessageIndex::TextsLooked() % 1440)); }, false},
      {"a text's, changed where it stands",
       [] {
         PhoneStore::Get().messages.front().text += " round the back";
         PhoneStore::Save();
       },
       true},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    OSTRELLE_IN_RESET_PROCESS([&save] {
      CallGame g({}, false);
      for (const size_t total : {size_t{128}, size_t{50000}}) {
        StoreOfTexts(total);
        for (const LookedScreen& screen : {kLookedScreens[0], kLookedScreens[1], kLookedScreens[2]}) {
          SCOPED_TRACE(testing::Message() << screen.name << ", " << total << " texts");
          const uint64_t still = StillFrameLooks(g, screen);
          save.save();
          g_phone.screen = screen.id;
          g_phone.inCall = false;
          const uint64_t before = MessageIndex::TextsLooked();
          g.Draw();
          const uint64_t after = MessageIndex::TextsLooked() - before;
          if (save.texts) {
            EXPECT_GE(after, total);
          } else {
            EXPECT_EQ(after, still);
          }
        }
      }
    });
  }
}

// The texts a frame draws from, one number's and all, drawn and listed item by item.
std::vector<std::tuple<int, std::string, float, float>> DrawnItems(const sim::DisplayList& list) {
  std::vector<std::tuple<int, std::string, float, float>> items;
  for (const sim::DrawItem& item : list.items) {
    items.emplace_back(static_cast<int>(item.op), std::string(list.Text(item)), item.x[0], item.y[0]);
  }
  return items;
}

// Texts a frame has no need to read, changed where they stand without a save (which the
// house's code always makes after such a change): a frame that still read them, as one that
// counted the unread on every frame or went through every text for a thread's did, would
// draw another badge or more bubbles.
TEST(TextsLooked, TextsAFrameDoesNotShowAreNotRead) {
  const struct {
    const char* name;
    ScreenId screen;
    void (*change)();  // the texts not shown
  } cases[] = {
      {"the home screen's badge: every text made unread and incoming", ScreenId::Home,
       [] {
         for (TextMessage& text : PhoneStore::Get().messages) text.outgoing = text.read = false;
       }},
      {"a thread: every other text given the thread's number", ScreenId::Conversation,
       [] {
         for (TextMessage& text : PhoneStore::Get().messages) text.number = kLookedThread;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&c] {
      CallGame g({}, false);
      StoreOfTexts(5000);
      StillFrameLooks(g, {c.name, c.screen});
      const auto shown = DrawnItems(g.Draw());
      ASSERT_FALSE(shown.empty());
      c.change();
      EXPECT_EQ(DrawnItems(g.Draw()), shown);
      PhoneStore::Save();  // once saved, the change shows
      EXPECT_NE(DrawnItems(g.Draw()), shown);
    });
  }
}

}  // namespace
