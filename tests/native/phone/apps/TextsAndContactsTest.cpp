// Texts and contacts kept in the phone's data file: texts sent and received (with and
// without signal, the hotline and its minute, the 128 kept), read flags, hidden config
// contacts and the editor's Save; every change read back from the file.
//
// Index
//   [SECTION] Texts
//   [SECTION] Contacts
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/DeliveryOrder.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/ServiceDispatcher.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalModel.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CallGame;

namespace {

// [SECTION] Texts

const std::vector<TextMessage>& StoredTexts() {
  // Load reads the file over the store in memory, so a change that was never saved is lost here
  // and the caller's check fails. The reference returned is to the store's own list: a later Load
  // changes what it shows. EXPECT is used because gtest's ASSERT cannot stand in a function that
  // returns a value.
  EXPECT_EQ(PhoneStore::Load(), StoreLoad::Read);
  return PhoneStore::Get().messages;
}

TEST(Texts, OnlyTheHotlineTakesDelivery) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    // The second number is texted with the clock unmoved since the hotline's text, so this also
    // shows that the hotline's wait does not hold back a text to another number.
    for (const char* number : {"726", "5551234"}) {
      g_messages.composeText = "hello";
      EXPECT_TRUE(MessagesApp::Send(number));
      // A text that went out empties the compose box, which is why it is filled again on each
      // pass.
      EXPECT_TRUE(g_messages.composeText.empty());
    }
    const std::vector<TextMessage>& messages = StoredTexts();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].delivered);
    EXPECT_FALSE(messages[1].delivered);
    EXPECT_TRUE(messages[1].outgoing && messages[1].read);
  });
}

TEST(Texts, ASecondHotlineTextWithinAMinuteWaits) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    g_messages.composeText = "tip one";
    ASSERT_TRUE(MessagesApp::Send("726"));
    // The clock counts milliseconds: 10000 of the minute's 60000 have gone, which leaves the 50
    // seconds the toast names.
    g.game.Clock().AdvanceClock(10000);
    g_messages.composeText = "tip two";
    EXPECT_FALSE(MessagesApp::Send("726"));
    EXPECT_EQ(g_phone.toastText, "You must wait 50 seconds before sending another message to the hotline.");
    EXPECT_EQ(g_messages.composeText, "tip two") << "kept for later";
    EXPECT_EQ(StoredTexts().size(), 1u);
  });
}

TEST(Texts, WithoutSignalASentTextIsKeptUndelivered) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    SignalModel::Get().bars = 0;
    g_messages.composeText = "anyone?";
    // True means that the text was taken and stored, not that it arrived: the toast reports the
    // failure, and the record says undelivered even for the hotline, which takes delivery when
    // there is signal.
    EXPECT_TRUE(MessagesApp::Send("726"));
    EXPECT_EQ(g_phone.toastText, "Message Failed - No Service");
    ASSERT_EQ(StoredTexts().size(), 1u);
    EXPECT_FALSE(StoredTexts()[0].delivered);
  });
}

TEST(Texts, NothingIsSentWithoutTextNumberOrPower) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    EXPECT_FALSE(MessagesApp::Send("726")) << "no text";
    // With a text in place, the empty number is the one thing left that can refuse the next send.
    g_messages.composeText = "x";
    EXPECT_FALSE(MessagesApp::Send(""));
    PhoneStore::Get().power = false;
    EXPECT_FALSE(MessagesApp::Send("726"));
    // Looked at in memory and not through a reload, so that a text added but not saved would show
    // too.
    EXPECT_TRUE(PhoneStore::Get().messages.empty());
  });
}

TEST(Texts, ATextWithoutSignalWaitsAndArrivesUnread) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    SignalModel::Get().bars = 0;
    // Without signal ReceiveText puts the text in the shell's queue and leaves the store alone;
    // the same call with signal stores it. The test hands the queued text back itself once the
    // bars are up.
    MessagesApp::ReceiveText("5557492", "Sorry");
    EXPECT_TRUE(PhoneStore::Get().messages.empty());
    ASSERT_EQ(Shell().queuedTexts.size(), 1u);
    SignalModel::Get().bars = 3;
    MessagesApp::ReceiveText(Shell().queuedTexts[0].from, Shell().queuedTexts[0].body);
    EXPECT_EQ(g.Lines().back(), "phone: a text from 5557492");
    const std::vector<TextMessage>& messages = StoredTexts();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, "5557492");
    EXPECT_EQ(messages[0].text, "Sorry");
    EXPECT_FALSE(messages[0].outgoing);
    EXPECT_FALSE(messages[0].read);
    MessagesApp::MarkRead("5557492");
    // StoredTexts loads the file again, so this holds only if MarkRead saved the flag itself.
    EXPECT_TRUE(StoredTexts()[0].read);
  });
}

