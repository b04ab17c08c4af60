// Look-ups in the resource set the system was started with.

#include "platform/Resources.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/user/System.h"

namespace {

// Answers look-ups by number in one shared resource set, and turns icon images stored as text rows
// into 32-bit pixels. SetResources keeps only the pointer, so the set must outlive its use here;
// until it is called, or after a null, the look-ups return null. What they return points into the
// set and is not the caller's to free. The icon functions work on the icon passed in and return
// pixels of their own.
const ResourceSet* g_resources = nullptr;

template <class T>
const T* FindById(std::span<const T> items, UINT nID)
{
    // A linear scan: with duplicate numbers the first entry wins.
    for (const T& item : items)
        if (item.nID == nID)
            return &item;
    return nullptr;
}

} // namespace

void afx::SetResources(const ResourceSet* resources) { g_resources = resources; }

const MenuResource* AfxFindMenu(UINT nID)
{
    return g_resources ? FindById(g_resources->menus, nID) : nullptr;
}

const AcceleratorTable* AfxFindAccelerators(UINT nID)
{
    return g_resources ? FindById(g_resources->accelerators, nID) : nullptr;
}

const char* AfxFindString(UINT nID)
{
    const StringResource* s = g_resources ? FindById(g_resources->strings, nID) : nullptr;
    return s ? s->text : nullptr;
}

const DialogTemplate* AfxFindDialog(UINT nID)
{
    return g_resources ? FindById(g_resources->dialogs, nID) : nullptr;
}

const IconResource* AfxFindIcon(UINT nID)
{
    return g_resources ? FindById(g_resources->icons, nID) : nullptr;
}

const IconResource* AfxFirstIcon()
{
    return g_resources && !g_resources->icons.empty() ? &g_resources->icons.front() : nullptr;
}

// Empty when no image is exactly size by size. Otherwise row by row from the top, with 0 for each
// pixel left transparent.
std::vector<std::uint32_t> IconPixels(const IconResource* icon, int size)
{
    std::vector<std::uint32_t> pixels;
    if (icon == nullptr || size <= 0)
        return pixels;
    for (const IconImage& image : icon->images) {
        if (image.width != size || image.height != size)
            continue;
        pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0u);
        // Missing rows and rows that end early leave the rest of the picture transparent.
        for (int y = 0; y < size && y < static_cast<int>(image.rows.size()); ++y) {
            const char* row = image.rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < size && row[x] != '\0'; ++x) {
                const char c = row[x];
                // One hex digit per pixel, capitals only: 'B' is palette entry 11. Other
                // characters, or an index past the palette, stay transparent.
                const int index = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (index >= 0 && index < static_cast<int>(icon->palette.size()))
                    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                           static_cast<std::size_t>(x)] =
                        0xFF000000u | PixelFromColor(icon->palette[static_cast<std::size_t>(index)]);
            }
        }
        break;
    }
    return pixels;
}

std::vector<std::uint32_t> IconPixelsAtSize(const IconResource* icon, int size)
{
    if (icon == nullptr || size <= 0 || size > 4096)
        return {};
    int from = 0; // the image to start from
    // The largest square image that divides size scales by whole steps: with 16, 32 and 48, size
    // 64 takes 32 and doubles it. An exact match wins here too.
    for (const IconImage& image : icon->images)
        if (image.width == image.height && image.width > 0 && size % image.width == 0 && image.width > from)
            from = image.width;
    // Nothing divides evenly: the smallest larger image is taken, else the largest. With the same
    // three, 40 takes 48 and 100 also takes 48.
    if (from == 0) {
        int larger = 0;
        int largest = 0;
        for (const IconImage& image : icon->images) {
            if (image.width != image.height || image.width <= 0)
                continue;
            largest = std::max(largest, image.width);
            if (image.width > size && (larger == 0 || image.width < larger))
                larger = image.width;
        }
        from = larger ? larger : largest;
    }
    std::vector<std::uint32_t> small = IconPixels(icon, from);
    if (small.empty())
        return {};
    if (from == size)
        return small;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    // Nearest pixel, rounded down: from 48 to 40, column 39 reads column 46.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(x)] =
                small[static_cast<std::size_t>(y * from / size) * static_cast<std::size_t>(from) +
                      static_cast<std::size_t>(x * from / size)];
    return pixels;
}
