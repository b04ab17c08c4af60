// The dialog controls: their procedures and painting.

#include "platform/user/Controls.h"

#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/user/Draw.h"
#include "platform/user/Focus.h"
#include "platform/user/Paint.h"

namespace afx {

// Draws icons, wrapped static text and push buttons, and turns mouse and keyboard input into
// button clicks. The two window procedures paint in top-level window coordinates, cut to the
// control's visible client area, and pass messages they do not handle to DefWindowProc. The
// button's input handlers never paint: they change the shared ControlState and invalidate the
// window, and a later WM_PAINT draws from that state. A mouse press and a Space press are tracked
// apart, in tracking and spaceDown, but share the one pressed look, and both end in a WM_COMMAND
// to the parent.
void DrawIcon(HWND top, const IconResource* icon, int size, CPoint at, const CRect& clip)
{
    const std::vector<std::uint32_t> pixels = IconPixels(icon, size);
    // An empty pixel vector must be caught here, since the loop indexes it as size * size entries.
    for (int y = 0; y < size && !pixels.empty(); ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                           static_cast<std::size_t>(x)];
            if ((p >> 24) != 0) // transparent where the mask is set
                Fill(top, CRect(at.x + x, at.y + y, at.x + x + 1, at.y + y + 1), ColorFromPixel(p), clip);
        }
}

// Splits text into lines no wider than width, breaking at spaces; a word longer than a line
// stands on a line of its own.
static std::vector<std::string> WrapLines(int font, const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i);
        if (j == std::string::npos)
            j = text.size();
        const std::string word = text.substr(i, j - i);
        // The whole candidate line is measured, not the sum of its words. If "aa bb" fits but "aa
        // bb cc" does not, "aa bb" is stored and "cc" starts the next line.
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && TextWidth(font, candidate.c_str()) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        // Skips the space just found. After the last word j is text.size(), so i passes the end
        // and the loop stops.
        i = j + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT || !h->control)
        return DefWindowProc(h, message, wParam, lParam);
    BeginPaint(h);
    const HWND top = TopLevelOf(h);
    const CRect clip = VisibleClient(h);
    const CPoint o = ClientOrigin(h);
    // The kind is a number in the low five style bits, not a flag, so the other bits are masked
    // off before comparing.
    if ((h->style & 0x1F) == SS_ICON) {
        DrawIcon(top, AfxFindIcon(h->control->iconID), 32, o, clip);
        return 0;
    }
    const bool noPrefix = (h->style & SS_NOPREFIX) != 0;
    const std::string text = noPrefix ? h->title : StripPrefix(h->title.c_str());
    const int font = DialogFont();
    const int lineHeight = FontHeight(font);
    int y = o.y;
    for (const std::string& line : WrapLines(font, text, clip.right - clip.left)) {
        Text(top, font, line.c_str(), o.x, y, GetSysColor(COLOR_WINDOWTEXT), clip);
        y += lineHeight;
    }
    return 0;
}

