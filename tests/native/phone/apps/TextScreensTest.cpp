// The Text app's and the Contacts app's screens one frame at a time: "Not Delivered" under
// texts nobody took, the list's Delete, the contact editor's two-tap Delete and the
// chooser filling a new message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/ThreadLayout.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CallGame;
using testsupport::DrawScreen;
using testsupport::FindText;
using testsupport::Tap;

namespace {


// What drawing the screen allocates over frames of the game.
uint64_t Allocations(CallGame& g, void (*draw)(), int frames) {
  uint64_t total = 0;
  for (int frame = 0; frame < frames; ++frame) {
    g.Frame();
    const uint64_t before = AllocationCounter::Count();
    draw();
    PhoneCanvas::FlushText();
    total += AllocationCounter::Count() - before;
  }
  return total;
}

void Sent(const char* number, const char* text) {
  g_messages.composeText = text;
  ASSERT_TRUE(MessagesApp::Send(number));
}

TEST(TextScreens, OnlyTextsNobodyTookShowNotDelivered) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    Sent("726", "a tip");
    Sent("5551234", "hi");
    g_phone.screen = ScreenId::Conversation;
    g_messages.conversationNumber = "726";
    EXPECT_EQ(FindText(DrawScreen(g, MessagesApp::Conversation), "Not Delivered"), nullptr);
    g_messages.conversationNumber = "5551234";
    EXPECT_NE(FindText(DrawScreen(g, MessagesApp::Conversation), "Not Delivered"), nullptr);
  });
}

TEST(TextScreens, DeletingTheOnlyConversationEndsEditing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    Sent("5551234", "hi");
    g_phone.screen = ScreenId::Messages;
    g_phone.listEditMode = true;
    DrawScreen(g, MessagesApp::List);
    DrawScreen(g, MessagesApp::List, Tap(270, 64 + 27));
    EXPECT_FALSE(g_phone.listEditMode);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_TRUE(PhoneStore::Get().messages.empty());
    EXPECT_NE(FindText(DrawScreen(g, MessagesApp::List), "No Messages"), nullptr);
  });
}

// Where a thread's texts were drawn, by their words: each text's lines and their places.
std::vector<std::tuple<std::string, float, float>> ThreadTextsDrawn(const sim::DisplayList& list) {
  std::vector<std::tuple<std::string, float, float>> drawn;
  for (const sim::DrawItem& item : list.items) {
    const std::string text(list.Text(item));
    if (item.op == sim::DrawOp::Text && text.starts_with("text ")) drawn.emplace_back(text, item.x[0], item.y[0]);
  }
  return drawn;
}

// Another conversation deleted while a thread was laid out: the thread's texts moved up in the
// store over the deleted ones, each named anew by the index, and the thread draws them as it
// did, laid out anew.
TEST(TextScreens, AThreadDrawsAsBeforeAfterAnotherConversationIsDeleted) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    for (int i = 0; i < 6; ++i) {
      Sent(i % 2 ? "5550001" : "5551234", i % 2 ? "the van" : ("text " + std::to_string(i)).c_str());
    }
    g_phone.screen = ScreenId::Conversation;
    g_messages.conversationNumber = "5551234";
    for (int i = 0; i < 3; ++i) DrawScreen(g, MessagesApp::Conversation, {}, 1000);
    const auto shown = ThreadTextsDrawn(DrawScreen(g, MessagesApp::Conversation, {}, 1000));
    ASSERT_EQ(shown.size(), 3u);
    MessagesApp::DeleteConversation("5550001");
    ASSERT_EQ(PhoneStore::Get().messages.size(), 3u);
    for (int i = 0; i < 3; ++i) DrawScreen(g, MessagesApp::Conversation, {}, 1000);
    EXPECT_EQ(ThreadTextsDrawn(DrawScreen(g, MessagesApp::Conversation, {}, 1000)), shown);
  });
}

TEST(ContactScreens, DeleteTakesASecondTapWithinThreeSeconds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    PhoneStore::Get().contacts = {{"Kendl", "5550004", ""}};
    g_phone.screen = ScreenId::ContactEditor;
    g_contacts.contactIndex = 0;
    g_contacts.editName = "Kendl";
    g_contacts.editNumber = "5550004";
    DrawScreen(g, ContactsApp::Editor, Tap(160, 374));
    EXPECT_NE(FindText(DrawScreen(g, ContactsApp::Editor), "Tap Again to Delete"), nullptr);
    DrawScreen(g, ContactsApp::Editor, {}, 3000);
    DrawScreen(g, ContactsApp::Editor, Tap(160, 374));  // armed again, not deleted
    EXPECT_EQ(PhoneStore::Get().contacts.size(), 1u);
    DrawScreen(g, ContactsApp::Editor, Tap(160, 374), 1000);
    EXPECT_TRUE(PhoneStore::Get().contacts.empty());
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_TRUE(PhoneStore::Get().contacts.empty());
  });
}

