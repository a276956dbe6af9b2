// Index
//   [SECTION] Numbers
//   [SECTION] Keys
//   [SECTION] The screen
#include "phone/apps/CalculatorApp.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace CalculatorApp {
namespace {

// Counts characters, not digits: the point and a minus sign take places too. Only typing is held
// to it; a sign added later or a computed result may be longer.
constexpr size_t kMaxDigits = 12;

bool IsOperator(std::string_view key) { return key == "+" || key == "-" || key == "*" || key == "/"; }

}  // namespace

// [SECTION] Numbers

std::string Format(double value) {
  if (!std::isfinite(value)) return "Error";
  // to_chars with a precision is printf's "%.10g" in the "C" locale, whatever the process's.
  char buffer[32];
  // Ten significant digits with sign, point and exponent need well under 32 characters, as in
  // "-1.234567891e-308". The text is not terminated, so the string is built up to done.ptr.
  const std::to_chars_result done =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
  if (done.ec != std::errc()) return "Error";
  return std::string(buffer, done.ptr);
}

// "Error" reads as 0, so an operator pressed after a failed sum starts again from 0. The plus sign
// is skipped only when no minus follows: "+5" gives 5, while "+-5" keeps its plus, fails to parse
// and gives 0.
double ReadNumber(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string_view::npos) return 0.0;
  // from_chars takes no plus sign; atof does.
  if (text[start] == '+' && start + 1 < text.size() && text[start + 1] != '-') ++start;
  double value = 0.0;
  const char* first = text.data() + start;
  const std::from_chars_result read = std::from_chars(first, text.data() + text.size(), value);
  return read.ec == std::errc() ? value : 0.0;
}

// The accumulator is the left operand and the display the right one. With no operator pending the
// display's number simply becomes the accumulator, which is how the first number of a sum gets
// there.
void Evaluate() {
  const double x = ReadNumber(g_calculator.calcDisplay);
  double result = x;
  switch (g_calculator.calcOperator) {
    case '*': result = g_calculator.calcValue * x; break;
    case '+': result = g_calculator.calcValue + x; break;
    case '-': result = g_calculator.calcValue - x; break;
    // NaN makes Format show "Error". It also stays in the accumulator, so 5 / 0 + 3 = still ends
    // in "Error".
    case '/': result = x == 0.0 ? std::numeric_limits<double>::quiet_NaN() : g_calculator.calcValue / x; break;
    default: break;
  }
  g_calculator.calcValue = result;
  g_calculator.calcDisplay = Format(result);
}

// [SECTION] Keys

void Press(std::string_view key) {
  // Single characters are assigned as characters: GCC 12 warns falsely on literals here.
  if (key == "C") {
    g_calculator.calcDisplay.assign(1, '0');
    g_calculator.calcValue = 0.0;
    g_calculator.calcOperator = 0;
    g_calculator.calcNewNumber = true;
  } else if (key == "+/-") {
    // "Error" is no number to sign: a sign would only turn it into "-Error".
    if (g_calculator.calcDisplay == "0" || g_calculator.calcDisplay == "Error") return;
    if (!g_calculator.calcDisplay.empty() && g_calculator.calcDisplay[0] == '-') g_calculator.calcDisplay.erase(0, 1);
    else g_calculator.calcDisplay.insert(0, 1, '-');
  } else if (key == "%") {
    // Divides the display alone, without regard to the pending sum: 200 + 10 % = gives 200.1.
    g_calculator.calcDisplay = Format(ReadNumber(g_calculator.calcDisplay) / 100.0);
  } else if (IsOperator(key)) {
    // With no number typed since the last operator or "=", there is nothing to apply: the shown
    // number is taken as the left operand and the new operator replaces the old, so 5 + * 2 gives
    // 10. Otherwise the pending operator is applied first: in 2 + 3 * 4 the "*" turns the display
    // to 5, and "=" then gives 20.
    if (g_calculator.calcNewNumber) g_calculator.calcValue = ReadNumber(g_calculator.calcDisplay);
    else Evaluate();
    g_calculator.calcOperator = static_cast<uint8_t>(key[0]);
    g_calculator.calcNewNumber = true;
  } else if (key == "=") {
    Evaluate();
    // With the operator cleared, a second "=" leaves the number as it is instead of applying the
    // operator again.
    g_calculator.calcOperator = 0;
    g_calculator.calcNewNumber = true;
  } else {
    // A fresh number starts from empty text for a digit and from "0" for a point, so "." shows as
    // "0.". Replacing a lone "0" keeps leading zeros out. This must come before the search for a
    // second point, or the point of the previous result would block the new one.
    if (g_calculator.calcNewNumber || g_calculator.calcDisplay == "0" || g_calculator.calcDisplay == "Error") g_calculator.calcDisplay.assign(key == "." ? 1 : 0, '0');
    g_calculator.calcNewNumber = false;
    if (key == "." && g_calculator.calcDisplay.find('.') != std::string::npos) return;
    if (g_calculator.calcDisplay.size() < kMaxDigits) g_calculator.calcDisplay += key;
  }
}

