// Index
//   [SECTION] Contacts
//   [SECTION] Screens
#include "phone/apps/ContactsApp.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/PhotosApp.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace ContactsApp {
namespace {

// The names of "contacts.hidden", each handed to visit until it answers true.
template <typename Visit>
bool ForEachHidden(const std::string& list, Visit visit) {
  // Without this test an empty list would still hand over one empty name, because the loop below
  // runs a step past the end to close the last name.
  if (list.empty()) return false;
  std::string name;
  // The extra step at i == size closes the last name, which has no separator after it. The list
  // A\|B|C is read as the two names "A|B" and "C".
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || list[i] == '|') {
      if (visit(name)) return true;
      name.clear();
    } else if (list[i] == '\\' && i + 1 < list.size()) {
      // The character after a backslash is taken as it stands, so an escaped "|" does not end the
      // name. A backslash that ends the list has nothing to escape and is kept as a plain
      // character by the branch below.
      name.push_back(list[++i]);
    } else {
      name.push_back(list[i]);
    }
  }
  return false;
}

// The inverse of the reading in ForEachHidden: "A|B" is written as A\|B. The backslash is escaped
// too, or a name that ends in one would swallow the separator behind it.
std::string Escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '|' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

// [SECTION] Contacts

bool IsHidden(const Contact& contact) {
  const StoreValues& values = PhoneStore::Get().values;
  const auto found = values.find(kHiddenKey);
  if (found == values.end()) return false;
  return ForEachHidden(found->second, [&](const std::string& name) { return name == contact.name; });
}

void Hide(int32_t configIndex) {
  PhoneStore& store = PhoneStore::Get();
  // The sign is tested before the cast, since a negative index would turn into a huge size_t.
  if (configIndex < 0 || static_cast<size_t>(configIndex) >= store.configContacts.size()) return;
  std::string& list = store.values[kHiddenKey];
  // A damaged list whose last backslash escapes nothing would swallow the separator and join
  // the new name to the last one: it is doubled, so the last name reads as it did.
  const size_t kept = list.find_last_not_of('\\');
  // Only an odd run of backslashes at the end leaves one that escapes nothing. A list ending in
  // one gets a second; a list ending in two is already complete and is left alone. When nothing
  // but backslashes is found, the whole length is the run.
  if ((list.size() - (kept == std::string::npos ? 0 : kept + 1)) % 2 == 1) list.push_back('\\');
  if (!list.empty()) list.push_back('|');
  list += Escaped(store.configContacts[static_cast<size_t>(configIndex)].name);
  // The name has to be read before this, as the erase destroys the record. Later config contacts
  // move down one place, so an index held elsewhere now means another contact; both callers set
  // theirs to -1.
  store.configContacts.erase(store.configContacts.begin() + configIndex);
}

bool SaveEditor() {
  PhoneStore& store = PhoneStore::Get();
  if (g_contacts.editName.empty() || g_contacts.editNumber.empty()) {
    PhoneUi::ShowToast("A contact needs a name and a number.");
    return false;
  }
  // The same precedence as Current: a valid config index wins, and only then is contactIndex
  // looked at. With neither valid the record is a new one.
  const bool config = g_contacts.configContactIndex >= 0 && static_cast<size_t>(g_contacts.configContactIndex) < store.configContacts.size();
  const bool added = !config && g_contacts.contactIndex >= 0 && static_cast<size_t>(g_contacts.contactIndex) < store.contacts.size();
  const Contact edited{g_contacts.editName, g_contacts.editNumber, g_contacts.editPicture};
  // Replacing an added contact takes no extra room, so it works with a full phonebook too.
  if (added) {
    store.contacts[static_cast<size_t>(g_contacts.contactIndex)] = edited;
  } else {
    // An edited config contact needs a free place as much as a new one does, because its copy
    // joins the added contacts. The test comes before Hide, so a refused save leaves the original
    // in the list.
    if (store.contacts.size() >= kMaxAdded) {
      PhoneUi::ShowToast("Your phonebook is full.");
      return false;
    }
    if (config) Hide(g_contacts.configContactIndex);
    g_contacts.configContactIndex = -1;
    store.contacts.push_back(edited);
  }
  // Sorting may move the record, so its index has to be looked up again below.
  PhoneStore::SortContacts();
  // The card shows the record just saved, not whichever contact shares its number first.
  g_contacts.contactIndex = -1;
  for (size_t i = 0; i < store.contacts.size(); ++i) {
    const Contact& c = store.contacts[i];
    // All three fields must match. If two records are equal in all of them the first is taken, and
    // the card looks the same for either.
    if (c.name == edited.name && c.number == edited.number && c.picture == edited.picture) {
      g_contacts.contactIndex = static_cast<int32_t>(i);
      break;
    }
  }
  PhoneStore::Save(TextsChanged::No);
  return true;
}

