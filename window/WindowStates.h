#pragma once
// State and event codes of the windows and their controllers.

// Controller states.
inline constexpr int CTL_NEW = 0;     // window not opened yet, or closed by EV_CLOSE
inline constexpr int CTL_IDLE = 1;    // open, button not held on it
inline constexpr int CTL_PRESSED = 2; // the button went down on this window and is still down

// Window events, from the controller to its window.
inline constexpr int WE_OPEN = 0;
inline constexpr int WE_BEGINMOVE = 1;
inline constexpr int WE_DROP = 2;
inline constexpr int WE_TRACK = 3;
inline constexpr int WE_TOGGLE = 4;
inline constexpr int WE_DEACTIVATE = 5;
inline constexpr int WE_BEGINRESIZE = 6;
inline constexpr int WE_ACTIVATE = 7;
inline constexpr int WE_CLOSE = 8;
inline constexpr int WE_PAINT = 9;

// Window states.
inline constexpr int WST_CLOSED = 0;
inline constexpr int WST_INACTIVE = 1;
inline constexpr int WST_MOVING = 2;
inline constexpr int WST_ACTIVE = 3;
inline constexpr int WST_COLLAPSED_INACTIVE = 4;
inline constexpr int WST_COLLAPSED_ACTIVE = 5;
inline constexpr int WST_MOVING_COLLAPSED = 6;
inline constexpr int WST_RESIZING = 7;
