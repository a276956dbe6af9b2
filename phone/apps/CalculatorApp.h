// The calculator: a four-function pocket calculator with immediate execution (each operator
// applies the pending one, left to right, no precedence), worked by its keys or the
// keyboard. Its state is the phone state's for the run; nothing is saved. Numbers are read
// and written without the process locale: a "," locale must not change what it shows.
// Game's main thread only.
#pragma once

#include <string>
#include <string_view>

#include "phone/shell/PhoneState.h"

// The display and the pending sum.
struct CalculatorState {
  bool operator==(const CalculatorState&) const = default;
  std::string calcDisplay = "0";
  double calcValue = 0.0;
  uint8_t calcOperator = 0;
  bool calcNewNumber = true;
};
extern CalculatorState g_calculator;

namespace CalculatorApp {

// Every value of the app back to its start, as at load.
void ResetState();

// Screen 25, drawn by the router: the display, the keys, and this frame's typed keys.
void Screen();
// One key: "C", "+/-", "%", an operator "+", "-", "*", "/", "=", a digit or ".".
void Press(std::string_view key);
// Applies the pending operator to the accumulator and the display's number.
void Evaluate();
// "%.10g" of a finite value, "Error" otherwise.
std::string Format(double value);
// The display's text as a number, read as the C library's atof reads it in the "C" locale:
// leading blanks, the longest number in front, 0 when there is none.
double ReadNumber(std::string_view text);

}  // namespace CalculatorApp
