// Index
//   [SECTION] The index
//   [SECTION] Building and following
//   [SECTION] Questions
//   [SECTION] Changes the index follows
#include "data/MessageIndex.h"

#include <algorithm>
#include <unordered_map>

namespace MessageIndex {
namespace {

// [SECTION] The index

// A conversation's texts whose read flag is clear (either way: reading a conversation reads
// the texts CJ sent that a file gave unread too), oldest first from `first` on; whether each
// is incoming, for the badge, kept here because a text dropped from the store can no longer
// be asked.
struct UnreadTexts {
  std::vector<Serial> serials;
  std::vector<bool> incoming;
  size_t first = 0;
};

struct Index {
  // Conversations by slot; a slot whose conversation lost its last text is free for the next
  // number.
  std::vector<Conversation> slots;
  std::vector<UnreadTexts> unreadOf;
  std::vector<uint32_t> freeSlots;
  std::unordered_map<std::string, uint32_t> byNumber;
  std::vector<uint32_t> order;  // slots, the conversation with the newest text first
  // The slot of each text the store holds, oldest first from ownersFirst on: what dropping
  // the oldest needs, without reading texts the store no longer holds.
  std::vector<uint32_t> owners;
  size_t ownersFirst = 0;
  Serial base = 0;  // the store's first text's serial
  uint32_t unreadIncoming = 0;
  // The store as the index last followed it.
  bool built = false;
  uint64_t changes = 0;
  const TextMessage* texts = nullptr;
  size_t count = 0;
  uint64_t looked = 0;
};
Index g_index;

const std::vector<TextMessage>& Messages() { return PhoneStore::Get().messages; }

bool InStep() {
  const std::vector<TextMessage>& messages = Messages();
  return g_index.built && g_index.changes == PhoneStore::MessageChanges() && g_index.texts == messages.data() &&
         g_index.count == messages.size();
}

void Stamp() {
  const std::vector<TextMessage>& messages = Messages();
  g_index.built = true;
  g_index.changes = PhoneStore::MessageChanges();
  g_index.texts = messages.data();
  g_index.count = messages.size();
}

// A list read from its front as the oldest go: the room before `first` is given back once it
// is half the list, so that following texts for ever moves each serial a bounded number of
// times and, once grown, allocates nothing.
template <class List>
bool Compact(List& list, size_t& first) {
  if (first < 32 || first * 2 < list.size()) return false;
  list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(first));
  first = 0;
  return true;
}

void Compact(UnreadTexts& unread) {
  const size_t first = unread.first;
  if (!Compact(unread.serials, unread.first)) return;
  unread.incoming.erase(unread.incoming.begin(), unread.incoming.begin() + static_cast<std::ptrdiff_t>(first));
}

// [SECTION] Building and following

uint32_t SlotFor(const std::string& number, bool& fresh) {
  const auto found = g_index.byNumber.find(number);
  fresh = found == g_index.byNumber.end();
  if (!fresh) return found->second;
  uint32_t slot;
  if (!g_index.freeSlots.empty()) {
    slot = g_index.freeSlots.back();
    g_index.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(g_index.slots.size());
    g_index.slots.emplace_back();
    g_index.unreadOf.emplace_back();
  }
  g_index.slots[slot].number = number;
  g_index.byNumber.emplace(number, slot);
  return slot;
}

// The text at the store's position joins its conversation as its newest; fresh when it is the
// conversation's first.
uint32_t Take(size_t position, bool& fresh) {
  const TextMessage& message = Messages()[position];
  ++g_index.looked;
  const Serial serial = g_index.base + position;
  const uint32_t slot = SlotFor(message.number, fresh);
  g_index.slots[slot].texts.push_back(serial);
  g_index.owners.push_back(slot);
  if (!message.read) {
    UnreadTexts& unread = g_index.unreadOf[slot];
    unread.serials.push_back(serial);
    unread.incoming.push_back(!message.outgoing);
    g_index.unreadIncoming += !message.outgoing;
  }
  return slot;
}

void Rebuild() {
  Index& index = g_index;
  // Fresh serials: none kept from before names a text of the new store.
  index.base += index.count;
  index.slots.clear();
  index.unreadOf.clear();
  index.freeSlots.clear();
  index.byNumber.clear();
  index.order.clear();
  index.owners.clear();
  index.ownersFirst = 0;
  index.unreadIncoming = 0;
  const size_t count = Messages().size();
  index.owners.reserve(count);
  bool fresh = false;
  for (size_t i = 0; i < count; ++i) Take(i, fresh);
  index.order.resize(index.slots.size());
  for (uint32_t slot = 0; slot < index.order.size(); ++slot) index.order[slot] = slot;
  std::sort(index.order.begin(), index.order.end(),
            [&](uint32_t a, uint32_t b) { return index.slots[a].Newest() > index.slots[b].Newest(); });
  Stamp();
}

// The conversation with the newest text goes first; the others keep their order.
void ToFront(uint32_t slot, bool fresh) {
  std::vector<uint32_t>& order = g_index.order;
  if (fresh) {
    order.insert(order.begin(), slot);
    return;
  }
  const auto at = std::find(order.begin(), order.end(), slot);
  std::rotate(order.begin(), at, at + 1);
}

// The store's oldest texts are gone: each was its conversation's oldest, and a conversation
// whose newest went had the oldest newest text, the last in the order.
void DropOldest(size_t count) {
  Index& index = g_index;
  for (size_t i = 0; i < count; ++i) {
    const Serial serial = index.base + i;
    const uint32_t slot = index.owners[index.ownersFirst + i];
    Conversation& conversation = index.slots[slot];
    UnreadTexts& unread = index.unreadOf[slot];
    ++conversation.first;
    if (unread.first < unread.serials.size() && unread.serials[unread.first] == serial) {
      index.unreadIncoming -= unread.incoming[unread.first];
      ++unread.first;
      Compact(unread);
    }
    if (conversation.first < conversation.texts.size()) {
      Compact(conversation.texts, conversation.first);
      continue;
    }
    index.byNumber.erase(conversation.number);
    const auto at = std::find(index.order.rbegin(), index.order.rend(), slot);
    index.order.erase(std::next(at).base());
    conversation.texts.clear();
    conversation.first = 0;
    unread = UnreadTexts{};
    index.freeSlots.push_back(slot);
  }
  index.ownersFirst += count;
  index.base += count;
  Compact(index.owners, index.ownersFirst);
}

}  // namespace

