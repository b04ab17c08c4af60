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

// Whether the window system would act on a key event were it taken now, changing nothing: the
// menu bar under the keyboard, the system keys (F10, Alt and the menu's mnemonics, Alt+F4) and
// a focused control's own keys are its; AskWindows leaves it to the windows from out->hwnd up,
// out holding the key message they would get.
enum class KeyClaim { Taken, Left, AskWindows };
KeyClaim ClaimKey(const kesta::BackendEvent& ev, MSG* out);

} // namespace afx
