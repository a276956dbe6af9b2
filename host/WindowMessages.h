// Windows' numbers for the window messages, keys and message bits that the plug-in's window
// procedures (input capture, the trainer's menu) and the simulated system deal in, so that
// portable code names them rather than repeating the numbers.
#pragma once

#include <cstdint>

namespace WindowMessage {

constexpr uint32_t Destroy = 0x0002;     // the window is going: the game is closing
constexpr uint32_t SetFocus = 0x0007;
constexpr uint32_t KillFocus = 0x0008;
constexpr uint32_t Close = 0x0010;       // the player asks the window to close (Alt+F4, its close box)
constexpr uint32_t EndSession = 0x0016;  // wParam 1: Windows ends the session, and the process with it
constexpr uint32_t ActivateApp = 0x001C;  // wParam 0: another application is activated
constexpr uint32_t Input = 0x00FF;        // raw input
constexpr uint32_t KeyDown = 0x0100;
constexpr uint32_t KeyUp = 0x0101;
constexpr uint32_t Char = 0x0102;
constexpr uint32_t SysKeyDown = 0x0104;   // a key with Alt held
constexpr uint32_t SysKeyUp = 0x0105;
constexpr uint32_t MouseMove = 0x0200;
constexpr uint32_t LButtonDown = 0x0201;
constexpr uint32_t LButtonUp = 0x0202;
constexpr uint32_t LButtonDoubleClick = 0x0203;
constexpr uint32_t RButtonDown = 0x0204;
constexpr uint32_t RButtonUp = 0x0205;
constexpr uint32_t RButtonDoubleClick = 0x0206;
constexpr uint32_t MButtonDown = 0x0207;
constexpr uint32_t MButtonUp = 0x0208;
constexpr uint32_t MButtonDoubleClick = 0x0209;
constexpr uint32_t MouseWheel = 0x020A;
constexpr uint32_t MouseHWheel = 0x020E;
// Every mouse message lies between these two.
constexpr uint32_t MouseFirst = MouseMove;
constexpr uint32_t MouseLast = MouseHWheel;

// In a key message's lParam: the key was down already (an auto-repeat).
constexpr intptr_t KeyRepeatBit = intptr_t{1} << 30;
// A wheel message's wParam holds the turn in its high word, this much a step.
constexpr int WheelDelta = 120;

}  // namespace WindowMessage

namespace VirtualKey {

constexpr int LeftButton = 0x01;
constexpr int RightButton = 0x02;
constexpr int Back = 0x08;  // Backspace
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // either Alt key
constexpr int Space = 0x20;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;

}  // namespace VirtualKey
