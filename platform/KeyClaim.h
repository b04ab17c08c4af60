#pragma once
// Whether the program acts on a key: asked by a backend whose window system has uses of its
// own for keys (a browser reloads the page on F5, closes it on Ctrl+W) before the key goes into
// the queue, so that every key the program does nothing with is left to the window system.

#include "platform/Backend.h"

namespace kesta {

// True when the key event, were it taken from the queue now, would be acted on: by the menu bar
// (under the keyboard, or through F10, a lone Alt and the mnemonics), by a focused control, or
// by a window from the one the key goes to up to its top-level window (a frame's accelerator
// table, a dialog's Enter, Esc and Tab, keys the program's windows handle themselves). Changes
// nothing; false while the framework is not running.
bool ProgramTakesKey(const BackendEvent& ev);

} // namespace kesta
