// The index of the texts: what it answers after the changes it followed is what the store's
// texts say, worked out here by reading them all; a change it is told of costs the texts it
// touched, and one it was not told of is seen and built anew.
#include "data/MessageIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "tests/native/ProcessState.h"

namespace {

TextMessage Incoming(const std::string& number, bool read) {
  TextMessage text;
  text.number = number;
  text.text = "from " + number;
  text.outgoing = false;
  text.read = read;
  return text;
}

// What the index must answer, read from every text: the incoming texts not read, the numbers
// newest conversation first and each number's texts' positions.
struct IndexView {
  uint32_t unread = 0;
  std::vector<std::string> numbers;
  std::vector<std::vector<size_t>> texts;
};

IndexView FromTheStore() {
  const std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  IndexView e;
  for (size_t i = messages.size(); i-- > 0;) {
    e.unread += !messages[i].outgoing && !messages[i].read;
    const auto at = std::find(e.numbers.begin(), e.numbers.end(), messages[i].number);
    const size_t row = static_cast<size_t>(at - e.numbers.begin());
    if (at == e.numbers.end()) {
      e.numbers.push_back(messages[i].number);
      e.texts.emplace_back();
    }
    e.texts[row].insert(e.texts[row].begin(), i);
  }
  return e;
}

// The index as it answers, its texts as positions in the store.
IndexView FromTheIndex() {
  const std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  IndexView e;
  e.unread = MessageIndex::Unread();
  for (size_t rank = 0; rank < MessageIndex::ConversationCount(); ++rank) {
    const MessageIndex::Conversation& conversation = MessageIndex::ConversationAt(rank);
    e.numbers.push_back(conversation.number);
    e.texts.emplace_back();
    for (size_t i = conversation.first; i < conversation.texts.size(); ++i) {
      e.texts.back().push_back(static_cast<size_t>(&MessageIndex::Text(conversation.texts[i]) - messages.data()));
    }
    EXPECT_EQ(MessageIndex::Find(conversation.number), &conversation);
  }
  return e;
}

void ExpectAsTheStore(const char* after) {
  const IndexView store = FromTheStore(), index = FromTheIndex();
  EXPECT_EQ(index.unread, store.unread) << after;
  EXPECT_EQ(index.numbers, store.numbers) << after;
  EXPECT_EQ(index.texts, store.texts) << after;
}

// Appends as the Text app does, the oldest over the bound dropped; the texts the index
// looked at for it, up to the next question.
uint64_t StoreOne(TextMessage text, size_t bound = PhoneStore::kMostMessages) {
  const uint64_t before = MessageIndex::TextsLooked();
  MessageIndex::Refresh();
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  messages.push_back(std::move(text));
  if (bound == PhoneStore::kMostMessages) {
    PhoneStore::TrimMessages();
  } else if (messages.size() > bound) {
    messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(bound));
  }
  MessageIndex::Appended(1);
  MessageIndex::Save();
  MessageIndex::Unread();  // the next question, which builds anew where the index could not follow
  return MessageIndex::TextsLooked() - before;
}

// Texts from a few numbers stored one by one at the app's bound and at a store's of 300 (as
// a file may hold), some read on the way: after each the index answers as the store says,
// having looked at the one text stored, or the texts read. Numbers come and go: every text
// of a number dropped, it is a new conversation when it comes back.
TEST(MessageIndex, FollowsTextsStoredAndReadAtTheirCost) {
  for (const size_t bound : {PhoneStore::kMostMessages, size_t{300}}) {
    SCOPED_TRACE(bound);
    OSTRELLE_IN_RESET_PROCESS([bound] {
      PhoneStore::Reset();
      ExpectAsTheStore("a fresh store");
      int reads = 0;
      for (int i = 0; i < 1000; ++i) {
        // Mostly a few busy numbers, now and then one of many that go quiet.
        const std::string number = i % 7 ? "555000" + std::to_string(i * 5 % 7) : "5559" + std::to_string(i % 400);
        TextMessage text = Incoming(number, i % 3 == 0);
        text.outgoing = i % 5 == 0;
        ASSERT_EQ(StoreOne(std::move(text), bound), 1u) << "text " << i;
        if (i % 50 == 49) {
          const MessageIndex::Conversation& busy = *MessageIndex::Find(number);
          size_t unread = 0;
          for (size_t k = busy.first; k < busy.texts.size(); ++k) unread += !MessageIndex::Text(busy.texts[k]).read;
          const uint64_t before = MessageIndex::TextsLooked();
          ASSERT_EQ(MessageIndex::MarkRead(number), unread > 0);
          MessageIndex::Save();
          EXPECT_EQ(MessageIndex::TextsLooked() - before, unread);
          reads += unread > 0;
          EXPECT_FALSE(MessageIndex::MarkRead(number)) << "nothing left unread";
        }
        if (i % 97 == 0 || i == 999) ExpectAsTheStore(("text " + std::to_string(i)).c_str());
      }
      EXPECT_EQ(PhoneStore::Get().messages.size(), bound);
      EXPECT_GE(reads, 10);
    });
  }
}

