// Index
//   [SECTION] Texts
//   [SECTION] Screens
#include "phone/apps/MessagesApp.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/GameClock.h"
#include "data/MessageIndex.h"
#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ThreadLayout.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalModel.h"

namespace MessagesApp {
namespace {

constexpr uint64_t kHotlineWaitMs = 60000;
constexpr uint64_t kReceivedBuzzMs = 300;
constexpr uint64_t kSentBuzzMs = 200;

// Over 128 the oldest goes; the store keeps a loaded file that held more before it drops any.
// The index of the texts follows at the cost of this one text.
static_assert(kMaxMessages == PhoneStore::kMostMessages, "the store trims to the app's bound");
void Append(TextMessage message) {
  MessageIndex::Refresh();
  PhoneStore::Get().messages.push_back(std::move(message));
  PhoneStore::TrimMessages();
  MessageIndex::Appended(1);
}

}  // namespace

// [SECTION] Texts

void ReceiveText(const std::string& sender, const std::string& text) {
  if (!SignalModel::HasSignal()) {
    Shell().queuedTexts.push_back({sender, text});
    return;
  }
  TextMessage message;
  message.number = sender;
  message.text = text;
  message.outgoing = false;
  message.delivered = true;
  message.read = false;
  message.stamp = GameClock::Now();
  Append(std::move(message));
  MessageIndex::Save();
  const PhoneStore& store = PhoneStore::Get();
  const PhoneSettings& settings = PhoneSettings::Get();
  if (store.power) {
    if (store.silent) {
      if (settings.vibrate) g_phone.vibrateUntil = Platform::TickCount64() + kReceivedBuzzMs;
    } else {
      TonePlayer::Play(PhoneShell::ChosenTone(settings.textTones, "texttone").sound, false);
    }
  }
  Log::Print("phone: a text from %s", sender.c_str());
}

bool Send(const std::string& number) {
  PhoneState& p = g_phone;
  const PhoneStore& store = PhoneStore::Get();
  const PhoneSettings& settings = PhoneSettings::Get();
  if (g_messages.composeText.empty() || number.empty() || !store.power) return false;
  const uint64_t now = Platform::TickCount64();
  const bool hotline = number == settings.hotlineNumber;
  if (hotline && g_messages.lastHotlineTextTick != 0 && now - g_messages.lastHotlineTextTick < kHotlineWaitMs) {
    const uint64_t waited = (now - g_messages.lastHotlineTextTick) / 1000;
    char wait[96];
    std::snprintf(wait, sizeof wait, "You must wait %llu seconds before sending another message to the hotline.",
                  static_cast<unsigned long long>(60 - waited));
    PhoneUi::ShowToast(wait);
    return false;
  }
  const bool signal = SignalModel::HasSignal();
  TextMessage message;
  message.number = number;
  message.text = g_messages.composeText;
  message.outgoing = true;
  message.delivered = hotline && signal;
  message.read = true;
  message.stamp = GameClock::Now();
  Append(std::move(message));
  if (!signal) PhoneUi::ShowToast("Message Failed - No Service");
  if (hotline) g_messages.lastHotlineTextTick = now;
  g_messages.composeText.clear();
  MessageIndex::Save();
  if (!store.silent) {
    if (!settings.sentSound.empty()) TonePlayer::Play(settings.sentSound, false);
  } else if (settings.vibrate) {
    p.vibrateUntil = now + kSentBuzzMs;
  }
  return true;
}

void MarkRead(const std::string& number) {
  if (MessageIndex::MarkRead(number)) MessageIndex::Save();
}

// The index finds the conversation's texts and drops them, and follows: the frame after it
// looks at what the list shows, however many texts the store holds.
void DeleteConversation(const std::string& number) {
  if (MessageIndex::Delete(number)) MessageIndex::Save();
}

// [SECTION] Screens
namespace {

using Palette::kWhite;
using Palette::kBlack;
constexpr uint32_t kOutgoingBubble = 0xD01E4A18;
using Palette::kButtonGrey;
constexpr uint64_t kToastShownMs = 4000;
constexpr uint64_t kBubbleSlideMs = 260;
constexpr size_t kMaxNumberLength = 12;
constexpr float kRowHeight = 64.0f;

TextStyle Style(float size, uint32_t colour, uint8_t align, uint16_t edge) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = edge};
}
constexpr uint8_t kCentre = 0, kLeft = 1, kRight = 2;

