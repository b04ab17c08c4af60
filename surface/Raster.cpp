// Raster routines: solid fills, one-pixel lines and block copies over a plane of stored pixels.
// Each clips once on entry in 64-bit (or 128-bit) arithmetic, then hands whole rows to the
// row kernels (Rows.h) or runs plain row loops.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "surface/Rows.h"
#include "surface/SurfaceInternal.h"

namespace kesta::gdi {
namespace {

__extension__ using Wide = __int128;

std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }
std::int64_t Sign(std::int64_t v) { return v < 0 ? -1 : 1; }

// The geometry of a segment along its major axis: pixel i lies at major + smaj * i and
// minor + smin * m(i), m(i) = floor((2 * i * amin + amaj) / (2 * amaj)), so that 45-degree
// and axis-parallel lines come out exact.
struct Axes {
    bool xMajor;
    std::int64_t major0, minor0, smaj, smin, amaj, amin;

    explicit Axes(const Segment& s)
        : xMajor(Abs(s.dx) >= Abs(s.dy)),
          major0(xMajor ? s.x0 : s.y0),
          minor0(xMajor ? s.y0 : s.x0),
          smaj(Sign(xMajor ? s.dx : s.dy)),
          smin(Sign(xMajor ? s.dy : s.dx)),
          amaj(Abs(xMajor ? s.dx : s.dy)),
          amin(Abs(xMajor ? s.dy : s.dx))
    {
    }

