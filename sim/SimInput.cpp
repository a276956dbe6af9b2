// Index
//   [SECTION] The game window
//   [SECTION] The keyboard and the mouse
//   [SECTION] The keyboard layout
//   [SECTION] Scripts
//   [SECTION] The game's mouse read
#include "sim/SimInput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "host/WindowMessages.h"
#include "sim/SimExports.h"
#include "sim/SimGame.h"
#include "sim/SimSession.h"

namespace sim {
namespace {

// The handles are plain numbers in a pointer's clothing. Nothing here follows them; they are
// compared and passed along.
Platform::WindowHandle AsHandle(uintptr_t value) { return reinterpret_cast<Platform::WindowHandle>(value); }

// lParam of a key's first press and of its release: repeat count 1, and for the release
// the previous-state and transition bits.
constexpr intptr_t kKeyDownParam = 1;
constexpr intptr_t kKeyUpParam = static_cast<intptr_t>(0xC0000001u);

struct NamedKey {
  const char* name;
  int code;
};
// Names have to be lower case: KeyCode lowers the script's word and compares exactly, so an entry
// spelled "Enter" would never match.
constexpr NamedKey kNamedKeys[] = {
    {"backspace", 0x08}, {"tab", 0x09},      {"enter", 0x0D},  {"shift", 0x10},  {"control", 0x11},
    {"alt", 0x12},       {"escape", 0x1B},   {"space", 0x20},  {"pageup", 0x21}, {"pagedown", 0x22},
    {"end", 0x23},       {"home", 0x24},     {"left", 0x25},   {"up", 0x26},     {"right", 0x27},
    {"down", 0x28},      {"delete", 0x2E},
};

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The whole text has to be a number, so "1.5x" and an empty text fail. "inf" and "nan" pass, since
// strtof reads them, and callers have to test for those. out is written even on failure.
bool ReadFloat(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// The most a mouse moves in one frame, in the game's units, however fast the player flicks it.
constexpr float kLongestMove = 100000.0f;

bool ReadInt(const std::string& text, long long& out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an error left from earlier
  // would refuse a good number.
  errno = 0;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && errno == 0;
}

}  // namespace

// [SECTION] The game window

Platform::WindowHandle SimInput::Window() const { return AsHandle(window_); }

// A gone window keeps its handle: Window() still returns it, while IsWindowOfThisProcess and
// Subclass turn it down.
void SimInput::SetWindowGone(bool gone) {
  std::lock_guard<std::mutex> lock(mutex_);
  gone_ = gone;
}

void SimInput::SetWindowOfOtherProcess(bool other) {
  std::lock_guard<std::mutex> lock(mutex_);
  otherProcess_ = other;
}

void SimInput::SetOtherWindowInFront(bool other) {
  std::lock_guard<std::mutex> lock(mutex_);
  otherInFront_ = other;
}

void SimInput::SetMinimised(bool minimised) {
  std::lock_guard<std::mutex> lock(mutex_);
  minimised_ = minimised;
}

// A non-zero error makes each later Subclass call fail with it, until 0 is set again.
void SimInput::RefuseSubclass(uint32_t error) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseSubclass_ = error;
}

bool SimInput::IsSubclassed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !subclasses_.empty();
}

std::vector<Platform::MessageHandler> SimInput::Subclasses() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return subclasses_;
}

// Delivers a message as the system would: the handler added last gets it first and decides,
// through CallPrevious, whether the older ones and the game see it. Without handlers the game's
// procedure gets it directly.
intptr_t SimInput::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Platform::MessageHandler handler = nullptr;
  {
    // The lock covers only the copying of the pointer. The handler may call CallPrevious, which
    // takes the same mutex, and holding it here would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!subclasses_.empty()) handler = subclasses_.back();
  }
  if (handler) return handler(Window(), message, wParam, lParam);
  return GameProcedure(Window(), message, wParam, lParam);
}

std::vector<WindowMessage> SimInput::GameSaw() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return gameSaw_;
}

std::vector<WindowMessage> SimInput::SystemSaw() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return systemSaw_;
}

