#include "phone/apps/MessagesApp.h"

namespace MessagesApp {

// Waiting for the Text app's own issue: nothing sends the phone a text before it.
void ReceiveText(const std::string&, const std::string&) {}

}  // namespace MessagesApp