TEST(Texts, TheNewest128AreKept) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    for (int i = 0; i < 129; ++i) {
      std::string text = "text ";
      text += std::to_string(i);
      // The first text alone is from 111, so dropping it takes away the last text of a whole
      // conversation. Of texts 0 to 128, 129 in all, number 0 goes and 1 to 128 stay.
      MessagesApp::ReceiveText(i == 0 ? "111" : "222", text);
    }
    const std::vector<TextMessage>& messages = StoredTexts();
    ASSERT_EQ(messages.size(), 128u);
    EXPECT_EQ(messages.front().text, "text 1");
    EXPECT_EQ(messages.back().text, "text 128");
  });
}

// A data file holding more than the phone keeps is kept whole before a text received or a
// call made drops the first record of it.
TEST(Texts, AFileHoldingMoreThanThePhoneKeepsIsKeptBeforeItsOldestGo) {
  struct Case {
    const char* name;
    const char* lines;  // a line of the file, as many times as the bound and one more
    size_t bound;
    void (*add)();
  };
  const Case cases[] = {
      {"a text received", "message\t5550101\t0\t1\t1\t2\t9\t30\tsee you\n", PhoneStore::kMostMessages,
       [] { MessagesApp::ReceiveText("5550102", "hi"); }},
      {"a call made", "recent\t5550101\t1\t3\t12\t0\n", PhoneStore::kMostRecentCalls,
       [] {
         CallsApp::StartCall("5550103");
         CallsApp::EndCall();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      CallGame g;
      std::string old = "number\t161111\n";
      // The loop runs to the bound inclusive, which makes one record too many: a bound of 128
      // gives 129 lines. Loading must accept them all, since only the change that follows may drop
      // one.
      for (size_t i = 0; i <= c.bound; ++i) old += c.lines;
      const std::string path = g.dir / "ostrelle-phone.dat";
      testsupport::WriteFile(path, old);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      c.add();
      // Compared byte for byte with what was written, so the copy has to be made from the file
      // before the trimmed store is saved over it.
      EXPECT_EQ(testsupport::ReadFile(PhoneStore::KeptPath(path, 1, KeptReason::OverBounds)), old);
    });
  }
}

TEST(Texts, ARefundWithoutSignalArrivesOnceThereIsSome) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g;
    const PhoneSettings& settings = PhoneSettings::Get();
    // Sends the dispatcher's texts through ReceiveText, so the refund's text meets the same signal
    // check and queue as any other.
    ServiceDispatcher::SetTextSink(MessagesApp::ReceiveText);
    ServiceDispatcher::SetRestaurantNumbers(settings.pizzaNumber.c_str(), settings.burgerNumber.c_str(),
                                            settings.chickenNumber.c_str());
    g.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    g.game.GameScript().SetRoadNodes({{2695.0f, -1687.0f, 13.0f}});
    // Just the price of the order: the money falls to 0 when it is placed, and a full refund
    // brings it back to 2.
    g.game.GameScript().SetMoney(2);
    ASSERT_EQ(DeliveryOrder::Place(0, 0), DeliveryOrder::kOrdered);
    EXPECT_EQ(g.game.GameScript().Money(), 0);
    // Signal is lost only after the order is placed. The money comes back at the update all the
    // same; just the text about it has to wait.
    SignalModel::Get().bars = 0;
    g.game.Clock().AdvanceClock(240001);
    ServiceDispatcher::Update();
    EXPECT_EQ(g.game.GameScript().Money(), 2);
    EXPECT_TRUE(PhoneStore::Get().messages.empty());
    ASSERT_EQ(Shell().queuedTexts.size(), 1u);
    SignalModel::Get().bars = 4;
    // Goes through a copy of the queue, because ReceiveText can itself add to the queue, and a
    // list that grows while it is looped over leaves the loop's iterators invalid.
    for (const QueuedText& text : std::vector<QueuedText>(Shell().queuedTexts)) MessagesApp::ReceiveText(text.from, text.body);
    const std::vector<TextMessage>& messages = StoredTexts();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, settings.pizzaNumber);
    EXPECT_EQ(messages[0].text, "Sorry, we couldn't get your Buster to you in time. Your $2 has been refunded.");
    EXPECT_FALSE(messages[0].read);
    EXPECT_FALSE(messages[0].outgoing);
  });
}

