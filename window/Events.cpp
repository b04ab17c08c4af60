/*
 * Defines the single shared pointer position; its starting zeros must match ProcessState's
 * defaults.
 */
#include "window/Events.h"

int g_mouseX = 0;
int g_mouseY = 0;
