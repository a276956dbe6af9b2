// The Text app: the conversations (Messages), one conversation, a new message, the compose
// bar they share, sending and the texts that arrive. Texts are the store's messages, at most
// 128, oldest first; nobody answers a text, and only the news hotline takes delivery of one.
// Game's main thread only.
//
// Index
//   [SECTION] Texts
//   [SECTION] Screens
#pragma once

#include <cstddef>
#include <string>

#include "phone/shell/PhoneState.h"

// The open conversation, the message being written and the thread drawn last.
struct MessagesState {
  bool operator==(const MessagesState&) const = default;
  std::string conversationNumber;
  std::string composeText;  // at most 128 characters
  std::string newMessageNumber;
  bool newMessageNumberFocused = true;
  uint64_t lastHotlineTextTick = 0;
  // Which conversation was drawn last and when its newest bubble came: the bubble slides in.
  std::string threadNumber;
  uint32_t threadCount = 0;
  uint64_t newestBubbleTick = 0;
};
extern MessagesState g_messages;

namespace MessagesApp {

// Every value of the app back to its start, as at load.
void ResetState();

// [SECTION] Texts
constexpr size_t kMaxMessages = 128;
constexpr size_t kMaxComposeLength = 128;

// A text arrives from sender; without signal it waits in the shell's queue and arrives with
// the first frame that has some. Stored unread and saved; tone or vibration, and a log line.
void ReceiveText(const std::string& sender, const std::string& text);
// Sends the compose text to number. True when a text was stored (also one that was not
// delivered for want of signal); false when nothing was sent: no text or number, the phone
// off, or the hotline asked again within a minute (a toast says how long to wait).
bool Send(const std::string& number);
// Texts from number are read now; saved when one changed.
void MarkRead(const std::string& number);
// Every text of the number's conversation is dropped, the others kept in their order, and
// the store saved: the Text list's Delete.
void DeleteConversation(const std::string& number);

// [SECTION] Screens
// The bottom compose bar; while focused its field takes the keys and Enter sends. True when
// it sent a text this frame.
bool ComposeBox(const std::string& number, bool focused);
// The bubbles of one conversation in a kinetic list between two heights.
void DrawThread(float top, float bottom, const std::string& number);
void List();          // Messages
void Conversation();  // a conversation
void NewMessage();    // New Message

}  // namespace MessagesApp