// [SECTION] Questions

uint32_t Unread() {
  Refresh();
  return g_index.unreadIncoming;
}

size_t ConversationCount() {
  Refresh();
  return g_index.order.size();
}

const Conversation& ConversationAt(size_t rank) {
  Refresh();
  return g_index.slots[g_index.order[rank]];
}

const Conversation* Find(const std::string& number) {
  Refresh();
  const auto found = g_index.byNumber.find(number);
  return found == g_index.byNumber.end() ? nullptr : &g_index.slots[found->second];
}

const TextMessage& Text(Serial serial) {
  ++g_index.looked;
  return Messages()[serial - g_index.base];
}

// [SECTION] Changes the index follows

void Refresh() {
  if (!InStep()) Rebuild();
}

void Appended(size_t count) {
  Index& index = g_index;
  const size_t kept = Messages().size();
  // What the store holds must be what the index followed, the texts appended, less the
  // oldest: anything else is a change the index was not told of.
  if (!index.built || index.count + count < kept || kept < count) {
    index.built = false;
    return;
  }
  const size_t dropped = index.count + count - kept;
  // Dropping costs nothing read, but a conversation gone is found in the order: past the
  // texts kept, building anew from them is the cheaper.
  if (dropped > kept) {
    index.built = false;
    return;
  }
  DropOldest(dropped);
  for (size_t position = kept - count; position < kept; ++position) {
    bool fresh = false;
    const uint32_t slot = Take(position, fresh);
    ToFront(slot, fresh);
  }
  Stamp();
}

