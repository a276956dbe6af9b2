// Index
//   [SECTION] Lines
//   [SECTION] The call
//   [SECTION] What CJ says
//   [SECTION] Drawing helpers
//   [SECTION] Keypad
//   [SECTION] Recents
//   [SECTION] In-call screen
//   [SECTION] Timing
#include "phone/apps/CallsApp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "data/GameClock.h"
#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/apps/DeliveryOrder.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/ServiceDispatcher.h"
#include "phone/apps/TrainerApp.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalModel.h"

namespace CallsApp {
namespace {

// [SECTION] Lines

constexpr const char* kOperator = "Line Operator";
constexpr const char* kSecretary = "Secretary";

// Indexed by OperatorName with the tick count modulo kOperatorCount, so a name can be added or
// taken out without touching other code, as long as one remains.
constexpr const char* kOperatorNames[] = {"Monica", "Jacqueline", "Janette", "Kaitlin", "Shenelle", "Brandi",
                                          "Rosalia",  "Carlos",     "Andrea",  "Jason",   "Marcus"};
// Worked out from the table, 11 with the names above. It is the divisor in OperatorName and so
// must not be 0.
constexpr size_t kOperatorCount = sizeof kOperatorNames / sizeof kOperatorNames[0];

// Indexed by the restaurant number that DeliveryOrder::RestaurantForNumber gives, so the order
// here must follow the restaurants' numbering. A restaurant added without a greeting would leave a
// null pointer here, which Connect would turn into a std::string.
constexpr const char* kGreetings[DeliveryOrder::kRestaurantCount] = {
    "Well Stacked Pizza Co., delivery line.  What can I get you?",
    "Thank you for calling Burger Shot, home of the Meat Stack.  What'll it be?",
    "Cluckin' Bell, delivery.  What can I get for you today?",
};

// By request kind: police, fire, medical.
constexpr const char* kHelpSent[] = {
    "Thank you, the police have been notified of your location.",
    "Thank you, the fire department has been notified of your location.",
    "Thank you, an ambulance has been sent to your location.",
};
constexpr const char* kUnitsBusy = "Sorry, all our units are busy.  Please call again.";
constexpr const char* kCannotTrace = "Sorry, we can't trace where you are.  Please call again from outside.";

// Called without a null check in ServiceDialogue, so it must point at a function at all times;
// SetOrderPlacer turns null into the default for that reason.
OrderPlacer g_placeOrder = DeliveryOrder::Place;

// The switch has no default, so a state added without a word of its own is logged as "?".
const char* LogWord(CallState state) {
  switch (state) {
    case CallState::Dialing:
      return "dialing";
    case CallState::Unreachable:
      return "unreachable";
    case CallState::Connected:
      return "connected";
    case CallState::Choose:
      return "choose";
    case CallState::Describe:
      return "describe";
    case CallState::Ending:
      return "ending";
  }
  return "?";
}

// Looks through configContacts alone and compares the whole text: the same number written with a
// dash or a blank does not match.
bool IsConfigContact(const std::string& number) {
  const std::vector<Contact>& contacts = PhoneStore::Get().configContacts;
  return std::any_of(contacts.begin(), contacts.end(), [&](const Contact& c) { return c.number == number; });
}

// Who answers number; the first match wins, so a [Services] number that is also a
// restaurant's stays the service's.
CallKind Classify(const std::string& number) {
  const PhoneSettings& settings = PhoneSettings::Get();
  if (number == settings.emergencyNumber) return CallKind::Emergency;
  if (number == settings.nonEmergencyNumber) return CallKind::NonEmergency;
  if (number == settings.hotlineNumber) return CallKind::Hotline;
  if (number == settings.hotelNumber) return CallKind::Hotel;
  if (DeliveryOrder::RestaurantForNumber(number) >= 0) return CallKind::Restaurant;
  // Tested after the services and restaurants, so a configured contact that shares one of their
  // numbers gets the service or the restaurant, not a contact that doesn't answer.
  if (IsConfigContact(number)) return CallKind::Contact;
  return CallKind::Unknown;
}

// A failure said as it is, without a speaker.
void SayFailure(const std::string& text) {
  // The subtitle gets the bare text, where SayLine puts "<speaker> says (phone): " in front. The
  // call's state is left alone, so the caller follows with SetState.
  g_calls.callStatus = text;
  PhoneShell::ShowSubtitle(text.c_str());
}

}  // namespace

// [SECTION] The call

void StartCall(const std::string& number) {
  PhoneState& p = g_phone;
  PhoneStore& store = PhoneStore::Get();
  // These tests come before anything is changed, so a refused call leaves the call on the line,
  // the recent calls and the tones as they were.
  if (number.empty() || p.inCall || !store.power) return;
  const PhoneSettings& settings = PhoneSettings::Get();
  // The save number and the trainer code are caught before the call is set up. They start no call
  // and leave no entry among the recent calls.
  if (number == settings.saveNumber) {
    PhoneShell::GoToScreen(ScreenId::SaveGame);
    return;
  }
  if (number == settings.trainerCode) {
    // Empties the keypad's display, so the code does not stand there when the player comes back.
    g_calls.dialled.clear();
    g_trainerApp.trainerGroup.clear();
    g_trainerApp.trainerList = -1;
    PhoneShell::GoToScreen(ScreenId::Trainer);
    return;
  }
  // The copy is also needed for the insert into recentCalls further down: a reference to an
  // element of that list would name another entry, or freed memory, once the list has shifted or
  // grown.
  const std::string dialled = number;  // number may be one of the fields reset below
  const uint64_t now = Platform::TickCount64();
  p.callNumber = dialled;
  // Set directly and not through SetState, so the log gets the "calling" line below instead of a
  // state line. That is why callStateTick has to be set by hand next; Timing measures the ring
  // from it.
  g_calls.callState = CallState::Dialing;
  p.callShownTick = g_calls.callStateTick = now;
  g_calls.callConnectTick = 0;
  // 0 stands for "service is there"; Timing puts a tick here when the signal goes during an
  // answered call.
  g_calls.noServiceSince = 0;
  g_calls.callOption = 0;
  g_calls.callReply.clear();
  g_calls.callStatus.clear();
  g_calls.callKind = CallKind::None;
  g_calls.callRestaurant = -1;
  g_calls.callMute = g_calls.callKeypad = p.speakerOn = g_calls.callHold = false;
  p.inCall = true;

  // Over 40 the oldest goes; the store keeps a loaded file that held more before it drops any.
  static_assert(kMaxRecentCalls == PhoneStore::kMostRecentCalls, "the store trims to the app's bound");
  // The newest call goes to the front. Keypad relies on this when it recalls the last number from
  // front(), and the trim relies on it to drop the oldest.
  store.recentCalls.insert(store.recentCalls.begin(), RecentCall{dialled, true, GameClock::Now()});
  PhoneStore::TrimRecentCalls();
  PhoneStore::Save(TextsChanged::No);  // a save that fails says so itself; the call goes on

  Log::Print("phone: calling %s", dialled.c_str());
  // The ringback plays until Connect, a failed dial in Timing or EndCall stops it. Without a
  // signal no tone is started, and the call goes straight to Unreachable, which Timing ends after
  // kCallEndMs.
  if (SignalModel::HasSignal()) {
    TonePlayer::Play(settings.ringbackSound, true);
  } else {
    g_calls.callStatus = "No Service";
    SetState(CallState::Unreachable);
  }
}

// Reached from Timing once the ring is over and the dial has not failed. It fixes callKind and
// callRestaurant for the rest of the call, and its SetState decides what InCallScreen draws next:
// rows to choose from, a reply field or the option grid.
void Connect() {
  PhoneState& p = g_phone;
  // Heading counts the call's time from this tick, so it is set before any state that shows the
  // timer.
  g_calls.callConnectTick = Platform::TickCount64();
  TonePlayer::Stop();
  g_calls.callKind = Classify(p.callNumber);
  // Looked up whatever the kind is. A number shared by a service and a restaurant gives a
  // restaurant index here although callKind is the service's, so later code has to test callKind
  // first.
  g_calls.callRestaurant = DeliveryOrder::RestaurantForNumber(p.callNumber);
  switch (g_calls.callKind) {
    case CallKind::Emergency:
      SayLine(kOperator, std::string("9-1-1 Emergency, ") + OperatorName() +
                             " speaking.  Which emergency service do you require?");
      return SetState(CallState::Choose);
    case CallKind::NonEmergency:
      SayLine(kOperator,
              std::string("3-1-1 Non Emergency, ") + OperatorName() + " speaking.  Which department is your call for?");
      return SetState(CallState::Choose);
    case CallKind::Hotline:
      SayLine(kSecretary, "San Andreas Network hotline, Karen speaking.  Can I take a message?");
      // The hotline has no departments, so it skips Choose and goes straight to the reply.
      // SpokenReply then finds callOption still 0 from StartCall and does not use it for this
      // kind.
      return SetState(CallState::Describe);
    case CallKind::Hotel:
      SayLine("A voice", "Hello, welcome to the V-Rock hotel in Las Venturas, how may I assist you?");
      // Nothing more is asked in this state. The call stays up with the option grid until the
      // player ends it or the service is gone for too long.
      return SetState(CallState::Connected);
    case CallKind::Restaurant:
      SayLine(DeliveryOrder::RestaurantName(g_calls.callRestaurant), kGreetings[g_calls.callRestaurant]);
      return SetState(CallState::Choose);
    case CallKind::Contact:
      SayFailure(PhoneStore::DisplayName(p.callNumber) + " isn't answering.");
      // Shares Unreachable with failed dials, so the heading reads "Call Failed" while the panel
      // gives the reason, and Timing hangs up after kCallEndMs.
      return SetState(CallState::Unreachable);
    // Classify does not return None; the case is listed with Unknown so that the switch covers the
    // kinds without a default.
    case CallKind::None:
    case CallKind::Unknown:
      SayFailure("The number \"" + p.callNumber + "\" can't be reached.");
      return SetState(CallState::Unreachable);
  }
}

void SetState(CallState state) {
  Log::Print("phone: call to %s - %s", g_phone.callNumber.c_str(), LogWord(state));
  g_calls.callState = state;
  // Restarts the clock even when the state is the same as before. Calling this again in
  // Unreachable or Ending would put off the automatic end by another kCallEndMs.
  g_calls.callStateTick = Platform::TickCount64();
}

// May be called with no call on: the log line is skipped and stopping the tone is all that is
// left. The fields of g_calls keep their last values until the next StartCall, so code that reads
// callState must check inCall first, as Timing, ServiceDialogue and SpokenReply do.
void EndCall() {
  if (g_phone.inCall) Log::Print("phone: call to %s ended", g_phone.callNumber.c_str());
  g_phone.inCall = false;
  TonePlayer::Stop();
}

// Worked out afresh on each use and not kept, so two uses in one call may give two names. Tick
// 1000, for example, gives 1000 % 11 = 10, which is Marcus.
const char* OperatorName() { return kOperatorNames[Platform::TickCount64() % kOperatorCount]; }

void SayLine(const char* speaker, const std::string& text) {
  if (g_calls.callStatus != text) g_calls.callStatus = text;
  PhoneShell::ShowSubtitle((std::string(speaker) + " says (phone): " + text).c_str());
}

void SetOrderPlacer(OrderPlacer placer) { g_placeOrder = placer ? placer : DeliveryOrder::Place; }

// [SECTION] What CJ says

void ServiceDialogue(int32_t option) {
  PhoneState& p = g_phone;
  // An option counts just once: both ways out of this method leave Choose, so a second call for
  // the same question stops here.
  if (!p.inCall || g_calls.callState != CallState::Choose) return;
  // Kept for the steps that follow: in an emergency DescribeReply picks its ready phrases by it
  // and SpokenReply the service to send.
  g_calls.callOption = option;
  if (g_calls.callKind == CallKind::Restaurant) {
    const int32_t restaurant = g_calls.callRestaurant;
    const ::MenuItem& item = DeliveryOrder::MenuItem(restaurant, option);
    const std::string price = std::to_string(item.price);
    std::string line;
    // The order is placed here, once, and its result does no more than choose the line. Any result
    // other than the three named ones falls to the "can't deliver" line, and the call goes to
    // Ending in each case.
    switch (g_placeOrder(restaurant, option)) {
      case DeliveryOrder::kOrdered:
        line = std::string("One ") + item.name + ", that's $" + price + ".  It's on its way to you now.";
        break;
      case DeliveryOrder::kCardDeclined:
        line = "Sorry, that's $" + price + " and your card was declined.";
        break;
      case DeliveryOrder::kAlreadyOrdered:
        line = "You've already got an order on its way.  Hang tight.";
        break;
      default:
        line = "Sorry, we can't deliver to where you are.  Call us from out on the street.";
        break;
    }
    SayLine(DeliveryOrder::RestaurantName(restaurant), line);
    return SetState(CallState::Ending);
  }
  SayLine(kOperator, g_calls.callKind == CallKind::Emergency ? "And, what is your emergency?"
                                                       : "Thank you, please leave your message now.");
  // Starts the reply field empty, so the length test in SpokenReply judges what is entered from
  // now on.
  g_calls.callReply.clear();
  SetState(CallState::Describe);
}

void SpokenReply() {
  PhoneState& p = g_phone;
  if (!p.inCall || g_calls.callState != CallState::Describe) return;
  // Counts bytes, blanks included: "yes" (3) is turned down, "help" (4) goes through. The state
  // stays Describe and the text stays in the field, so the player can add to it and speak again.
  // Beyond its length the reply is not looked at here.
  if (g_calls.callReply.size() <= 3) {
    if (g_calls.callKind == CallKind::Hotline) {
      SayLine(kSecretary, "Sorry, I didn't hear you.  Please leave your message again.");
    } else if (g_calls.callKind == CallKind::Emergency) {
      SayLine(kOperator, "Sorry, I didn't hear you.  What is your emergency?");
    } else {
      SayLine(kOperator, "Sorry, I didn't hear you.  Please leave your message again.");
    }
    return;
  }
  if (g_calls.callKind == CallKind::Emergency) {
    // Asked before Request, so nothing is sent for a caller who can't be traced. The call still
    // moves on to Ending, and the player has to dial again.
    if (!ServiceDispatcher::CanTraceCaller()) {
      SayLine(kOperator, kCannotTrace);
    } else {
      // Options 0, 1 and the rest become police, fire and medical, in the order of the rows in
      // ChooseRows. The result is also the index into kHelpSent, so the three kinds have to stay
      // within that table.
      const int32_t kind = g_calls.callOption == 0   ? ServiceDispatcher::kPolice
                           : g_calls.callOption == 1 ? ServiceDispatcher::kFire
                                               : ServiceDispatcher::kMedical;
      SayLine(kOperator, ServiceDispatcher::Request(kind) ? kHelpSent[kind] : kUnitsBusy);
    }
  } else if (g_calls.callKind == CallKind::NonEmergency) {
    SayLine(kOperator, "Thank you.  Your chosen department has been notified of your call.");
  } else {
    // Describe is entered from the hotline and from the two operators' calls. With the operators
    // handled above, this branch is the hotline's.
    SayLine(kSecretary, "Thank you, your message has been passed on to the news desk.");
  }
  SetState(CallState::Ending);
}

// [SECTION] Drawing helpers

namespace {

using Palette::kWhite;
using Palette::kBlack;
using Palette::kButtonGrey;
constexpr uint8_t kCentre = 0, kLeft = 1;
constexpr float kPi = 3.1415927f;

TextStyle Style(float size, uint32_t colour, uint8_t align, uint16_t edge) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = edge};
}

