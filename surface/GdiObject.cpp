// Wrappers of drawing objects: each holds one reference to its object.

#include "surface/GdiObject.h"

#include <new>

#include "surface/SurfaceInternal.h"

using kesta::gdi::Object;

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (hObject == nullptr || (m_hObject != nullptr && m_hObject != hObject)) {
        return FALSE; // the caller keeps its reference
    }
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ hObject = m_hObject;
    m_hObject = nullptr;
    return hObject;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr) {
        return FALSE;
    }
    // A surface that has the object selected keeps its own reference.
    Object::Release(m_hObject);
    m_hObject = nullptr;
    return TRUE;
}

namespace {

// Puts a newly made object into the wrapper in place of the one it held.
BOOL Adopt(CGdiObject& wrapper, Object* object)
{
    if (object == nullptr) {
        return FALSE;
    }
    wrapper.DeleteObject();
    wrapper.m_hObject = object;
    return TRUE;
}

} // namespace

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    if (!CreatePen(nPenStyle, nWidth, crColor)) {
        throw CResourceException();
    }
}

// Lines are one pixel wide whatever the width; any style but PS_DASH draws solid.
BOOL CPen::CreatePen(int nPenStyle, int /*nWidth*/, COLORREF crColor)
{
    return Adopt(*this, new (std::nothrow) kesta::gdi::Pen(nPenStyle, PixelFromColor(crColor)));
}

CBrush::CBrush(COLORREF crColor)
{
    if (!CreateSolidBrush(crColor)) {
        throw CResourceException();
    }
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return Adopt(*this, new (std::nothrow) kesta::gdi::Brush(PixelFromColor(crColor)));
}

// The pixel format is the same everywhere, so pDC only has to be there; storage comes lazily.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    if (pDC == nullptr || nWidth <= 0 || nHeight <= 0) {
        DeleteObject();
        return FALSE;
    }
    return Adopt(*this, new (std::nothrow) kesta::gdi::Image(nWidth, nHeight));
}