// A conversation deleted through the index: the store keeps every other text in its order,
// the index answers as the store says at the cost of the texts dropped and is not built anew
// at the next question; and it follows on from there, texts stored over the bound dropping
// the oldest, read, and other conversations deleted, at their cost.
TEST(MessageIndex, FollowsAConversationDeletedAtTheCostOfItsTexts) {
  const struct {
    const char* name;
    const char* number;
  } deletions[] = {
      {"the newest conversation", "5550003"},
      {"the oldest conversation, spread through the store", "5550000"},
      {"one with the unread", "5550001"},
      {"one of a single text, amid the others", "5559999"},
      {"a number without texts", "5558888"},
  };
  for (const auto& deletion : deletions) {
    SCOPED_TRACE(deletion.name);
    OSTRELLE_IN_RESET_PROCESS([&deletion] {
      PhoneStore::Reset();
      std::vector<TextMessage>& messages = PhoneStore::Get().messages;
      for (int i = 0; i < 60; ++i) {
        messages.push_back(Incoming(i == 31 ? "5559999" : "555000" + std::to_string(i % 4), i % 4 != 1 || i < 40));
      }
      MessageIndex::Unread();
      std::vector<TextMessage> expected = messages;
      std::erase_if(expected, [&](const TextMessage& text) { return text.number == deletion.number; });
      const size_t dropped = messages.size() - expected.size();
      const uint64_t before = MessageIndex::TextsLooked();
      EXPECT_EQ(MessageIndex::Delete(deletion.number), dropped > 0);
      MessageIndex::Save();
      ASSERT_EQ(messages.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(messages[i].number, expected[i].number) << i;
        EXPECT_EQ(messages[i].text, expected[i].text) << i;
        EXPECT_EQ(messages[i].read, expected[i].read) << i;
      }
      EXPECT_EQ(MessageIndex::Find(deletion.number), nullptr);
      EXPECT_EQ(MessageIndex::TextsLooked() - before, dropped) << "built anew, or read the texts kept";
      ExpectAsTheStore("the deletion");
      // On from there: the bound of a store of 50 drops the oldest as texts come, a number
      // deleted comes back as a new conversation, others are read and deleted.
      for (int i = 0; i < 120; ++i) {
        const std::string number = i % 9 == 0 ? deletion.number : "555000" + std::to_string(i * 3 % 5);
        ASSERT_EQ(StoreOne(Incoming(number, i % 2 == 0), 50), 1u) << "text " << i;
        if (i % 17 == 16) {
          const uint64_t read = MessageIndex::TextsLooked();
          const size_t unread = MessageIndex::Unread();
          if (MessageIndex::MarkRead(number)) MessageIndex::Save();
          EXPECT_LE(MessageIndex::TextsLooked() - read, unread);
        }
        if (i % 23 == 22) {
          const std::string gone = MessageIndex::ConversationAt(i % MessageIndex::ConversationCount()).number;
          const size_t count = MessageIndex::Find(gone)->Count();
          const uint64_t deleting = MessageIndex::TextsLooked();
          ASSERT_TRUE(MessageIndex::Delete(gone));
          MessageIndex::Save();
          MessageIndex::Unread();
          EXPECT_EQ(MessageIndex::TextsLooked() - deleting, count) << "text " << i;
          ExpectAsTheStore(("a deletion after text " + std::to_string(i)).c_str());
        }
        if (i % 10 == 0) ExpectAsTheStore(("text " + std::to_string(i)).c_str());
      }
      ExpectAsTheStore("the last text");
    });
  }
}