const ThemeColours& Theme() { return Shell().theme; }

}  // namespace

// Each bar runs through the centre, so three bars a sixth of a turn apart make a star of six arms.
void StarGlyph(float x, float y, float radius, uint32_t colour) {
  for (int i = 0; i < 3; ++i) PhoneCanvas::RotatedBar(x, y, static_cast<float>(i) * kPi / 3, radius, radius, 3, colour);
}

void PhoneTabBar() {
  static constexpr PhoneUi::Tab kTabs[] = {{"g_recents", "Recents"}, {"g_contacts", "Contacts"}, {"g_keypad", "Keypad"}};
  // Runs parallel to kTabs: the index TabBar returns is used here, so both tables must change
  // together.
  static constexpr ScreenId kPages[] = {ScreenId::Recents, ScreenId::Contacts, ScreenId::Keypad};
  PhoneState& p = g_phone;
  // Stays -1 on a screen that is none of the three, and no tab is then marked as the current one.
  int selected = -1;
  for (int i = 0; i < 3; ++i) {
    if (p.screen == kPages[i]) selected = i;
  }
  const int tapped = PhoneUi::TabBar(kTabs, 3, selected);
  if (tapped < 0) return;
  p.phonePage = kPages[tapped];
  p.pickContact = false;
  PhoneShell::GoToScreen(kPages[tapped]);
}

