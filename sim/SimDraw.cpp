#include "sim/SimDraw.h"

#include "sim/SimGame.h"

namespace sim {

void SimDraw::Install() {
  game_.DefineFunction(
      HostAddress::FontDrawFonts, CallConv::Cdecl,
      [this](const CallArgs&) {
        game_.Note("CFont::DrawFonts");
        std::lock_guard<std::mutex> lock(mutex_);
        ++drawFontsCount_;
        for (PrintedText& text : queuedTexts_) drawnTexts_.push_back(std::move(text));
        queuedTexts_.clear();
        return CallResult{};
      },
      "CFont::DrawFonts");
  game_.DefineFunction(
      HostAddress::FontPrintString, CallConv::Cdecl,
      [this](const CallArgs& a) {
        PrintedText text{a.Float(0), a.Float(1), game_.PeekString(a.Addr(2))};
        std::lock_guard<std::mutex> lock(mutex_);
        queuedTexts_.push_back(std::move(text));
        return CallResult{};
      },
      "CFont::PrintString");
  game_.DefineFunction(
      HostAddress::SpriteDrawRect, CallConv::Cdecl,
      [this](const CallArgs& a) {
        DrawRectCall call{};
        call.left = game_.PeekFloat(a.Addr(0));
        call.top = game_.PeekFloat(a.Addr(0) + 4);
        call.right = game_.PeekFloat(a.Addr(0) + 8);
        call.bottom = game_.PeekFloat(a.Addr(0) + 12);
        call.red = game_.Peek8(a.Addr(1));
        call.green = game_.Peek8(a.Addr(1) + 1);
        call.blue = game_.Peek8(a.Addr(1) + 2);
        call.alpha = game_.Peek8(a.Addr(1) + 3);
        std::lock_guard<std::mutex> lock(mutex_);
        drawRects_.push_back(call);
        return CallResult{};
      },
      "CSprite2d::DrawRect");
  game_.DefineFunction(
      HostAddress::MessageShowNow, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::string text = game_.PeekString(a.Addr(0));
        const uint64_t now = game_.Clock().Ticks();
        std::lock_guard<std::mutex> lock(mutex_);
        subtitles_.push_back(std::move(text));
        message_ = {a.Addr(0), a.Word(1), static_cast<uint16_t>(a.Word(2)), a.Bool(3), now, false};
        messageUp_ = true;
        return CallResult{};
      },
      "CMessages::AddMessageJumpQ");
  SetScreenSize(1920, 1080);
}

// [SECTION] The screen

void SimDraw::SetScreenSize(int32_t width, int32_t height) {
  game_.Poke32(HostAddress::ScreenWidth, static_cast<uint32_t>(width));
  game_.Poke32(HostAddress::ScreenHeight, static_cast<uint32_t>(height));
}

// [SECTION] What the plug-in drew

std::vector<std::string> SimDraw::Subtitles() {
  std::lock_guard<std::mutex> lock(mutex_);
  return subtitles_;
}

void SimDraw::ShowMessages() {
  Message message;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!messageUp_) return;
    if (game_.Clock().Ticks() - message_.since >= message_.durationMs) {
      messageUp_ = false;
      return;
    }
    message = message_;
  }
  if (game_.IsReleasedScratch(message.text)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      messageUp_ = false;
    }
    game_.Fault("the message up reads its text at %08X, which the plug-in gave back", message.text);
    return;
  }
  std::string text = game_.PeekString(message.text);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!message_.shown) {
    shownMessages_.push_back(
        {std::move(text), message.durationMs, message.flag, message.previousBrief, game_.FrameCount()});
    message_.shown = true;
  }
}

std::vector<ShownMessage> SimDraw::ShownMessages() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shownMessages_;
}

void SimDraw::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  drawRects_.clear();
  queuedTexts_.clear();
  drawnTexts_.clear();
  drawFontsCount_ = 0;
  subtitles_.clear();
  shownMessages_.clear();
}

}  // namespace sim