void SimInput::ClearMessages() {
  std::lock_guard<std::mutex> lock(mutex_);
  gameSaw_.clear();
  systemSaw_.clear();
}

bool SimInput::IsWindowOfThisProcess(Platform::WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Window() takes no lock itself, which is why it can be called while mutex_ is held.
  return window == Window() && !gone_ && !otherProcess_;
}

bool SimInput::IsMinimised(Platform::WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return window == Window() && minimised_;
}

Platform::WindowHandle SimInput::Foreground() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return otherInFront_ ? AsHandle(kOtherWindow) : Window();
}

// Handlers are kept oldest first, the order Send and CallPrevious rely on. A refusal leaves the
// list unchanged and puts the Windows error number in errno.
bool SimInput::Subclass(Platform::WindowHandle window, Platform::MessageHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (refuseSubclass_ || !handler || window != Window() || gone_) {
    // An error set by RefuseSubclass comes before the real reason, so a test gets the number it
    // asked for.
    errno = refuseSubclass_ ? static_cast<int>(refuseSubclass_) : 1400;  // ERROR_INVALID_WINDOW_HANDLE
    return false;
  }
  // CallPrevious finds its place in the chain by the handler's value, so the same handler twice
  // would make that place ambiguous.
  if (std::find(subclasses_.begin(), subclasses_.end(), handler) != subclasses_.end()) {
    errno = 183;  // ERROR_ALREADY_EXISTS: one window per handler
    return false;
  }
  if (subclasses_.size() == Platform::kMaxSubclasses) {
    errno = 8;  // ERROR_NOT_ENOUGH_MEMORY
    return false;
  }
  subclasses_.push_back(handler);
  return true;
}

// Passes the message one step down the chain from the given handler. With two handlers, Send calls
// the second; its CallPrevious reaches the first, and the first one's CallPrevious reaches
// GameProcedure.
intptr_t SimInput::CallPrevious(Platform::MessageHandler handler, Platform::WindowHandle window, uint32_t message,
                                uintptr_t wParam, intptr_t lParam) {
  Platform::MessageHandler previous = nullptr;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = std::find(subclasses_.begin(), subclasses_.end(), handler);
    found = at != subclasses_.end();
    // The oldest handler has nobody before it, so previous stays null and the game's procedure is
    // next.
    if (found && at != subclasses_.begin()) previous = *(at - 1);
  }
  // A handler that is not in the list has no place in the chain, so its message goes to the
  // default procedure and the game never sees it.
  if (!found) return DefaultProcedure(window, message, wParam, lParam);
  if (previous) return previous(window, message, wParam, lParam);
  return GameProcedure(window, message, wParam, lParam);
}

// Ends the chain: the message is recorded for GameSaw and gets a fixed answer, by which a caller
// can tell that it came this far.
intptr_t SimInput::GameProcedure(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (window != Window()) game_.Fault("the game's window procedure was handed another window");
  std::lock_guard<std::mutex> lock(mutex_);
  gameSaw_.push_back({message, wParam, lParam});
  return kGameAnswer;
}

intptr_t SimInput::DefaultProcedure(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
  if (window != Window()) game_.Fault("the default window procedure was handed another window");
  std::lock_guard<std::mutex> lock(mutex_);
  systemSaw_.push_back({message, wParam, lParam});
  return kSystemAnswer;
}

// [SECTION] The keyboard and the mouse

void SimInput::SetKey(int virtualKey, bool down) {
  // Checked before the cast to size_t, which would turn -1 into a huge index.
  if (virtualKey < 0 || virtualKey > 255) return;
  std::lock_guard<std::mutex> lock(mutex_);
  keys_[static_cast<size_t>(virtualKey)] = down;
}

// Replaces the whole state: a key not listed is up afterwards, and so are the mouse buttons, which
// share the array.
void SimInput::SetKeys(std::initializer_list<int> down) {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.fill(false);
  for (const int key : down) {
    if (key >= 0 && key <= 255) keys_[static_cast<size_t>(key)] = true;
  }
}

