#pragma once
// Drawing of the window system's own parts (edges, captions, the menu bar, the dialog controls)
// straight into a top-level window's pixels, the rectangle helpers, and the system's fonts.

#include <string>

#include "platform/user/Windows.h"

namespace afx {

// The fonts (user/Draw.cpp), opened when the system starts.
void FontsOpen(kesta::IBackend& backend);
void FontsReset();
int SystemFont();  // the dialog and menu font, 8-point sans-serif
int CaptionFont(); // its bold form
int DialogFont();  // the font of the dialog open last
void SetDialogFont(int font);

void Fill(HWND top, const CRect& r, COLORREF color, const CRect& clip);
void Text(HWND top, int font, const char* text, int x, int y, COLORREF color, const CRect& clip);
int TextWidth(int font, const char* text);
int FontHeight(int font);
int FontAscent(int font);
// Draws text with its '&' mnemonic underlined (unless noPrefix); returns the width drawn.
int PrefixText(HWND top, int font, const char* text, int x, int y, COLORREF color, const CRect& clip,
               bool noPrefix = false);
std::string StripPrefix(const char* text);
void Edge3D(HWND top, const CRect& r, COLORREF topLeft, COLORREF bottomRight, const CRect& clip);

CRect Intersect(const CRect& a, const CRect& b);
bool IsEmpty(const RECT& r);
bool Contains(const RECT& r, CPoint p);
CRect Offset(const CRect& r, int dx, int dy);
CRect Union(const CRect& a, const CRect& b);

} // namespace afx