// [SECTION] The screen

namespace {

struct Key {
  const char* text;
  int row, column, span;
};
// The text is both the label and the argument to Press, except that "*" is drawn as "x".
constexpr Key kKeys[] = {
    {"C", 0, 0, 1}, {"+/-", 0, 1, 1}, {"%", 0, 2, 1}, {"/", 0, 3, 1},
    {"7", 1, 0, 1}, {"8", 1, 1, 1},   {"9", 1, 2, 1}, {"*", 1, 3, 1},
    {"4", 2, 0, 1}, {"5", 2, 1, 1},   {"6", 2, 2, 1}, {"-", 2, 3, 1},
    {"1", 3, 0, 1}, {"2", 3, 1, 1},   {"3", 3, 2, 1}, {"+", 3, 3, 1},
    {"0", 4, 0, 2}, {".", 4, 2, 1},   {"=", 4, 3, 1},
};
constexpr float kKeyHeight = 60.4f;

// The screen's own buffer of typed characters: the keyboard's target while it shows.
std::string& Typed() {
  static std::string typed;
  return typed;
}

// A typed character as the key it stands for; null for one that is no key.
const char* TypedKey(char c) {
  static constexpr const char* kSame[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "+", "-", "*", "/", "%", "="};
  for (const char* key : kSame) {
    if (c == key[0]) return key;
  }
  return c == 'c' || c == 'C' ? "C" : nullptr;
}

// Columns are 75 apart for keys 71 wide, and rows 64.4 apart for keys 60.4 high, which leaves gaps
// of 4. A key of span 2 covers two keys and the gap between them: 71 + 4 + 71 = 146.
void DrawKey(const Key& key) {
  const ThemeColours& theme = Shell().theme;
  const float x = 12 + 75 * static_cast<float>(key.column);
  const float y = 150 + 64.4f * static_cast<float>(key.row);
  const float w = key.span == 2 ? 146 : 71;
  const CanvasRect area{x, y, w, kKeyHeight};
  const std::string_view text = key.text;
  // The chosen operator stays lit until the first digit of the next number clears calcNewNumber.
  const bool pending = IsOperator(text) && g_calculator.calcOperator == static_cast<uint8_t>(text[0]) && g_calculator.calcNewNumber;
  const bool lit = PhoneCanvas::IsPressed(area) || pending;
  const bool dark = key.row == 0 || key.column == 3;
  PhoneCanvas::FillRect(x, y, w, kKeyHeight, lit ? theme.accent : dark ? 0xDC2A2A30 : theme.panel);
  PhoneCanvas::OutlineRect(x, y, w, kKeyHeight, 1.5f, 0xFF000000);
  const TextStyle label{.font = 1, .size = 26, .colour = lit ? 0xFF000000 : 0xFFFFFFFF, .align = 0, .edge = uint16_t(lit ? 0 : 1)};
  PhoneCanvas::Text(x + w / 2, y + (kKeyHeight - 26) / 2, text == "*" ? "x" : text, label);
  if (PhoneCanvas::Clicked(area)) Press(text);
}

}  // namespace

void Screen() {
  PhoneState& p = g_phone;
  // This frame's typed characters, taken before the buffer is handed back to the keyboard.
  char typed[16];
  size_t count = 0;
  for (char c : Typed()) {
    // Characters beyond the sixteenth in one frame are dropped.
    if (count < sizeof typed) typed[count++] = c;
  }
  Typed().clear();
  p.keyboardTarget = KeyboardTarget{&Typed(), 8, false};

  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  PhoneCanvas::FillRect(10, 72, 300, 64, Shell().theme.panelDark);
  PhoneCanvas::OutlineRect(10, 72, 300, 64, 2, 0xFF000000);
  const TextStyle display{.font = 3, .size = 40, .colour = 0xFFFFFFFF, .align = 2, .edge = 2};
  static std::string shown;
  PhoneCanvas::Ellipsize(g_calculator.calcDisplay, 270, display, shown);
  PhoneCanvas::Text(298, 82, shown, display);
  for (const Key& key : kKeys) DrawKey(key);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Calculator", nullptr, nullptr);

  // Typed keys are applied after the drawing, so their effect shows in the next frame. Enter comes
  // last, so that "2+3" and Enter arriving in one frame give 5.
  for (size_t i = 0; i < count; ++i) {
    if (const char* key = TypedKey(typed[i])) Press(key);
  }
  if (p.enterPressed) Press("=");
}

}  // namespace CalculatorApp

CalculatorState g_calculator;

void CalculatorApp::ResetState() {
  g_calculator = CalculatorState{};
  // The typed buffer is not part of CalculatorState, so it is emptied separately; otherwise
  // characters left in it would be pressed when the screen next opens.
  CalculatorApp::Typed().clear();
}
