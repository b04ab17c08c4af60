#pragma once
// Text for the backends that run on a window system: fontconfig picks the font file for a face,
// SDL2_ttf (over FreeType) measures and renders, and the glyphs are blended into the framework's
// pixels with Blend.h. It needs none of SDL's video: SDL serves only as the glyph images'
// container, so the X11 backend (over SDL) and the Wayland backend share this one path. Where the
// system has no font at all, the block font (BlockFont.h) stands in and says so once.

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "platform/Backend.h"

namespace kesta {

class TtfText {
public:
    TtfText() = default;
    ~TtfText();
    TtfText(const TtfText&) = delete;
    TtfText& operator=(const TtfText&) = delete;

    // The text operations of IBackend, with the same contracts.
    int OpenFont(const BackendFontSpec& spec);
    BackendFontMetrics GetFontMetrics(int font);
    int MeasureText(int font, const char* text);
    void DrawText(int font, const char* text, int x, int y, std::uint32_t color, const BackendPixels& target,
                  const BackendRect& clip);

private:
    struct Font {
        std::string file;
        int pointSize = 0;
        bool bold = false;
        TTF_Font* ttf = nullptr; // null: the block font
    };
    const Font* Find(int font) const;

    std::vector<Font> m_fonts; // font id = index + 1
    bool m_ttfStarted = false;
    bool m_fontconfigStarted = false;
    bool m_noFontReported = false;
};

// Font lookup, after FcInit: the file fontconfig gives for a face, empty when it has none.
std::string FindFontFile(const char* face, bool bold);
// Any scalable font file fontconfig knows, empty when it knows none.
std::string FindAnyFontFile();

} // namespace kesta