// [SECTION] Keypad

namespace {

constexpr char kKeys[] = "123456789*0#";
// Parallel to kKeys by index; an empty string means no letters under the digit, as for 1, *, 0 and
// #.
constexpr const char* kLetters[] = {"", "ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ", "", "", ""};
// The steps are the key's size plus a gap of 4. Three columns from x = 8 end at 8 + 2 * 102.67 +
// 98.67 = 312, which leaves 8 on the right of the 320 wide screen; four rows from y = 92 end at
// 312, above the buttons at 318.
constexpr float kKeyW = 98.666664f, kKeyH = 52.0f, kKeyStepX = 102.666664f, kKeyStepY = 56.0f;
constexpr float kDisplayRoom = 290.0f;
constexpr float kStarWidth = 20.0f;

// The width a character of the display takes: the star is drawn, not printed.
float DisplayWidth(char c, const TextStyle& style) {
  return c == '*' ? kStarWidth : PhoneCanvas::TextWidth(std::string_view(&c, 1), style);
}

// Adds up single characters because Display prints and advances them one by one. Measuring the
// text as a whole could give another width and put it off centre.
float DisplayWidth(std::string_view text, const TextStyle& style) {
  float width = 0.0f;
  for (const char c : text) width += DisplayWidth(c, style);
  return width;
}

// The dialled text big across the band; the start gives way to a long number's end.
void Display(const std::string& dialled) {
  const TextStyle style = Style(32, kWhite, kLeft, 2);
  // A view, so cutting characters from the front to fit kDisplayRoom leaves the dialled number
  // itself whole.
  std::string_view shown(dialled);
  while (!shown.empty() && DisplayWidth(shown, style) > kDisplayRoom) shown.remove_prefix(1);
  // Centres the text on x = 160: a text 100 wide starts at 110. It needs the width after the cut,
  // not before.
  float x = 160 - DisplayWidth(shown, style) / 2;
  for (const char c : shown) {
    if (c == '*') {
      StarGlyph(x + kStarWidth / 2, 52, 9, kWhite);
    } else {
      PhoneCanvas::Text(x, 36, std::string_view(&c, 1), style);
    }
    x += DisplayWidth(c, style);
  }
}

// The twelve keys; a tapped one types its character.
void Keys() {
  const ThemeColours& theme = Theme();
  for (int i = 0; i < 12; ++i) {
    // Column from the remainder, row from the quotient. Key 10, the "0", is in column 1 and row 3,
    // so x = 110.67 and y = 260.
    const float x = static_cast<float>(i % 3) * kKeyStepX + 8, y = static_cast<float>(i / 3) * kKeyStepY + 92;
    const CanvasRect rect{x, y, kKeyW, kKeyH};
    const bool held = PhoneCanvas::IsPressed(rect);
    PhoneCanvas::FillRect(x, y, kKeyW, kKeyH, held ? theme.accent : theme.panel);
    PhoneCanvas::OutlineRect(x, y, kKeyW, kKeyH, 1.5f, kBlack);
    const char key = kKeys[i];
    if (key == '*') {
      StarGlyph(x + kKeyW / 2, y + 22, 10, held ? kBlack : kWhite);
    } else {
      PhoneCanvas::Text(x + kKeyW / 2, y + 6, std::string_view(&kKeys[i], 1),
                        Style(28, held ? kBlack : kWhite, kCentre, held ? 0 : 1));
    }
    if (*kLetters[i]) {
      PhoneCanvas::Text(x + kKeyW / 2, y + 36, kLetters[i], Style(10, held ? kBlack : theme.accent, kCentre, 0));
    }
    if (!PhoneCanvas::Clicked(rect)) continue;
    // At 12 characters a further key is dropped, though its tone still sounds. A longer number
    // recalled from the recent calls also takes no more keys until it is cut below 12.
    if (g_calls.dialled.size() < kMaxDialled) g_calls.dialled.push_back(key);
    // No key tone plays nothing, rather than cutting off a tone already playing.
    const std::string& tone = PhoneSettings::Get().keySound;
    if (!PhoneStore::Get().silent && !tone.empty()) TonePlayer::Play(tone, false);
  }
}

// The contact editor, for a new contact with the dialled number.
void AddContact() {
  // Both indexes are set to -1 so that the editor does not take up a contact left over from an
  // earlier edit. The dialled number is not cleared, so cancelling back to the keypad finds it
  // again.
  g_contacts.contactIndex = -1;
  g_contacts.configContactIndex = -1;
  g_contacts.editName.clear();
  g_contacts.editPicture.clear();
  g_contacts.editNumber = g_calls.dialled;
  g_contacts.editField = 0;
  g_contacts.editCancelScreen = ScreenId::Keypad;
  PhoneShell::GoToScreen(ScreenId::ContactEditor);
}

}  // namespace

