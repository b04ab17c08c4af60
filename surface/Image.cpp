// Reference counting of drawing objects, the lazy pixel storage of images and their held-back
// fills.

#include <cstdlib>
#include <cstring>
#include <new>

#include "surface/PixelTarget.h"
#include "surface/SurfaceInternal.h"

namespace {
CStorageFailures g_storageFailures;
} // namespace

CStorageFailures GetStorageFailures() { return g_storageFailures; }

namespace kesta::gdi {

namespace {
bool StorageFailed(const Image& image)
{
    ++g_storageFailures.count;
    g_storageFailures.width = image.width;
    g_storageFailures.height = image.height;
    return false;
}
} // namespace

void Object::Release(Object* object)
{
    if (object != nullptr && --object->refs == 0) {
        delete object;
    }
}

bool Image::Reserve(const Box& request, bool overwritten)
{
    Flush();
    const Box box = Intersect(request, Box {0, 0, width, height});
    if (box.Empty()) {
        return true;
    }
    const Box want = stored.Empty() ? box : Union(stored, box);
    if (!stored.Empty() && want.x0 == stored.x0 && want.y0 == stored.y0 && want.x1 == stored.x1 &&
        want.y1 == stored.y1) {
        return true;
    }
    const std::int64_t area = want.Width() * want.Height();
    if (area > kImageBudget) {
        return StorageFailed(*this);
    }
    // Zeroed, since unwritten pixels read black, unless the caller is about to write all of it
    // (the first copy into a saved background). Up to a 4K screen's worth the storage starts on
    // a cache-line boundary, so copies and fills run the same way whatever the heap held before;
    // beyond that calloc's fresh pages come zeroed without being touched.
    constexpr std::size_t kLine = 64;
    constexpr std::size_t kAlignedBytes = std::size_t {32} << 20;
    const std::size_t bytes = static_cast<std::size_t>(area) * sizeof(std::uint32_t);
    std::uint32_t* fresh = nullptr;
    if (bytes <= kAlignedBytes) {
        fresh = static_cast<std::uint32_t*>(std::aligned_alloc(kLine, (bytes + kLine - 1) / kLine * kLine));
        if (fresh != nullptr && !(overwritten && stored.Empty())) {
            std::memset(fresh, 0, bytes);
        }
    } else {
        fresh =
            static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(area), sizeof(std::uint32_t)));
    }
    if (fresh == nullptr) {
        return StorageFailed(*this);
    }
    if (!stored.Empty()) {
        const std::int64_t newPitch = want.Width();
        const std::int64_t oldPitch = stored.Width();
        for (std::int64_t y = stored.y0; y < stored.y1; ++y) {
            std::memcpy(fresh + (y - want.y0) * newPitch + (stored.x0 - want.x0),
                        data.get() + (y - stored.y0) * oldPitch,
                        static_cast<std::size_t>(oldPitch) * sizeof(std::uint32_t));
        }
    }
    data.reset(fresh);
    stored = want;
    return true;
}

namespace {

bool Contains(const Box& outer, const Box& inner)
{
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

} // namespace

void Image::Fill(const Box& box, std::uint32_t pixel)
{
    if (box.Empty()) {
        return;
    }
    if (!deferred.Empty() && Contains(deferred, box)) {
        if (pixel == deferredPixel) {
            return; // the held-back fill already gives these pixels this colour
        }
        // Write the held-back fill around `box`, then hold `box` back in its place.
        const Box d = deferred;
        deferred = Box {};
        const Plane plane = View();
        FillBox(plane, Box {d.x0, d.y0, d.x1, box.y0}, deferredPixel);
        FillBox(plane, Box {d.x0, box.y0, box.x0, box.y1}, deferredPixel);
        FillBox(plane, Box {box.x1, box.y0, d.x1, box.y1}, deferredPixel);
        FillBox(plane, Box {d.x0, box.y1, d.x1, d.y1}, deferredPixel);
        deferred = box;
        deferredPixel = pixel;
        return;
    }
    // A held-back fill that this one covers is never written, unless this one cannot be stored.
    const Box covered = !deferred.Empty() && Contains(box, deferred) ? deferred : Box {};
    if (!covered.Empty()) {
        deferred = Box {};
    }
    if (!Reserve(box)) {
        deferred = covered;
        return;
    }
    deferred = box;
    deferredPixel = pixel;
}

void Image::Flush()
{
    if (deferred.Empty()) {
        return;
    }
    const Box box = deferred;
    deferred = Box {};
    FillBox(View(), box, deferredPixel);
}

Plane Image::View()
{
    Flush();
    Plane plane;
    plane.data = data.get();
    plane.pitch = stored.Width();
    plane.stored = stored;
    plane.width = width;
    plane.height = height;
    return plane;
}

} // namespace kesta::gdi