bool SimInput::IsKeyDown(int virtualKey) const {
  if (virtualKey < 0 || virtualKey > 255) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_[static_cast<size_t>(virtualKey)];
}

void SimInput::SetMouseButtons(bool left, bool right) {
  // The buttons are virtual keys 1 and 2, so IsKeyDown and ReadMouse find them in the same array
  // as the keyboard.
  SetKey(1, left);
  SetKey(2, right);
}

void SimInput::MoveMouse(float dx, float dy) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Movements add up until ReadMouse takes them, so several within a frame reach the game as one
    // sum.
    dx_ += dx;
    dy_ += dy;
  }
  // The system's cursor moves with the mouse too, a pixel a unit (the system's middle speed,
  // without acceleration), and stays inside the rectangle it is confined to.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  SimUser32& user32 = game_.User32();
  const ClipRect clip = user32.CurrentClip();
  // The sum is made in double so that a long move cannot overflow before it is clamped. The high
  // edge lies outside the rectangle: from 790 by 25.4 with edges 0 and 800 gives 815, held at 799.
  // std::max keeps the bounds in order for an empty rectangle, as clamp requires.
  const auto along = [](int32_t at, float by, int32_t low, int32_t high) {
    const double to = static_cast<double>(at) + std::round(static_cast<double>(by));
    return static_cast<int32_t>(std::clamp(to, static_cast<double>(low), static_cast<double>(std::max(low, high - 1))));
  };
  user32.MoveCursor(along(user32.CursorX(), dx, clip.left, clip.right),
                    along(user32.CursorY(), dy, clip.top, clip.bottom));
}

void SimInput::TurnWheel(int steps) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Opposite turns cancel: 3 steps up and 1 down before a read leave 2.
  wheel_ += steps;
}

void SimInput::SetMouseInvert(bool x, bool y) {
  game_.Poke8(HostAddress::MouseInvertX, x ? 1 : 0);
  game_.Poke8(HostAddress::MouseInvertY, y ? 1 : 0);
}

// [SECTION] The keyboard layout

namespace {

struct LayoutKey {
  int virtualKey;
  uint32_t scanCode;
  const char* name;          // without the extended-key bit
  const char* extendedName;  // with it; null: the same name
};

// A US layout. The editing and arrow keys share their scan codes with the numeric pad;
// only the extended-key bit tells them apart.
constexpr LayoutKey kLayout[] = {
    {0x08, 0x0E, "Backspace", nullptr}, {0x09, 0x0F, "Tab", nullptr},     {0x0D, 0x1C, "Enter", "Num Enter"},
    {0x10, 0x2A, "Shift", nullptr},     {0x11, 0x1D, "Ctrl", "Right Ctrl"}, {0x12, 0x38, "Alt", "Right Alt"},
    {0x1B, 0x01, "Esc", nullptr},       {0x20, 0x39, "Space", nullptr},   {0x21, 0x49, "Num 9", "Page Up"},
    {0x22, 0x51, "Num 3", "Page Down"}, {0x23, 0x4F, "Num 1", "End"},     {0x24, 0x47, "Num 7", "Home"},
    {0x25, 0x4B, "Num 4", "Left"},      {0x26, 0x48, "Num 8", "Up"},      {0x27, 0x4D, "Num 6", "Right"},
    {0x28, 0x50, "Num 2", "Down"},      {0x2D, 0x52, "Num 0", "Insert"},  {0x2E, 0x53, "Num Del", "Delete"},
    {'0', 0x0B, "0", nullptr},          {'1', 0x02, "1", nullptr},        {'2', 0x03, "2", nullptr},
    {'3', 0x04, "3", nullptr},          {'4', 0x05, "4", nullptr},        {'5', 0x06, "5", nullptr},
    {'6', 0x07, "6", nullptr},          {'7', 0x08, "7", nullptr},        {'8', 0x09, "8", nullptr},
    {'9', 0x0A, "9", nullptr},          {'A', 0x1E, "A", nullptr},        {'B', 0x30, "B", nullptr},
    {'C', 0x2E, "C", nullptr},          {'D', 0x20, "D", nullptr},        {'E', 0x12, "E", nullptr},
    {'F', 0x21, "F", nullptr},          {'G', 0x22, "G", nullptr},        {'H', 0x23, "H", nullptr},
    {'I', 0x17, "I", nullptr},          {'J', 0x24, "J", nullptr},        {'K', 0x25, "K", nullptr},
    {'L', 0x26, "L", nullptr},          {'M', 0x32, "M", nullptr},        {'N', 0x31, "N", nullptr},
    {'O', 0x18, "O", nullptr},          {'P', 0x19, "P", nullptr},        {'Q', 0x10, "Q", nullptr},
    {'R', 0x13, "R", nullptr},          {'S', 0x1F, "S", nullptr},        {'T', 0x14, "T", nullptr},
    {'U', 0x16, "U", nullptr},          {'V', 0x2F, "V", nullptr},        {'W', 0x11, "W", nullptr},
    {'X', 0x2D, "X", nullptr},          {'Y', 0x15, "Y", nullptr},        {'Z', 0x2C, "Z", nullptr},
    {0x70, 0x3B, "F1", nullptr},        {0x71, 0x3C, "F2", nullptr},      {0x72, 0x3D, "F3", nullptr},
    {0x73, 0x3E, "F4", nullptr},        {0x74, 0x3F, "F5", nullptr},      {0x75, 0x40, "F6", nullptr},
    {0x76, 0x41, "F7", nullptr},        {0x77, 0x42, "F8", nullptr},      {0x78, 0x43, "F9", nullptr},
    {0x79, 0x44, "F10", nullptr},       {0x7A, 0x57, "F11", nullptr},     {0x7B, 0x58, "F12", nullptr},
};

// Bit 24 of a key message's lParam.
constexpr int32_t kExtendedKeyBit = 1 << 24;

}  // namespace

