#pragma once
// kesta --record FILE: every event that reaches the desktop, written as a kesta-replay command
// in the view's coordinates, one a line, with the time since the start as a trailing comment
// ("move 120 80 # t=3.021"). The file opens with comment lines naming the version, the date and
// the screen size to replay at. In a regular file each line goes straight into a shared mapping
// of the file's reserved tail (newlines, which kesta-replay skips), so a crash or a kill loses
// no line, and the file is cut to its lines when the recording stops; elsewhere (a pipe, a file
// system that maps no files) lines are held in memory and written out whenever the message loop
// is about to wait for input, so that nothing handled before that wait is lost. A reservation
// or write that fails (a full disk) is said once on standard error and ends the recording; the
// program goes on.
//
// The frame calls the Record* functions where it hands an event to the desktop; they do nothing
// while no recording runs.

#include <string>

namespace kesta {

// Creates (or empties) FILE and writes the header's first line; false with the reason otherwise.
bool StartRecording(const std::string& path, std::string* reason);
// The screen size (the desktop's back buffer) that a replay must take: `kesta-replay --size WxH`.
void RecordScreenSize(int width, int height);

void RecordNewWindow();                        // "&New window"
void RecordClose();                            // Ctrl+F4 with a desktop
void RecordViewEvent(int event, int x, int y); // a paint or mouse event of the view

// Writes out what is held (nothing when the file is mapped); the message loop calls it before it
// waits.
void FlushRecording();
// Flushes, cuts the file to its lines and closes it.
void StopRecording();

} // namespace kesta