bool MarkRead(const std::string& number) {
  Refresh();
  const auto found = g_index.byNumber.find(number);
  if (found == g_index.byNumber.end()) return false;
  UnreadTexts& unread = g_index.unreadOf[found->second];
  if (unread.first == unread.serials.size()) return false;
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  for (size_t i = unread.first; i < unread.serials.size(); ++i) {
    ++g_index.looked;
    messages[unread.serials[i] - g_index.base].read = true;
    g_index.unreadIncoming -= unread.incoming[i];
  }
  unread.serials.clear();
  unread.incoming.clear();
  unread.first = 0;
  return true;
}

bool Delete(const std::string& number) {
  Refresh();
  Index& index = g_index;
  const auto found = index.byNumber.find(number);
  if (found == index.byNumber.end()) return false;
  const uint32_t slot = found->second;
  const Conversation& gone = index.slots[slot];
  const Serial* dropped = gone.texts.data() + gone.first;
  const size_t droppedCount = gone.Count();
  // The store closes up over the conversation's texts, found by their serials: the texts
  // between them move, and none is read.
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  const size_t count = messages.size();
  size_t kept = dropped[0] - index.base;
  for (size_t i = 0, position = kept; position < count; ++position) {
    if (i < droppedCount && position == dropped[i] - index.base) {
      ++i;
      ++index.looked;
      continue;
    }
    messages[kept++] = std::move(messages[position]);
  }
  messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(kept), messages.end());
  // Every kept text takes a fresh serial at its new place, as at a rebuild: the conversations'
  // lists made anew from the owners, in the store's order, and each unread text's worked out
  // from how many of those dropped lay before it.
  const Serial base = index.base + count;
  for (uint32_t other = 0; other < index.slots.size(); ++other) {
    if (other == slot) continue;
    index.slots[other].texts.clear();
    index.slots[other].first = 0;
    UnreadTexts& unread = index.unreadOf[other];
    for (size_t i = unread.first; i < unread.serials.size(); ++i) {
      const Serial serial = unread.serials[i];
      const auto before = static_cast<size_t>(std::lower_bound(dropped, dropped + droppedCount, serial) - dropped);
      unread.serials[i] = base + (serial - index.base) - before;
    }
  }
  size_t place = 0;
  for (size_t position = 0; position < count; ++position) {
    const uint32_t owner = index.owners[index.ownersFirst + position];
    if (owner == slot) continue;
    index.owners[place] = owner;
    index.slots[owner].texts.push_back(base + place);
    ++place;
  }
  index.owners.resize(place);
  index.ownersFirst = 0;
  // The slot is free for the next number, as when the store's oldest took its last text.
  UnreadTexts& goneUnread = index.unreadOf[slot];
  for (size_t i = goneUnread.first; i < goneUnread.serials.size(); ++i) index.unreadIncoming -= goneUnread.incoming[i];
  goneUnread = UnreadTexts{};
  index.slots[slot].texts.clear();
  index.slots[slot].first = 0;
  index.order.erase(std::find(index.order.begin(), index.order.end(), slot));
  index.byNumber.erase(found);
  index.freeSlots.push_back(slot);
  index.base = base;
  Stamp();
  return true;
}

bool Save() {
  const bool inStep = InStep();
  const std::vector<TextMessage>& messages = Messages();
  const TextMessage* texts = messages.data();
  const size_t count = messages.size();
  const bool saved = PhoneStore::Save();
  // A save that changed the texts itself is not one the index followed.
  if (inStep && messages.data() == texts && messages.size() == count) Stamp();
  return saved;
}

uint64_t TextsLooked() { return g_index.looked; }

}  // namespace MessageIndex