void Keypad() {
  PhoneState& p = g_phone;
  const ThemeColours& theme = Theme();
  PhoneUi::DimScreen();
  PhoneUi::StatusBar();
  PhoneCanvas::FillRect(0, 20, 320, 68, theme.panel);
  Display(g_calls.dialled);
  // Points at the live string, so typed characters land in the same text as tapped keys and under
  // the same limit. The pointer stays good because g_calls is a global.
  p.keyboardTarget = KeyboardTarget{&g_calls.dialled, static_cast<int32_t>(kMaxDialled), true};
  Keys();

  const bool add = PhoneUi::Button(8, 318, kKeyW, 105, kButtonGrey, "g_addcontact", nullptr, true);
  const bool call = PhoneUi::Button(110.666664f, 318, kKeyW, 105, theme.green, "g_call", "Call", true);
  const bool back = PhoneUi::Button(213.333333f, 318, kKeyW, 105, kButtonGrey, "g_backspace", nullptr, true);
  if (add && !g_calls.dialled.empty()) return AddContact();
  if (call || p.enterPressed) {
    const PhoneStore& store = PhoneStore::Get();
    if (!g_calls.dialled.empty()) {
      // StartCall takes a reference, and the display is emptied first; without the copy it would
      // receive an empty number and do nothing.
      const std::string number = g_calls.dialled;
      g_calls.dialled.clear();
      StartCall(number);
      return;
    }
    // With nothing dialled, Call or Enter brings back the last number without ringing it. A second
    // press then calls it.
    if (!store.recentCalls.empty()) g_calls.dialled = store.recentCalls.front().number;
  }
  // The test for empty is needed: pop_back on an empty string is undefined.
  if (back && !g_calls.dialled.empty()) g_calls.dialled.pop_back();
  PhoneTabBar();
}

