// The Contacts app: the contacts list (also the Phone app's middle tab, and the Text app's
// number chooser), a contact's card, the editor and the picture picker. The list joins the
// contacts the player added (the store's, at most 100, sorted by name) and the settings'
// [Contacts], which the phone may hide for good but never changes: editing one hides it and
// adds an edited copy. Game's main thread only.
//
// Index
//   [SECTION] Contacts
//   [SECTION] Screens
#pragma once

#include <string>

#include "data/PhoneStore.h"  // Contact
#include "phone/shell/PhoneState.h"

// The contact shown or edited and the editor's fields.
struct ContactsState {
  bool operator==(const ContactsState&) const = default;
  int32_t contactIndex = -1;     // the added contact shown or edited; -1 none
  std::string editName;
  std::string editNumber;
  std::string editPicture;
  int32_t editField = 0;         // 0 name, 1 number
  ScreenId editCancelScreen = ScreenId::Contacts;  // Keypad, Contacts or ContactCard
  int32_t configContactIndex = -1;  // when valid it wins over contactIndex
  uint64_t deleteContactTick = 0;   // the first tap on Delete Contact
};
extern ContactsState g_contacts;

namespace ContactsApp {

// Every value of the app back to its start, as at load.
void ResetState();

// [SECTION] Contacts
constexpr size_t kMaxAdded = 100;
// The store key listing the names of hidden config contacts, joined by "|". A name holding
// "|" or "\" is written with a "\" before each of them, so that it reads back whole.
constexpr const char* kHiddenKey = "contacts.hidden";

// The player hid this configured contact: its name is listed in "contacts.hidden" (exactly,
// case counts). An empty list hides nothing.
bool IsHidden(const Contact& contact);
// Lists the config contact's name as hidden and takes it out of the config contacts; an
// index out of range does nothing. Not saved: the callers save.
void Hide(int32_t configIndex);
// The editor's Save: false, with a toast, when the contact needs a name and a number or the
// phonebook is full; else the edited or new contact is stored (a config one hidden and
// replaced by an added copy), the list sorted, the store saved, and the record saved is
// the one shown.
bool SaveEditor();

// [SECTION] Screens
void List();            // Contacts
void Card();            // a contact
void Editor();          // New Contact / Edit Contact
void PicturePicker();   // Picture
// One cell of the picker's grid: item i of a grid starting at top, with its picture.
// True when it was tapped.
bool PictureCell(int i, float top, const std::string& picture);

}  // namespace ContactsApp
