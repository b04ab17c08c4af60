#pragma once
// The message queue. Backend events wait in an input queue, where a pointer move replaces a move
// queued just before it, and become messages only when the loop takes them: posted messages
// first, then WM_QUIT, then input, and a paint when nothing else is left.

#include <functional>

#include "platform/user/Windows.h"

namespace afx {

void QueueReset();
void Post(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuit(int exitCode); // WM_QUIT comes once the posted messages are taken
int ExitCode();              // of the last WM_QUIT asked for or taken
void SetExitCode(int exitCode);
void SetMainWindow(HWND h);                   // the window a session's end closes; null: none
void QueueForget(HWND h);                     // h is gone: its posted messages and main-window role
bool GetMessage(MSG* msg);                    // false when no input can ever come again
void SetIdleHook(std::function<void()> hook); // called before GetMessage waits for input

} // namespace afx
