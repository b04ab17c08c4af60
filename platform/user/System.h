#pragma once
// The window system as a whole: its start and end, and the backend it runs on. Start reading
// the window system here; each concern is a room of its own, with its state in its .cpp:
//
//   Windows.h   windows and their tree, window classes, sending messages
//   Queue.h     the message queue and the translation of backend input into messages
//   Focus.h     keyboard focus, activation, enabling, mouse capture
//   Paint.h     invalid areas, WM_PAINT, device contexts, presenting
//   Frame.h     the non-client frame: insets, caption, close box, caption drag
//   MenuBar.h   a frame's menu bar
//   Controls.h  the dialog controls (statics and push buttons)
//   Draw.h      drawing into a top-level's pixels, rectangles, fonts
//   Scaled.h    a dense screen: desktop pixels shown as blocks, the system's own parts sharp
//
// The window system includes nothing of the framework classes above it: it reaches a window's
// object only through the hooks the framework hands to SystemInit.

#include "platform/user/Windows.h"

struct ResourceSet;

namespace afx {

// Starts the window system on a backend and a resource set, both to outlive SystemTerm; false
// when one is missing or the system runs already. The hooks lead to the windows' objects. With
// a scale above 1 (up to 4) every desktop pixel is a scale x scale block of the screen's
// (user/Scaled.h); with 0 the scale is the window system's output scale, followed as it changes.
bool SystemInit(kesta::IBackend* backend, const ResourceSet* resources, const ObjectHooks& hooks,
                int scale = 1);
// Destroys the windows still open (as on any destruction), deletes the device contexts left
// and forgets every room's state.
void SystemTerm();
bool Ready();
kesta::IBackend& Backend(); // only while Ready()
class ScaledBackend;
ScaledBackend* Scaled(); // the dense screen's backend, null while the scale is 1

void SetResources(const ResourceSet* resources); // user/Resources.cpp; null: none

} // namespace afx
