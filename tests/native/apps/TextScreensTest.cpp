// The Text app's and the Contacts app's screens one frame at a time: "Not Delivered" under
// texts nobody took, the list's Delete, the contact editor's two-tap Delete and the
// chooser filling a new message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/apps/CallFixtures.h"

using testsupport::CallGame;
using testsupport::DrawScreen;
using testsupport::FindText;
using testsupport::Tap;

namespace {


// Each test drives a screen one frame at a time: it fills the shared state (g_phone, g_messages,
// g_contacts, PhoneStore) by hand, draws with DrawScreen, with or without a tap, and checks the
// drawn text or what the tap changed. That state is global, so each body runs in a process of its
// own. Sent puts its text in composeText first, because MessagesApp::Send is handed only the
// number.
void Sent(const char* number, const char* text) {
  g_messages.composeText = text;
  ASSERT_TRUE(MessagesApp::Send(number));
}

TEST(TextScreens, OnlyTextsNobodyTookShowNotDelivered) {
  EXPECT_IN_FRESH_PROCESS([] {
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
  EXPECT_IN_FRESH_PROCESS([] {
    CallGame g;
    Sent("5551234", "hi");
    g_phone.screen = ScreenId::Messages;
    g_phone.listEditMode = true;
    DrawScreen(g, MessagesApp::List);
    DrawScreen(g, MessagesApp::List, Tap(270, 64 + 27));
    EXPECT_FALSE(g_phone.listEditMode);
    // A missing file would load as an empty phone too, so the result has to be Read before the
    // empty list proves that the deletion was saved.
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_TRUE(PhoneStore::Get().messages.empty());
    EXPECT_NE(FindText(DrawScreen(g, MessagesApp::List), "No Messages"), nullptr);
  });
}

TEST(ContactScreens, DeleteTakesASecondTapWithinThreeSeconds) {
  EXPECT_IN_FRESH_PROCESS([] {
    CallGame g;
    PhoneStore::Get().contacts = {{"Kendl", "5550004", ""}};
    g_phone.screen = ScreenId::ContactEditor;
    g_contacts.contactIndex = 0;
    g_contacts.editName = "Kendl";
    g_contacts.editNumber = "5550004";
    DrawScreen(g, ContactsApp::Editor, Tap(160, 374));
    EXPECT_NE(FindText(DrawScreen(g, ContactsApp::Editor), "Tap Again to Delete"), nullptr);
    // The first tap armed Delete; this frame, 3000 later, lets it lapse, so the next tap only arms
    // it again and the contact stays. The last tap comes 1000 after that one, inside the limit,
    // and deletes.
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
  EXPECT_IN_FRESH_PROCESS([] {
    CallGame g;
    PhoneStore::Get().contacts = {{"Kendl", "5550004", ""}};
    // Leaves Kendl as the store's one contact, so the tap at y 86 below can choose nobody else.
    PhoneStore::Get().configContacts.clear();
    g_phone.screen = ScreenId::Contacts;
    g_phone.pickContact = true;
    // Starts true so that the false checked at the end can only come from the choice.
    g_messages.newMessageNumberFocused = true;
    EXPECT_NE(FindText(DrawScreen(g, ContactsApp::List), "Choose"), nullptr);
    DrawScreen(g, ContactsApp::List, Tap(160, 64 + 22));
    EXPECT_FALSE(g_phone.pickContact);
    EXPECT_EQ(g_messages.newMessageNumber, "5550004");
    EXPECT_FALSE(g_messages.newMessageNumberFocused) << "the keys go to the text";
  });
}

}  // namespace