// [SECTION] Recents

namespace {
constexpr float kListTop = 64.0f, kListBottom = 431.0f, kRowHeight = 44.0f;
}  // namespace

void Recents() {
  PhoneStore& store = PhoneStore::Get();
  PhoneUi::DimScreen();
  // A reference to the store's own list, not a copy, so Clear below and the insert in StartCall
  // both change what it shows.
  const std::vector<RecentCall>& calls = store.recentCalls;
  const float top = PhoneUi::KineticScroll(kListTop, kListBottom);
  // A tap is remembered and acted on after the drawing, because StartCall inserts into the list
  // this loop is walking.
  int tapped = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    const float y = top + static_cast<float>(i) * kRowHeight;
    // Skips rows wholly outside the list. With the list at rest at 64, row 8 starts at 416 and is
    // drawn in part, while row 9 would start at 460 and is left out.
    if (y + kRowHeight < kListTop || y > kListBottom) continue;
    const RecentCall& call = calls[i];
    if (PhoneUi::TwoLineRow(y, kRowHeight, PhoneStore::DisplayName(call.number),
                            GameClock::FormatStamp(call.stamp).c_str(), kWhite)) {
      tapped = static_cast<int>(i);
    }
  }
  PhoneUi::ScrollArea(kListTop, kListBottom, static_cast<float>(calls.size()) * kRowHeight);
  if (calls.empty()) PhoneUi::EmptyLabel("No Recents");
  // Rows at the edges reach past the list area, so their text is flushed before the status and
  // navigation bars are drawn over them.
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  if (PhoneUi::NavBar("Recents", nullptr, calls.empty() ? nullptr : "Clear") == 1) {
    store.recentCalls.clear();
    PhoneStore::Save(TextsChanged::No);
    // The list is empty now, so an index from a tap in the same frame would read past its end
    // below.
    tapped = -1;
  }
  PhoneTabBar();
  if (tapped >= 0) {
    const std::string number = calls[static_cast<size_t>(tapped)].number;
    StartCall(number);
  }
}

