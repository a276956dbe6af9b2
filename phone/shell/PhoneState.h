// The phone's live state: one flat record, built with fixed defaults when the module is
// loaded, touched only on the game's main thread (the frame and HUD callbacks and what
// they call) and freed at exit without being saved. Whatever must survive a restart lives
// in the PhoneStore instead. It is reached as one global, g_phone; there are no accessors.
//
// Fields are grouped by the part of the phone that gives them their meaning; the comments
// say who owns a group. ScreenId, beside it, is the number the screen router draws by.
//
// Index
//   [SECTION] Screens
//   [SECTION] The record
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "phone/apps/Pictures.h"

namespace games {
class Game;
}

// [SECTION] Screens
// The router's switch. LockAlt draws and behaves exactly like Lock (nothing sets it);
// values outside 0 to 38 draw nothing and fail nothing. The in-call and ringing views are
// no screens: the router picks them from the call and the alarm whatever the screen is.
enum class ScreenId : int32_t {
  LockAlt = 0,
  Lock = 1,
  Home = 2,
  Keypad = 3,
  Recents = 4,
  Contacts = 5,
  ContactCard = 6,
  ContactEditor = 7,
  ContactPicture = 8,
  Messages = 9,
  Conversation = 10,
  NewMessage = 11,
  Albums = 12,
  SetWallpaper = 13,
  CameraRoll = 14,
  PhotoViewer = 15,
  Camera = 16,
  Maps = 17,
  WorldClock = 18,
  Alarm = 19,
  Stopwatch = 20,
  Timer = 21,
  Games = 22,
  BrowserPage = 23,
  BrowserSites = 24,
  Calculator = 25,
  Notes = 26,
  NoteEditor = 27,
  Weather = 28,
  Stocks = 29,
  Radio = 30,
  Calendar = 31,
  CalendarEvent = 32,
  Flashlight = 33,
  Settings = 34,
  About = 35,
  Sounds = 36,
  SaveGame = 37,
  Trainer = 38,
};

// Lock and LockAlt are one screen everywhere.
inline bool IsLockScreen(ScreenId screen) { return screen == ScreenId::Lock || screen == ScreenId::LockAlt; }

// The states of the one call (the calls app gives their meaning).
enum class CallState : int32_t {
  Dialing = 0,
  Unreachable = 1,
  Connected = 2,
  Choose = 3,
  Describe = 4,
  Ending = 5,
};

// Who answered the call: decided once, when it is answered, from the number. None while
// it still rings.
enum class CallKind : int32_t {
  None = 0,
  Emergency = 1,     // [Services] Emergency
  NonEmergency = 2,  // [Services] NonEmergency
  Hotline = 3,       // the news desk
  Hotel = 4,
  Restaurant = 5,    // callRestaurant says which
  Contact = 6,       // a config contact, who isn't answering
  Unknown = 7,       // any other number: it can't be reached
};

// A text field that takes typed keys while it is drawn; a screen registers it each frame.
struct KeyboardTarget {
  std::string* text = nullptr;  // null: no field has the keyboard
  int32_t maxLength = 0;
  bool digitsOnly = false;
};

// [SECTION] The record
// Ticks are GetTickCount64 milliseconds; 0 means "not set".
struct PhoneState {
  PhoneState() = default;
  // A running mini-game is the phone's to end; nothing else is released or saved.
  ~PhoneState();
  PhoneState(const PhoneState&) = delete;
  PhoneState& operator=(const PhoneState&) = delete;

  // Shell core: the frame update and the HUD draw.
  bool madeReady = false;  // the one-time loading of the frame update has run
  int32_t phoneSlot = -1;  // texture-store slot "ostrelle_phone"; negative: never opened nor drawn
  int32_t hudSlot = -1;       // "ostrelle_phone_hud", the game's HUD dictionary
  int32_t frontendSlot = -1;  // "ostrelle_phone_frontend", the game's front-end dictionary
  bool out = false;           // taken out
  bool focused = false;       // has the keyboard and mouse
  float raise = 0.0f;         // 0 hidden to 1 fully up, driven by the HUD draw's spring
  float raiseVelocity = 0.0f;
  uint64_t lastDrawTick = 0;  // the previous HUD draw, for the frame delta
  ScreenId screen = ScreenId::Lock;
  ScreenId returnScreen = ScreenId::Home;  // shown after unlocking
  ScreenId phonePage = ScreenId::Keypad;   // the Phone app's last page: Keypad, Recents or Contacts
  std::map<ScreenId, float> scrollOffset;  // the widget kit's, per screen
  std::map<ScreenId, float> scrollLimit;

