// Surfaces: memory surfaces that draw into their selected image, and target surfaces that draw
// into pixels owned by somebody else. Every operation clips on entry and then hands a plane of
// stored pixels to the raster routines.

#include "surface/DC.h"

#include <algorithm>
#include <memory>
#include <new>

#include "surface/PixelTarget.h"
#include "surface/SurfaceInternal.h"

using kesta::gdi::Box;
using kesta::gdi::DeviceContext;
using kesta::gdi::Image;
using kesta::gdi::Object;
using kesta::gdi::ObjectKind;
using kesta::gdi::Plane;

namespace kesta::gdi {

// Gives back the one reference the surface holds on each selected object; a bitmap or pen that a
// wrapper or another surface still holds lives on. The target is left alone, since it belongs to
// somebody else.
DeviceContext::~DeviceContext()
{
    Object::Release(image);
    Object::Release(pen);
    Object::Release(brush);
}

// For an image this also writes out any held-back fill, so the plane shows current pixels. Don't
// keep a plane across a Reserve, which can move the storage it points to.
Plane DeviceContext::View() const
{
    if (target == nullptr) {
        return image != nullptr ? image->View() : Plane {};
    }
    // Read afresh every time: the owner may have resized or moved its pixels.
    Plane plane;
    const CPixelTarget& t = *target;
    // Pitch counts pixels, not bytes. A pitch below the width would make rows overlap, so such a
    // target yields the default plane.
    if (t.pixels != nullptr && t.width > 0 && t.height > 0 && t.pitch >= t.width) {
        plane.data = t.pixels;
        plane.pitch = t.pitch;
        plane.width = t.width;
        plane.height = t.height;
        // A target has memory behind every pixel, whereas an image may have stored only part of
        // its area.
        plane.stored = plane.Bounds();
    }
    return plane;
}

// The clip box is cut to the surface here, at each use, so it may be larger than the surface and
// stays right when a target is resized.
Box DeviceContext::WriteBounds() const
{
    const Box bounds = View().Bounds();
    return clipped ? Intersect(bounds, clip) : bounds;
}

// Must come before any raster call that writes. The view is taken after Reserve because Reserve
// may replace the storage; on failure `plane` is left untouched. `overwritten` promises that the
// caller writes every pixel of `box`.
bool DeviceContext::PrepareWrite(const Box& box, Plane* plane, bool overwritten)
{
    if (target == nullptr && image != nullptr && !image->Reserve(box, overwritten)) {
        return false;
    }
    *plane = View();
    return true;
}

void DeviceContext::CountWrite()
{
    if (target != nullptr) {
        ++target->writes;
    }
}

// Damage is recorded with the image, not the surface, so it stays with a bitmap that is selected
// elsewhere later.
void DeviceContext::Damage(const Box& box)
{
    if (box.Empty()) {
        return;
    }
    if (target != nullptr) {
        target->damage.Add(DamageOf(box));
    } else if (image != nullptr) {
        image->damage.Add(DamageOf(box));
    }
}

namespace {

// A new surface with the default pen (black, solid) and brush (white).
std::unique_ptr<DeviceContext> NewSurface()
{
    // Held by a unique_ptr so that, if the brush cannot be allocated, the surface and the pen it
    // already has are freed.
    auto dc = std::make_unique<DeviceContext>();
    dc->pen = new Pen(PS_SOLID, PixelFromColor(RGB(0, 0, 0)));
    dc->brush = new Brush(PixelFromColor(RGB(255, 255, 255)));
    return dc;
}

} // namespace
} // namespace kesta::gdi