// [SECTION] Contacts

constexpr const char* kConfig = "[Contacts]\nSweet=5550001\nRy|der=5550002\nSmoke=5550003\n";

TEST(Contacts, AHiddenConfigContactStaysHidden) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g(kConfig);
    std::vector<Contact>& config = PhoneStore::Get().configContacts;
    // Looks the name up anew at each call, since Hide takes the entry out of this list and moves
    // the ones behind it. The cast keeps both returns the same type, as a lambda's deduced return
    // type requires.
    auto at = [&](const char* name) {
      for (size_t i = 0; i < config.size(); ++i) {
        if (config[i].name == name) return static_cast<int32_t>(i);
      }
      return -1;
    };
    ASSERT_GE(at("Smoke"), 0);
    EXPECT_FALSE(ContactsApp::IsHidden(config[0])) << "nothing hidden yet";
    const size_t before = config.size();
    ContactsApp::Hide(at("Ry|der"));
    ContactsApp::Hide(at("Sweet"));
    ContactsApp::Hide(static_cast<int32_t>(config.size()));  // out of range
    EXPECT_EQ(config.size(), before - 2);
    ASSERT_TRUE(PhoneStore::Save());
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    // Names are joined by a bar in the order they were hidden, and a bar inside a name gets a
    // backslash before it, so that Ry|der is not read back as two names.
    EXPECT_EQ(PhoneStore::Get().values[ContactsApp::kHiddenKey], "Ry\\|der|Sweet");
    std::vector<std::string> hidden;
    // The settings still list every config contact, while Hide has removed the hidden ones from
    // the store's list. The result therefore comes in the config's order, Sweet first.
    for (const Contact& c : PhoneSettings::Get().contacts) {
      if (ContactsApp::IsHidden(c)) hidden.push_back(c.name);
    }
    EXPECT_EQ(hidden, (std::vector<std::string>{"Sweet", "Ry|der"}));
  });
}

// A stored list can end in a backslash that escapes nothing (the data file keeps one that
// ends a field): the next hidden name stays apart from it, and the last name reads as before.
TEST(Contacts, AHiddenNameAfterAListEndingInABackslashIsHidden) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g(kConfig);
    PhoneStore& store = PhoneStore::Get();
    // The value is Emmet and one backslash. Were a bar and Smoke simply added, the backslash would
    // escape the bar and the list would read as the single name Emmet|Smoke.
    store.values[ContactsApp::kHiddenKey] = "Emmet\\";
    const std::vector<Contact>& config = store.configContacts;
    int32_t smoke = -1;
    for (size_t i = 0; i < config.size(); ++i) {
      if (config[i].name == "Smoke") smoke = static_cast<int32_t>(i);
    }
    ASSERT_GE(smoke, 0);
    ContactsApp::Hide(smoke);
    EXPECT_TRUE(ContactsApp::IsHidden({"Smoke", "5550003", ""}));
    EXPECT_TRUE(ContactsApp::IsHidden({"Emmet\\", "5550004", ""}));
  });
}