const ThemeColours& Theme() { return Shell().theme; }

void Background() {
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
}


bool ToastShowing(uint64_t now) {
  return !g_phone.toastText.empty() && now - g_phone.toastTick < kToastShownMs;
}

void OpenConversation(const std::string& number) {
  g_messages.conversationNumber = number;
  g_messages.composeText.clear();
  // Opening a conversation is reading it.
  MarkRead(g_messages.conversationNumber);
  PhoneShell::GoToScreen(ScreenId::Conversation);
}

}  // namespace

bool ComposeBox(const std::string& number, bool focused) {
  PhoneState& p = g_phone;
  PhoneCanvas::FillRect(0, 434, 320, 46, Theme().panelDark);
  PhoneCanvas::FillRect(0, 434, 320, 2, kBlack);
  bool tapped = false;
  PhoneUi::TextField(6, 441, 240, 32, g_messages.composeText, "Text message", focused,
                     static_cast<int32_t>(kMaxComposeLength), false, &tapped);
  if (tapped) g_messages.newMessageNumberFocused = false;
  const bool send = PhoneUi::PushButton(252, 441, 62, 32, Theme().green, "Send", 15);
  if (send || (focused && p.enterPressed)) {
    if (!send) p.enterPressed = false;
    return Send(number);
  }
  return false;
}

void DrawThread(float top, float bottom, const std::string& number) {
  PhoneState& p = g_phone;
  const uint64_t now = Platform::TickCount64();
  // The thread's texts from the index of the texts: the store's others are not gone through.
  const MessageIndex::Conversation* thread = MessageIndex::Find(number);
  const uint32_t count = thread ? static_cast<uint32_t>(thread->Count()) : 0;
  if (g_messages.threadNumber == number && count > g_messages.threadCount) {
    g_messages.newestBubbleTick = now;
  } else if (g_messages.threadNumber != number) {
    g_messages.threadNumber = number;
    g_messages.newestBubbleTick = 0;
  }
  g_messages.threadCount = count;

  // Each text is laid out once, from the thread's end, and a long one a piece at a time from
  // its end: a frame lays out what its view shows and a little more above it, and only the
  // bubbles that meet the list's band are gone through (the first found among the bubbles'
  // running sums, the thread's height their last). Heights laid out above what shows, or
  // dropped with the oldest texts, move the list as far: it keeps showing what it showed.
  const TextStyle text = Style(15, kWhite, kLeft, 0);
  ThreadLayout::Follow(number, thread, text, Shell().canvasScale);
  float& offset = p.scrollOffset[p.screen];
  const float view = bottom - top;
  // Opened (the screen's list as going to it left it) or laid out anew, nothing shown is
  // kept: a list at its end opens at the thread's end. Else the list follows what it showed.
  const bool opened = ThreadLayout::Anew() ||
                      (offset == 0 && p.scrollLimit[p.screen] == 0 && p.scrollVelocity[p.screen] == 0);
  const bool atEnd = offset >= p.scrollLimit[p.screen] - 1;
  if (opened && atEnd) {
    // The thread's end laid out and shown before the frame's scroll moves it.
    offset = std::max(0.0f, static_cast<float>(ThreadLayout::LayOut(0, view, true)) + 10);
    p.scrollLimit[p.screen] = offset;
  } else {
    PhoneUi::ShiftScroll(static_cast<float>(-ThreadLayout::DroppedAbove()));
  }
  PhoneUi::KineticScroll(top, bottom);
  const double viewTop = static_cast<double>(offset) - 10;
  PhoneUi::ShiftScroll(static_cast<float>(ThreadLayout::LayOut(viewTop, view, false) - viewTop));
  const float start = top - offset + 10;
  const size_t bubbles = ThreadLayout::Count();
  ThreadLayout::Place at = ThreadLayout::FirstReaching({0, start + static_cast<float>(ThreadLayout::Above())}, top);
  for (; at.bubble < bubbles && at.y <= bottom; at = ThreadLayout::Next(at)) {
    const ThreadLayout::Bubble bubble = ThreadLayout::At(at.bubble);
    const float y = at.y, w = bubble.width, h = bubble.height;
    // Only what meets the list's band is drawn; the rest would be cut by its clip.
    if (y + h >= top && y <= bottom) {
      float x = bubble.outgoing ? 320 - w - 10 : 10;
      if (at.bubble + 1 == bubbles && g_messages.newestBubbleTick != 0) {
        const float t = std::clamp(static_cast<float>(now - g_messages.newestBubbleTick) / kBubbleSlideMs, 0.0f, 1.0f);
        const float slide = (1 - t) * (1 - t) * (1 - t) * (w + 20);
        x += bubble.outgoing ? slide : -slide;
      }
      PhoneCanvas::FillRect(x, y, w, h, bubble.outgoing ? kOutgoingBubble : Theme().panelDark);
      PhoneCanvas::OutlineRect(x, y, w, h, 1.5f, kBlack);
      // A text of any length makes a bubble far taller than the band: only its lines that
      // meet the band are looked at (a line is 19 high), so a frame costs what it shows.
      const float firstLine = y + 8;
      const size_t lines = bubble.lines;
      const size_t from = std::min(lines, static_cast<size_t>(std::max(0.0f, (top - firstLine) / 19 - 1)));
      const size_t to = std::min(lines, static_cast<size_t>(std::max(0.0f, (bottom - firstLine) / 19 + 2)));
      for (size_t i = from; i < to; ++i) {
        PhoneCanvas::Text(x + 12, firstLine + 19 * static_cast<float>(i), ThreadLayout::Line(at.bubble, i), text);
      }
    }
    if (bubble.undelivered) {
      const float below = ThreadLayout::Below(bubble, y);
      if (below + 16 >= top && below <= bottom) PhoneCanvas::Text(308, below, "Not Delivered", Style(12, Theme().red, kRight, 1));
    }
  }
  const float content = ThreadLayout::End(at).y - start + 10;
  // Scrolled to the end, the list stays at the end as the conversation grows.
  const float limit = p.scrollLimit[p.screen];
  const float newLimit = std::max(0.0f, content - (bottom - top));
  if (offset >= limit - 1 && newLimit > limit) offset = newLimit;
  PhoneUi::ScrollArea(top, bottom, content);
}