  // Keypad and contacts (the keypad and contacts apps).
  std::string dialled;           // at most 12 characters
  int32_t contactIndex = -1;     // the added contact shown or edited; -1 none
  std::string editName;
  std::string editNumber;
  std::string editPicture;
  int32_t editField = 0;         // 0 name, 1 number
  ScreenId editCancelScreen = ScreenId::Contacts;  // Keypad, Contacts or ContactCard

  // Messages (the Text app).
  std::string conversationNumber;
  std::string composeText;  // at most 128 characters
  std::string newMessageNumber;
  bool newMessageNumberFocused = true;
  bool pickContact = false;   // the contacts list picks a number for another screen
  bool listEditMode = false;  // the messages list is in Edit mode; every screen change ends it
  uint64_t lastHotlineTextTick = 0;

  // Toast and wallpaper (the widget kit and the Photos app).
  std::string toastText;
  uint64_t toastTick = 0;
  int32_t wallpaperPreview = 0;

  // Lock screen.
  bool lockDragging = false;
  float lockSlide = 0.0f;  // slide-to-unlock progress

  // Call (the calls app; timed by the frame update, drawn by the router).
  bool inCall = false;
  std::string callNumber;
  CallState callState = CallState::Dialing;
  uint64_t callShownTick = 0;    // dialled; slides the in-call screen in
  uint64_t callConnectTick = 0;  // answered; the in-call timer counts from it
  uint64_t callStateTick = 0;    // the last change of callState
  uint64_t noServiceSince = 0;   // an answered call without service since then
  int32_t callOption = 0;        // the department or menu item last chosen
  std::string callReply;         // what CJ types to say
  std::string callStatus;        // the in-call screen's status line
  CallKind callKind = CallKind::None;
  int32_t callRestaurant = -1;   // 0 to 2 on a restaurant's call
  bool callMute = false;
  bool callKeypad = false;
  bool speakerOn = false;  // on the speaker the phone is not held to the ear
  bool callHold = false;

  // Ear (the frame update).
  bool atEar = false;
  uint64_t earLostSince = 0;
  uint64_t earRetryAfter = 0;

  // Hand and weapon (the phone in CJ's hand, the pose and the flashlight).
  bool heldAsWeapon = false;
  bool flashlightOn = false;
  int32_t previousWeaponSlot = 0;  // the slot to return to; 0 none, -1 not to be restored
  bool phoneWeaponSelected = false;

  // Camera resume (the camera app): a camera switched off because the phone lost focus
  // comes back from these.
  bool cameraResume = false;
  bool resumeSelfie = false;
  ScreenId resumeReturnScreen = ScreenId::Home;

  // Shell, continued.
  bool centreCursor = false;        // centre the cursor once the phone is fully up
  games::Game* overlay = nullptr;   // the running mini-game, owned here
  uint64_t overlayLastTick = 0;

  // Browser (the Internet app).
  int32_t pageIndex = -1;
  std::vector<int32_t> backPages;     // the most recent last
  std::vector<int32_t> forwardPages;  // the most recent last
  float pageScrollX = 0.0f;
  float pageScrollY = 0.0f;
  bool pageZoomed = false;
  bool addressEditing = false;
  std::string addressText;
  uint64_t lastPageTapTick = 0;
  float lastPageTapX = 0.0f;
  float lastPageTapY = 0.0f;
  uint64_t loadTotal = 0;  // the simulated load of the page, ms; 0 instant
  uint64_t loadMilestones[10] = {};
  float loadElapsed = 0.0f;
  uint64_t loadLastTick = 0;
  float loadStall = 0.0f;
  bool loadFailed = false;
  std::vector<int32_t> visitedPages;
  std::string browserNotice;
  uint64_t browserNoticeTick = 0;

  // Calculator.
  std::string calcDisplay = "0";
  double calcValue = 0.0;
  uint8_t calcOperator = 0;
  bool calcNewNumber = true;

  // Notes.
  int32_t noteIndex = -1;  // -1: a new note
  std::string noteText;

  // Stocks.
  int32_t selectedStock = 0;
  bool stocksInPercent = false;

  // Phone radio (the radio app; the frame update keeps its rules).
  int32_t radioStation = 0;  // the station playing on foot; 0 none
  int32_t radioResume = 0;   // the station to restart after a call

  // Home editing (the home screen).
  bool homeEdit = false;
  std::string draggedApp;
  std::string pressedApp;
  uint64_t pressedAppTick = 0;

  // Radio timing.
  uint64_t radioStartTick = 0;

  // Calendar.
  int32_t calendarYear = 0;  // 0 until the month view first runs
  bool calendarShown = false;  // the month view has run (a counted year may itself be 0)
  int32_t calendarMonth = 1;
  int32_t calendarDay = 1;
  int32_t calendarEvent = -1;  // -1: a new event
  std::string calendarText;