TEST(Contacts, EditingAConfigContactHidesItAndAddsACopy) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g(kConfig);
    const std::vector<Contact>& config = PhoneStore::Get().configContacts;
    for (size_t i = 0; i < config.size(); ++i) {
      if (config[i].name == "Smoke") g_contacts.configContactIndex = static_cast<int32_t>(i);
    }
    ASSERT_GE(g_contacts.configContactIndex, 0);
    g_contacts.editName = "Big Smoke";
    g_contacts.editNumber = "5550003";
    ASSERT_TRUE(ContactsApp::SaveEditor());
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    const PhoneStore& store = PhoneStore::Get();
    ASSERT_EQ(store.contacts.size(), 1u);
    EXPECT_EQ(store.contacts[0].name, "Big Smoke");
    // The list holds the config's old name, not the edited one; otherwise Smoke would come back
    // beside its copy. The store is const here, so the value is read with at.
    EXPECT_EQ(store.values.at(ContactsApp::kHiddenKey), "Smoke");
    EXPECT_EQ(g_contacts.configContactIndex, -1);
    EXPECT_EQ(g_contacts.contactIndex, 0);
  });
}

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
// A config contact deleted in one run is gone from the next: the store is read again and
// the settings' contacts filtered by it when the phone is made ready.
TEST(Contacts, ADeletedConfigContactIsGoneAfterARestart) {
  // Made outside both processes so that it outlives the first one's game folder and carries the
  // data file to the second.
  testsupport::TempDir kept;
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&kept] {
    CallGame g(kConfig);
    const std::vector<Contact>& config = PhoneStore::Get().configContacts;
    for (size_t i = 0; i < config.size(); ++i) {
      if (config[i].name == "Sweet") ContactsApp::Hide(static_cast<int32_t>(i));
    }
    ASSERT_TRUE(PhoneStore::Save());
    std::filesystem::copy_file(g.dir / "ostrelle-phone.dat", kept / "ostrelle-phone.dat");
  });
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&kept] {
    testsupport::PhoneSession s(kConfig, [&kept](sim::SimGame& game) {
      std::filesystem::copy_file(kept / "ostrelle-phone.dat", std::filesystem::path(game.Process().UserDir()) / "ostrelle-phone.dat");
    });
    s.PlayTo(20);
    // The contacts are filtered when the phone is made ready. Before that, a missing Sweet would
    // prove nothing; the counts of the other two names likewise show that the list was filled.
    ASSERT_TRUE(g_phone.madeReady);
    std::vector<std::string> names;
    for (const Contact& c : PhoneStore::Get().configContacts) names.push_back(c.name);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Sweet"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Smoke"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Ry|der"), 1);
  });
}

struct SaveCase {
  const char* name;
  const char* editName;
  const char* editNumber;
  size_t added;  // contacts there before
  bool saved;
  const char* toast;
};

// The bound is tried from both sides: 99 contacts and one more make 100 and are saved, while with
// 100 there already the next is refused.
const SaveCase kSaves[] = {
    {"no_name", "", "555", 0, false, "A contact needs a name and a number."},
    {"no_number", "Kendl", "", 0, false, "A contact needs a name and a number."},
    {"the_hundredth", "Kendl", "555", 99, true, ""},
    {"the_hundred_and_first", "Kendl", "555", 100, false, "Your phonebook is full."},
    // C0, sorted before Kendl, has the number too: the card is still Kendl's.
    {"a_number_an_earlier_contact_has", "Kendl", "1", 1, true, ""},
};

class EditorSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(EditorSave, KeepsTheRules) {
  const SaveCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    CallGame g;
    for (size_t i = 0; i < c.added; ++i) {
      std::string name = "C";
      name += std::to_string(i);
      // Put straight into the store, past the editor's rules. All share the number 1, which is
      // what makes the last row's number clash with C0.
      PhoneStore::Get().contacts.push_back({name, "1", ""});
    }
    g_contacts.editName = c.editName;
    g_contacts.editNumber = c.editNumber;
    EXPECT_EQ(ContactsApp::SaveEditor(), c.saved);
    EXPECT_EQ(g_phone.toastText, c.toast);
    if (c.saved) {
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      EXPECT_EQ(PhoneStore::Get().contacts.size(), c.added + 1);
      // The editor must end on the card it saved, wherever sorting put it. In the last row C0 is
      // at 0 and Kendl at 1, so finding the card again by its number would stop at C0.
      EXPECT_EQ(PhoneStore::Get().contacts[static_cast<size_t>(g_contacts.contactIndex)].name, "Kendl");
    }
  });
}

// Each row of the table becomes a test of its own, so a new rule needs only a new row.
INSTANTIATE_TEST_SUITE_P(Table, EditorSave, ::testing::ValuesIn(kSaves), testsupport::RowName<SaveCase>);

}  // namespace
