/*
 * Simulates the two cursor functions of user32.dll inside the game's simulated process. Install
 * commits the image, defines SetCursorPos at its export and ClipCursor at a separate body, then
 * registers the module, so it must run before either Call method. CallSetCursorPos and
 * CallClipCursor invoke the export addresses, and the handlers there record the arguments in this
 * object's fields, which the accessors read back. MoveCursor writes the same position fields
 * directly and so leaves the SetCursorPos count alone.
 */
#include "sim/SimUser32.h"

#include <cstring>

#include "sim/SimGame.h"

namespace sim {
namespace {

constexpr HostAddr kImageBegin = 0x77D40000;
constexpr HostAddr kImageEnd = 0x77D50000;
constexpr HostAddr kSetCursorPos = kImageBegin + 0x1000;
constexpr HostAddr kClipCursor = kImageBegin + 0x1040;
constexpr HostAddr kClipCursorBody = kImageBegin + 0x2000;
constexpr uint32_t kTrue = 1;

void* AsExport(HostAddr address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

}  // namespace

HostAddr SimUser32::SetCursorPosAddress() const { return kSetCursorPos; }
HostAddr SimUser32::ClipCursorAddress() const { return kClipCursor; }
HostAddr SimUser32::ClipCursorBody() const { return kClipCursorBody; }

void SimUser32::Install() {
  game_.Memory().Commit(kImageBegin, kImageEnd - kImageBegin, HostMem::PageExecuteRead);
  game_.DefineFunction(
      kSetCursorPos, CallConv::Stdcall,
      [this](const CallArgs& a) {
        ++setCursorPosCount_;
        cursorX_ = a.Int(0);
        cursorY_ = a.Int(1);
        return CallResult::Word(kTrue);
      },
      "SetCursorPos", {0x8B, 0xFF, 0x55, 0x8B, 0xEC});
  game_.DefineFunction(
      kClipCursorBody, CallConv::Stdcall,
      [this](const CallArgs& a) {
        std::optional<ClipRect> rect;
        // A null pointer leaves rect empty, which is recorded as a freed cursor. Otherwise the
        // four 32-bit fields are read 4 bytes apart, in the order left, top, right, bottom.
        if (const HostAddr at = a.Addr(0)) {
          ClipRect r{};
          r.left = static_cast<int32_t>(game_.Peek32(at));
          r.top = static_cast<int32_t>(game_.Peek32(at + 4));
          r.right = static_cast<int32_t>(game_.Peek32(at + 8));
          r.bottom = static_cast<int32_t>(game_.Peek32(at + 12));
          rect = r;
        }
        clips_.push_back(rect);
        clip_ = rect;
        return CallResult::Word(kTrue);
      },
      // push ebp; mov ebp, esp; sub esp, 10h
      "ClipCursor", {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10});
  // The export: jmp rel32 to the body.
  uint8_t stub[5] = {0xE9};
  // A rel32 jump counts from the end of its own 5 bytes: 0x77D42000 - (0x77D41040 + 5) = 0xFBB.
  const uint32_t displacement = kClipCursorBody - (kClipCursor + 5);
  std::memcpy(stub + 1, &displacement, 4);
  game_.PokeBytes(kClipCursor, stub, sizeof stub);
  game_.Process().LoadModule("user32.dll", {{"SetCursorPos", AsExport(kSetCursorPos)},
                                            {"ClipCursor", AsExport(kClipCursor)}});
}

int32_t SimUser32::CallSetCursorPos(int32_t x, int32_t y) {
  return static_cast<int32_t>(game_.Invoke(kSetCursorPos, CallConv::Stdcall, 0,
                                           {static_cast<uint32_t>(x), static_cast<uint32_t>(y)})
                                  .eax);
}

int32_t SimUser32::CallClipCursor(std::optional<ClipRect> rect) {
  HostAddr at = 0;
  if (rect) {
    // ClipCursor takes a pointer, so the rectangle has to lie in the process's memory before the
    // call. Without a rect the address stays 0, which the handler takes as a freed cursor.
    at = game_.AllocHeap(16);
    game_.Poke32(at, static_cast<uint32_t>(rect->left));
    game_.Poke32(at + 4, static_cast<uint32_t>(rect->top));
    game_.Poke32(at + 8, static_cast<uint32_t>(rect->right));
    game_.Poke32(at + 12, static_cast<uint32_t>(rect->bottom));
  }
  return static_cast<int32_t>(game_.Invoke(kClipCursor, CallConv::Stdcall, 0, {at}).eax);
}

void SimUser32::MoveCursor(int32_t x, int32_t y) {
  cursorX_ = x;
  cursorY_ = y;
}

ClipRect SimUser32::CurrentClip() {
  if (clip_) return *clip_;
  return {0, 0, static_cast<int32_t>(game_.Peek32(HostAddress::ScreenWidth)),
          static_cast<int32_t>(game_.Peek32(HostAddress::ScreenHeight))};
}

}  // namespace sim
