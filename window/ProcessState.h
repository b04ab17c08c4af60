#pragma once
// The process-wide state of the system (pointer position, cascade counters, random state) as it
// is at program start. Tests, benchmarks and fuzz runs start each case from it.

#include "window/Events.h"
#include "window/WindowController.h"

inline void ResetProcessState()
{
    g_mouseX = 0;
    g_mouseY = 0;
    g_cascadeX = 10;
    g_cascadeY = 10;
    g_randState = 1;
}
