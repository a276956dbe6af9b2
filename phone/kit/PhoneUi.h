// The widget kit every phone screen is built from: immediate-mode widgets drawn on the
// canvas (PhoneCanvas) in points. A widget is one call per frame: it draws itself and, when
// it is interactive, answers from the pointer whether it was clicked this frame ("pressed"
// is the button held on it, "clicked" a click that landed on it, which takes the frame's
// click). The little state widgets need lives in the phone's state (scroll offsets,
// velocities and limits per screen, the toast, the keyboard target) or in caches of their
// own that live for the run.
//
// A screen draws its background, its content (a list between KineticScroll and
// ScrollArea), flushes its text, then StatusBar and NavBar last so that the bars cover the
// content. Nullable names are const char*: null (or empty) leaves that part out.
//
// Game's main thread only, inside the HUD draw. Once a screen has been drawn a few times
// its frames allocate nothing (texts are cut and wrapped into buffers that keep their room).
//
// The kit includes nothing of the shell: what the widgets keep in the phone's state and read
// of the shell reaches them through the view the shell defines (PhoneUi::ShellState).
//
// Index
//   [SECTION] What the widgets keep in the shell
//   [SECTION] Structure and navigation
//   [SECTION] Rows and buttons
//   [SECTION] Text field
//   [SECTION] Scrolling
//   [SECTION] Overlays and text
//   [SECTION] Icons and wallpaper
//   [SECTION] Status bar
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "phone/kit/Palette.h"
#include "phone/kit/PhoneTypes.h"
#include "phone/kit/Pictures.h"

struct TextStyle;

