// The Text app's and the Contacts app's screens one frame at a time: "Not Delivered" under
// texts nobody took, the list's Delete, the contact editor's two-tap Delete and the
// chooser filling a new message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CallGame;
using testsupport::DrawScreen;
using testsupport::FindText;
using testsupport::Tap;

namespace {


void Sent(const char* number, const char* text) {
  g_messages.composeText = text;
  ASSERT_TRUE(MessagesApp::Send(number));
}

TEST(TextScreens, OnlyTextsNobodyTookShowNotDelivered) {
  IN_RESET_PROCESS([] {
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
  IN_RESET_PROCESS([] {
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

TEST(ContactScreens, DeleteTakesASecondTapWithinThreeSeconds) {
  IN_RESET_PROCESS([] {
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
  IN_RESET_PROCESS([] {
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

// A data file may hold thousands of contacts, and every one is kept: wherever the list is
// scrolled, the names of the rows in view show, and only those, down to the last contact.
TEST(ContactScreens, ThousandsOfContactsFromTheFileShowWhereverTheListIsScrolled) {
  IN_RESET_PROCESS([] {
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
  IN_RESET_PROCESS([] {
    CallGame g({}, false);
    PhoneStore::Get().contacts = {{"zed", "5550004", ""}, {"Kendl", "5550005", ""}, {"al", "5550006", ""}};
    PhoneStore::Get().configContacts.clear();
    g_phone.screen = ScreenId::Contacts;
    const auto allocations = [&g](int frames) {
      uint64_t total = 0;
      for (int frame = 0; frame < frames; ++frame) {
        g.Frame();
        const uint64_t before = AllocationCounter::Count();
        ContactsApp::List();
        PhoneCanvas::FlushText();
        total += AllocationCounter::Count() - before;
      }
      return total;
    };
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
