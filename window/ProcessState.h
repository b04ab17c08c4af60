#pragma once
// The process-wide state of the system (pointer position, cascade counters, random state). A
// default ProcessState is that state as it is at program start; tests, benchmarks and fuzz runs
// start each case from it, and those that run two desktops side by side keep each one's state
// while the other runs.

#include <cstdint>

#include "window/Events.h"
#include "window/WindowController.h"

struct ProcessState {
    int mouseX = 0;
    int mouseY = 0;
    int cascadeX = 10;
    int cascadeY = 10;
    std::uint32_t randState = 1;

    static ProcessState Now() { return {g_mouseX, g_mouseY, g_cascadeX, g_cascadeY, g_randState}; }
    void Load() const
    {
        g_mouseX = mouseX;
        g_mouseY = mouseY;
        g_cascadeX = cascadeX;
        g_cascadeY = cascadeY;
        g_randState = randState;
    }
    bool operator==(const ProcessState&) const = default;
};

inline void ResetProcessState() { ProcessState {}.Load(); }
