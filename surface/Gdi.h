#pragma once
// Pixel surfaces of our own, in place of a device-context drawing library.
//
// A surface (CDC) draws into a 32-bit pixel image with solid fills, one-pixel lines and block
// copies, clipped to the image; CPen, CBrush and CBitmap are the drawing objects it uses. Start
// reading at DC.h. This header holds the small shared vocabulary: colours, constants, handles.
//
// Pixels are stored as 0x00RRGGBB words (the usual window-surface format), colours are
// COLORREF words with red in the low byte; PixelFromColor converts once per operation.

#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
using COLORREF = std::uint32_t;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// COLORREF <-> stored pixel (0x00RRGGBB).
constexpr std::uint32_t PixelFromColor(COLORREF c)
{
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ColorFromPixel(std::uint32_t p)
{
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;

// GetDeviceCaps indices.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;

// Raster operation of BitBlt: the only one there is.
inline constexpr DWORD SRCCOPY = 0x00CC0020;

struct POINT {
    int x;
    int y;
};

struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};

struct CPoint : POINT {
    constexpr CPoint() : POINT {0, 0} {}
    constexpr CPoint(int px, int py) : POINT {px, py} {}
};

struct CRect : RECT {
    constexpr CRect() : RECT {0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT {l, t, r, b} {}
};

// Handles. Each names an object of the surface library; a null handle is no object.
namespace kesta::gdi {
struct DeviceContext;
struct Object;
struct Image;
struct Pen;
struct Brush;
} // namespace kesta::gdi

using HDC = kesta::gdi::DeviceContext*;
using HGDIOBJ = kesta::gdi::Object*;
using HBITMAP = kesta::gdi::Image*;
using HPEN = kesta::gdi::Pen*;
using HBRUSH = kesta::gdi::Brush*;

// The one failure the surface raises: a pen or a brush that cannot be created.
class CResourceException {
public:
    CResourceException() = default;
};
