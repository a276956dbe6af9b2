// The Text app: conversations, writing and the texts that arrive.
#pragma once

#include <string>

namespace MessagesApp {

// A text arrives from sender; without signal it waits in the shell's queue.
void ReceiveText(const std::string& sender, const std::string& text);

}  // namespace MessagesApp
