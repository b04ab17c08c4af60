#pragma once
// Drawing objects: pens, brushes and images. A wrapper owns its handle and releases it when it
// is destroyed. Objects are shared, not copied: a surface that has an object selected keeps it
// alive, so an image keeps its pixels (and a pen its style) after its wrapper is gone, and is
// freed once the last surface lets it go.

#include "surface/Gdi.h"

class CDC;

class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // Throws CResourceException when the pen cannot be created.
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
};

class CBrush : public CGdiObject {
public:
    // A brush object without a handle: a fill with it uses the surface's selected brush.
    CBrush() = default;
    // A solid brush. Throws CResourceException when it cannot be created.
    explicit CBrush(COLORREF crColor);
    BOOL CreateSolidBrush(COLORREF crColor);
};

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    // A w x h image in the pixel format of pDC's surface; FALSE (and no handle) when w or h is
    // not positive or the image cannot be had. Content is undefined until written.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
};