// Gives 0 for a key the layout does not hold.
uint32_t SimInput::KeyScanCode(int virtualKey) const {
  for (const LayoutKey& key : kLayout) {
    if (key.virtualKey == virtualKey) return key.scanCode;
  }
  return 0;
}

std::string SimInput::KeyNameText(int32_t keyLParam) const {
  // The scan code sits in bits 16 to 23. 0x00480000 gives 0x48 without the extended bit, "Num 8";
  // 0x01480000 gives the same code with it, "Up".
  const uint32_t scanCode = (static_cast<uint32_t>(keyLParam) >> 16) & 0xFF;
  const bool extended = (keyLParam & kExtendedKeyBit) != 0;
  for (const LayoutKey& key : kLayout) {
    if (key.scanCode != scanCode) continue;
    // A key without a second name answers with its only one, whatever the extended bit says.
    return extended && key.extendedName ? key.extendedName : key.name;
  }
  return {};
}

// [SECTION] Scripts

int SimInput::KeyCode(const std::string& name) {
  // Turns a script's word into a virtual-key code, trying a single letter or digit, then F1 to
  // F12, then hexadecimal, then the named keys. Case does not matter. 0 means no such key.
  const std::string key = Lower(name);
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    // Letter and digit keys have the code of their capital or digit character, so "p" gives 0x50.
    return std::toupper(static_cast<unsigned char>(key[0]));
  }
  if (key.size() >= 2 && key[0] == 'f' && std::isdigit(static_cast<unsigned char>(key[1]))) {
    long long number = 0;
    // "f12" gives 0x7B. An f followed by a digit is settled here, so "f13" and "f1x" are unknown
    // without a look at the names.
    if (ReadInt(key.substr(1), number) && number >= 1 && number <= 12) return 0x70 + static_cast<int>(number) - 1;
    return 0;
  }
  if (key.rfind("0x", 0) == 0 && key.size() > 2) {
    char* end = nullptr;
    const long code = std::strtol(key.c_str() + 2, &end, 16);
    // The whole word has to be hexadecimal and fit the key table: "0x50" is 80, while "0x100" and
    // "0x5g" give 0.
    return *end == '\0' && code >= 1 && code <= 255 ? static_cast<int>(code) : 0;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (key == named.name) return named.code;
  }
  return 0;
}

