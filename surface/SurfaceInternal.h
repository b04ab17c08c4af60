#pragma once
// The objects behind the handles of the surface library, and the raster routines that draw
// into them. Only the surface's own .cpp files include this header.
//
// Drawing objects are reference counted: each wrapper holds one reference and each surface
// that has the object selected holds another. Images store their pixels lazily, only for the
// rectangle written so far, so a huge logical size costs nothing until it is drawn on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "surface/Damage.h"
#include "surface/Gdi.h"

struct CPixelTarget;

namespace kesta::gdi {

// A half-open box of pixels, [x0, x1) x [y0, y1). 64 bits, so no int coordinate overflows.
struct Box {
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y1 = 0;

    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    std::int64_t Width() const { return x1 - x0; }
    std::int64_t Height() const { return y1 - y0; }
};

// Inline: every drawing call clips through these a few times.
inline Box Intersect(const Box& a, const Box& b)
{
    return Box {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                a.y1 < b.y1 ? a.y1 : b.y1};
}
// Of two non-empty boxes.
inline Box Union(const Box& a, const Box& b)
{
    return Box {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
                a.y1 > b.y1 ? a.y1 : b.y1};
}

enum class ObjectKind { Image, Pen, Brush };

struct Object {
    explicit Object(ObjectKind k) : kind(k) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectKind kind;
    long refs = 1; // the creator's reference

    void AddRef() { ++refs; }
    static void Release(Object* object); // frees the object with its last reference
};

struct Pen : Object {
    Pen(int penStyle, std::uint32_t penPixel) : Object(ObjectKind::Pen), style(penStyle), pixel(penPixel) {}
    int style;
    std::uint32_t pixel;
};

struct Brush : Object {
    explicit Brush(std::uint32_t brushPixel) : Object(ObjectKind::Brush), pixel(brushPixel) {}
    std::uint32_t pixel;
};

// A window on stored pixels: `stored` is the box of logical coordinates that `data` holds,
// row after row with `pitch` pixels between rows. Pixels of [0, width) x [0, height) outside
// `stored` read black.
struct Plane {
    std::uint32_t* data = nullptr;
    std::ptrdiff_t pitch = 0;
    Box stored;
    int width = 0;
    int height = 0;

    Box Bounds() const { return Box {0, 0, width, height}; }
    // The pixel at (x, y), which must lie inside `stored`.
    std::uint32_t* At(std::int64_t x, std::int64_t y) const
    {
        return data + (y - stored.y0) * pitch + (x - stored.x0);
    }
};

// Most pixels an image may store; a write that would need more is dropped.
inline constexpr std::int64_t kImageBudget = std::int64_t {1} << 27;

struct FreeDeleter {
    void operator()(std::uint32_t* p) const { std::free(p); }
};

struct Image : Object {
    Image(int w, int h) : Object(ObjectKind::Image), width(w), height(h) {}

    int width;
    int height;
    Box stored; // empty until the first write
    std::unique_ptr<std::uint32_t[], FreeDeleter> data;

    // Grows the storage to cover `box` (inside the image); false when that exceeds the budget
    // or memory runs out, and the image is left as it was. With `overwritten` the caller writes
    // every pixel of `box` at once, so first storage for exactly that box is not zeroed.
    bool Reserve(const Box& box, bool overwritten = false);
    Plane View(); // writes a deferred fill first

    // Solid fills are held back one step: a fill inside the one held back writes only the part
    // of it outside itself, so a frame filled and then its inside write each pixel once. Every
    // other access goes through View or Reserve, which write the held-back fill first.
    void Fill(const Box& box, std::uint32_t pixel); // `box` inside the image
    void Flush();
    Box deferred; // empty when no fill is held back
    std::uint32_t deferredPixel = 0;

    // Every box written (clipped to the image) since the last ClearDamage: a few rectangles
    // that cover them, so that a copy of the picture elsewhere can be brought up to date.
    CDamage damage;
};

inline CDamageRect DamageOf(const Box& box) { return CDamageRect {box.x0, box.y0, box.x1, box.y1}; }

struct DeviceContext {
    CPixelTarget* target = nullptr; // a target surface draws here; a memory surface into `image`
    Image* image = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    int capsWidth = 0; // HORZRES / VERTRES of a memory surface
    int capsHeight = 0;
    int curX = 0;
    int curY = 0;
    std::uint64_t dashPhase = 0; // pixels drawn since the last MoveTo
    bool clipped = false;        // writes stay inside `clip`
    Box clip;

    DeviceContext() = default;
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // What is drawn on now: the target's pixels as they are at this moment, or the image.
    // A target without pixels, or with a pitch shorter than its width, gives an empty plane.
    Plane View() const;
    // The box writes may reach: the surface's bounds, limited to the clip box when there is one.
    Box WriteBounds() const;
    // Makes `box` (clipped to the surface) writable and returns the plane to write it through;
    // false when the image cannot store it.
    // `overwritten` as for Image::Reserve.
    bool PrepareWrite(const Box& box, Plane* plane, bool overwritten = false);
    void CountWrite();
    // Notes `box`, clipped already, as written.
    void Damage(const Box& box);
};

// Raster routines over a plane. Boxes and segments are clipped to the plane's bounds here.
void FillBox(const Plane& plane, const Box& box, std::uint32_t pixel);

// The pixels of the line from (x0, y0) towards (x1, y1), end point excluded: pixel i, for i
// from 0 to n - 1 with n the length along the major axis, lies at major + i, minor + the
// rounded i * minor / major. Clip computes the range of i that falls inside `bounds`.
struct Segment {
    std::int64_t x0, y0, dx, dy;
    std::int64_t first = 0; // first and one past the last i inside the bounds
    std::int64_t last = 0;
    Box Extent() const; // the box of the clipped pixels
};
Segment ClipSegment(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, const Box& bounds);
// Draws the clipped pixels. A dashed line gives pixel i the pen colour or the background by
// where (phase + i) falls in a pattern of kDashOn pen pixels then kDashOff background pixels.
void DrawSegment(const Plane& plane, const Segment& seg, std::uint32_t pixel, bool dashed,
                 std::uint64_t phase);
inline constexpr int kDashOn = 18;
inline constexpr int kDashOff = 6;
inline constexpr std::uint32_t kBackgroundPixel = 0x00FFFFFF;

// Copies the block `dst` of plane `to` from the block of the same size at (sx, sy) of `from`
// (which may be the same storage); source pixels outside the stored area read black. `dst`
// must lie inside `to.stored` and the source block inside `from`'s bounds.
void CopyBox(const Plane& to, const Box& dst, const Plane& from, std::int64_t sx, std::int64_t sy);

} // namespace kesta::gdi
