#pragma once
// SIGTERM, SIGINT and SIGHUP for the kesta program. Until the message loop can take a quit (while
// SDL connects to the display, which may never answer) such a signal ends the program at once.
// After that it becomes a quit request ahead of all queued input, the frame closes in its normal
// order, and once everything is torn down the signal is raised again with its default action, so
// that whoever started Kesta sees what ended it. A second signal before that ends it at once.

namespace kesta {

class IBackend;

// Before anything connects to the display.
void InstallEndSignals();
// The backend is up: from now on a signal asks the message loop to end, through the backend's
// PostQuit.
void EndSignalsAskTheLoop(IBackend* backend);
// After the loop and before the backend goes: no more requests to the loop.
void EndSignalsStopAsking();
// After the teardown: re-raises a signal that ended the loop (does not return then).
void RaiseEndSignalIfAny();

} // namespace kesta
