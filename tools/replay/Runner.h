#pragma once
// Runs replay commands against a desktop on an emulated screen, doing for each what the main
// frame does for the matching input: "new" is the "&New window" command (the first one creates
// the desktop), "close" is Ctrl+F4, and paint, press, move and release go through the same
// forwarding as the view's messages. Each command may yield one JSON line describing the stack.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/offscreen/OffscreenDesktop.h"
#include "tools/replay/Script.h"

namespace kesta {

class ReplayRunner {
public:
    ReplayRunner(int width, int height); // 1..10000 each
    ReplayRunner(const ReplayRunner&) = delete;
    ReplayRunner& operator=(const ReplayRunner&) = delete;

    // Runs one command and returns its JSON object, without a line end.
    std::string Run(const ReplayCommand& command);
    // Runs one command and returns how many presentations it made; nothing is described.
    std::uint64_t Step(const ReplayCommand& command);
    // The JSON object of the stack as it is now, for the command of `line`.
    std::string Describe(std::uint64_t line, std::uint64_t presents) const;
    // Called at the end of every presentation, ScreenPixels() then holding what it showed.
    void ObservePresents(std::function<void()> observer) { m_desktop.ObservePresents(std::move(observer)); }

    int Width() const { return m_screen.target.width; }
    int Height() const { return m_screen.target.height; }
    const std::vector<std::uint32_t>& ScreenPixels() const { return m_screen.pixels; }
    // The back buffer, 0x00RRGGBB row after row; all black while there is no desktop.
    std::vector<std::uint32_t> BackBufferPixels() const { return m_desktop.BackBufferPixels(); }
    CDesktop* Desktop() const { return m_desktop.Desktop(); }

private:
    kesta::MemoryScreen m_screen;
    kesta::OffscreenDesktop m_desktop;
};

} // namespace kesta