bool SimInput::ParseScript(const std::string& text, uint64_t runFrames, std::vector<InputEvent>& out,
                           std::string& error) {
  // Events are gathered aside and handed over only when the whole text is good, so a refused
  // script leaves out as it was.
  std::vector<InputEvent> events;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // The cut comes before the words are read, so it applies to typed text too: "10 type a#b"
    // types just "a".
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frameText, verb;
    if (!(words >> frameText)) continue;  // blank or a comment
    const auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    long long frame = 0;
    if (!ReadInt(frameText, frame) || frame < 0) return fail("a line starts with its frame, a count from 0");
    // A line the run never reaches would be lost without a word: the script is refused.
    if (runFrames && static_cast<uint64_t>(frame) >= runFrames) {
      return fail("frame " + std::to_string(frame) + " is past the run's last frame, " + std::to_string(runFrames - 1));
    }
    if (!(words >> verb)) return fail("the frame has no event");
    verb = Lower(verb);
    InputEvent event;
    event.frame = static_cast<uint64_t>(frame);
    std::vector<std::string> args;
    // These events take the rest of the line as one text, spaces included, so they are handled
    // before the line is split into words.
    if (verb == "type" || verb == "launch" || verb == "world" || verb == "export") {
      std::string rest;
      std::getline(words, rest);
      // Drops only the space that separates the verb. For type, any further spaces are part of
      // what is typed; the other verbs are trimmed at both ends below.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      if (verb != "type") {
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.erase(0, 1);
      }
      if (verb == "launch" && rest.empty()) return fail("launch needs a game's title or short name");
      std::string why;
      // Checked while parsing, so a bad change is refused with its line number before the run
      // starts.
      if (verb == "world" && !SimSession::CheckWorldChange(rest, why)) return fail(why);
      if (verb == "export" && !SimExports::Check(rest, why)) return fail(why);
      if (rest.empty()) return fail("type needs the text to type");
      event.kind = verb == "type"     ? InputEvent::Kind::Type
                   : verb == "launch" ? InputEvent::Kind::Launch
                   : verb == "world"  ? InputEvent::Kind::World
                                      : InputEvent::Kind::Export;
      event.text = rest;
      events.push_back(event);
      continue;
    }
    for (std::string word; words >> word;) args.push_back(word);
    // A press or a click: the event, and what lets go of it a frame later.
    const auto andLetGo = [&](InputEvent::Kind release) {
      // Copies the event as it stands, so its key has to be set before this is called.
      InputEvent up = event;
      up.frame = event.frame + 1;
      up.kind = release;
      events.push_back(up);
    };
    if (verb == "down" || verb == "up" || verb == "press") {
      // The count is tested first, so args[0] exists when it is read. The key is assigned inside
      // the condition, and KeyCode's 0 for an unknown name fails the line.
      if (args.size() != 1 || !(event.key = KeyCode(args[0]))) return fail("a key name, such as P, Escape or 0x50");
      event.kind = verb == "up" ? InputEvent::Kind::KeyUp : InputEvent::Kind::KeyDown;
      events.push_back(event);
      if (verb == "press") andLetGo(InputEvent::Kind::KeyUp);
    } else if (verb == "move") {
      if (args.size() != 2 || !ReadFloat(args[0], event.dx) || !ReadFloat(args[1], event.dy)) {
        return fail("move takes the mouse's two movements");
      }
      // No mouse moves by an infinity, or by more than a desk holds in one frame.
      if (!std::isfinite(event.dx) || !std::isfinite(event.dy) || std::fabs(event.dx) > kLongestMove ||
          std::fabs(event.dy) > kLongestMove) {
        return fail("move takes finite movements of at most 100000 each way");
      }
      event.kind = InputEvent::Kind::Move;
      events.push_back(event);
    } else if (verb == "button" || verb == "click") {
      const size_t wanted = verb == "button" ? 2 : 1;
      if (args.size() != wanted || (Lower(args[0]) != "left" && Lower(args[0]) != "right")) {
        return fail(verb + " takes left or right" + (verb == "button" ? " and down or up" : ""));
      }
      // The same codes as SetMouseButtons uses, since PlayFrame passes them to SetKey.
      event.key = Lower(args[0]) == "left" ? 1 : 2;
      // A click is a button going down, with the release added below, so both verbs share this
      // path.
      const std::string state = verb == "button" ? Lower(args[1]) : "down";
      if (state != "down" && state != "up") return fail("a button goes down or up");
      event.kind = state == "down" ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
      events.push_back(event);
      if (verb == "click") andLetGo(InputEvent::Kind::ButtonUp);
    } else if (verb == "wheel") {
      long long steps = 0;
      if (args.size() != 1 || !ReadInt(args[0], steps) || steps < -1000 || steps > 1000) {
        return fail("wheel takes a count of steps, up positive");
      }
      event.kind = InputEvent::Kind::Wheel;
      event.steps = static_cast<int>(steps);
      events.push_back(event);
    } else if (verb == "picture") {
      // The name becomes a file name: plain characters only. What it shows is words of
      // letters and digits and what a name or a number holds besides ("MiniGame Space
      // Monkey", "Conversation 5551234", "InCall Choose Cluckin' Bell"), kept one space apart.
      const bool plain = args.empty() || std::all_of(args[0].begin(), args[0].end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
      });
      const auto word = [](const std::string& shownWord) {
        return std::all_of(shownWord.begin(), shownWord.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '\'' || c == '*' || c == '+';
        });
      };
      const bool shown = args.size() < 2 || std::all_of(args.begin() + 1, args.end(), word);
      if (!plain || !shown) {
        return fail("picture takes at most a name of letters, digits, - and _ and what it shows, in words of letters, "
                    "digits, ', * and +");
      }
      event.kind = InputEvent::Kind::Picture;
      // Without a name the picture is called after its frame, such as "frame-330".
      event.text = args.empty() ? "frame-" + std::to_string(frame) : args[0];
      // Joined with single spaces, however far apart the words stood in the script.
      for (size_t i = 1; i < args.size(); ++i) event.screen += (i > 1 ? " " : "") + args[i];
      events.push_back(event);
    } else if (verb == "clock" || verb == "date" || verb == "weather") {
      // Not the player: the world as the game keeps it, from this frame on. Each number
      // within what the game's clock, calendar and weather can hold.
      struct Range {
        int low, high;
      };
      // One table gives both how many numbers the verb takes and the limits of each.
      const std::vector<Range> ranges = verb == "clock"  ? std::vector<Range>{{1, 7}, {0, 23}, {0, 59}}
                                        : verb == "date" ? std::vector<Range>{{1, 31}, {1, 12}}
                                                         : std::vector<Range>{{-1, 255}};
      const char* what = verb == "clock"  ? "clock takes a day of the week 1 to 7, an hour 0 to 23 and a minute 0 to 59"
                         : verb == "date" ? "date takes a day of the month and a month 1 to 12 that has it"
                                          : "weather takes a weather type, -1 for none";
      if (args.size() != ranges.size()) return fail(what);
      for (size_t i = 0; i < args.size(); ++i) {
        long long value = 0;
        // These limits are also what lets PlayFrame narrow the values to 8 or 16 bits without
        // loss.
        if (!ReadInt(args[i], value) || value < ranges[i].low || value > ranges[i].high) return fail(what);
        event.values.push_back(static_cast<int>(value));
      }
      // The calendar has no year: the 29th of February is a day some years have.
      constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      // Runs after the range check, so the month is a valid index. "31 4" is refused because April
      // has 30 days, and "29 2" passes.
      if (verb == "date" && event.values[0] > kMonthDays[event.values[1] - 1]) return fail(what);
      event.kind = verb == "clock" ? InputEvent::Kind::Clock
                   : verb == "date" ? InputEvent::Kind::Date
                                    : InputEvent::Kind::Weather;
      events.push_back(event);
    } else if (verb == "rain") {
      // Written as a negated range because each comparison with NaN is false, so "nan" is refused
      // too. The amount travels in dx.
      if (args.size() != 1 || !ReadFloat(args[0], event.dx) || !(event.dx >= 0.0f && event.dx <= 10.0f)) {
        return fail("rain takes an amount from 0 to 10");
      }
      event.kind = InputEvent::Kind::Rain;
      events.push_back(event);
    } else if (verb == "file") {
      std::string why;
      if (args.size() != 2 || (Lower(args[0]) != "unreadable" && Lower(args[0]) != "readable") ||
          !SimSession::CheckFileName(args[1], why)) {
        return fail("file takes unreadable or readable and a file's name within the game or user folder");
      }
      event.kind = InputEvent::Kind::File;
      // The key field carries the state here, 1 for readable and 0 for unreadable.
      event.key = Lower(args[0]) == "readable" ? 1 : 0;
      event.text = args[1];
      events.push_back(event);
    } else {
      return fail("unknown event " + verb);
    }
  }
  // PlayFrame stops at the first event of a later frame, so the list has to be in frame order.
  // Being stable, the sort keeps events of one frame in script order: after "10 press P" and "11
  // down P", the release at frame 11 still comes before the new press.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  out = std::move(events);
  return true;
}