// [SECTION] In-call screen

namespace {

constexpr float kContentTop = 120.0f;
constexpr float kGridTop = 190.0f;
// Three cells make the grid's 280 width and two its 148 height; OptionGrid draws its panel and
// dividing lines with those figures written out.
constexpr float kCellW = 93.333336f, kCellH = 74.0f;

// The flag is reached through a function because the flags live in two places, the speaker's in
// g_phone and the others in g_calls. Drawing and toggling both go through it.
struct CallOption {
  const char* icon;
  const char* label;
  bool* (*flag)();  // null: dimmed, does nothing
};

constexpr CallOption kOptions[] = {
    {"g_mute", "mute", [] { return &g_calls.callMute; }},
    {"g_keypad", "keypad", [] { return &g_calls.callKeypad; }},
    {"g_speaker", "speaker", [] { return &g_phone.speakerOn; }},
    {"g_add", "add call", nullptr},
    {"g_hold", "hold", [] { return &g_calls.callHold; }},
    {"g_book", "contacts", nullptr},
};

// The row is the callOption chosen before: police, fire, medical. A phrase must be longer than 3
// characters or SpokenReply turns it down; "Fire" just passes with 4.
constexpr const char* kReadyPhrases[3][3] = {
    {"Shots fired", "Robbery", "I'm being attacked"},
    {"Fire", "Car on fire", "Explosion"},
    {"I'm hurt", "Someone's hurt", "Car crash"},
};

// Who is called, and how far the call has got.
void Heading(const PhoneState& p) {
  static std::string name;  // keeps its room
  const TextStyle nameStyle = Style(28, kWhite, kCentre, 2);
  PhoneCanvas::Ellipsize(PhoneStore::DisplayName(p.callNumber), 290, nameStyle, name);
  PhoneCanvas::Text(160, 42, name, nameStyle);
  char status[48];
  switch (g_calls.callState) {
    case CallState::Dialing: {
      // One dot more every 350 ms, from none to three, then over again after 1.4 seconds. At tick
      // 1050 the count is 3 and the text is "Calling...".
      const uint64_t dots = Platform::TickCount64() / 350 % 4;
      std::snprintf(status, sizeof status, "Calling%.*s", static_cast<int>(dots), "...");
      break;
    }
    case CallState::Unreachable:
      std::snprintf(status, sizeof status, "Call Failed");
      break;
    case CallState::Ending:
      std::snprintf(status, sizeof status, "Call Ended");
      break;
    default: {
      const uint64_t now = Platform::TickCount64();
      // The comparison keeps the unsigned subtraction from wrapping round. Minutes are not split
      // into hours: 125 seconds show as 2:05 and 3725 seconds as 62:05.
      const unsigned long long seconds = now > g_calls.callConnectTick ? (now - g_calls.callConnectTick) / 1000 : 0;
      std::snprintf(status, sizeof status, "%llu:%02llu", seconds / 60, seconds % 60);
    }
  }
  PhoneCanvas::Text(160, 80, status, Style(17, Theme().accent, kCentre, 1));
}

// The last line said, in a panel; returns where the content below it starts.
float StatusPanel(const std::string& text) {
  static std::string wrapped;  // the text the lines were made from
  static std::vector<std::string> lines;
  if (text.empty()) return kContentTop;
  const TextStyle style = Style(15, kWhite, kLeft, 0);
  // Wrapping is redone when the text changes, not every frame. The cache is keyed by the text
  // alone, so a width or style that varied between calls would need to be part of this test.
  if (wrapped != text || lines.empty()) {
    wrapped = text;
    PhoneDraw::WrapLines(text, 272, style, lines);
  }
  // 19 for each line plus 16 of padding. Two lines give 54, so the content below starts at 120 +
  // 54 + 14 = 188; three lines give 73 and 207.
  const float height = static_cast<float>(lines.size()) * 19 + 16;
  PhoneCanvas::FillRect(14, kContentTop, 292, height, Theme().panelDark);
  for (size_t i = 0; i < lines.size(); ++i) PhoneCanvas::Text(24, 128 + static_cast<float>(i) * 19, lines[i], style);
  return kContentTop + height + 14;
}

void ChooseRows(float y0) {
  if (g_calls.callKind == CallKind::Restaurant) {
    for (int i = 0; i < DeliveryOrder::kMenuSize; ++i) {
      const ::MenuItem& item = DeliveryOrder::MenuItem(g_calls.callRestaurant, i);
      char label[64];
      std::snprintf(label, sizeof label, "%s  $%d", item.name, static_cast<int>(item.price));
      // Returns at once because the choice has already changed the call's state, and the rows left
      // over belong to a question that has been answered.
      if (PhoneUi::SelectRow(y0 + static_cast<float>(i) * 44, label)) return ServiceDialogue(i);
    }
    return;
  }
  static constexpr const char* kEmergency[] = {"Police", "Fire", "Medical"};
  static constexpr const char* kDepartments[] = {"Police Department", "Fire Department", "City Services"};
  // Both tables have three entries, and the row's index becomes callOption. For an emergency the
  // order must match SpokenReply's services and the rows of kReadyPhrases.
  const char* const* labels = g_calls.callKind == CallKind::Emergency ? kEmergency : kDepartments;
  for (int i = 0; i < 3; ++i) {
    if (PhoneUi::SelectRow(y0 + static_cast<float>(i) * 44, labels[i])) return ServiceDialogue(i);
  }
}

void DescribeReply(PhoneState& p, float y0) {
  PhoneUi::TextField(20, y0, 280, 36, g_calls.callReply, "Say it here", true, kMaxReply, false, nullptr);
  if (PhoneUi::PushButton(100, y0 + 50, 120, 38, kButtonGrey, "Speak", 17) || p.enterPressed) return SpokenReply();
  if (g_calls.callKind != CallKind::Emergency) return;
  // ServiceDialogue stores whatever option it is given, so the clamp keeps the index inside the
  // three rows.
  const char* const* phrases = kReadyPhrases[std::clamp(g_calls.callOption, 0, 2)];
  for (int i = 0; i < 3; ++i) {
    if (PhoneUi::SelectRow(y0 + 100 + static_cast<float>(i) * 40, phrases[i])) {
      // SpokenReply reads the reply from callReply, so the phrase has to be put there first.
      g_calls.callReply = phrases[i];
      return SpokenReply();
    }
  }
}

// Mute, keypad, speaker, add call, hold and contacts; only the four with a flag answer.
void OptionGrid(float y0) {
  const ThemeColours& theme = Theme();
  // Keeps the grid at 190 under a short status panel and lets a taller one push it down: content
  // at 188 gives 190, content at 207 gives 207.
  const float top = std::max(y0, kGridTop);
  PhoneCanvas::FillRect(20, top, 280, 148, 0xC8101012);
  PhoneCanvas::OutlineRect(20, top, 280, 148, 2, kBlack);
  for (int i = 0; i < 6; ++i) {
    const CallOption& option = kOptions[i];
    const float x = 20 + static_cast<float>(i % 3) * kCellW, y = top + static_cast<float>(i / 3) * kCellH;
    const CanvasRect cell{x, y, kCellW, kCellH};
    // Read before the click is handled at the end of the loop, so a toggled option shows its new
    // look from the next frame.
    const bool on = option.flag && *option.flag();
    if (on) {
      PhoneCanvas::FillRect(x + 2, y + 2, 89.333336f, 70, 0xFF4F86C6);
    } else if (option.flag && PhoneCanvas::IsPressed(cell)) {
      PhoneCanvas::FillRect(x + 2, y + 2, kCellW - 4, kCellH - 4, theme.accentBar);
    }
    PhoneCanvas::Sprite(option.icon, x + 29.666668f, y + 10, 34, 34, option.flag ? kWhite : 0x60FFFFFF);
    PhoneCanvas::Text(x + 46.666668f, y + 50, option.label,
                      Style(13, option.flag ? kWhite : theme.dimGrey, kCentre, 1));
    if (option.flag && PhoneCanvas::Clicked(cell)) *option.flag() = !*option.flag();
  }
  PhoneCanvas::FillRect(113.333336f, top + 6, 1, 136, 0x40FFFFFF);
  PhoneCanvas::FillRect(206.666672f, top + 6, 1, 136, 0x40FFFFFF);
  PhoneCanvas::FillRect(26, top + 74, 268, 1, 0x40FFFFFF);
}

}  // namespace