TEST(ContactScreens, ChoosingFillsTheNewMessage) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    PhoneStore::Get().contacts = {{"Kendl", "5550004", ""}};
    PhoneStore::Get().configContacts.clear();
    g_phone.screen = ScreenId::Contacts;
    g_phone.pickContact = true;
    g_messages.newMessageNumberFocused = true;
    EXPECT_NE(FindText(DrawScreen(g, ContactsApp::List), "Choose"), nullptr);
    DrawScreen(g, ContactsApp::List, Tap(160, 64 + 22));
    EXPECT_FALSE(g_phone.pickContact);
    EXPECT_EQ(g_messages.newMessageNumber, "5550004");
    EXPECT_FALSE(g_messages.newMessageNumberFocused) << "the keys go to the text";
  });
}

// A text of any length (a data file caps none) is a bubble far taller than the screen: the
// thread opens at its end with the lines in view drawn one a row down to its last words, as
// many for a text twice as long; and a text changed where it lies, as long as it was, is
// laid out anew once saved.
TEST(TextScreens, ALongTextShowsTheLinesInViewAndIsLaidOutAnewWhenChanged) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    PhoneStore& store = PhoneStore::Get();
    std::string words;
    while (words.size() < 100000) words += "Ryder says the stash moved from Idlewood to the docks, ";
    TextMessage text;
    text.number = "5550142";
    text.text = words + "see you at the Pig Pen";
    store.messages.push_back(text);
    g_phone.screen = ScreenId::Conversation;
    g_messages.conversationNumber = "5550142";
    // The bubble's lines drawn, top to bottom: the parts of the text the frame shows, once the
    // thread is laid out (a frame's lines at a time).
    const auto shown = [&g] {
      DrawScreen(g, MessagesApp::Conversation);
      while (!ThreadLayout::Whole()) DrawScreen(g, MessagesApp::Conversation);
      DrawScreen(g, MessagesApp::Conversation);  // a thread scrolled to its end stays there
      const sim::DisplayList list = DrawScreen(g, MessagesApp::Conversation);
      const std::string& whole = PhoneStore::Get().messages.back().text;
      std::vector<std::pair<float, std::string>> lines;
      for (const sim::DrawItem& item : list.items) {
        const std::string_view line = list.Text(item);
        if (item.op == sim::DrawOp::Text && line.size() > 2 && whole.find(line) != std::string::npos) {
          lines.emplace_back(item.y[0], line);
        }
      }
      std::sort(lines.begin(), lines.end());
      return lines;
    };
    const std::vector<std::pair<float, std::string>> lines = shown();
    ASSERT_GE(lines.size(), 15u);
    // The text's last words end its last lines (a long text's last piece breaks its lines
    // where its own wrap does).
    const auto lastWords = [](const std::vector<std::pair<float, std::string>>& shownLines) {
      return shownLines[shownLines.size() - 2].second + " " + shownLines.back().second;
    };
    EXPECT_TRUE(lastWords(lines).ends_with("see you at the Pig Pen")) << lastWords(lines);
    const float row = lines[1].first - lines[0].first;
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_FLOAT_EQ(lines[i].first - lines[i - 1].first, row) << i;

    store.messages.back().text = words + words + "see you at the Pig Pen";
    PhoneStore::Save();
    EXPECT_EQ(shown().size(), lines.size()) << "a text twice as long shows as many lines";

    std::string& last = store.messages.back().text;
    const char* const where = last.data();
    last.replace(last.size() - 22, 22, "meet me at the Pig Pen");
    ASSERT_EQ(last.data(), where) << "changed where it lies";
    PhoneStore::Save();
    EXPECT_TRUE(lastWords(shown()).ends_with("meet me at the Pig Pen"));
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// A thread scrolled anywhere shows every line of a bubble whose letters lie in the list's band
// (64 to 434), the last one too when its row, 19 high, runs past the band's bottom: the
// line below the lowest drawn would not fit. Scrolled a point at a time over a row's height
// in the middle of a long bubble, the lowest line's row straddles the bottom at some of them.
TEST(TextScreens, AScrolledThreadDrawsItsLastLineWholeInTheBand) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    std::string words;
    while (words.size() < 20000) words += "Ryder says the stash moved from Idlewood to the docks, ";
    TextMessage text;
    text.number = "5550142";
    text.text = words;
    PhoneStore::Get().messages.push_back(text);
    g_phone.screen = ScreenId::Conversation;
    g_messages.conversationNumber = "5550142";
    DrawScreen(g, MessagesApp::Conversation);
    DrawScreen(g, MessagesApp::Conversation);
    const float end = g_phone.scrollOffset[ScreenId::Conversation];
    ASSERT_GT(end, 1000.0f) << "the bubble is far taller than the band";
    constexpr float kBottom = 434, kLetters = 15, kRow = 19;
    int straddling = 0;
    for (float step = 0; step < kRow; ++step) {
      g_phone.scrollOffset[ScreenId::Conversation] = end - 500 - step;
      const sim::DisplayList list = DrawScreen(g, MessagesApp::Conversation);
      float lowest = 0;
      for (const sim::DrawItem& item : list.items) {
        const std::string_view line = list.Text(item);
        if (item.op == sim::DrawOp::Text && line.size() > 8 && words.find(line) != std::string::npos) {
          lowest = std::max(lowest, item.y[0]);
        }
      }
      ASSERT_GT(lowest, kBottom - 2 * kRow) << "scrolled " << step;
      EXPECT_GT(lowest + kRow + kLetters, kBottom) << "scrolled " << step << ": the next line would have fitted";
      straddling += lowest + kRow > kBottom;
    }
    EXPECT_GT(straddling, 0);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// A data file may hold thousands of texts, and every one is kept. The list finds each
