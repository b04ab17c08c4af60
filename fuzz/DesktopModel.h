#pragma once
// An independent model of what the desktop promises to do with one event: which window gets
// it, which states and places follow, and how many presentations the event's road makes. The
// fuzz harness runs it beside the real desktop and compares the two after every call.

#include <cstddef>
#include <vector>

class CWindowController;

namespace kesta {

struct ModelWindow {
    const CWindowController* id = nullptr; // the real controller, once known
    int ctl = 0;                           // controller state
    int state = 0;                         // window state
    int x = 0, y = 0, width = 0, height = 0;
    int anchorX = 0, anchorY = 0; // pointer at the press that began a move

    bool operator==(const ModelWindow&) const = default;
};

class DesktopModel {
public:
    // The stack as it is, top first.
    std::vector<ModelWindow>& Windows() { return m_windows; }

    // Applies HandleEvent(event) with the pointer at (px, py) and returns the number of
    // presentations it makes. A new window goes on top with a null id and no place yet: the
    // caller takes both from the real desktop.
    int Apply(int event, int px, int py);

private:
    void Deactivate(std::size_t i);
    int Press(int px, int py);
    int Release(int px, int py);

    std::vector<ModelWindow> m_windows;
};

} // namespace kesta