// [SECTION] Screens
namespace {

using Palette::kWhite;
constexpr uint32_t kHeldPicture = 0xFF3B5B8A;
constexpr uint32_t kPictureRow = 0xC8000000;
constexpr uint32_t kPictureRowEdge = 0xFF5A5A5A;
constexpr uint32_t kHeldCell = 0x60FFFFFF;
// How long the first tap on the delete button stays armed for the second.
constexpr uint64_t kDeleteArmedMs = 3000;
constexpr uint64_t kToastShownMs = 3000;
constexpr uint64_t kPhotoRefreshMs = 3000;
constexpr float kRowHeight = 44.0f;
constexpr uint8_t kLeft = 1, kCentre = 0;
constexpr const char* kNoPicture = "app_contacts";

// The HUD's radar icons a contact's picture may be, in the picker's order.
constexpr const char* kIcons[] = {
    "radar_CJ",       "radar_SWEET",      "radar_BIGSMOKE",    "radar_RYDER",       "radar_OGLOC",
    "radar_CESARVIAPANDO", "radar_CATALINAPINK", "radar_THETRUTH", "radar_WOOZIE",   "radar_TORENO",
    "radar_MADDOG",   "radar_ZERO",       "radar_emmetGun",    "radar_LocoSyndicate", "radar_girlfriend",
    "radar_triads",   "radar_MCSTRAP",    "radar_LOVEFIST",    "radar_PHILS",       "radar_salieri",
    "radar_ted",      "radar_doherty",    "radar_BIKERS",      "radar_hobo",        "radar_police",
    "radar_hostpital", "radar_fire",      "radar_phone",       "radar_house",       "radar_cash",
    "radar_burgerShot", "radar_pizza",    "radar_chicken",     "radar_diner",       "radar_gym",
    "radar_barbers",  "radar_tattoo",     "radar_ammugun",     "radar_modGarage",   "radar_spray",
    "radar_casino",   "radar_StripClb",   "radar_race",        "radar_boxing",      "radar_school",
    "radar_train",    "radar_heli",       "radar_Flag",        "radar_qmark",
};

TextStyle Style(float size, uint32_t colour, uint8_t align, uint16_t edge) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = edge};
}

const ThemeColours& Theme() { return Shell().theme; }

void Background() {
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
}

// The pointer may lead into the string passed in, so it is good only while that string lives and
// is unchanged.
const char* PictureOrNone(const std::string& picture) { return picture.empty() ? kNoPicture : picture.c_str(); }

// One entry of the list: which contact it is.
struct Entry {
  // Points into one of the store's two lists, so an entry is good only until that list changes and
  // Gather runs again.
  const Contact* contact;
  int32_t added;   // index among the added contacts, or -1
  int32_t config;  // index among the config contacts, or -1
};

// What the list was last gathered from: the store's count of changes to its contacts, and
// where the two lists lie and how long they are (a contact added or removed without the
// store's knowing still shows, and the list never points into a list that moved). A data
// file may hold thousands of contacts: comparing these costs the same for any number.
struct Gathered {
  uint64_t changes = 0;
  const Contact *added = nullptr, *config = nullptr;
  size_t addedCount = 0, configCount = 0;
  bool operator==(const Gathered&) const = default;
};

Gathered GatheredNow() {
  const PhoneStore& store = PhoneStore::Get();
  return {PhoneStore::ContactChanges(), store.contacts.data(), store.configContacts.data(), store.contacts.size(),
          store.configContacts.size()};
}

