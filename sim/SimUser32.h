// user32.dll in the simulated process, as far as the plug-in's cursor hooks meet it: an
// image of its own with SetCursorPos and ClipCursor, exported by name. SetCursorPos begins
// with the system's hot-patch prologue (mov edi, edi; push ebp; mov ebp, esp); ClipCursor's
// export is a jump to its body elsewhere in the image, as some of the system's exports are.
// Both record what reached them. Callers reach them through the export's code, so a hook
// placed there is what runs. Beside them the state the other cursor calls read: where the
// cursor is (GetCursorPos), the rectangle it is confined to (GetClipCursor) and the window
// holding the mouse capture (GetCapture, SetCapture, ReleaseCapture).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

struct ClipRect {
  int32_t left, top, right, bottom;
  bool operator==(const ClipRect&) const = default;
};

class SimUser32 {
 public:
  explicit SimUser32(SimGame& game) : game_(game) {}
  SimUser32(const SimUser32&) = delete;
  SimUser32& operator=(const SimUser32&) = delete;

  // Maps the image, defines the two functions and loads the module with its exports.
  void Install();

  HostAddr SetCursorPosAddress() const;
  HostAddr ClipCursorAddress() const;
  // ClipCursor's body, where its export jumps to.
  HostAddr ClipCursorBody() const;

  // A call as the game (or any code of the process) makes it, through the export.
  int32_t CallSetCursorPos(int32_t x, int32_t y);
  // A null rect frees the cursor.
  int32_t CallClipCursor(std::optional<ClipRect> rect);

  // What reached the system.
  int SetCursorPosCount() const { return setCursorPosCount_; }
  int32_t CursorX() const { return cursorX_; }
  int32_t CursorY() const { return cursorY_; }
  // Every ClipCursor that reached the system: the rectangle, or none for a free cursor.
  std::vector<std::optional<ClipRect>> Clips() const { return clips_; }

  // The player moves the mouse: the cursor goes there (screen pixels; the game's window
  // covers the screen from its top-left corner) without any SetCursorPos.
  void MoveCursor(int32_t x, int32_t y);
  // GetClipCursor: the rectangle of the last ClipCursor, or the whole screen while the
  // cursor is free.
  ClipRect CurrentClip();
  // The mouse capture: SetCapture, ReleaseCapture and GetCapture (null: nobody holds it).
  void SetCapture(void* window) { capture_ = window; }
  void ReleaseCapture() { capture_ = nullptr; }
  void* CaptureWindow() const { return capture_; }

 private:
  SimGame& game_;
  int setCursorPosCount_ = 0;
  int32_t cursorX_ = 0, cursorY_ = 0;
  std::vector<std::optional<ClipRect>> clips_;
  std::optional<ClipRect> clip_;  // none: the cursor is free
  void* capture_ = nullptr;
};

}  // namespace sim
