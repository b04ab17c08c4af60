// Fonts and text: fontconfig picks the file, SDL2_ttf measures and renders, and the glyphs are
// blended into the framework's pixels here.

#include "platform/text/TtfText.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Blend.h"
#include "platform/BlockFont.h"

namespace kesta {

namespace {

// The dialog face of the resources has no file here; the system's sans-serif face stands in.
// Asking fontconfig for DejaVu Sans gives the same file on every machine that has it, and the
// configured sans-serif fallback on those that do not.
const char* FamilyFor(const char* face)
{
    if (!face || !*face || std::strcmp(face, "MS Sans Serif") == 0 || std::strcmp(face, "MS Shell Dlg") == 0)
        return "DejaVu Sans";
    return face;
}

constexpr int kDpi = 96;

} // namespace

std::string FindFontFile(const char* face, bool bold)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FamilyFor(face)));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

std::string FindAnyFontFile()
{
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_SCALABLE, nullptr);
    FcFontSet* fonts = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    std::string file;
    for (int i = 0; fonts && i < fonts->nfont && file.empty(); ++i) {
        FcChar8* path = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) == FcResultMatch && path &&
            FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
            file = reinterpret_cast<const char*>(path);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return file;
}

TtfText::~TtfText()
{
    for (Font& font : m_fonts)
        if (font.ttf)
            TTF_CloseFont(font.ttf);
    m_fonts.clear();
    if (m_ttfStarted)
        TTF_Quit();
        // Fontconfig stays initialised: other parts of the process may still use it, and
        // finalising it under them aborts the exit. Only the sanitizer build gives its caches
        // back, for the leak check (see CMakeLists.txt).
#if defined(KESTA_FINALISE_FONTCONFIG)
    if (m_fontconfigStarted)
        FcFini();
#endif
}

const TtfText::Font* TtfText::Find(int font) const
{
    if (font <= 0 || font > static_cast<int>(m_fonts.size()))
        return nullptr;
    return &m_fonts[static_cast<size_t>(font) - 1];
}

int TtfText::OpenFont(const BackendFontSpec& spec)
{
    if (spec.pointSize <= 0)
        return 0;
    if (!m_fontconfigStarted && !m_noFontReported) {
        if (FcInit())
            m_fontconfigStarted = true;
        else
            std::fprintf(stderr, "kesta: cannot start fontconfig\n");
    }
    std::string file = m_fontconfigStarted ? FindFontFile(spec.face, spec.bold) : std::string();
    if (file.empty() && m_fontconfigStarted)
        file = FindAnyFontFile();
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].file == file && m_fonts[i].pointSize == spec.pointSize && m_fonts[i].bold == spec.bold)
            return static_cast<int>(i) + 1;
    TTF_Font* ttf = nullptr;
    if (!file.empty()) {
        if (!m_ttfStarted) {
            if (TTF_Init() != 0) {
                std::fprintf(stderr, "kesta: cannot start SDL_ttf: %s\n", TTF_GetError());
                return 0;
            }
            m_ttfStarted = true;
        }
        // The file stays open as long as the font: close-on-exec ("e"), as every descriptor of
        // ours, which SDL's own file opening would not make it.
        std::FILE* fp = std::fopen(file.c_str(), "rbe");
        SDL_RWops* rw = fp ? SDL_RWFromFP(fp, SDL_TRUE) : nullptr;
        if (fp && !rw)
            std::fclose(fp);
        ttf = rw ? TTF_OpenFontDPIRW(rw, 1, spec.pointSize, kDpi, kDpi) : nullptr;
        if (!ttf)
            std::fprintf(stderr, "kesta: cannot open font %s: %s\n", file.c_str(),
                         fp ? TTF_GetError() : std::strerror(errno));
        else
            TTF_SetFontHinting(ttf, TTF_HINTING_NORMAL);
    } else if (!m_noFontReported) {
        // Text in plain boxes keeps the menu and the dialogs readable; said once, not per font.
        m_noFontReported = true;
        std::fprintf(stderr,
                     "kesta: fontconfig knows no font file (not even for \"%s\"); text is drawn in plain "
                     "boxes. Install a font, e.g. the Debian package fonts-dejavu-core\n",
                     FamilyFor(spec.face));
    }
    if (!ttf)
        file.clear(); // the block font
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].file == file && m_fonts[i].pointSize == spec.pointSize && m_fonts[i].bold == spec.bold)
            return static_cast<int>(i) + 1;
    m_fonts.push_back(Font {file, spec.pointSize, spec.bold, ttf});
    return static_cast<int>(m_fonts.size());
}

BackendFontMetrics TtfText::GetFontMetrics(int font)
{
    const Font* f = Find(font);
    if (!f)
        return BackendFontMetrics {};
    if (!f->ttf)
        return BlockFontMetrics(f->pointSize);
    return BackendFontMetrics {TTF_FontHeight(f->ttf), TTF_FontAscent(f->ttf)};
}

int TtfText::MeasureText(int font, const char* text)
{
    const Font* f = Find(font);
    if (!f || !text || !*text)
        return 0;
    if (!f->ttf)
        return BlockFontMeasure(f->pointSize, text);
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(f->ttf, text, &width, &height) != 0)
        return 0;
    return width;
}

void TtfText::DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                       const BackendPixels& target, const BackendRect& clip)
{
    const Font* f = Find(font);
    if (!f || !text || !*text || !target.pixels)
        return;
    if (!f->ttf) {
        BlockFontDraw(f->pointSize, text, x, y, color, target, clip);
        return;
    }
    SDL_Color fg {static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8), static_cast<Uint8>(color),
                  255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f->ttf, text, fg);
    if (!rendered)
        return;
    SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!glyphs)
        return;
    // The drawn box: the glyph image at (x, y), cut to the clip and to the target; 64-bit sums so
    // that no coordinate overflows.
    long long left = std::max({static_cast<long long>(x), static_cast<long long>(clip.x), 0LL});
    long long top = std::max({static_cast<long long>(y), static_cast<long long>(clip.y), 0LL});
    long long right =
        std::min({static_cast<long long>(x) + glyphs->w, static_cast<long long>(clip.x) + clip.width,
                  static_cast<long long>(target.width)});
    long long bottom =
        std::min({static_cast<long long>(y) + glyphs->h, static_cast<long long>(clip.y) + clip.height,
                  static_cast<long long>(target.height)});
    if (SDL_LockSurface(glyphs) == 0) {
        for (long long row = top; row < bottom; ++row) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(
                static_cast<const Uint8*>(glyphs->pixels) + (row - y) * glyphs->pitch);
            std::uint32_t* dst = target.pixels + row * target.pitch;
            for (long long col = left; col < right; ++col) {
                std::uint32_t g = src[col - x];
                unsigned alpha = g >> 24;
                if (alpha)
                    dst[col] = Blend(dst[col], color & 0xFFFFFFu, alpha);
            }
        }
        SDL_UnlockSurface(glyphs);
    }
    SDL_FreeSurface(glyphs);
}

} // namespace kesta
