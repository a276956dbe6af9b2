// The calculator: key sequences as the Press rules take them (left to right, the second
// operator replacing the first, the Error recovery, the length limit), the keys on the screen
// and typed on the keyboard (a "c" clears, Enter is "="), and numbers that read and show the
// same under a locale whose decimal mark is a comma.
//
// Index
//   [SECTION] Keys
//   [SECTION] The screen
//   [SECTION] Locale
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "phone/apps/CalculatorApp.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/OrganizerFixtures.h"

using testsupport::FindText;
using testsupport::OrganizerGame;
using testsupport::Tap;

namespace {

// [SECTION] Keys

// Presses each key of a line of blank-separated keys.
void PressAll(const std::string& keys) {
  // Takes the stretch up to the next blank as one key, so "+/-" reaches Press whole. The last key
  // ends at the end of the text. Two blanks in a row give an empty stretch, which is skipped.
  size_t start = 0;
  while (start < keys.size()) {
    size_t end = keys.find(' ', start);
    if (end == std::string::npos) end = keys.size();
    if (end > start) CalculatorApp::Press(keys.substr(start, end - start));
    start = end + 1;
  }
}

struct CalculatorAppKeyCase {
  const char* name;
  const char* keys;
  const char* display;
};

// A second operator works out the first: 2 + 3 is 5 when * arrives, and 5 * 4 is 20. Percent
// divides only the number shown, so 200 + 50 % adds 0.5. "* =" with no second number multiplies
// the value by itself: 1e11 becomes 1e22, 1e44, 1e88 and 1e176, and a fifth time would pass the
// largest double.
const CalculatorAppKeyCase kKeys[] = {
    {"left to right without precedence", "2 + 3 * 4 =", "20"},
    {"the second operator replaces the first", "5 + - 3 =", "2"},
    {"ten significant digits", "1 / 3 =", "0.3333333333"},
    {"a large result in exponent form", "1 0 0 0 0 0 0 0 0 0 * 1 0 0 0 0 0 0 0 0 0 0 0 =", "1e+20"},
    {"a point first gives 0.", ".", "0."},
    {"a second point is ignored", ". 5 .", "0.5"},
    {"0 on 0 keeps 0", "0 0", "0"},
    {"the thirteenth character is ignored", "1 2 3 4 5 6 7 8 9 0 1 2 3", "123456789012"},
    {"the sign may still go on a full number", "1 2 3 4 5 6 7 8 9 0 1 2 +/-", "-123456789012"},
    {"+/- on 0 does nothing", "+/-", "0"},
    {"+/- twice takes the sign off", "4 +/- +/-", "4"},
    {"percent without touching the pending operator", "5 0 %", "0.5"},
    {"percent then the pending sum", "2 0 0 + 5 0 % =", "200.5"},
    {"a second = repeats nothing", "2 + 3 = =", "5"},
    {"C clears everything", "2 + 3 C 4 =", "4"},
    {"division by zero is Error", "7 / 0 =", "Error"},
    {"after Error a digit starts a new number", "7 / 0 = 4", "4"},
    {"Error keeps its accumulator through a pending operator", "7 / 0 + 1 2 =", "Error"},
    {"an operator right after Error takes it as 0", "7 / 0 = + 2 =", "2"},
    {"= with no operator recovers from Error", "7 / 0 + 3 = 5 =", "5"},
    {"+/- on Error does nothing", "7 / 0 = +/-", "Error"},
    {"overflow to infinity is Error", "1 0 0 0 0 0 0 0 0 0 0 0 * = * = * = * = * =", "Error"},
    {"one square short of overflow", "1 0 0 0 0 0 0 0 0 0 0 0 * = * = * = * =", "1e+176"},
    {"a negative result", "3 - 8 =", "-5"},
    {"a point after an operator starts 0.", "2 + . 5 =", "2.5"},
};

class CalculatorKeys : public ::testing::TestWithParam<CalculatorAppKeyCase> {};

TEST_P(CalculatorKeys, ShowTheDisplay) {
  // A copy, captured by value, so the body run in the other process does not depend on this
  // function's variables.
  const CalculatorAppKeyCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    // The calculator's state is one global, so without the reset process a pending operator from
    // one row would carry over into the next.
    PressAll(c.keys);
    EXPECT_EQ(g_calculator.calcDisplay, c.display);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, CalculatorKeys, ::testing::ValuesIn(kKeys), testsupport::RowName<CalculatorAppKeyCase>);

// Ten significant digits hide the binary rounding of 0.1 + 0.2, and trailing zeros are dropped:
// 123456789012 rounds to 1.234567890e+11 and shows as 1.23456789e+11. The last two inputs are
// infinity and not-a-number.
TEST(CalculatorFormat, FiniteAsTenDigitsElseError) {
  EXPECT_EQ(CalculatorApp::Format(0.1 + 0.2), "0.3");
  EXPECT_EQ(CalculatorApp::Format(-2.5e-7), "-2.5e-07");
  EXPECT_EQ(CalculatorApp::Format(123456789012.0), "1.23456789e+11");
  EXPECT_EQ(CalculatorApp::Format(1.0 / 0.0), "Error");
  EXPECT_EQ(CalculatorApp::Format(0.0 / 0.0), "Error");
}

// Reads the longest number at the start and ignores the rest, so "4x" is 4. Text that starts with
// no number is 0, "Error" included, and only one sign is taken, so "+-3" is 0.
TEST(CalculatorReadNumber, ReadsAsAtofInTheCLocale) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"12.5", 12.5}, {"-0.25", -0.25}, {" 7", 7}, {"+3", 3}, {"0.", 0}, {"Error", 0}, {"", 0},
               {"4x", 4},      {"1e+20", 1e20},  {"+-3", 0}, {"-", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CalculatorApp::ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

// [SECTION] The screen

// Key (row, column)'s centre.
testsupport::Pointer Key(int row, int column) {
  // Keys repeat every 75 across from x 12 and every 64.4 down from y 150; 35 and 30 lead to about
  // the middle of a key of 71 by 60.4. Key(1, 3) is (272, 244.4).
  return Tap(12 + 75 * static_cast<float>(column) + 35, 150 + 64.4f * static_cast<float>(row) + 30);
}

TEST(CalculatorScreen, KeysOnTheScreenAndAPendingOperatorLit) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_phone.screen = ScreenId::Calculator;
    g.Draw(CalculatorApp::Screen, Key(3, 0));                      // 1
    g.Draw(CalculatorApp::Screen, Tap(50, 150 + 64.4f * 4 + 30));  // the wide 0
    g.Draw(CalculatorApp::Screen, Key(1, 3));                      // *
    // A further frame without a tap, so the list shows the state after the key was taken.
    const sim::DisplayList lit = g.Draw(CalculatorApp::Screen);
    const ThemeColours& theme = Shell().theme;
    const sim::DrawItem* times = testsupport::FindRect(lit, 12 + 225, 150 + 64.4f, 71, 60.4f);
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->colour, theme.accent) << "the pending operator";
    EXPECT_NE(FindText(lit, "x"), nullptr);
    EXPECT_NE(FindText(lit, "10"), nullptr);
    // The digit starts the second number. The * key goes dark but the operator stays pending,
    // which the 40 after "=" shows.
    g.Draw(CalculatorApp::Screen, Key(2, 0));  // 4
    const sim::DisplayList typing = g.Draw(CalculatorApp::Screen);
    EXPECT_NE(testsupport::FindRect(typing, 12 + 225, 150 + 64.4f, 71, 60.4f)->colour, theme.accent) << "no longer lit";
    g.Draw(CalculatorApp::Screen, Key(4, 3));  // =
    EXPECT_NE(FindText(g.Draw(CalculatorApp::Screen), "40"), nullptr);
  });
}