void List() {
  PhoneState& p = g_phone;
  // The conversations newest first, from the index of the texts: a frame reads the texts of
  // the rows it shows and no other, and the rows above the list's top are not gone through.
  const size_t conversations = MessageIndex::ConversationCount();
  Background();
  const float top = PhoneUi::KineticScroll(64, 480);
  int tapped = -1;
  int deleted = -1;
  static std::string shortened;
  const size_t firstShown = top < 0 ? static_cast<size_t>(-top / kRowHeight) : 0;
  for (size_t i = firstShown > 0 ? firstShown - 1 : 0; i < conversations; ++i) {
    const float y = top + static_cast<float>(i) * kRowHeight;
    if (y > 480) break;
    if (y + kRowHeight < 64) continue;
    const MessageIndex::Conversation& conversation = MessageIndex::ConversationAt(i);
    const TextMessage& newest = MessageIndex::Text(conversation.Newest());
    const CanvasRect row{0, y, 320, kRowHeight};
    if (!p.listEditMode && PhoneCanvas::IsPressed(row)) PhoneCanvas::FillRect(0, y, 320, kRowHeight, Theme().accentBar);
    const TextStyle name = Style(18, kWhite, kLeft, 1);
    PhoneCanvas::Ellipsize(PhoneStore::DisplayName(conversation.number), 190, name, shortened);
    PhoneCanvas::Text(14, y + 8, shortened, name);
    if (!p.listEditMode) {
      PhoneCanvas::Text(308, y + 10, GameClock::FormatTime(newest.stamp).c_str(), Style(13, Theme().accent, kRight, 1));
    }
    const TextStyle line = Style(14, Theme().grey, kLeft, 0);
    PhoneCanvas::Ellipsize(newest.text, 290, line, shortened);
    PhoneCanvas::Text(14, y + 36, shortened, line);
    PhoneCanvas::FillRect(10, y + 63, 300, 1, Theme().separator);
    if (p.listEditMode) {
      if (PhoneUi::PushButton(236, y + 12, 72, 30, Theme().red, "Delete", 14)) deleted = static_cast<int>(i);
    } else if (PhoneCanvas::Clicked(row)) {
      tapped = static_cast<int>(i);
    }
  }
  PhoneUi::ScrollArea(64, 480, static_cast<float>(conversations) * kRowHeight);
  const bool none = conversations == 0;
  if (none) PhoneUi::EmptyLabel("No Messages");
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const int bar = PhoneUi::NavBar("Text", none ? nullptr : p.listEditMode ? "Done" : "Edit",
                                  p.listEditMode ? nullptr : "g_compose");
  if (deleted >= 0) {
    DeleteConversation(MessageIndex::ConversationAt(static_cast<size_t>(deleted)).number);
    if (conversations == 1) p.listEditMode = false;
  } else if (bar == -1) {
    p.listEditMode = !p.listEditMode;
  } else if (bar == 1) {
    g_messages.newMessageNumber.clear();
    g_messages.newMessageNumberFocused = true;
    g_messages.composeText.clear();
    PhoneShell::GoToScreen(ScreenId::NewMessage);
  } else if (tapped >= 0) {
    OpenConversation(MessageIndex::ConversationAt(static_cast<size_t>(tapped)).number);
  }
}

