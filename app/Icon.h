#pragma once
// Icon 128, the application icon.

#include <span>

struct IconResource;

std::span<const IconResource> MainIcons();