// Changes the index is not told of: it builds itself anew from every text at the next
// question, and only then.
TEST(MessageIndex, IsBuiltAnewAfterAChangeItWasNotToldOf) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PhoneStore::Reset();
    std::vector<TextMessage>& messages = PhoneStore::Get().messages;
    for (int i = 0; i < 40; ++i) messages.push_back(Incoming("555000" + std::to_string(i % 4), i % 2 == 0));
    const struct {
      const char* name;
      void (*change)();
    } changes[] = {
        {"texts added, not saved", [] { PhoneStore::Get().messages.push_back(Incoming("5551111", false)); }},
        {"a text read where it stands and saved",
         [] {
           PhoneStore::Get().messages[1].read = true;
           PhoneStore::Save();
         }},
        {"a text's number changed where it stands and saved",
         [] {
           PhoneStore::Get().messages[0].number = "5552222";
           PhoneStore::Save();
         }},
        {"a conversation deleted and saved",
         [] {
           std::erase_if(PhoneStore::Get().messages, [](const TextMessage& m) { return m.number == "5550003"; });
           PhoneStore::Save();
         }},
        {"a reset", [] { PhoneStore::Reset(); }},
    };
    for (const auto& c : changes) {
      ExpectAsTheStore("before");
      c.change();
      const uint64_t before = MessageIndex::TextsLooked();
      EXPECT_EQ(MessageIndex::Unread(), FromTheStore().unread) << c.name;
      EXPECT_EQ(MessageIndex::TextsLooked() - before, PhoneStore::Get().messages.size()) << c.name;
      ExpectAsTheStore(c.name);
      const uint64_t still = MessageIndex::TextsLooked();
      MessageIndex::ConversationCount();
      MessageIndex::Unread();
      EXPECT_EQ(MessageIndex::TextsLooked(), still) << c.name << ": built again with nothing changed";
    }
  });
}

// A save that says it changed no text - written, held for the session, of a store with no
// file - costs the index nothing: it follows on without looking at a text. One that does not
// say so is a change it was not told of, seen at the next question.
TEST(MessageIndex, ASaveThatChangedNoTextIsNoChange) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PhoneStore::Reset();
    std::vector<TextMessage>& messages = PhoneStore::Get().messages;
    for (int i = 0; i < 40; ++i) messages.push_back(Incoming("555000" + std::to_string(i % 4), i % 2 == 0));
    MessageIndex::Unread();
    const struct {
      const char* name;
      void (*save)();
      bool seen;
    } saves[] = {
        {"a value's, no file",
         [] {
           PhoneStore::Get().values["autolock"] = "0";
           PhoneStore::Save(TextsChanged::No);
         },
         false},
        {"a value's, saving held",
         [] {
           PhoneStore::Get().savingHeld = true;
           PhoneStore::Get().values["autolock"] = "1";
           PhoneStore::Save(TextsChanged::No);
           PhoneStore::Get().savingHeld = false;
         },
         false},
        {"a recent call's", [] {
           PhoneStore::Get().recentCalls.push_back({"5551009", true, {}});
           PhoneStore::Save(TextsChanged::No);
         },
         false},
        {"a value's, not said", [] {
           PhoneStore::Get().values["autolock"] = "2";
           PhoneStore::Save();
         },
         true},
    };
    for (const auto& save : saves) {
      const uint64_t before = MessageIndex::TextsLooked();
      save.save();
      EXPECT_EQ(MessageIndex::Unread(), FromTheStore().unread) << save.name;
      EXPECT_EQ(MessageIndex::TextsLooked() - before, save.seen ? PhoneStore::Get().messages.size() : 0u) << save.name;
      ExpectAsTheStore(save.name);
    }
  });
}

// A file of thousands of texts trimmed by the first text stored: the index is built from the
// 128 kept, not from the thousands.
TEST(MessageIndex, ATrimOfThousandsBuildsFromTheTextsKept) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PhoneStore::Reset();
    std::vector<TextMessage>& messages = PhoneStore::Get().messages;
    for (int i = 0; i < 5000; ++i) messages.push_back(Incoming("555" + std::to_string(1000 + i % 300), false));
    EXPECT_EQ(MessageIndex::Unread(), 5000u);
    EXPECT_EQ(StoreOne(Incoming("5550001", false)), PhoneStore::kMostMessages);
    ExpectAsTheStore("the trim");
  });
}

}  // namespace
