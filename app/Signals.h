#pragma once
// SIGTERM, SIGINT and SIGHUP for the kesta program. Until the message loop can take a quit (while
// the backend connects to the display, which may never answer) such a signal ends the program at
// once. After that it becomes a quit request ahead of all queued input, the frame closes in its
// normal order, and once everything is torn down the signal is raised again with its default
// action, so that whoever started Kesta sees what ended it. A second signal before that ends it
// at once, and so does the first one's deadline: a teardown that has not come to pass within
// half a second of the signal (a display that stopped answering) is cut short by the signal.
//
// The thread that turns signals into quit requests is never left to a destructor: it is joined
// in RaiseEndSignalIfAny, and an exit by any other path (exit, _exit) leaves it blocked in a
// read, which is safe to abandon.

namespace kesta {

class IBackend;

// Before anything connects to the display.
void InstallEndSignals();
// The backend is up: from now on a signal asks its message loop to end (IBackend::PostQuit).
void EndSignalsAskTheLoop(IBackend* backend);
// After the loop and before the backend goes: no more requests to the loop.
void EndSignalsStopAsking();
// After the teardown: re-raises a signal that ended the loop (does not return then).
void RaiseEndSignalIfAny();

} // namespace kesta