namespace PhoneUi {

// [SECTION] What the widgets keep in the shell
// The fields of the phone's state (PhoneState) and of the shell's globals the widgets read
// and write, and the two answers the status bar asks: the shell defines ShellState
// (ShellGlobals.cpp) over its one instance of each, for the run.
struct ShellView {
  std::map<ScreenId, float>& scrollOffset;  // per screen
  std::map<ScreenId, float>& scrollLimit;
  std::map<ScreenId, float>& scrollVelocity;
  KeyboardTarget& keyboardTarget;
  std::string& toastText;
  uint64_t& toastTick;
  const ScreenId& screen;
  const float& frameDelta;       // seconds, of the last drawn frame
  const uint32_t& frameCounter;
  const int32_t& hudSlot;        // the game's HUD dictionary
  const bool& pictureOnly;       // a screen is drawn only as a transition picture
  const ThemeColours& theme;
  const std::string& gameFolder;  // ending in a backslash
  int32_t (*signalBars)();       // 0 to 5
  bool (*alarmOn)();
};
const ShellView& ShellState();

// [SECTION] Structure and navigation
// The blue bar under the status bar with the title and up to two toolbar buttons: the left
// one a back arrow unless its label is "Edit", "Done" or "Cancel". -1 when the left button
// was clicked, 1 the right one, else 0.
int NavBar(std::string_view title, const char* left, const char* right);
// A button of the navigation bar: a label, or a glyph sprite for a name starting with "g_".
bool ToolbarButton(std::string_view label, bool right, bool backArrow);

struct Tab {
  const char* icon;  // a sprite of the phone's dictionary
  const char* label;
};
// The tab bar along the bottom edge: the index of a tab clicked other than the selected one,
// else -1 (a click on the selected tab too). A count of 0 or less draws the band only.
int TabBar(const Tab* tabs, int count, int selected);

// [SECTION] Rows and buttons
// A row of a grouped list, 300 points wide; first and last close the group with black edges.
bool IconRow(float y, const char* icon, std::string_view title, std::string_view detail, bool first, bool last,
             bool interactive);
// The settings row: a smaller icon, and the current value where the detail goes.
bool SwitchRow(float y, const char* icon, std::string_view title, std::string_view value, bool first, bool last);
// A full-width row of a plain list, height high.
bool TwoLineRow(float y, float height, std::string_view title, std::string_view detail, uint32_t titleColour);
// A centred choice in large text.
bool SelectRow(float y, std::string_view text);
// A flat button with a label of textSize points; white while pressed.
bool PushButton(float x, float y, float w, float h, uint32_t colour, std::string_view label, float textSize);
// A button with an icon sprite and an optional label beside it; a disabled one never
// shows pressed nor answers a click.
bool Button(float x, float y, float w, float h, uint32_t colour, const char* icon, const char* label, bool enabled);

// [SECTION] Text field
// A box editing text in place. While focused it is the keyboard's target for this frame:
// the keys typed are put into text by the next frame's key pump, so text must outlive the
// frame (a field of the phone's state, never a local). The field shows the end of a text
// too wide for it, and a blinking "_" while focused. clicked, when given, receives whether
// the box was clicked; the caller decides which field has the focus.
void TextField(float x, float y, float w, float h, std::string& text, std::string_view placeholder, bool focused,
               int32_t maxLength, bool digitsOnly, bool* clicked);

// [SECTION] Scrolling
// Moves the current screen's list with the drag, the wheel and its own momentum (with
// resistance and a spring past its ends), cuts drawing to the rows top to bottom and
// returns where the list's top is drawn this frame.
float KineticScroll(float top, float bottom);
// The current screen's list grew (or shrank) by `by` above what it shows, so it scrolls as
// far to keep showing it, its limit with it; before KineticScroll, or after it where the list
// is then drawn from the offset it leaves. The scroll bar takes it for no move of the player's.
void ShiftScroll(float by);
// After the list: keeps how far it may scroll, lifts the cut and draws the scroll bar, which
// shows while the list moves and fades within 0.9 s of its last move.
void ScrollArea(float top, float bottom, float content);

// [SECTION] Overlays and text
// A notice that slides down over the status bar for 3.4 s; a new one replaces it.
void ShowToast(std::string_view text);
// Drawn over the screen by the painter, with the status bar again on top of it.
void DrawToast();
// A box over the darkened screen with a title and the message wrapped; it rises into place
// when it first shows. Returns the y at which the caller draws its buttons.
float AlertBox(std::string_view title, std::string_view message);
// The wallpaper darkened: the background of most screens.
void DimScreen();
// The store's wallpaper over the whole canvas, tinted.
void Wallpaper(uint32_t tint);
// The grey line a list shows when it has nothing.
void EmptyLabel(std::string_view text);
// The text wrapped to the screen's width from y; returns the height it took.
float Paragraph(float y, std::string_view text, uint32_t colour);
// A centred caption with a bright band sweeping across it every 2.4 s; colour is 0x00RRGGBB
// and alpha 0 to 1 its opacity. Nothing at alpha 0 or less.
void FadingCaption(float x, float y, std::string_view text, float size, uint32_t colour, float alpha);
// A temperature: the value as a whole number and a small round degree mark after it, the
// pair placed by the style's alignment as one text would be.
void DegreesText(float x, float y, int32_t value, const TextStyle& style);

// [SECTION] Icons and wallpaper
// An icon in a size x size square: "hud:" and a name is a texture of the game's HUD
// dictionary; a name with a "." a picture file (a full path when it has a ":", else in the
// game folder), loaded once and kept, covering the square; any other name a sprite of the
// phone's dictionary. A grey placeholder when there is nothing to draw.
void Icon(std::string_view name, float x, float y, float size, uint32_t colour);
// A picture covering the size x size square with its proportions kept, cut to the square,
// to rows from clipTop down and to the canvas's band when it is on; nothing when no row of
// the square is left.
void CoverPicture(const PictureTexture& picture, float x, float y, float size, float clipTop, uint32_t colour);
// Lets go of the picture Icon keeps under that name (a photo that changed or went), so the
// next Icon reads the file again.
void ForgetPicture(std::string_view name);
// Where Icon loads picture files: Pictures::LoadSquareTexture unless a test hands in its own.
using PictureLoader = PictureTexture (*)(const std::string& path, int32_t size);
void SetPictureLoader(PictureLoader loader);

// The kit's memory (scroll bars, the battery, the icons' pictures) as at load.
void Reset();
// How many icons' pictures are kept, failed loads too.
size_t PictureCount();

// [SECTION] Status bar
// The 20-point strip at the top: signal or "No Service", the carrier and the data mark, the
// clock (a padlock on the lock screen), the alarm and silent marks and the machine's battery,
// read from the system at most every 5 s.
void StatusBar();

}  // namespace PhoneUi