void Conversation() {
  PhoneState& p = g_phone;
  const uint64_t now = Platform::TickCount64();
  Background();
  DrawThread(64, 434, g_messages.conversationNumber);
  if (ToastShowing(now)) {
    static std::vector<std::string> lines;
    const TextStyle style = Style(13, kWhite, kCentre, 0);
    PhoneCanvas::FillRect(0, 396, 320, 38, Theme().panelDark);
    PhoneDraw::WrapLines(p.toastText, 300, style, lines);
    for (size_t i = 0; i < lines.size() && i < 2; ++i) PhoneCanvas::Text(160, 400 + 16 * static_cast<float>(i), lines[i], style);
  }
  PhoneCanvas::FlushText();
  ComposeBox(g_messages.conversationNumber, true);
  // Texts that arrive while it is open are read as they come.
  MarkRead(g_messages.conversationNumber);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const int bar = PhoneUi::NavBar(PhoneStore::DisplayName(g_messages.conversationNumber), "Text", "Call");
  if (bar == -1) {
    PhoneShell::GoToScreen(ScreenId::Messages);
  } else if (bar == 1) {
    const std::string number = g_messages.conversationNumber;
    CallsApp::StartCall(number);
  }
}

void NewMessage() {
  PhoneState& p = g_phone;
  const uint64_t now = Platform::TickCount64();
  Background();
  PhoneCanvas::FillRect(0, 64, 320, 46, Theme().panel);
  PhoneCanvas::Text(12, 78, "To:", Style(16, Theme().accent, kLeft, 1));
  bool tapped = false;
  PhoneUi::TextField(46, 70, 224, 34, g_messages.newMessageNumber, "Number", g_messages.newMessageNumberFocused,
                     static_cast<int32_t>(kMaxNumberLength), true, &tapped);
  if (tapped) g_messages.newMessageNumberFocused = true;
  if (PhoneUi::PushButton(276, 70, 38, 34, kButtonGrey, "+", 20)) {
    p.pickContact = true;
    PhoneShell::GoToScreen(ScreenId::Contacts);
    return;
  }
  if (!g_messages.newMessageNumber.empty()) DrawThread(110, 434, g_messages.newMessageNumber);
  if (ToastShowing(now)) {
    static std::string shortened;
    const TextStyle style = Style(13, Theme().red, kCentre, 0);
    PhoneCanvas::Ellipsize(p.toastText, 300, style, shortened);
    PhoneCanvas::Text(160, 408, shortened, style);
  }
  PhoneCanvas::FlushText();
  if (p.enterPressed && g_messages.newMessageNumberFocused && !g_messages.newMessageNumber.empty()) {
    g_messages.newMessageNumberFocused = false;
    p.enterPressed = false;
  }
  if (ComposeBox(g_messages.newMessageNumber, !g_messages.newMessageNumberFocused)) {
    g_messages.conversationNumber = g_messages.newMessageNumber;
    PhoneShell::GoToScreen(ScreenId::Conversation);
    return;
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  if (PhoneUi::NavBar("New Message", nullptr, "Cancel") == 1) PhoneShell::GoToScreen(ScreenId::Messages);
}

}  // namespace MessagesApp

MessagesState g_messages;

void MessagesApp::ResetState() {
  g_messages = MessagesState{};
  ThreadLayout::Reset();
}