// Added then config contacts, stably by name without regard to case. Sorted only when the
// lists changed since the last frame; kept from frame to frame, so the list allocates nothing
// once it has grown. Equal names keep the order they were gathered in by their place in it,
// so a plain sort does what a stable one would without the buffer a stable sort takes.
void Gather(std::vector<Entry>& out) {
  // The memory of the last gathering is shared by all calls, not kept per vector. Callers must
  // therefore pass the same vector each time: a second one would be left as it was whenever the
  // store had not changed.
  static Gathered gathered;
  static bool any = false;
  const Gathered now = GatheredNow();
  if (any && now == gathered) return;
  any = true;
  gathered = now;
  const PhoneStore& store = PhoneStore::Get();
  out.clear();
  for (size_t i = 0; i < store.contacts.size(); ++i) out.push_back({&store.contacts[i], static_cast<int32_t>(i), -1});
  for (size_t i = 0; i < store.configContacts.size(); ++i) {
    out.push_back({&store.configContacts[i], -1, static_cast<int32_t>(i)});
  }
  // Config entries rank after all added ones of the same name: with 3 added contacts, config index
  // 0 counts as 3 in the last comparison.
  const auto added = static_cast<int32_t>(store.contacts.size());
  std::sort(out.begin(), out.end(), [added](const Entry& a, const Entry& b) {
    const std::string& x = a.contact->name;
    const std::string& y = b.contact->name;
    // The cast matters for letters beyond ASCII: tolower is undefined for a negative char.
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // Finds the first place where the names differ apart from case. If both have a letter there,
    // those letters decide; if one name has ended, the shorter goes first, so "Ann" stands before
    // "Anna".
    const auto mismatch = std::mismatch(x.begin(), x.end(), y.begin(), y.end(),
                                        [&lower](char l, char r) { return lower(l) == lower(r); });
    if (mismatch.first != x.end() && mismatch.second != y.end()) return lower(*mismatch.first) < lower(*mismatch.second);
    if (mismatch.first != x.end() || mismatch.second != y.end()) return mismatch.first == x.end();
    return (a.added >= 0 ? a.added : added + a.config) < (b.added >= 0 ? b.added : added + b.config);
  });
}

// The contact the card and the editor are about: a valid config index wins.
const Contact* Current() {
  const PhoneStore& store = PhoneStore::Get();
  if (g_contacts.configContactIndex >= 0 && static_cast<size_t>(g_contacts.configContactIndex) < store.configContacts.size()) {
    return &store.configContacts[static_cast<size_t>(g_contacts.configContactIndex)];
  }
  if (g_contacts.contactIndex >= 0 && static_cast<size_t>(g_contacts.contactIndex) < store.contacts.size()) {
    return &store.contacts[static_cast<size_t>(g_contacts.contactIndex)];
  }
  return nullptr;
}

// Copies the contact into the edit fields, so typing leaves the stored record alone until
// SaveEditor; null gives blank fields. The caller sets the two indexes first, as they decide which
// record a save replaces. The delete tick is cleared so that a tap from an earlier visit cannot
// count as the first one.
void OpenEditor(const Contact* from, ScreenId back) {
  g_contacts.editName = from ? from->name : std::string();
  g_contacts.editNumber = from ? from->number : std::string();
  g_contacts.editPicture = from ? from->picture : std::string();
  g_contacts.editField = 0;
  g_contacts.editCancelScreen = back;
  g_contacts.deleteContactTick = 0;
  PhoneShell::GoToScreen(ScreenId::ContactEditor);
}

uint64_t g_photosListedTick = 0;

}  // namespace

