// What a timed frame is held against: the frames drawn just before the timing, warm. A case
// that stopped drawing, or drew something else, must not pass as a faster one; a frame's
// content moves a little from one to the next (a caret blinks, a clock turns, a picture comes
// back from its worker), so the timed frame must draw what one of the last warm frames drew:
// as many display-list items, of the same kinds in the same order. Where the items lie, their
// texts and colours are not compared: those move from frame to frame on a live screen (the
// clock's text, the map's picture as CJ walks, the signal bars).
//
// The frames noted are kept storage: once grown to their size, noting again and checking
// allocate nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/SimDraw.h"

namespace benchsupport {

struct WarmFrames {
  // Each noted frame's items' kinds, in order; the first `noted` hold this case's frames, the
  // rest are room kept from before.
  std::vector<std::vector<uint8_t>> kinds;
  size_t noted = 0;
};

// The frames noted before are no longer held against anything.
inline void ForgetWarmFrames(WarmFrames& warm) { warm.noted = 0; }

// A warm frame's display list, noted.
inline void NoteWarmFrame(WarmFrames& warm, const sim::DisplayList& list) {
  if (warm.noted == warm.kinds.size()) warm.kinds.emplace_back();
  std::vector<uint8_t>& kinds = warm.kinds[warm.noted++];
  kinds.clear();
  for (const sim::DrawItem& item : list.items) kinds.push_back(static_cast<uint8_t>(item.op));
}

// Whether the list drew what one of the warm frames noted drew. A list of no items never did:
// a frame that drew nothing vouches for nothing, even against a warm frame that drew nothing.
inline bool DrewAsWarm(const WarmFrames& warm, const sim::DisplayList& list) {
  if (list.items.empty()) return false;
  const auto sameKind = [](uint8_t kind, const sim::DrawItem& item) { return kind == static_cast<uint8_t>(item.op); };
  for (size_t i = 0; i < warm.noted; ++i) {
    const std::vector<uint8_t>& kinds = warm.kinds[i];
    if (kinds.size() == list.items.size() && std::equal(kinds.begin(), kinds.end(), list.items.begin(), sameKind)) {
      return true;
    }
  }
  return false;
}

}  // namespace benchsupport
