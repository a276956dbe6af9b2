// The most a frame of each screen of texts does by its counts, whatever the lengths and bytes
// of its texts and however many of them the store holds: the draw kit's work (PhoneDraw::Work:
// bytes of texts looked at, lines laid out, draws asked for) and the texts the index looks at
// (MessageIndex::TextsLooked). The long texts' tests (tests/native/phone/apps/TextWorkTest.cpp)
// and the benchmarks' cases of these screens hold their frames to them, and hold the counts
// to what the frame touched (ReadWatch::WatchPhoneTexts): a frame within them costs what its
// screen shows.
//
// A line reads at most its characters and PhoneDraw::kMostDroppedBytes (1,024) bytes the game
// is not handed: some 1,100 bytes a line of the editor's page or of a bubble, and the kit reads
// a line a few times (to wrap it, to make it safe, to print it).
#pragma once

#include <cstdint>

#include "phone/kit/PhoneDraw.h"

namespace TextScreenWork {

struct Bound {
  PhoneDraw::Work most;
  uint64_t mostLooked = 0;
};

// The note editor's page: 19 lines (the last paragraph's laid out again with the caret), its
// title no further than the longest line's reach.
inline constexpr Bound kNoteEditor = {{96 << 10, 2 * 19, 120}, 0};
// The Notes list: its rows cut their notes' titles, each read no further than the longest
// line's reach (5,121 bytes).
inline constexpr Bound kNotesList = {{16 << 10, 0, 60}, 0};
// The Text list: its rows (480 - 64 high, 64 each, and one cut at each edge) cut the newest
// text of their conversation, which the index looks at, each no further than a row's reach.
inline constexpr Bound kTextList = {{4 << 10, 0, 60}, 8};
// The same, the frame after a text arrived: the index takes the text.
inline constexpr Bound kTextListChanged = {kTextList.most, kTextList.mostLooked + 1};
// The same in its edit mode, as the frame after a conversation was deleted draws it: each
// row's Delete button (its box, outline and word: 5 draws more than the row's time).
inline constexpr Bound kTextListEditing = {{kTextList.most.bytesRead, 0, kTextList.most.draws + 8 * 5},
                                           kTextList.mostLooked};
// A thread: its screen shows some 20 lines of its bubbles, laid out when its texts changed; a
// steady frame lays out none and looks at no text.
inline constexpr Bound kThread = {{32 << 10, 0, 150}, 0};
// The home screen: its icons' captions; the unread texts come from the index's count.
inline constexpr Bound kHome = {{1 << 10, 0, 160}, 0};

// The event editor: its field shows the end of the event that fits, found by halving the end
// any field can show (4,096 characters and the bytes dropped among them: at most 5,120), some
// 13 ends measured, each no further than the game's line's reach (2,732 bytes).
inline constexpr Bound kEventEditor = {{64 << 10, 0, 60}, 0};

}  // namespace TextScreenWork