  // Alarm and timer (the clock app; fired by the frame update).
  bool ringing = false;          // the ringing screen is up
  int32_t lastAlarmMinute = -1;  // the minute of the day last tested
  std::string ringTitle = "Alarm";
  bool stopwatchRunning = false;
  uint64_t stopwatchStart = 0;
  uint64_t stopwatchAccumulated = 0;
  std::vector<uint64_t> laps;  // the newest first
  bool timerRunning = false;
  uint64_t timerDuration = 300000;
  uint64_t timerEnd = 0;

  // Camera (the camera app).
  bool cameraOn = false;
  bool selfie = false;
  float cameraYaw = 0.0f;
  float cameraPitch = 0.0f;
  float selfieRaise = 0.0f;
  float cameraZoom = 1.0f;
  float lookDeltaX = 0.0f;
  float lookDeltaY = 0.0f;
  int32_t cameraState = 0;  // 0 live, 1 shutter pressed; at 2 and 3 the frozen snapshot shows
  int32_t captureFrames = 0;
  uint8_t savedForcedOn = 0;
  int32_t picturesTaken = 0;
  uint64_t cameraStartTick = 0;
  uint64_t captureEndTick = 0;
  uint64_t flipTick = 0;
  uint64_t shutterTick = 0;
  bool thumbRefreshPending = false;
  bool lastPictureSaved = false;
  uint8_t savedForcedOff = 0;
  bool gameCameraPlaced = false;
  ScreenId cameraReturnScreen = ScreenId::Home;
  PictureTexture thumbnail;
  std::string thumbnailPath;

  // Gallery (the Photos app; the contact picture picker shares the listing).
  std::vector<std::string> galleryFiles;
  std::map<std::string, PictureTexture> rollThumbnails;
  PictureTexture viewerPicture;
  std::string viewerPath;
  int32_t viewerIndex = -1;
  uint64_t galleryListedTick = 0;

  // Tone picker.
  int32_t toneCategory = 0;  // 0 ringtone, 1 text tone, 2 alarm tone
  ScreenId toneReturnScreen = ScreenId::Settings;

  // Save game: the frame update opens the game's save screen once the phone is away.
  bool savePending = false;
  // Photo viewer.
  bool confirmDelete = false;

  // Contacts, continued.
  int32_t configContactIndex = -1;  // when valid it wins over contactIndex
  uint64_t deleteContactTick = 0;   // the first tap on Delete Contact

  // Trainer app.
  std::string trainerGroup;
  int32_t trainerList = -1;

  // Keyboard target: cleared every HUD frame before the screen is drawn.
  KeyboardTarget keyboardTarget;
  bool enterPressed = false;
  bool arrowPressed = false;  // Up or Down this frame

  // HUD and power.
  float frameDelta = 0.0f;  // seconds since the previous HUD draw, at most 0.1
  bool screenOff = false;   // the display is dark while the phone is powered
  uint64_t screenOffTick = 0;
  uint64_t wakeTick = 0;  // the display last opened or woken (fade-in)
  uint64_t powerPressTick = 0;
  bool powerHandled = false;
  bool powerSliderShown = false;
  float powerSliderPos = 0.0f;
  bool powerSliderDragging = false;
  uint64_t ringerTick = 0;
  int32_t ringerKind = 0;  // 0 volume, 1 ring, 2 silent
  uint64_t vibrateUntil = 0;
  float lightR = 1.0f;
  float lightG = 1.0f;
  float lightB = 1.0f;
  float iconOrigin[2] = {160.0f, 240.0f};  // where a grow-from-icon transition starts, canvas points
  uint64_t unlockTick = 0;
  uint64_t powerToggleTick = 0;
  uint64_t bootTick = 0;
  float handOffset[3] = {};  // drawn when the phone is opened
  std::map<ScreenId, float> scrollVelocity;

  // Maps view (the Maps app).
  bool mapViewReady = false;
  float mapCentre[3] = {};
  float mapHeading = 0.0f;
  float mapDistance = 360.0f;
  bool mapTilted = false;
  bool mapFollow = true;
  float mapTilt = 0.0f;

  // Message thread.
  std::string threadNumber;
  uint32_t threadCount = 0;
  uint64_t newestBubbleTick = 0;

  // Frames and activity: the frame update counts, the HUD draw reports back.
  uint32_t lastDrawnFrame = 0;   // frameCounter at the last HUD draw
  uint32_t graceUntilFrame = 0;  // before the first draw after opening, drawn until this frame
  bool drawnSinceOpen = false;
  uint32_t frameCounter = 0;
  uint64_t lastActivityTick = 0;  // pointer, wheel or key (auto-lock)
  float dim = 0.0f;               // auto-lock dimming 0..1
  float lastCursorX = 0.0f;
  float lastCursorY = 0.0f;
};

extern PhoneState g_phone;