void List() {
  PhoneState& p = g_phone;
  const bool choosing = p.pickContact;
  static std::vector<Entry> entries;
  Gather(entries);
  Background();
  // No tab bar is drawn while choosing, so the rows may run down to the screen's bottom edge.
  const float bottom = choosing ? 480.0f : 431.0f;
  const float top = PhoneUi::KineticScroll(64, bottom);
  int tapped = -1;
  // From the last row wholly above the list's top edge (rounded down, the division never
  // passes a row in view; the loop skips that one), else the first: a data file may hold
  // thousands of contacts, and only the rows in view are looked at.
  size_t first = 0;
  // With top at -190 the division gives 210 / 44 = 4.77, so the loop starts at row 4, skips it (it
  // ends at y 30) and draws row 5. The condition keeps the value positive, as a negative float
  // must not be cast to size_t.
  if (top + kRowHeight < 64) first = static_cast<size_t>((64 - kRowHeight - top) / kRowHeight);
  for (size_t i = first; i < entries.size(); ++i) {
    const float y = top + static_cast<float>(i) * kRowHeight;
    if (y > bottom) break;
    if (y + kRowHeight < 64) continue;
    const Contact& c = *entries[i].contact;
    // The tap is only noted here and acted on after the bars are drawn, so a tap on a bar's button
    // is dealt with first.
    if (PhoneUi::TwoLineRow(y, kRowHeight, c.name, {}, kWhite)) tapped = static_cast<int>(i);
    // The picture is cut with its row at the list's edges, as the row is.
    if (!c.picture.empty()) PhoneUi::Icon(c.picture, 274, y + 6, 32, kWhite);
  }
  if (entries.empty()) PhoneUi::EmptyLabel("No Contacts");
  PhoneUi::ScrollArea(64, bottom, static_cast<float>(entries.size()) * kRowHeight);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const bool roomForMore = PhoneStore::Get().contacts.size() < kMaxAdded;
  const int bar = PhoneUi::NavBar(choosing ? "Choose" : "Contacts", choosing ? "Cancel" : nullptr,
                                  !choosing && roomForMore ? "New" : nullptr);
  if (choosing) {
    if (bar == -1) {
      // Cleared on both ways out, or the list would open as a chooser again the next time it is
      // shown.
      p.pickContact = false;
      PhoneShell::GoToScreen(ScreenId::NewMessage);
    } else if (tapped >= 0) {
      p.pickContact = false;
      g_messages.newMessageNumber = entries[static_cast<size_t>(tapped)].contact->number;
      g_messages.newMessageNumberFocused = false;
      PhoneShell::GoToScreen(ScreenId::NewMessage);
    }
    return;
  }
  CallsApp::PhoneTabBar();
  // Going on would let a row or New send the phone to yet another screen and undo the tab's
  // choice.
  if (p.screen != ScreenId::Contacts) return;  // a tab was tapped
  if (bar == 1) {
    // With both indexes at -1 Current gives null, so the editor shows no delete button and
    // SaveEditor adds a record.
    g_contacts.contactIndex = -1;
    g_contacts.configContactIndex = -1;
    OpenEditor(nullptr, ScreenId::Contacts);
  } else if (tapped >= 0) {
    // One of the entry's two indexes is -1, so copying both also clears what the contact shown
    // before had left behind.
    g_contacts.contactIndex = entries[static_cast<size_t>(tapped)].added;
    g_contacts.configContactIndex = entries[static_cast<size_t>(tapped)].config;
    PhoneShell::GoToScreen(ScreenId::ContactCard);
  }
}

