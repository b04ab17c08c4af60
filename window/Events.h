#pragma once
// The vocabulary shared by the shell, the desktop and the windows: desktop event codes and the
// pointer position. The shell writes the position (in the view's client coordinates) before it
// hands a mouse event to the desktop; hit tests, commits and outlines read it.

inline constexpr int EV_PAINT = 0;
inline constexpr int EV_NEWWINDOW = 1;
inline constexpr int EV_CLOSE = 2;
inline constexpr int EV_LBUTTONDOWN = 3;
inline constexpr int EV_MOUSEMOVE = 4;
inline constexpr int EV_LBUTTONUP = 5;
// Code 6 is not used.
inline constexpr int EV_DEACTIVATE = 7; // sent by the desktop to a controller only

extern int g_mouseX;
extern int g_mouseY;