// The caller owns the returned handle until a CDC attaches it. Only the pointer to the target is
// kept, so the target must outlive the surface.
HDC CreateTargetDC(CPixelTarget* target)
{
    if (target == nullptr) {
        return nullptr;
    }
    try {
        auto dc = kesta::gdi::NewSurface();
        dc->target = target;
        return dc.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// `width` and `height` are set only on success. The clip box plays no part, as it limits writes
// alone.
BOOL ReadSurfacePixels(HDC hDC, int* width, int* height, std::vector<std::uint32_t>* pixels)
{
    if (hDC == nullptr || width == nullptr || height == nullptr || pixels == nullptr) {
        return FALSE;
    }
    const Plane from = hDC->View();
    const Box bounds = from.Bounds();
    if (bounds.Empty() || bounds.Width() * bounds.Height() > kesta::gdi::kImageBudget) {
        return FALSE;
    }
    try {
        pixels->assign(static_cast<std::size_t>(bounds.Width() * bounds.Height()), 0u);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    Plane to;
    to.data = pixels->data();
    // Rows are packed without padding: pixel (x, y) ends up at index y * width + x, whatever the
    // pitch of the source.
    to.pitch = from.width;
    to.width = from.width;
    to.height = from.height;
    to.stored = bounds;
    kesta::gdi::CopyBox(to, bounds, from, 0, 0);
    *width = from.width;
    *height = from.height;
    return TRUE;
}

// Call Detach first if the surface is to outlive this CDC.
CDC::~CDC() { DeleteDC(); }

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    if (m_hDC != nullptr) {
        return FALSE; // already a surface: keep it
    }
    try {
        auto dc = kesta::gdi::NewSurface();
        // Gives the first SelectObject an image to displace, so its result can later be selected
        // back.
        dc->image = new Image(1, 1);
        if (pDC != nullptr) {
            // Copied once: a later change of the target's screen size does not reach this surface.
            dc->capsWidth = pDC->GetDeviceCaps(HORZRES);
            dc->capsHeight = pDC->GetDeviceCaps(VERTRES);
        }
        // Set last, after everything that can throw, so a failure leaves this CDC without a
        // surface.
        m_hDC = dc.release();
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr) {
        return FALSE;
    }
    delete m_hDC;
    m_hDC = nullptr;
    return TRUE;
}

// Takes ownership, so a handle belongs in one CDC at a time: each would delete it. Attaching the
// handle already held succeeds and changes nothing.
BOOL CDC::Attach(HDC hDC)
{
    if (hDC == nullptr || (m_hDC != nullptr && m_hDC != hDC)) {
        return FALSE; // the caller keeps hDC
    }
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    m_hDC = nullptr;
    return hDC;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    // A target surface refuses bitmaps because its pixels come from the target. The kind test is
    // what makes the cast below valid.
    if (m_hDC == nullptr || m_hDC->target != nullptr || pBitmap == nullptr || pBitmap->m_hObject == nullptr ||
        pBitmap->m_hObject->kind != ObjectKind::Image) {
        return nullptr;
    }
    auto* image = static_cast<Image*>(pBitmap->m_hObject);
    image->AddRef(); // before the displaced wrapper lets go: pBitmap may be that wrapper
    Image* old = m_hDC->image;
    m_hDC->image = image;
    // Selecting back the wrapper returned earlier works: its image goes from one reference to two,
    // drops to one here, and the wrapper then takes over the image just displaced.
    m_displacedBitmap.DeleteObject();
    m_displacedBitmap.m_hObject = old; // the surface's reference moves to the wrapper
    return &m_displacedBitmap;
}

// Unlike bitmaps, pens can be selected into target surfaces too. The dash phase carries on; only
// MoveTo restarts it.
CPen* CDC::SelectObject(CPen* pPen)
{
    if (m_hDC == nullptr || pPen == nullptr || pPen->m_hObject == nullptr ||
        pPen->m_hObject->kind != ObjectKind::Pen) {
        return nullptr;
    }
    auto* pen = static_cast<kesta::gdi::Pen*>(pPen->m_hObject);
    pen->AddRef();
    kesta::gdi::Pen* old = m_hDC->pen;
    m_hDC->pen = pen;
    m_displacedPen.DeleteObject();
    m_displacedPen.m_hObject = old;
    return &m_displacedPen;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    if (m_hDC == nullptr) {
        return 0;
    }
    const CPixelTarget* target = m_hDC->target;
    switch (nIndex) {
    case HORZRES: return target != nullptr ? target->screenWidth : m_hDC->capsWidth;
    case VERTRES: return target != nullptr ? target->screenHeight : m_hDC->capsHeight;
    default: return 0;
    }
}

void CDC::FillRect(const RECT* lpRect, CBrush* pBrush)
{
    if (m_hDC == nullptr || lpRect == nullptr) {
        return;
    }
    // Used when the caller passes no brush, or a brush without a handle.
    std::uint32_t pixel = m_hDC->brush->pixel;
    if (pBrush != nullptr && pBrush->m_hObject != nullptr) {
        if (pBrush->m_hObject->kind != ObjectKind::Brush) {
            return;
        }
        pixel = static_cast<kesta::gdi::Brush*>(pBrush->m_hObject)->pixel;
    }
    // Counted before clipping, so even a fill that touches no pixel changes a target's stamp.
    m_hDC->CountWrite();
    // The first corner's column and row are filled, the second's are not, in either order.
    const CDamageRect filled = FilledBox(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    // For example, corners (5, 2) and (1, 6) fill columns 2 to 5 and rows 2 to 5.
    if (filled.Empty()) {
        return;
    }
    Box box {filled.x0, filled.y0, filled.x1, filled.y1};
    if (m_hDC->clipped) {
        box = kesta::gdi::Intersect(box, m_hDC->clip);
    }
    Image* image = m_hDC->target == nullptr ? m_hDC->image : nullptr;
    if (image != nullptr) {
        // An image is only read through this library, so its fill may be held back.
        const Box inside = kesta::gdi::Intersect(box, Box {0, 0, image->width, image->height});
        // Fill may just remember the colour until the next View or Reserve. A later fill that
        // covers this one then replaces it without these pixels ever being written.
        image->Fill(inside, pixel);
        m_hDC->Damage(inside);
        return;
    }
    box = kesta::gdi::Intersect(box, m_hDC->View().Bounds());
    Plane plane;
    if (!box.Empty() && m_hDC->PrepareWrite(box, &plane)) {
        kesta::gdi::FillBox(plane, box, pixel);
        m_hDC->Damage(box);
    }
}

CPoint CDC::MoveTo(int x, int y)
{
    if (m_hDC == nullptr) {
        return CPoint();
    }
    const CPoint old(m_hDC->curX, m_hDC->curY);
    m_hDC->curX = x;
    m_hDC->curY = y;
    // Successive LineTo calls share one running dash pattern; MoveTo starts it over, even when the
    // point is the same.
    m_hDC->dashPhase = 0;
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DeviceContext& dc = *m_hDC;
    dc.CountWrite();
    const kesta::gdi::Segment seg = kesta::gdi::ClipSegment(dc.curX, dc.curY, x, y, dc.WriteBounds());
    Plane plane;
    // A line clipped away entirely needs no storage and counts as success.
    const bool ok = seg.first >= seg.last || dc.PrepareWrite(seg.Extent(), &plane);
    if (ok && seg.first < seg.last) {
        kesta::gdi::DrawSegment(plane, seg, dc.pen->pixel, dc.pen->style == PS_DASH, dc.dashPhase);
        dc.Damage(seg.Extent());
    }
    // The dash pattern runs on along the path, clipped pixels included.
    const std::int64_t length = std::max(seg.dx < 0 ? -seg.dx : seg.dx, seg.dy < 0 ? -seg.dy : seg.dy);
    // Advances by the longer axis: a line from (0, 0) to (10, -4) adds 10. Phase and position move
    // on even when storage could not be had.
    dc.dashPhase =
        (dc.dashPhase + static_cast<std::uint64_t>(length)) % (kesta::gdi::kDashOn + kesta::gdi::kDashOff);
    dc.curX = x;
    dc.curY = y;
    return ok ? TRUE : FALSE;
}

namespace {

// The block copy of BitBlt, without its counting: (x, y, width, height) from (xSrc, ySrc).
bool CopyBlock(DeviceContext& dc, DeviceContext& src, std::int64_t x, std::int64_t y, std::int64_t width,
               std::int64_t height, std::int64_t xSrc, std::int64_t ySrc)
{
    // Negative sizes copy nothing and do not mirror; that still counts as success.
    if (width <= 0 || height <= 0) {
        return true;
    }
    // Clip the destination block against both surfaces.
    const std::int64_t offX = xSrc - x, offY = ySrc - y;
    // The coordinates are 64-bit, so x + width cannot overflow for int arguments.
    Box dst = kesta::gdi::Intersect(Box {x, y, x + width, y + height}, dc.WriteBounds());
    const Box srcBounds = src.View().Bounds();
    // Source bounds are moved into destination coordinates. With x = 10 and xSrc = 3, offX is -7,
    // and source columns 0 to 99 become destination columns 7 to 106.
    dst = kesta::gdi::Intersect(
        dst, Box {srcBounds.x0 - offX, srcBounds.y0 - offY, srcBounds.x1 - offX, srcBounds.y1 - offY});
    if (dst.Empty()) {
        return true;
    }
    // Only the part fed from stored source pixels needs new storage; the rest copies black,
    // which unstored destination pixels already are.
    const Box stored = src.View().stored;
    const Box fed = kesta::gdi::Intersect(
        dst, Box {stored.x0 - offX, stored.y0 - offY, stored.x1 - offX, stored.y1 - offY});
    // The copy writes every pixel of `dst`, which holds `fed`: fresh storage needs no zeroing.
    Plane to;
    // An empty `fed` reserves nothing and succeeds. Zeroing is skipped only while the image has no
    // storage at all, so growing an image keeps the pixels around the block.
    if (!dc.PrepareWrite(fed, &to, true)) {
        return false;
    }
    // The source view is taken again here because both surfaces may share one image, whose storage
    // PrepareWrite may just have moved.
    kesta::gdi::CopyBox(to, dst, src.View(), dst.x0 + offX, dst.y0 + offY);
    // All of `dst` is damaged, not just `fed`, since the black part may have replaced older
    // pixels.
    dc.Damage(dst);
    return true;
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    if (m_hDC == nullptr || pSrcDC == nullptr || pSrcDC->m_hDC == nullptr || dwRop != SRCCOPY) {
        return FALSE;
    }
    DeviceContext& dc = *m_hDC;
    dc.CountWrite();
    if (dc.target != nullptr) {
        ++dc.target->blits;
    }
    return CopyBlock(dc, *pSrcDC->m_hDC, x, y, nWidth, nHeight, xSrc, ySrc) ? TRUE : FALSE;
}

BOOL CDC::BitBltRects(const CDamage& rects, int nWidth, int nHeight, CDC* pSrcDC)
{
    if (m_hDC == nullptr || pSrcDC == nullptr || pSrcDC->m_hDC == nullptr) {
        return FALSE;
    }
    DeviceContext& dc = *m_hDC;
    dc.CountWrite();
    if (dc.target != nullptr) {
        ++dc.target->blits;
    }
    // "Everything changed" carries no rectangles, so the loop below would copy nothing for it.
    if (rects.All()) {
        return CopyBlock(dc, *pSrcDC->m_hDC, 0, 0, nWidth, nHeight, 0, 0) ? TRUE : FALSE;
    }
    bool ok = true;
    const Box limit {0, 0, nWidth, nHeight};
    for (int i = 0; i < rects.Count(); ++i) {
        const Box r = kesta::gdi::Intersect(Box {rects[i].x0, rects[i].y0, rects[i].x1, rects[i].y1}, limit);
        if (!r.Empty()) {
            // CopyBlock stands before `&& ok` so that one failed rectangle does not keep the
            // others from being copied.
            ok = CopyBlock(dc, *pSrcDC->m_hDC, r.x0, r.y0, r.Width(), r.Height(), r.x0, r.y0) && ok;
        }
    }
    return ok ? TRUE : FALSE;
}

// Replaces the previous box rather than narrowing it.
void CDC::SetClipBox(const CDamageRect& box)
{
    if (m_hDC == nullptr) {
        return;
    }
    m_hDC->clipped = true;
    m_hDC->clip = Box {box.x0, box.y0, box.x1, box.y1};
}

void CDC::ClearClipBox()
{
    if (m_hDC != nullptr) {
        m_hDC->clipped = false;
    }
}

// Returns a copy, which a later ClearDamage does not alter.
CDamage CDC::GetDamage() const
{
    if (m_hDC == nullptr) {
        return CDamage {};
    }
    if (m_hDC->target != nullptr) {
        return m_hDC->target->damage;
    }
    return m_hDC->image != nullptr ? m_hDC->image->damage : CDamage {};
}

void CDC::ClearDamage()
{
    if (m_hDC == nullptr) {
        return;
    }
    if (m_hDC->target != nullptr) {
        m_hDC->target->damage.Clear();
    } else if (m_hDC->image != nullptr) {
        m_hDC->image->damage.Clear();
    }
}

CSurfaceStamp CDC::GetStamp() const
{
    CSurfaceStamp stamp;
    if (m_hDC == nullptr) {
        return stamp;
    }
    if (const CPixelTarget* t = m_hDC->target; t != nullptr) {
        // Null for a target without pixels, while the other fields are still filled in: test
        // `where` before trusting that two stamps are equal.
        stamp.where = t->pixels;
        stamp.width = t->width;
        stamp.height = t->height;
        stamp.pitch = t->pitch;
        stamp.writes = t->writes;
        stamp.blits = t->blits;
        stamp.changes = t->changes;
    }
    return stamp;
}

// Tells which image is selected, not whether its pixels changed; GetDamage answers that.
CSurfaceStamp CDC::GetImageStamp() const
{
    CSurfaceStamp stamp;
    if (m_hDC != nullptr && m_hDC->target == nullptr && m_hDC->image != nullptr) {
        stamp.where = m_hDC->image;
        stamp.width = m_hDC->image->width;
        stamp.height = m_hDC->image->height;
    }
    return stamp;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (m_hDC == nullptr) {
        return CLR_INVALID;
    }
    const Plane plane = m_hDC->View();
    if (x < 0 || y < 0 || x >= plane.width || y >= plane.height) {
        return CLR_INVALID;
    }
    const Box& s = plane.stored;
    // These pixels have no memory behind them, so At must not be reached for them.
    if (x < s.x0 || x >= s.x1 || y < s.y0 || y >= s.y1) {
        return RGB(0, 0, 0);
    }
    // The conversion drops the top byte, so a pixel that was read never equals CLR_INVALID.
    return ColorFromPixel(*plane.At(x, y));
}