static void PaintButton(HWND h)
{
    const HWND top = TopLevelOf(h);
    const CRect clip = VisibleClient(h);
    CRect r = clip;
    const ControlState& c = *h->control;
    const bool focused = Focus() == h;
    Fill(top, r, GetSysColor(COLOR_BTNFACE), clip);
    // The extra frame shrinks r by a pixel on every side, so the edges, the text and the focus
    // rectangle below all move in with it.
    if (c.isDefault || focused) {
        Edge3D(top, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW), clip);
        r = CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    if (c.pressed) {
        Edge3D(top, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW), clip);
    } else {
        Edge3D(top, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW), clip);
        const CRect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        Edge3D(top, inner, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW), clip);
    }
    const int font = DialogFont();
    const std::string text = StripPrefix(h->title.c_str());
    const int shift = c.pressed ? 1 : 0;
    // Centred by the stripped text's width, though PrefixText gets the raw title. With r from 1 to
    // 74 and text 30 wide, tx is 1 + 43 / 2 = 22, or 23 when pressed.
    const int tx = r.left + (r.right - r.left - TextWidth(font, text.c_str())) / 2 + shift;
    const int ty = r.top + (r.bottom - r.top - FontHeight(font)) / 2 + shift;
    PrefixText(top, font, h->title.c_str(), tx, ty, GetSysColor(COLOR_BTNTEXT), clip);
    if (focused) {
        // The dotted focus rectangle, every other pixel, 3 pixels inside the edge.
        const CRect f(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
        const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
        for (int x = f.left; x < f.right; x += 2) {
            Fill(top, CRect(x, f.top, x + 1, f.top + 1), ink, clip);
            Fill(top, CRect(x, f.bottom - 1, x + 1, f.bottom), ink, clip);
        }
        for (int y = f.top; y < f.bottom; y += 2) {
            Fill(top, CRect(f.left, y, f.left + 1, y + 1), ink, clip);
            Fill(top, CRect(f.right - 1, y, f.right, y + 1), ink, clip);
        }
    }
}

static void Click(HWND h)
{
    // The mask keeps the high word, the notification code, at zero even for a negative id: -1 is
    // sent as 0xFFFF.
    if (h->parent)
        Send(h->parent, WM_COMMAND, static_cast<WPARAM>(h->id & 0xFFFF), reinterpret_cast<LPARAM>(h));
}

static void SetPressed(HWND h, bool pressed)
{
    // Mouse moves and key repeats call this again and again; only a real change repaints.
    if (h->control->pressed == pressed)
        return;
    h->control->pressed = pressed;
    Invalidate(h, nullptr, false);
}

bool ButtonTakesKey(HWND h, UINT message, WPARAM key)
{
    if (!h->control || !h->control->isButton || key != static_cast<WPARAM>(VK_SPACE))
        return false;
    // Space pushes the button in, and its release (after a push) clicks it.
    return message == WM_KEYDOWN || (message == WM_KEYUP && h->control->spaceDown);
}

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!h->control) // still being created
        return DefWindowProc(h, message, wParam, lParam);
    ControlState& c = *h->control;
    const CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_PAINT:
        BeginPaint(h);
        PaintButton(h);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (message == WM_KILLFOCUS) {
            // Losing the focus cancels a Space press without a click, and the later key release is
            // then ignored. A press held by the mouse stays.
            c.spaceDown = false;
            SetPressed(h, c.tracking && c.pressed);
        }
        // The frame and dotted rectangle depend on the focus, so this repaints even if pressed did
        // not change.
        Invalidate(h, nullptr, false);
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double-click and must push the button too.
    case WM_LBUTTONDBLCLK:
        SetCapture(h);
        c.tracking = true;
        SetFocus(h);
        SetPressed(h, true);
        return 0;
    case WM_MOUSEMOVE:
        // Dragging off the button lifts it and dragging back pushes it in again, so a release
        // outside does not click.
        if (c.tracking)
            SetPressed(h, Contains(ClientRect(h), p));
        return 0;
    case WM_LBUTTONUP:
        if (c.tracking) {
            c.tracking = false;
            if (Capture() == h)
                SetCapture(nullptr);
            // Read before SetPressed clears it. Click comes last, with the state already settled,
            // because the parent's handler may close the dialog.
            const bool wasPressed = c.pressed;
            SetPressed(h, false);
            if (wasPressed)
                Click(h);
        }
        return 0;
    case WM_KEYDOWN:
        if (ButtonTakesKey(h, message, wParam)) {
            c.spaceDown = true;
            SetPressed(h, true);
        }
        return 0;
    case WM_KEYUP:
        if (ButtonTakesKey(h, message, wParam)) {
            c.spaceDown = false;
            SetPressed(h, false);
            Click(h);
        }
        return 0;
    default: return DefWindowProc(h, message, wParam, lParam);
    }
}

} // namespace afx