void InCallScreen() {
  PhoneState& p = g_phone;
  PhoneUi::DimScreen();
  PhoneUi::StatusBar();
  Heading(p);
  const float y0 = StatusPanel(g_calls.callStatus);
  // A choice or a reply ends this frame's rows: the call has moved on.
  const CallState state = g_calls.callState;
  if (state == CallState::Choose) {
    ChooseRows(y0);
  } else if (state == CallState::Describe) {
    DescribeReply(p, y0);
  } else {
    OptionGrid(y0);
  }
  if (PhoneUi::Button(20, 410, 280, 52, Theme().red, "g_end", "End Call", true)) EndCall();
}

// [SECTION] Timing

namespace {

// A dial rings this long at full signal, and up to kWeakSignalRingMs longer at none.
constexpr uint64_t kRingMs = 2200;
constexpr float kWeakSignalRingMs = 2500.0f;
// Below this quality a dial fails with kWeakSignalFailChance.
constexpr float kWeakQuality = 0.25f;
constexpr float kWeakSignalFailChance = 0.35f;
// A failed or finished call is ended this long after its last state change, and an
// answered call without service this long after the service went.
constexpr uint64_t kCallEndMs = 3000;
constexpr uint64_t kNoServiceMs = 3000;

// Made and seeded on the first draw and then kept, so later draws go on in one sequence instead of
// starting again from a new seed.
std::mt19937& CallFailureDice() {
  static std::mt19937 dice(Platform::TickCount());
  return dice;
}

// 24 bits of the generator as a number in [0, 1).
float CallFailureUniform() { return static_cast<float>(CallFailureDice()() >> 8) * (1.0f / 16777216.0f); }
// Called without a null check in Timing; SetCallFailureDraw puts CallFailureUniform back in place
// of null.
CallFailureDraw g_callFailureDraw = CallFailureUniform;

// Milliseconds from tick to now; 0 for a tick that is not yet now.
uint64_t Since(uint64_t now, uint64_t tick) { return tick < now ? now - tick : 0; }

}  // namespace

