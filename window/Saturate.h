#pragma once
// Window coordinates have no bounds: a window can be dragged anywhere, so the sums that hit
// tests, paints and commits make can leave the int range. They are computed in 64 bits and
// brought back by saturation, so a window far away stays far away instead of wrapping round.

#include <climits>

constexpr int Saturate(long long v)
{
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}
