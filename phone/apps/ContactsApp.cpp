#include "phone/apps/ContactsApp.h"

namespace ContactsApp {

// Waiting for the Contacts app's own issue: until it lets the player hide a configured
// contact, none is hidden.
bool IsHidden(const Contact&) { return false; }

}  // namespace ContactsApp