// number's newest text when the texts change, not on every frame: a still list allocates
// nothing, and a text added, a conversation deleted, a number changed and saved, or a
// file loaded shows at once. The rows go newest conversation first.
TEST(TextScreens, TheListFollowsTheTextsAndAllocatesNothingWhileTheyStay) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    PhoneStore& store = PhoneStore::Get();
    store.configContacts.clear();
    char number[16];
    for (int i = 0; i < 3000; ++i) {
      std::snprintf(number, sizeof number, "555%04d", i * 7 % 100);
      TextMessage text;
      text.number = number;
      text.text = "text " + std::to_string(i);
      store.messages.push_back(text);
    }
    g_phone.screen = ScreenId::Messages;
    // The first rows' numbers, top to bottom (a row shows its newest text under it).
    const auto rows = [&g] {
      const sim::DisplayList list = DrawScreen(g, MessagesApp::List);
      std::vector<std::pair<float, std::string>> shown;
      for (const sim::DrawItem& item : list.items) {
        const std::string_view text = list.Text(item);
        if (item.op == sim::DrawOp::Text && text.starts_with("555")) shown.emplace_back(item.y[0], text);
      }
      std::sort(shown.begin(), shown.end());
      std::vector<std::string> numbers;
      for (size_t i = 0; i < shown.size() && i < 3; ++i) numbers.push_back(shown[i].second);
      return numbers;
    };
    const auto allocations = [&g](int frames) { return Allocations(g, MessagesApp::List, frames); };
    // Texts 2999, 2998 and 2997 are the newest of 5550093, 5550086 and 5550079.
    EXPECT_EQ(rows(), (std::vector<std::string>{"5550093", "5550086", "5550079"}));
    allocations(3);
    EXPECT_EQ(allocations(30), 0u);
    TextMessage again;  // added and saved, as a text received is
    again.number = "5550079";
    again.text = "again";
    store.messages.push_back(again);
    PhoneStore::Save();
    EXPECT_EQ(rows(), (std::vector<std::string>{"5550079", "5550093", "5550086"}));
    std::erase_if(store.messages, [](const TextMessage& m) { return m.number == "5550093"; });
    PhoneStore::Save();
    EXPECT_EQ(rows(), (std::vector<std::string>{"5550079", "5550086", "5550072"}));
    store.messages.back().number = "5559999";  // changed where it stands, and saved
    PhoneStore::Save();
    EXPECT_EQ(rows(), (std::vector<std::string>{"5559999", "5550086", "5550079"}));
    testsupport::WriteFile(g.dir / "ostrelle-phone.dat",
                           "number\t160001\nmessage\t5550001\t0\t1\t1\t1\t9\t30\tfrom the file\n");
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_EQ(rows(), std::vector<std::string>{"5550001"});
    allocations(3);
    EXPECT_EQ(allocations(30), 0u);
  });
}

