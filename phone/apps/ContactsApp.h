// The Contacts app.
#pragma once

#include "data/PhoneStore.h"  // Contact

namespace ContactsApp {

// The player hid this configured contact (its name is listed in "contacts.hidden").
bool IsHidden(const Contact& contact);

}  // namespace ContactsApp
