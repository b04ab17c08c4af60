#pragma once
// CDC: a drawing surface. Either a memory surface (CreateCompatibleDC) that draws into the image
// selected into it, or a surface on a CPixelTarget (a window or a test screen), attached from a
// handle. Everything is clipped to the surface once on entry; every int coordinate is safe.
//
//   FillRect(l, t, r, b)   fills the column of l and the row of t, never those of r and b,
//                          whichever way round the corners are given
//   MoveTo / LineTo        LineTo draws from the current position to the point, leaving the
//                          point itself undrawn; PS_DASH gaps are drawn white (opaque background)
//   BitBlt SRCCOPY         exact block copy; pixels outside either surface are skipped
//   SetClipBox             limits every later write into the surface to one box, until
//                          ClearClipBox; a clipped line keeps the pixels and dashes it had

#include <cstdint>

#include "surface/Damage.h"
#include "surface/Gdi.h"
#include "surface/GdiObject.h"

// What a target surface is drawing on at one moment: equal stamps taken at two moments mean
// that nothing but the caller's own writes (which it knows) changed the pixels in between, as
// far as the surface library and the target's owner can tell. A memory surface, or a target
// without pixels, has no such knowledge: its stamp has a null `where`.
struct CSurfaceStamp {
    const void* where = nullptr; // the pixels or the image
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pitch = 0;
    std::uint64_t writes = 0;
    std::uint64_t blits = 0;
    std::uint64_t changes = 0;
    bool operator==(const CSurfaceStamp&) const = default;
};

// The pixels FillRect fills for the corners (l, t) and (r, b): the column of l and the row of t,
// never those of r and b, whichever way round the corners are given; empty when l == r or t == b.
inline CDamageRect FilledBox(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b)
{
    if (l == r || t == b)
        return CDamageRect {};
    return CDamageRect {l < r ? l : r + 1, t < b ? t : b + 1, l < r ? r : l + 1, t < b ? b : t + 1};
}

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC() = default;
    virtual ~CDC(); // deletes the surface if a handle is still attached
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory surface with the pixel format and device capabilities of pDC (or of nothing, when
    // pDC is null: the screen size then reads 0). It holds a 1 x 1 image until one is selected.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    BOOL Attach(HDC hDC);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }

    // Select an object; the surface uses it from then on, even once its wrapper is destroyed.
    // Returns the object displaced (a wrapper kept by this CDC, valid until its next selection of
    // the same kind or its deletion), or null when nothing was selected (no surface or no handle).
    CBitmap* SelectObject(CBitmap* pBitmap);
    CPen* SelectObject(CPen* pPen);

    // HORZRES / VERTRES: the screen size in pixels. A memory surface reports the size of the
    // surface it was made compatible with. Other indices give 0.
    int GetDeviceCaps(int nIndex) const;

    void FillRect(const RECT* lpRect, CBrush* pBrush);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    // One block copy (SRCCOPY) made of several: each rectangle of `rects`, limited to (0, 0) -
    // (nWidth, nHeight), is copied from the same place of pSrcDC. Counts as one block copy.
    BOOL BitBltRects(const CDamage& rects, int nWidth, int nHeight, CDC* pSrcDC);

    // Fills, lines and block copies into the surface write only inside `box` from now on, until
    // ClearClipBox (or the next SetClipBox). Nothing else about them changes.
    void SetClipBox(const CDamageRect& box);
    void ClearClipBox();

    // What was written into the surface since ClearDamage: into its image, or into its target.
    CDamage GetDamage() const;
    void ClearDamage();
    CSurfaceStamp GetStamp() const;
    // A memory surface: the image selected into it and that image's size, in `where`, `width`
    // and `height` (the rest zero). Another image, or none, gives another stamp; any other
    // surface gives a null `where`.
    CSurfaceStamp GetImageStamp() const;

    // The colour at (x, y): CLR_INVALID outside the surface. Images read black until written.
    COLORREF GetPixel(int x, int y) const;

private:
    CBitmap m_displacedBitmap; // the wrappers SelectObject hands back for displaced objects
    CPen m_displacedPen;
};