TEST(CalculatorScreen, ASumTypedOnTheKeyboardWithEnterAndCClears) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g.Draw(CalculatorApp::Screen);
    // The screen names its keyboard target while it is drawn, so a frame has to come before the
    // typing.
    ASSERT_NE(g_phone.keyboardTarget.text, nullptr);
    EXPECT_EQ(g_phone.keyboardTarget.maxLength, 8);
    OrganizerGame::Type("12+30?=");
    g.Draw(CalculatorApp::Screen);
    EXPECT_EQ(g_calculator.calcDisplay, "42") << "'?' is no key";
    // The "c" clears the 42 first; then 7 * 6 is left waiting with the 6 on display until Enter.
    OrganizerGame::Type("c7*6");
    g.Draw(CalculatorApp::Screen);
    EXPECT_EQ(g_calculator.calcDisplay, "6");
    // Set and cleared by hand around one frame, so that the next frame does not see Enter again.
    g_phone.enterPressed = true;
    g.Draw(CalculatorApp::Screen);
    g_phone.enterPressed = false;
    EXPECT_NE(FindText(g.Draw(CalculatorApp::Screen), "42"), nullptr) << "shown the frame after";
    EXPECT_EQ(g_calculator.calcDisplay, "42");
  });
}

// [SECTION] Locale

#if defined(__linux__)
// A locale whose decimal mark is a comma, built into folder for the test (the machine may
// have none); the game processes started after this find it.
bool BuildCommaLocale(const std::string& folder) {
  // A missing localedef or a failed build gives a status other than 0, and the test is then
  // skipped. LOCPATH is set only after a successful build, so the skip leaves nothing to undo.
  const std::string make = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) return false;
  return setenv("LOCPATH", folder.c_str(), 1) == 0;
}

TEST(CalculatorLocale, ACommaLocaleChangesNothing) {
  const testsupport::TempDir locales;
  const std::string folder = locales.Path();
  if (!BuildCommaLocale(folder)) GTEST_SKIP() << "no de_DE locale can be built here";
  // The locale is the whole process's.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    // Proves that printf really writes a comma here; without this the sums below could pass with
    // no comma locale in force.
    ASSERT_STREQ(printed, "0,5") << "the locale is in force";
    // The points and the sum cover both directions: the typed numbers are read and the result is
    // printed under this locale.
    PressAll("1 . 5 + 1 . 2 5 =");
    EXPECT_EQ(g_calculator.calcDisplay, "2.75");
    PressAll("C 1 / 4 =");
    EXPECT_EQ(g_calculator.calcDisplay, "0.25");
  });
  // The variable was set in the test's own process, so it would otherwise be passed on to
  // processes that later tests start.
  unsetenv("LOCPATH");
}
#endif

}  // namespace
