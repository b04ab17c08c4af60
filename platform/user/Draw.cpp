// Drawing straight into a top-level window's pixels. Every operation clips to the given clip
// rectangle and to the pixels, so no coordinate writes outside them.

#include "platform/user/Draw.h"

#include <algorithm>
#include <cstdint>

#include "platform/user/Paint.h"
#include "platform/user/Scaled.h"
#include "platform/user/System.h"
#include "surface/Gdi.h"

namespace afx {

namespace {

// A font number of 0 means no font is open: Text then draws nothing, and the measuring functions
// return 0.
struct Fonts {
    int system = 0;  // the dialog and menu font, 8-point sans-serif
    int caption = 0; // its bold form
    int dialog = 0;  // the font of the dialog open last
};

Fonts g_fonts;

} // namespace

// The dialog font starts as the system font, so DialogFont gives a usable number before
// SetDialogFont is first called.
void FontsOpen(kesta::IBackend& backend)
{
    g_fonts.system = backend.OpenFont({"MS Sans Serif", 8, false});
    g_fonts.caption = backend.OpenFont({"MS Sans Serif", 8, true});
    g_fonts.dialog = g_fonts.system;
}

void FontsReset() { g_fonts = Fonts {}; }
int SystemFont() { return g_fonts.system; }
int CaptionFont() { return g_fonts.caption; }
int DialogFont() { return g_fonts.dialog; }
void SetDialogFont(int font) { g_fonts.dialog = font; }

// Rectangles are half-open: right and bottom lie just outside. (0,0,10,10) and (10,0,20,10) give
// left 10 and right 10, so rectangles that merely touch do not overlap.
CRect Intersect(const CRect& a, const CRect& b)
{
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    // Crossed or equal edges would otherwise leave a rectangle with negative or zero sides; all
    // such results become the same CRect().
    if (r.right <= r.left || r.bottom <= r.top)
        return CRect();
    return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Left and top count as inside, right and bottom do not: with left 0 and right 10, x = 9 is a hit
// and x = 10 a miss. Neighbours sharing an edge therefore never both claim a point.
bool Contains(const RECT& r, CPoint p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

CRect Offset(const CRect& r, int dx, int dy)
{
    return CRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

CRect Union(const CRect& a, const CRect& b)
{
    // An empty operand is skipped because its corners would still stretch the result: (0,0,0,0)
    // joined with (50,50,60,60) must give the second, not (0,0,60,60).
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

static CRect PixelBounds(HWND top) { return CRect(0, 0, top->pixels.width, top->pixels.height); }

// Does no clipping of its own; the caller must pass an area already cut to these pixels.
static void FillPixels(const kesta::BackendPixels& pixels, const CRect& area, std::uint32_t pixel)
{
    for (int y = area.top; y < area.bottom; ++y) {
        // The pitch counts 32-bit pixels, not bytes, because it is added to a uint32_t pointer.
        // The cast widens y first, so that the product is formed in pointer width.
        std::uint32_t* row = pixels.pixels + static_cast<std::ptrdiff_t>(y) * pixels.pitch;
        std::fill(row + area.left, row + area.right, pixel);
    }
}

// On a dense screen the window system's own parts are drawn twice: into the desktop pixels, so
// that they hold the whole picture, and at full resolution onto the screen, where the area
// drawn is the scale times the desktop area. What the program drew before is copied to the
// screen first, so that the later drawing stays on top there too.
static kesta::BackendPixels ScreenFor(HWND top, const CRect& area, CRect* onScreen)
{
    ScaledBackend* scaled = Scaled();
    // Without a scaled backend there is no second surface. Callers see that from the pixels
    // pointer and leave onScreen unused.
    if (scaled == nullptr)
        return {};
    TakeDrawn(top);
    const kesta::BackendPixels screen = scaled->ScreenPixels(top->backendId);
    // At scale 2 the desktop area (10,5,20,15) becomes (20,10,40,30) on the screen, then is cut to
    // the screen's own size.
    const int s = scaled->Scale();
    *onScreen = Intersect(CRect(area.left * s, area.top * s, area.right * s, area.bottom * s),
                          CRect(0, 0, screen.width, screen.height));
    return screen;
}

// Works on the desktop pixels first, then on the dense screen if there is one, and finally marks
// the clipped area as drawn. A window without pixels or an area clipped away to nothing ends the
// call early.
void Fill(HWND top, const CRect& r, COLORREF color, const CRect& clip)
{
    if (top->pixels.pixels == nullptr)
        return;
    const CRect area = Intersect(Intersect(r, clip), PixelBounds(top));
    if (IsEmpty(area))
        return;
    const std::uint32_t pixel = PixelFromColor(color);
    FillPixels(top->pixels, area, pixel);
    CRect onScreen;
    const kesta::BackendPixels screen = ScreenFor(top, area, &onScreen);
    if (screen.pixels && !IsEmpty(onScreen))
        FillPixels(screen, onScreen, pixel);
    MarkDrawn(top, area);
}

void Text(HWND top, int font, const char* text, int x, int y, COLORREF color, const CRect& clip)
{
    if (top->pixels.pixels == nullptr || font == 0)
        return;
    // The text's own extent is not measured here, so the area passed to ScreenFor and MarkDrawn is
    // the whole clip, however short the text. A tight clip keeps that area small.
    const CRect area = Intersect(clip, PixelBounds(top));
    if (IsEmpty(area))
        return;
    // BackendRect takes a width and a height where CRect holds right and bottom: (10,5,50,25)
    // becomes 10, 5, 40, 20.
    kesta::BackendRect bclip {area.left, area.top, area.right - area.left, area.bottom - area.top};
    Backend().DrawText(font, text, x, y, PixelFromColor(color), top->pixels, bclip);
    CRect onScreen;
    const kesta::BackendPixels screen = ScreenFor(top, area, &onScreen);
    if (screen.pixels && !IsEmpty(onScreen)) {
        const int s = Scaled()->Scale();
        const kesta::BackendRect sclip {onScreen.left, onScreen.top, onScreen.right - onScreen.left,
                                        onScreen.bottom - onScreen.top};
        // The position is scaled here, but the font number is passed as it is; sclip is already in
        // screen pixels.
        Scaled()->DrawScreenText(font, text, x * s, y * s, PixelFromColor(color), screen, sclip);
    }
    MarkDrawn(top, area);
}

int TextWidth(int font, const char* text) { return font ? Backend().MeasureText(font, text) : 0; }
int FontHeight(int font) { return font ? Backend().GetFontMetrics(font).height : 0; }
int FontAscent(int font) { return font ? Backend().GetFontMetrics(font).ascent : 0; }

// Gives the text as it appears on screen: "E&xit" becomes "Exit", "A && B" becomes "A & B", and a
// lone '&' at the very end is dropped. Widths must be measured on this form, or the markers would
// count as characters.
std::string StripPrefix(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '&') {
            if (p[1] == '\0')
                break;
            ++p; // "&&" is a literal '&'; "&x" is x underlined
        }
        out += *p;
    }
    return out;
}

// Draws the stripped text in one go, then finds the mnemonic in the marked text and fills a line
// under it. The width returned is that of the whole text, even where the clip cuts it off.
int PrefixText(HWND top, int font, const char* text, int x, int y, COLORREF color, const CRect& clip,
               bool noPrefix)
{
    if (noPrefix) {
        Text(top, font, text, x, y, color, clip);
        return TextWidth(font, text);
    }
    const std::string plain = StripPrefix(text);
    Text(top, font, plain.c_str(), x, y, color, clip);
    // The mnemonic: the character after the first single '&'.
    std::string before;
    // Collects in before what stands to the left of the mnemonic, in stripped form, so that its
    // width is the underline's offset. For "&&&File" the pair adds one '&', then the single '&'
    // marks F, underlined from the width of "&".
    for (const char* p = text; *p; ++p) {
        if (*p == '&' && p[1] != '\0' && p[1] != '&') {
            const int ux = x + TextWidth(font, before.c_str());
            const char mnemonic[2] = {p[1], '\0'};
            const int uw = TextWidth(font, mnemonic);
            // The line is one pixel high and leaves one row free below the ascent.
            const int uy = y + FontAscent(font) + 1;
            Fill(top, CRect(ux, uy, ux + uw, uy + 1), color, clip);
            break;
        }
        // Steps over the first half of a pair so that its second half is not taken for the start
        // of a mnemonic.
        if (*p == '&' && p[1] == '&')
            ++p;
        before += *p;
    }
    return TextWidth(font, plain.c_str());
}

// The topLeft lines stop one pixel short, so the bottomRight colour owns the top right and bottom
// left corners. In (0,0,10,10) the top line covers x 0 to 8, while the right line covers column 9
// from y 0 to 9.
void Edge3D(HWND top, const CRect& r, COLORREF topLeft, COLORREF bottomRight, const CRect& clip)
{
    Fill(top, CRect(r.left, r.top, r.right - 1, r.top + 1), topLeft, clip);
    Fill(top, CRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft, clip);
    Fill(top, CRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight, clip);
    Fill(top, CRect(r.right - 1, r.top, r.right, r.bottom), bottomRight, clip);
}

} // namespace afx

// A fixed palette, independent of the host's settings. COLOR_3DLIGHT equals COLOR_BTNFACE, so an
// edge drawn in it merges with the face; an index not listed gives black.
COLORREF GetSysColor(int nIndex)
{
    switch (nIndex) {
    case COLOR_ACTIVECAPTION:
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION:
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_MENU:
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT:
    case COLOR_INACTIVECAPTIONTEXT: return RGB(192, 192, 192);
    case COLOR_WINDOW:
    case COLOR_CAPTIONTEXT:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
    case COLOR_BTNTEXT:
    case COLOR_3DDKSHADOW:
    default: return RGB(0, 0, 0);
    }
}