void Card() {
  // Looked up afresh each frame, so the card leaves for the list once the indexes no longer name a
  // contact.
  const Contact* contact = Current();
  if (!contact) {
    PhoneShell::GoToScreen(ScreenId::Contacts);
    return;
  }
  Background();
  PhoneUi::Icon(PictureOrNone(contact->picture), 14, 78, 64, kWhite);
  static std::string shortened;
  const TextStyle name = Style(24, kWhite, kLeft, 2);
  PhoneCanvas::Ellipsize(contact->name, 220, name, shortened);
  PhoneCanvas::Text(90, 86, shortened, name);
  PhoneCanvas::Text(90, 116, FormatPhoneNumber(contact->number), Style(17, Theme().accent, kLeft, 1));
  if (PhoneUi::SelectRow(164, "Call")) {
    // A copy, so the call's number does not hang on a record in the store's list.
    const std::string number = contact->number;
    CallsApp::StartCall(number);
    return;
  }
  if (PhoneUi::SelectRow(208, "Text Message")) {
    g_messages.conversationNumber = contact->number;
    g_messages.composeText.clear();
    PhoneShell::GoToScreen(ScreenId::Conversation);
    return;
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const int bar = PhoneUi::NavBar("Contact", "Contacts", "Edit");
  if (bar == -1) {
    PhoneShell::GoToScreen(ScreenId::Contacts);
  } else if (bar == 1) {
    // The indexes already name this contact, so saving replaces it, or hides it and adds a copy if
    // it is a config one.
    OpenEditor(contact, ScreenId::ContactCard);
  }
}

void Editor() {
  PhoneState& p = g_phone;
  const uint64_t now = Platform::TickCount64();
  Background();
  if (p.arrowPressed) g_contacts.editField = 1 - g_contacts.editField;
  const TextStyle label = Style(15, Theme().accent, kLeft, 1);
  PhoneCanvas::Text(14, 80, "Name", label);
  bool tapped = false;
  PhoneUi::TextField(10, 102, 300, 40, g_contacts.editName, "First and last name", g_contacts.editField == 0, 24, false, &tapped);
  if (tapped) g_contacts.editField = 0;
  PhoneCanvas::Text(14, 158, "Number", label);
  // The flag is shared by both fields; without the reset a tap on the name would also select the
  // number.
  tapped = false;
  PhoneUi::TextField(10, 180, 300, 40, g_contacts.editNumber, "Digits only", g_contacts.editField == 1, 12, true, &tapped);
  if (tapped) g_contacts.editField = 1;

  const CanvasRect row{10, 236, 300, 64};
  PhoneCanvas::FillRect(row.x, row.y, row.w, row.h, PhoneCanvas::IsPressed(row) ? kHeldPicture : kPictureRow);
  PhoneCanvas::OutlineRect(row.x, row.y, row.w, row.h, 1.5f, kPictureRowEdge);
  PhoneUi::Icon(PictureOrNone(g_contacts.editPicture), 18, 244, 48, kWhite);
  PhoneCanvas::Text(78, 249, "Picture", Style(17, kWhite, kLeft, 1));
  PhoneCanvas::Text(78, 271, g_contacts.editPicture.empty() ? "None - tap to choose" : "Tap to change", Style(14, Theme().grey, kLeft, 0));
  if (PhoneCanvas::Clicked(row)) {
    PhoneShell::GoToScreen(ScreenId::ContactPicture);
    return;
  }

  const bool existing = Current() != nullptr;
  if (existing) {
    // Zero stands for not armed. After a tap at tick 10000 a second one at 12500 deletes, while
    // one at 13000 is too late and arms the button anew.
    const bool armed = g_contacts.deleteContactTick != 0 && now - g_contacts.deleteContactTick < kDeleteArmedMs;
    if (PhoneUi::PushButton(20, 350, 280, 48, Theme().red, armed ? "Tap Again to Delete" : "Delete Contact", 18)) {
      if (armed) {
        PhoneStore& store = PhoneStore::Get();
        // The same choice as in Current. As that gave a contact, contactIndex is known to be in
        // range whenever the config index is not, and the erase below relies on it.
        if (g_contacts.configContactIndex >= 0 && static_cast<size_t>(g_contacts.configContactIndex) < store.configContacts.size()) {
          Hide(g_contacts.configContactIndex);
        } else {
          store.contacts.erase(store.contacts.begin() + g_contacts.contactIndex);
        }
        g_contacts.contactIndex = -1;
        g_contacts.configContactIndex = -1;
        g_contacts.deleteContactTick = 0;
        // Hide changes only the store in memory, so this save is what makes either kind of
        // deletion last.
        PhoneStore::Save(TextsChanged::No);
        PhoneCanvas::FlushText();
        PhoneShell::GoToScreen(ScreenId::Contacts);
        return;
      }
      g_contacts.deleteContactTick = now;
    }
  }
  if (!p.toastText.empty() && now - p.toastTick < kToastShownMs) {
    PhoneCanvas::Text(160, 316, p.toastText, Style(15, Theme().red, kCentre, 1));
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  int bar = PhoneUi::NavBar(existing ? "Edit Contact" : "New Contact", "Cancel", "Save");
  // Enter in the name field moves on to the number; there it counts as a tap on Save. The press is
  // cleared so that it is used once.
  if (p.enterPressed) {
    p.enterPressed = false;
    if (g_contacts.editField == 0) {
      g_contacts.editField = 1;
    } else {
      bar = 1;
    }
  }
  if (bar == -1) {
    PhoneShell::GoToScreen(g_contacts.editCancelScreen);
  } else if (bar == 1 && SaveEditor()) {
    // SaveEditor runs only for Save. When it refuses, the editor stays open with what was typed;
    // when it succeeds, contactIndex names the saved record, which the card then shows.
    PhoneShell::GoToScreen(g_contacts.editCancelScreen == ScreenId::Keypad ? ScreenId::Keypad : ScreenId::ContactCard);
  }
}

bool PictureCell(int i, float top, const std::string& picture) {
  // Five cells of 60 to a row: item 7 lies in column 2 of row 1, at x 130 and y top + 60.
  const float x = 10 + static_cast<float>(i % 5) * 60;
  const float y = top + static_cast<float>(i / 5) * 60;
  // A cell wholly out of view is neither drawn nor open to taps.
  if (y + 60 < 64 || y > 480) return false;
  const CanvasRect cell{x, y, 60, 60};
  if (picture == g_contacts.editPicture) PhoneCanvas::FillRect(x + 2, y + 2, 56, 56, Theme().accentBar);
  if (PhoneCanvas::IsPressed(cell)) PhoneCanvas::FillRect(x + 2, y + 2, 56, 56, kHeldCell);
  PhoneUi::Icon(PictureOrNone(picture), x + 8, y + 8, 44, kWhite);
  return PhoneCanvas::Clicked(cell);
}

void PicturePicker() {
  PhoneState& p = g_phone;
  const uint64_t now = Platform::TickCount64();
  Background();
  // The gallery is listed on the first draw and then again once more than 3 seconds have passed,
  // not every frame.
  if (g_photosListedTick == 0 || now - g_photosListedTick > kPhotoRefreshMs) {
    PhotosApp::ListGallery();
    g_photosListedTick = now;
  }
  const float top = PhoneUi::KineticScroll(64, 480);
  float y = top + 10;
  const TextStyle label = Style(15, Theme().accent, kLeft, 1);
  PhoneCanvas::Text(14, y, "Icons", label);
  const float iconTop = y + 24;
  static std::string chosen;
  bool picked = false;
  static std::string name;  // keeps its room
  int icons = 0;
  for (const char* icon : kIcons) {
    // An icon without a texture takes no cell, and as icons counts only those shown, the grid has
    // no gaps.
    if (!SpriteSlots::FindTexture(p.hudSlot, icon)) continue;
    // The stored picture is "hud:" and the icon's name, while a photo is stored under its gallery
    // entry unchanged.
    name.assign("hud:").append(icon);
    if (PictureCell(icons, iconTop, name)) {
      chosen = name;
      picked = true;
    }
    ++icons;
  }
  // Adding 4 rounds the rows up: 12 icons fill 16 / 5 = 3 rows, so the label sits 180 + 16 below
  // the icons' top.
  const float photosLabel = iconTop + static_cast<float>((icons + 4) / 5) * 60 + 16;
  PhoneCanvas::Text(14, photosLabel, "Photos", label);
  const std::vector<std::string>& photos = g_gallery.galleryFiles;
  for (size_t i = 0; i < photos.size(); ++i) {
    if (PictureCell(static_cast<int>(i), photosLabel + 24, photos[i])) {
      chosen = photos[i];
      picked = true;
    }
  }
  if (photos.empty()) PhoneCanvas::Text(160, photosLabel + 34, "No photos yet", Style(15, Theme().dimGrey, kCentre, 1));
  // Taking top off again gives the height of the content whatever the scroll position.
  const float content = photosLabel + 24 + static_cast<float>((photos.size() + 4) / 5) * 60 - top;
  PhoneUi::ScrollArea(64, 480, content);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const int bar = PhoneUi::NavBar("Picture", "Cancel", nullptr);
  if (picked) {
    g_contacts.editPicture = chosen;
    // Goes straight to the screen, not through OpenEditor, which would overwrite the name and
    // number typed so far.
    PhoneShell::GoToScreen(ScreenId::ContactEditor);
  } else if (bar == -1) {
    PhoneShell::GoToScreen(ScreenId::ContactEditor);
  }
}

}  // namespace ContactsApp

ContactsState g_contacts;

void ContactsApp::ResetState() {
  g_contacts = ContactsState{};
  // Zero makes the picker list the gallery again on its next draw.
  ContactsApp::g_photosListedTick = 0;
}
