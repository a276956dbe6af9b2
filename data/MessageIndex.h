// The store's texts by conversation, for the screens drawn from them every frame: how many
// incoming texts are unread (the home screen's badge), the conversations newest first (the
// Text list) and each conversation's texts in order (a thread). A data file may hold any
// number of texts until the first one of the session drops the oldest, so no frame may read
// them all: the index is built once from every text when the store changed in a way it was
// not told (a load, a reset, a trim of many, code that changed a text where it stands and
// saved), and otherwise follows the changes the Text app makes at the cost of the texts
// they touch: a text stored costs that text, the oldest dropped with it costs nothing read
// (the index keeps what it needs of each), texts read cost those texts, and a conversation
// deleted the texts it held (the others move up unread).
//
// It knows the store as it followed it by the store's count of changes to the texts, where
// they lie and how many there are (PhoneStore::MessageChanges): any of the three moved on
// without the index being told is a rebuild at the next question. A save that says it
// changed no text (a setting's, a call's, a contact's, a note's: TextsChanged::No) moves none
// of them: the frame after it looks at no more texts than any other. Game's main thread only.
//
// Index
//   [SECTION] Questions
//   [SECTION] Changes the index follows
//   [SECTION] What a frame looked at
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/PhoneStore.h"

namespace MessageIndex {

// A text is named by its serial: the store's first text has the index's base serial, the
// next one more, and a dropped text's serial is never given again, so that a serial kept
// through a change still names its text. A rebuild and a deletion give every text a serial of
// its own again: one kept from before them names no text.
using Serial = uint64_t;

struct Conversation {
  std::string number;
  // Its texts' serials, oldest first, from `first` on (the ones before were dropped).
  std::vector<Serial> texts;
  size_t first = 0;
  // Its incoming texts not read, the same way.
  std::vector<Serial> unread;
  size_t firstUnread = 0;

  size_t Count() const { return texts.size() - first; }
  Serial Newest() const { return texts.back(); }
};

// [SECTION] Questions
// Each brings the index up to date with the store first.

// Incoming texts whose read flag is clear.
uint32_t Unread();
// Conversations: one per number that has texts, the one with the newest text first.
size_t ConversationCount();
const Conversation& ConversationAt(size_t rank);
// The number's conversation, null when it has no texts.
const Conversation* Find(const std::string& number);
// The text a serial of the index names; counted as a text looked at.
const TextMessage& Text(Serial serial);

// [SECTION] Changes the index follows
// Brings the index up to date with the store: nothing to do while the store is as it
// followed it, else a rebuild from every text. A change the index is told of starts with it.
void Refresh();
// Told after `count` texts were appended to the store's end and the oldest dropped from
// its front to make room (PhoneStore::TrimMessages), the index being up to date just before
// (Refresh): it follows at the cost of the texts appended, or is rebuilt from the texts
// kept where that reads fewer (a trim of a file that held thousands).
void Appended(size_t count);
// The number's incoming texts that are not read are read now, at the cost of those texts;
// whether there was one. The caller saves (Save).
bool MarkRead(const std::string& number);
// The number's conversation is dropped from the store, every other text kept in its order,
// at the cost of the texts dropped: no other text is read, and the index follows with every
// kept text under a serial of its own again (the texts after those dropped have moved). False,
// nothing changed, when the number has no text. The caller saves (Save).
bool Delete(const std::string& number);
// PhoneStore::Save for a change the index has followed: the index stays up to date through
// the save's count of the change, where a plain save would have it rebuilt at the next
// question.
bool Save();

// [SECTION] What a frame looked at
// The store's texts the index has looked at, ever: in a rebuild each text, in a change
// followed each text touched, and each text asked for (Text). A frame's is the difference
// across it.
uint64_t TextsLooked();

}  // namespace MessageIndex