void SetCallFailureDraw(CallFailureDraw draw) { g_callFailureDraw = draw ? draw : CallFailureUniform; }

void Timing(uint64_t now) {
  PhoneState& p = g_phone;
  if (!p.inCall) return;
  switch (g_calls.callState) {
    case CallState::Dialing: {
      const float quality = SignalModel::Quality();
      // Full quality waits 2200 ms, half 2200 + 0.5 * 2500 = 3450 ms, none 4700 ms. Quality is
      // read afresh on each update, so the wait shifts with the signal while it rings. It must not
      // go above 1 by much: a negative product does not convert to an unsigned number.
      const uint64_t wait = kRingMs + static_cast<uint64_t>((1.0f - quality) * kWeakSignalRingMs);
      if (Since(now, g_calls.callStateTick) <= wait) return;
      // Service is checked again at the end of the ring, as it may have gone since StartCall. The
      // draw is made only below kWeakQuality, and just once per dial, because either outcome
      // leaves Dialing: at quality 0.2 the call fails in 35 of 100 cases, at 0.25 and above it is
      // answered.
      const bool failed = !SignalModel::HasSignal() ||
                          (quality < kWeakQuality && g_callFailureDraw() < kWeakSignalFailChance);
      if (!failed) {
        Connect();
        return;
      }
      // Connect stops the ringback on the other path; here it has to be done before the failure is
      // shown.
      TonePlayer::Stop();
      g_calls.callStatus = "Call Failed";
      SetState(CallState::Unreachable);
      return;
    }
    case CallState::Unreachable:
    case CallState::Ending:
      // SetState reads the clock itself and may store a tick later than this frame's now. Since
      // then gives 0, where a plain subtraction would wrap round and end the call at once.
      if (Since(now, g_calls.callStateTick) > kCallEndMs) EndCall();
      return;
    case CallState::Connected:
    case CallState::Choose:
    case CallState::Describe:
      if (SignalModel::HasSignal()) {
        // Any return of the signal starts the count again: two gaps of 2 seconds with service
        // between them do not lose the call, one gap of more than 3 seconds does.
        g_calls.noServiceSince = 0;
        return;
      }
      if (g_calls.noServiceSince == 0) g_calls.noServiceSince = now;
      if (Since(now, g_calls.noServiceSince) > kNoServiceMs) {
        Log::Print("phone: call to %s lost - no service", p.callNumber.c_str());
        g_calls.callStatus = "Call Lost";
        // The lost call stays on the screen as Unreachable for kCallEndMs more before the case
        // above ends it.
        SetState(CallState::Unreachable);
      }
      return;
  }
}

}  // namespace CallsApp

CallsState g_calls;

// Also puts back the default order placer and failure draw. The shell's part of a call, such as
// inCall and callNumber in g_phone, is not touched, and no tone is stopped.
void CallsApp::ResetState() {
  g_calls = CallsState{};
  CallsApp::SetOrderPlacer(nullptr);
  CallsApp::SetCallFailureDraw(nullptr);
}