bool SimInput::LoadScript(const std::string& text, std::string& error, uint64_t runFrames) {
  // Parsed before the lock is taken and into a local list, so a script that fails leaves the
  // loaded one and its position alone.
  std::vector<InputEvent> events;
  if (!ParseScript(text, runFrames, events, error)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(events);
  played_ = 0;
  return true;
}

std::vector<InputEvent> SimInput::TakePictures() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Handing over and emptying happen under one lock, so a picture is neither returned twice nor
  // lost between the two.
  return std::exchange(pictures_, {});
}

std::vector<InputEvent> SimInput::TakeFrameEnds() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(frameEnds_, {});
}

std::vector<InputEvent> SimInput::ScriptEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return script_;
}

// Plays the events due up to and including frame, in order, and remembers in played_ how far it
// got. If frames were skipped, their events are caught up here.
void SimInput::PlayFrame(uint64_t frame) {
  for (;;) {
    InputEvent event;
    {
      // The event is copied out and the lock let go before it is acted on, since SetKey, Send and
      // MoveMouse take the same mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      if (played_ == script_.size() || script_[played_].frame > frame) return;
      event = script_[played_++];
    }
    switch (event.kind) {
      case InputEvent::Kind::KeyDown: {
        // The state changes before the message goes out, so a handler that asks IsKeyDown already
        // sees the key down.
        SetKey(event.key, true);
        Send(::WindowMessage::KeyDown, static_cast<uintptr_t>(event.key), kKeyDownParam);
        // What TranslateMessage makes of a key that types.
        int typed = 0;
        if (event.key >= 'A' && event.key <= 'Z') {
          // Shift counts if an earlier event left it down: the P key then types "P", otherwise
          // "p".
          typed = IsKeyDown(VirtualKey::Shift) ? event.key : event.key - 'A' + 'a';
        } else if ((event.key >= '0' && event.key <= '9') || event.key == 0x20 || event.key == 0x08 ||
                   event.key == 0x09 || event.key == 0x0D || event.key == 0x1B) {
          // For these keys the virtual-key code and the character code are the same number.
          typed = event.key;
        }
        if (typed) Send(::WindowMessage::Char, static_cast<uintptr_t>(typed), kKeyDownParam);
        break;
      }
      case InputEvent::Kind::KeyUp:
        SetKey(event.key, false);
        Send(::WindowMessage::KeyUp, static_cast<uintptr_t>(event.key), kKeyUpParam);
        break;
      case InputEvent::Kind::Type:
        // Only characters are sent: no key goes down, so code that watches key states notices
        // nothing. The cast keeps a byte above 127 positive, 0xE9 arriving as 233.
        for (const char c : event.text) Send(::WindowMessage::Char, static_cast<unsigned char>(c), kKeyDownParam);
        break;
      case InputEvent::Kind::Move:
        MoveMouse(event.dx, event.dy);
        Send(::WindowMessage::MouseMove);
        break;
      case InputEvent::Kind::ButtonDown:
      case InputEvent::Kind::ButtonUp: {
        const bool down = event.kind == InputEvent::Kind::ButtonDown;
        // The state is set first here as well, so the handler and the button's key state agree.
        SetKey(event.key, down);
        const bool left = event.key == 1;
        Send(left ? (down ? ::WindowMessage::LButtonDown : ::WindowMessage::LButtonUp)
                  : (down ? ::WindowMessage::RButtonDown : ::WindowMessage::RButtonUp));
        break;
      }
      case InputEvent::Kind::Wheel:
        TurnWheel(event.steps);
        // The turn belongs in the upper 16 bits of wParam. With a delta of 120, one step up gives
        // 0x00780000 and one step down 0xFF880000; the cast to unsigned comes before the shift so
        // that negative turns shift cleanly.
        Send(::WindowMessage::MouseWheel,
             static_cast<uintptr_t>(static_cast<uint32_t>(event.steps * ::WindowMessage::WheelDelta) << 16));
        break;
      case InputEvent::Kind::Picture: {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only queued: whoever drives the run collects it with TakePictures.
        pictures_.push_back(event);
        break;
      }
      case InputEvent::Kind::Launch:
      case InputEvent::Kind::World:
      case InputEvent::Kind::File:
      case InputEvent::Kind::Export: {
        std::lock_guard<std::mutex> lock(mutex_);
        // These are not carried out in the middle of a frame's input. They wait, in script order,
        // until TakeFrameEnds is called.
        frameEnds_.push_back(event);
        break;
      }
      case InputEvent::Kind::Clock:
        game_.World().SetGameClock(static_cast<uint8_t>(event.values[0]), static_cast<uint8_t>(event.values[1]),
                                   static_cast<uint8_t>(event.values[2]));
        break;
      case InputEvent::Kind::Date:
        game_.Weather().SetDate(static_cast<uint8_t>(event.values[0]), static_cast<uint8_t>(event.values[1]));
        break;
      case InputEvent::Kind::Weather:
        game_.Weather().SetForced(static_cast<int16_t>(event.values[0]));
        break;
      case InputEvent::Kind::Rain:
        game_.World().SetRain(event.dx);
        break;
    }
  }
}