// A data file may hold thousands of contacts, and every one is kept: wherever the list is
// scrolled, the names of the rows in view show, and only those, down to the last contact.
TEST(ContactScreens, ThousandsOfContactsFromTheFileShowWhereverTheListIsScrolled) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    constexpr int kCount = 3000;
    std::string file = "number\t160001\n";
    char line[64];
    for (int i = 0; i < kCount; ++i) {
      std::snprintf(line, sizeof line, "contact\tCaller %04d\t555%04d\t\n", i, i);
      file += line;
    }
    testsupport::WriteFile(g.dir / "ostrelle-phone.dat", file);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    ASSERT_EQ(PhoneStore::Get().contacts.size(), static_cast<size_t>(kCount));
    PhoneStore::Get().configContacts.clear();
    g_phone.screen = ScreenId::Contacts;
    DrawScreen(g, ContactsApp::List);  // the list's length reaches its scroll
    const float limit = g_phone.scrollLimit[ScreenId::Contacts];
    ASSERT_EQ(limit, kCount * 44.0f - (431 - 64));
    // A row's name shows while all of it is inside the list: its top at 12 below the row's.
    // Scrolled so that a row's name just shows at the list's top, just does not, and just
    // shows at its bottom; and to the end.
    for (const float offset : {0.0f, 44.0f * 1500 + 12, 44.0f * 1500 + 13, 44.0f * 1500 - 24, limit}) {
      g_phone.scrollOffset[ScreenId::Contacts] = offset;
      g_phone.scrollVelocity[ScreenId::Contacts] = 0;
      const sim::DisplayList list = DrawScreen(g, ContactsApp::List);
      const int first = static_cast<int>(offset / 44);
      for (int i = std::max(first - 3, 0); i < std::min(first + 14, kCount); ++i) {
        const float y = 64 - offset + 44.0f * static_cast<float>(i);
        std::snprintf(line, sizeof line, "Caller %04d", i);
        EXPECT_EQ(FindText(list, line) != nullptr, y + 12 >= 64 && y + 12 + 18 <= 431)
            << line << " at " << y << ", the list scrolled by " << offset;
      }
    }
  });
}

// The list is sorted when it changes, not on every frame: a still list allocates nothing,
// and a contact added, renamed or removed takes its place at once.
TEST(ContactScreens, TheListAllocatesNothingOnceWarmAndFollowsChanges) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    PhoneStore::Get().contacts = {{"zed", "5550004", ""}, {"Kendl", "5550005", ""}, {"al", "5550006", ""}};
    PhoneStore::Get().configContacts.clear();
    g_phone.screen = ScreenId::Contacts;
    const auto allocations = [&g](int frames) { return Allocations(g, ContactsApp::List, frames); };
    allocations(3);
    EXPECT_EQ(allocations(30), 0u);
    // The order of the names on the screen, top to bottom, of those named.
    const auto order = [&g](std::vector<std::string> names) {
      const sim::DisplayList list = DrawScreen(g, ContactsApp::List);
      std::sort(names.begin(), names.end(), [&list](const std::string& a, const std::string& b) {
        const sim::DrawItem* x = FindText(list, a);
        const sim::DrawItem* y = FindText(list, b);
        return x && y && x->y[0] < y->y[0];
      });
      for (const std::string& name : names) EXPECT_NE(FindText(list, name), nullptr) << name;
      return names;
    };
    EXPECT_EQ(order({"zed", "al", "Kendl"}), (std::vector<std::string>{"al", "Kendl", "zed"}));
    PhoneStore::Get().contacts.push_back({"Bea", "5550007", ""});
    EXPECT_EQ(order({"zed", "al", "Kendl", "Bea"}), (std::vector<std::string>{"al", "Bea", "Kendl", "zed"}));
    PhoneStore::Get().contacts[0].name = "Abe";  // renamed where it stands, and saved as the editor does
    PhoneStore::Save();
    EXPECT_EQ(order({"Abe", "al", "Kendl", "Bea"}), (std::vector<std::string>{"Abe", "al", "Bea", "Kendl"}));
    PhoneStore::Get().contacts.erase(PhoneStore::Get().contacts.begin() + 1);
    const sim::DisplayList list = DrawScreen(g, ContactsApp::List);
    EXPECT_EQ(FindText(list, "Kendl"), nullptr) << "gone from the list";
    allocations(3);
    EXPECT_EQ(allocations(30), 0u);
  });
}

}  // namespace
