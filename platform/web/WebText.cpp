// Fonts and text: the canvas measures and draws with the DejaVu Sans faces the page loaded, and
// the glyphs' coverage is blended into the framework's pixels here.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Blend.h"
#include "platform/web/WebBackend.h"

extern "C" {
int kesta_js_font(double pixelSize, int bold, int* height, int* ascent);
int kesta_js_measure(int font, const char* text);
void kesta_js_text(int font, const char* text, std::uint8_t* out, int width, int height, int left,
                   int baseline);
}

namespace kesta {

namespace {

constexpr int kDpi = 96;
// Glyphs may reach a little left of the pen's start and right of the advance (overhangs).
constexpr int kOverhang = 3;

} // namespace

// Every face the resources ask for is the one sans-serif face the page serves (DejaVu Sans, the
// face the SDL backend picks too), in its regular or its bold file.
int WebBackend::OpenFont(const BackendFontSpec& spec)
{
    if (spec.pointSize <= 0)
        return 0;
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].pointSize == spec.pointSize && m_fonts[i].bold == spec.bold)
            return static_cast<int>(i) + 1;
    int height = 0;
    int ascent = 0;
    const double pixels = spec.pointSize * static_cast<double>(kDpi) / 72.0;
    const int index = kesta_js_font(pixels, spec.bold ? 1 : 0, &height, &ascent);
    if (index < 0) {
        std::fprintf(stderr, "kesta: the page has not loaded the font \"Kesta Sans\"%s\n",
                     spec.bold ? " (bold)" : "");
        return 0;
    }
    // The page's list and ours grow together: font id n is the page's font n - 1.
    m_fonts.push_back(Font {spec.pointSize, spec.bold, BackendFontMetrics {height, ascent}});
    return static_cast<int>(m_fonts.size());
}

BackendFontMetrics WebBackend::GetFontMetrics(int font)
{
    if (font <= 0 || font > static_cast<int>(m_fonts.size()))
        return BackendFontMetrics {};
    return m_fonts[static_cast<size_t>(font) - 1].metrics;
}

int WebBackend::MeasureText(int font, const char* text)
{
    if (font <= 0 || font > static_cast<int>(m_fonts.size()) || !text || !*text)
        return 0;
    return kesta_js_measure(font - 1, text);
}

void WebBackend::DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                          const BackendPixels& target, const BackendRect& clip)
{
    if (font <= 0 || font > static_cast<int>(m_fonts.size()) || !text || !*text || !target.pixels)
        return;
    const BackendFontMetrics metrics = m_fonts[static_cast<size_t>(font) - 1].metrics;
    // The drawn box: the text's box with its overhangs at (x, y), cut to the clip and to the
    // target; 64-bit sums so that no coordinate overflows. Nothing to draw: no call to the page.
    const int width = MeasureText(font, text) + 2 * kOverhang;
    const int height = metrics.height;
    const long long boxX = static_cast<long long>(x) - kOverhang;
    const long long left = std::max({boxX, static_cast<long long>(clip.x), 0LL});
    const long long top = std::max({static_cast<long long>(y), static_cast<long long>(clip.y), 0LL});
    const long long right = std::min(
        {boxX + width, static_cast<long long>(clip.x) + clip.width, static_cast<long long>(target.width)});
    const long long bottom =
        std::min({static_cast<long long>(y) + height, static_cast<long long>(clip.y) + clip.height,
                  static_cast<long long>(target.height)});
    if (left >= right || top >= bottom || width <= 0 || height <= 0)
        return;
    std::vector<std::uint8_t> coverage(static_cast<size_t>(width) * static_cast<size_t>(height));
    kesta_js_text(font - 1, text, coverage.data(), width, height, kOverhang, metrics.ascent);
    for (long long row = top; row < bottom; ++row) {
        const std::uint8_t* src = coverage.data() + (row - y) * width;
        std::uint32_t* dst = target.pixels + row * target.pitch;
        for (long long col = left; col < right; ++col) {
            const unsigned alpha = src[col - boxX];
            if (alpha)
                dst[col] = Blend(dst[col], color & 0xFFFFFFu, alpha);
        }
    }
}

} // namespace kesta