// [SECTION] The game's mouse read

void SimInput::ReadMouse() {
  // Starts as zeros, so a wheel direction not set below reads as not turned.
  uint8_t state[HostOffset::MouseStateSize] = {};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state[HostOffset::MouseLeft] = keys_[1] ? 1 : 0;
    state[HostOffset::MouseRight] = keys_[2] ? 1 : 0;
    // One step goes out per read, as the state has just a flag for each direction. TurnWheel(3)
    // therefore takes three reads to reach the game.
    if (wheel_ > 0) {
      state[HostOffset::MouseWheelUp] = 1;
      --wheel_;
    } else if (wheel_ < 0) {
      state[HostOffset::MouseWheelDown] = 1;
      ++wheel_;
    }
    // Copied as bytes because the state is a byte array, in which a float cannot simply be
    // assigned.
    std::memcpy(state + HostOffset::MouseDeltaX, &dx_, 4);
    std::memcpy(state + HostOffset::MouseDeltaY, &dy_, 4);
    // Cleared once handed over, so a movement is reported in one read and the next starts from
    // rest.
    dx_ = dy_ = 0.0f;
  }
  uint8_t last[HostOffset::MouseStateSize] = {};
  // The current state has to be saved as the previous one before it is overwritten; the other way
  // round both would be equal and a button's change would be invisible.
  game_.PeekBytes(HostAddress::MouseCurrent, last, sizeof last);
  game_.PokeBytes(HostAddress::MousePrevious, last, sizeof last);
  game_.PokeBytes(HostAddress::MouseTemporary, state, sizeof state);
  game_.PokeBytes(HostAddress::MouseCurrent, state, sizeof state);
}

}  // namespace sim