    std::int64_t MinorStep(std::int64_t i) const
    {
        return static_cast<std::int64_t>((Wide {2} * i * amin + amaj) / (Wide {2} * amaj));
    }
    std::int64_t Minor(std::int64_t i) const { return minor0 + smin * MinorStep(i); }
    std::int64_t Major(std::int64_t i) const { return major0 + smaj * i; }
};

// The first i in [lo, hi) for which pred holds, pred being false then true along i.
template <typename Pred>
std::int64_t FirstTrue(std::int64_t lo, std::int64_t hi, Pred pred)
{
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (pred(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

} // namespace

void FillBox(const Plane& plane, const Box& box, std::uint32_t pixel)
{
    const Box clip = Intersect(Intersect(box, plane.Bounds()), plane.stored);
    if (clip.Empty()) {
        return;
    }
    ChosenRowKernels().fill(plane.At(clip.x0, clip.y0), plane.pitch, clip.Width(), clip.Height(), pixel);
}

Segment ClipSegment(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, const Box& bounds)
{
    Segment seg {x0, y0, x1 - x0, y1 - y0};
    const Axes ax(seg);
    const std::int64_t n = ax.amaj;
    if (n == 0 || bounds.Empty()) {
        return seg;
    }
    const std::int64_t majLo = ax.xMajor ? bounds.x0 : bounds.y0;
    const std::int64_t majHi = ax.xMajor ? bounds.x1 : bounds.y1;
    const std::int64_t minLo = ax.xMajor ? bounds.y0 : bounds.x0;
    const std::int64_t minHi = ax.xMajor ? bounds.y1 : bounds.x1;

    // Both ends inside: every pixel between them is too, with no search.
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        return bounds.x0 <= x && x < bounds.x1 && bounds.y0 <= y && y < bounds.y1;
    };
    if (inside(x0, y0) && inside(x1, y1)) {
        seg.first = 0;
        seg.last = n;
        return seg;
    }
    // Major axis: a linear condition on i.
    std::int64_t first = 0;
    std::int64_t last = n;
    if (ax.smaj > 0) {
        first = std::max(first, majLo - ax.major0);
        last = std::min(last, majHi - ax.major0);
    } else {
        first = std::max(first, ax.major0 - majHi + 1);
        last = std::min(last, ax.major0 - majLo + 1);
    }
    if (first >= last) {
        return seg;
    }
    // Minor axis: the minor coordinate is monotonic in i, so the pixels inside form one run.
    if (ax.smin > 0) {
        first = FirstTrue(first, last, [&](std::int64_t i) { return ax.Minor(i) >= minLo; });
        last = FirstTrue(first, last, [&](std::int64_t i) { return ax.Minor(i) >= minHi; });
    } else {
        first = FirstTrue(first, last, [&](std::int64_t i) { return ax.Minor(i) < minHi; });
        last = FirstTrue(first, last, [&](std::int64_t i) { return ax.Minor(i) < minLo; });
    }
    seg.first = first;
    seg.last = std::max(first, last);
    return seg;
}

Box Segment::Extent() const
{
    if (first >= last) {
        return Box {};
    }
    const Axes ax(*this);
    const std::int64_t ma = ax.Major(first), mb = ax.Major(last - 1);
    const std::int64_t na = ax.Minor(first), nb = ax.Minor(last - 1);
    const Box major {std::min(ma, mb), std::min(na, nb), std::max(ma, mb) + 1, std::max(na, nb) + 1};
    return ax.xMajor ? major : Box {major.y0, major.x0, major.y1, major.x1};
}

void DrawSegment(const Plane& plane, const Segment& seg, std::uint32_t pixel, bool dashed,
                 std::uint64_t phase)
{
    const Box extent = seg.Extent();
    const Box inside = Intersect(Intersect(extent, plane.Bounds()), plane.stored);
    if (extent.Empty() || inside.x0 != extent.x0 || inside.y0 != extent.y0 || inside.x1 != extent.x1 ||
        inside.y1 != extent.y1) {
        return; // not clipped to this plane, or not made writable: draw nothing
    }
    const Axes ax(seg);
    const std::int64_t twoMaj = 2 * ax.amaj;
    const std::int64_t twoMin = 2 * ax.amin;
    const Wide num = Wide {2} * seg.first * ax.amin + ax.amaj;
    std::int64_t minor = ax.minor0 + ax.smin * static_cast<std::int64_t>(num / twoMaj);
    std::int64_t rest = static_cast<std::int64_t>(num % twoMaj);
    std::int64_t major = ax.Major(seg.first);
    constexpr std::uint64_t period = kDashOn + kDashOff;
    std::uint64_t dash = (phase % period + static_cast<std::uint64_t>(seg.first) % period) % period;
    for (std::int64_t i = seg.first; i < seg.last; ++i) {
        const std::uint32_t value = (!dashed || dash < kDashOn) ? pixel : kBackgroundPixel;
        if (ax.xMajor) {
            *plane.At(major, minor) = value;
        } else {
            *plane.At(minor, major) = value;
        }
        major += ax.smaj;
        rest += twoMin;
        if (rest >= twoMaj) {
            rest -= twoMaj;
            minor += ax.smin;
        }
        if (++dash == period) {
            dash = 0;
        }
    }
}

void CopyBox(const Plane& to, const Box& dst, const Plane& from, std::int64_t sx, std::int64_t sy)
{
    const Box clip = Intersect(dst, to.stored);
    if (clip.Empty()) {
        return;
    }
    sx += clip.x0 - dst.x0;
    sy += clip.y0 - dst.y0;
    const std::int64_t width = clip.Width();
    const std::int64_t height = clip.Height();
    // The stored part of the source block: columns [a, b) of rows [rowA, rowB), relative to it.
    const std::int64_t a = std::clamp(from.stored.x0 - sx, std::int64_t {0}, width);
    const std::int64_t b = std::clamp(from.stored.x1 - sx, a, width);
    const std::int64_t rowA = std::clamp(from.stored.y0 - sy, std::int64_t {0}, height);
    const std::int64_t rowB = std::clamp(from.stored.y1 - sy, rowA, height);
    const auto bytes = [](std::int64_t pixels) {
        return static_cast<std::size_t>(pixels) * sizeof(std::uint32_t);
    };
    // Rows in the order that never overwrites a source row before it is read.
    const bool upwards = to.data == from.data && clip.y0 > sy;
    if (a == 0 && b == width && rowA == 0 && rowB == height) {
        // All of the source block is stored: one copy per row, nothing else.
        const std::int64_t first = upwards ? height - 1 : 0;
        const std::ptrdiff_t outStep = upwards ? -to.pitch : to.pitch;
        const std::ptrdiff_t inStep = upwards ? -from.pitch : from.pitch;
        std::uint32_t* out = to.At(clip.x0, clip.y0 + first);
        const std::uint32_t* in = from.At(sx, sy + first);
        if (to.data != from.data) {
            ChosenRowKernels().copy(out, outStep, in, inStep, width, height);
            return;
        }
        for (std::int64_t k = 0; k < height; ++k, out += outStep, in += inStep) {
            std::memmove(out, in, bytes(width));
        }
        return;
    }
    for (std::int64_t k = 0; k < height; ++k) {
        const std::int64_t row = upwards ? height - 1 - k : k;
        std::uint32_t* out = to.At(clip.x0, clip.y0 + row);
        if (row < rowA || row >= rowB || a == b) {
            std::memset(out, 0, bytes(width));
            continue;
        }
        std::memmove(out + a, from.At(sx + a, sy + row), bytes(b - a));
        if (a > 0) {
            std::memset(out, 0, bytes(a));
        }
        if (b < width) {
            std::memset(out + b, 0, bytes(width - b));
        }
    }
}

} // namespace kesta::gdi
