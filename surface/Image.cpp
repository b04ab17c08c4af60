// Reference counting of drawing objects and the lazy pixel storage of images.

#include <algorithm>
#include <cstring>
#include <new>

#include "surface/SurfaceInternal.h"

namespace kesta::gdi {

Box Intersect(const Box& a, const Box& b)
{
    return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Box Union(const Box& a, const Box& b)
{
    return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void Object::Release(Object* object)
{
    if (object != nullptr && --object->refs == 0) {
        delete object;
    }
}

bool Image::Reserve(const Box& request)
{
    const Box box = Intersect(request, Box{0, 0, width, height});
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
        return false;
    }
    // calloc: fresh pages come zeroed (black) without being touched.
    auto* fresh = static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(area), sizeof(std::uint32_t)));
    if (fresh == nullptr) {
        return false;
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

Plane Image::View()
{
    Plane plane;
    plane.data = data.get();
    plane.pitch = stored.Width();
    plane.stored = stored;
    plane.width = width;
    plane.height = height;
    return plane;
}

} // namespace kesta::gdi
