// The scale: how it is chosen, and the dense screen's backend between the window system and a
// real one (here the headless backend): the scaled present against a plain nearest-neighbour
// reference, positions divided and multiplied, and sizes in desktop pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Scale.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/user/Scaled.h"

namespace {

using kesta::BackendEvent;
using kesta::BackendEventType;
using kesta::BackendRect;

// Sources are tried in the order of the ScaleSources fields: option, environment, output,
// GDK_SCALE, Xft.dpi. A 0 or a null pointer means not set, and the first usable value gives both
// the scale and the name in from.
TEST(ScaleChoice, FirstSourceSetWins)
{
    struct Case {
        const char* name;
        kesta::ScaleSources sources;
        int scale;
        std::string from;
    };
    // Values out of range are handled in two ways. A GDK_SCALE text that is no scale is skipped,
    // so "1.5" with dpi 192 ends at Xft.dpi, while an output of 6 is kept and cut to 4. The dpi is
    // divided by 96 and rounded: 143.9 gives 1.499 and so 1, 144 gives 1.5 and so 2. 1000 gives
    // about 10.4, held to 4, and 30 about 0.3, raised to 1.
    const std::vector<Case> cases = {
        {"nothing", {}, 1, "default"},
        {"option over all", {2, 3, 4, "3", 288}, 2, "--scale"},
        {"environment", {0, 3, 4, "2", 96}, 3, "KESTA_SCALE"},
        {"output", {0, 0, 2, "3", 288}, 2, "output"},
        {"gdk", {0, 0, 0, "3", 96}, 3, "GDK_SCALE"},
        {"gdk not a scale", {0, 0, 0, "1.5", 192}, 2, "Xft.dpi"},
        {"gdk too large", {0, 0, 0, "9", 0}, 1, "default"},
        {"gdk empty", {0, 0, 0, "", 0}, 1, "default"},
        {"dpi 96", {0, 0, 0, nullptr, 96}, 1, "Xft.dpi"},
        {"dpi 120", {0, 0, 0, nullptr, 120}, 1, "Xft.dpi"},
        {"dpi 143.9", {0, 0, 0, nullptr, 143.9}, 1, "Xft.dpi"},
        {"dpi 144 halves up", {0, 0, 0, nullptr, 144}, 2, "Xft.dpi"},
        {"dpi 192", {0, 0, 0, nullptr, 192}, 2, "Xft.dpi"},
        {"dpi 288", {0, 0, 0, nullptr, 288}, 3, "Xft.dpi"},
        {"dpi 1000 at most 4", {0, 0, 0, nullptr, 1000}, 4, "Xft.dpi"},
        {"dpi 30 at least 1", {0, 0, 0, nullptr, 30}, 1, "Xft.dpi"},
        {"output above 4", {0, 0, 6, nullptr, 0}, 4, "output"},
    };
    for (const Case& c : cases) {
        const kesta::ScaleChoice choice = kesta::ChooseScale(c.sources);
        EXPECT_EQ(choice.scale, c.scale) << c.name;
        EXPECT_EQ(std::string(choice.from), c.from) << c.name;
    }
}

// The result 0 means "not a scale", for null as well. The whole text has to be a single digit:
// blanks, a sign, a leading zero or a fraction are refused, not trimmed or read in part.
TEST(ScaleChoice, ParseTakesOneToFourOnly)
{
    const std::vector<std::pair<const char*, int>> cases = {
        {"1", 1}, {"2", 2},   {"3", 3},  {"4", 4},  {"0", 0},  {"5", 0},  {"9", 0},     {"x", 0},
        {"", 0},  {"2.0", 0}, {" 2", 0}, {"2 ", 0}, {"-2", 0}, {"02", 0}, {nullptr, 0},
    };
    for (const auto& [text, scale] : cases)
        EXPECT_EQ(kesta::ParseScale(text), scale) << (text ? text : "(null)");
}

// A scale fits while the screen still holds 640 x 480 desktop pixels. Scale 3 on 1920 x 1080
// leaves 640 x 360, too low, so 2 is taken; scale 4 on 2559 x 1920 is one column short and becomes
// 3. Scale 1 is the floor, even on 100 x 100.
TEST(ScaleChoice, SmallScreensFallBackToTheLargestScaleThatFits)
{
    struct Case {
        int scale, width, height, fits;
    };
    const std::vector<Case> cases = {
        {2, 3840, 2160, 2}, {4, 3840, 2160, 4}, {3, 1920, 1080, 2}, {2, 1280, 960, 2}, {2, 1279, 960, 1},
        {2, 1280, 959, 1},  {4, 2559, 1920, 3}, {4, 640, 480, 1},   {2, 100, 100, 1},  {1, 100, 100, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kesta::FitScale(c.scale, c.width, c.height), c.fits)
            << c.scale << " on " << c.width << "x" << c.height;
}

// A window of odd size whose desktop pixels each have a colour of their own.
struct ScaledWindow {
    explicit ScaledWindow(int scale) : real(1000, 800), scaled(real, scale)
    {
        kesta::BackendWindowSpec spec;
        spec.rect = {3, 5, kWidth, kHeight};
        id = scaled.CreateWindow(spec);
        const kesta::BackendPixels desk = scaled.GetWindowPixels(id);
        // x stays below 1000, so no two pixels share a value: (5, 7) holds 7006. The largest is
        // 22037, far below kUntouched, so a copied pixel can't be mistaken for an unwritten one.
        for (int y = 0; y < desk.height; ++y)
            for (int x = 0; x < desk.width; ++x)
                desk.pixels[y * desk.pitch + x] = static_cast<std::uint32_t>(y * 1000 + x + 1);
        // Marked after the desktop pixels are filled, so that whatever differs from the mark later
        // was written by ScaleUp.
        const kesta::BackendPixels screen = scaled.ScreenPixels(id);
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                screen.pixels[y * screen.pitch + x] = kUntouched;
    }
    static constexpr int kWidth = 37;
    static constexpr int kHeight = 23;
    static constexpr std::uint32_t kUntouched = 0xABCDEFu;
    // Must stay declared before scaled, which is constructed from it: members are built in order
    // of declaration and destroyed in reverse.
    kesta::HeadlessBackend real;
    afx::ScaledBackend scaled;
    int id = 0;
};

struct ScaleUpCase {
    const char* name;
    BackendRect area;
};

TEST(ScaledBackend, ScaleUpMatchesNearestNeighbourOverRectangles)
{
    // Areas are in desktop pixels and may reach past the window. The negative size and the two
    // extreme areas cover no pixel at all; "huge" ends exactly at 0, just short of the first
    // column and row.
    const std::vector<ScaleUpCase> cases = {
        {"whole", {0, 0, 37, 23}},
        {"one pixel", {5, 7, 1, 1}},
        {"top left corner", {0, 0, 3, 2}},
        {"bottom right corner", {36, 22, 1, 1}},
        {"odd block", {11, 3, 13, 9}},
        {"one column", {20, 0, 1, 23}},
        {"one row", {0, 12, 37, 1}},
        {"partly left and above", {-4, -3, 9, 8}},
        {"partly right and below", {30, 18, 20, 20}},
        {"wholly outside", {40, 0, 5, 5}},
        {"negative size", {10, 10, -3, 4}},
        {"huge", {-2147483000, -2147483000, 2147483000, 2147483000}},
        {"far right, overflowing", {2147483000, -5, 2147483000, 50}},
    };
    for (int s : {2, 3}) {
        for (const ScaleUpCase& c : cases) {
            // A new window for each case, since pixels scaled up by an earlier one would no longer
            // hold the mark.
            ScaledWindow w(s);
            w.scaled.ScaleUp(w.id, c.area);
            const kesta::BackendPixels screen = w.scaled.ScreenPixels(w.id);
            ASSERT_EQ(screen.width, ScaledWindow::kWidth * s);
            ASSERT_EQ(screen.height, ScaledWindow::kHeight * s);
            // Edges are summed in 64 bits: 2147483000 + 2147483000 is 4294966000, which an int
            // can't hold.
            const long long x0 = c.area.x, y0 = c.area.y;
            const long long x1 = x0 + c.area.width, y1 = y0 + c.area.height;
            int wrong = 0;
            for (int y = 0; y < screen.height; ++y)
                for (int x = 0; x < screen.width; ++x) {
                    // The reference is the plain rule: at scale 3, screen columns 15 to 17 all
                    // show desktop column 5.
                    const int dx = x / s, dy = y / s;
                    const bool inside = dx >= x0 && dx < x1 && dy >= y0 && dy < y1;
                    const std::uint32_t want =
                        inside ? static_cast<std::uint32_t>(dy * 1000 + dx + 1) : ScaledWindow::kUntouched;
                    // At most three pixels are reported per case and scale, so that one broken
                    // rectangle doesn't flood the output.
                    if (screen.pixels[y * screen.pitch + x] != want && ++wrong <= 3)
                        ADD_FAILURE() << c.name << " at scale " << s << ": screen (" << x << ", " << y << ")";
                }
        }
    }
}

TEST(ScaledBackend, PositionsAndSizesInDesktopPixels)
{
    // Odd sizes, so that halving leaves a remainder: the half desktop pixel at the right and
    // bottom is dropped, giving 960 x 540.
    kesta::HeadlessBackend real(1921, 1081);
    real.SetWorkArea({0, 27, 1921, 1054});
    afx::ScaledBackend scaled(real, 2);
    int w = 0, h = 0;
    scaled.GetDisplaySize(&w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    // The top edge rounds up and the bottom edge down: 27 / 2 becomes 14, and (27 + 1054) / 2
    // becomes 540, which leaves a height of 526.
    const BackendRect work = scaled.GetWorkArea();
    EXPECT_EQ(work.y, 14) << "the work area's whole desktop pixels only";
    EXPECT_EQ(work.height, 540 - 14);
    kesta::BackendWindowSpec spec;
    spec.rect = {10, 20, 100, 50};
    const int id = scaled.CreateWindow(spec);
    const BackendRect onScreen = real.GetWindowRect(id);
    EXPECT_EQ(onScreen.x, 20);
    EXPECT_EQ(onScreen.y, 40);
    EXPECT_EQ(onScreen.width, 200);
    EXPECT_EQ(onScreen.height, 100);
    const BackendRect r = scaled.GetWindowRect(id);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.width, 100);
    const kesta::BackendPixels desk = scaled.GetWindowPixels(id);
    EXPECT_EQ(desk.width, 100);
    EXPECT_EQ(desk.height, 50);
    scaled.MoveWindow(id, -3, 7);
    EXPECT_EQ(real.GetWindowRect(id).x, -6);
    EXPECT_EQ(real.GetWindowRect(id).y, 14);

    // The desktop pixel under the pointer's screen pixel, also left of and above the window.
    struct Move {
        int x, y, wantX, wantY;
    };
    // Division rounds down, not towards zero: -1 becomes -1 and -3 becomes -2. Rounding towards
    // zero would turn -1 into 0 and put a pointer outside the window on its first column.
    for (const Move m : {Move {0, 0, 0, 0}, Move {1, 1, 0, 0}, Move {2, 3, 1, 1}, Move {199, 99, 99, 49},
                         Move {-1, -2, -1, -1}, Move {-3, 5, -2, 2}}) {
        real.MouseMove(id, m.x, m.y);
        BackendEvent ev;
        // Polled after each move, so the moves can't merge and each result belongs to its own
        // input.
        ASSERT_TRUE(scaled.PollEvent(&ev));
        EXPECT_EQ(ev.type, BackendEventType::MouseMove);
        EXPECT_EQ(ev.x, m.wantX) << m.x << "," << m.y;
        EXPECT_EQ(ev.y, m.wantY) << m.x << "," << m.y;
    }

    // Presented rectangles are S times as large; 0 still means the whole window.
    real.TakePresents(id);
    // The first becomes {2, 4, 6, 8}. The second covers the whole window but is still passed on as
    // a rectangle of 200 x 100, unlike the null list below, which arrives empty.
    const BackendRect rects[2] = {{1, 2, 3, 4}, {0, 0, 100, 50}};
    scaled.Present(id, rects, 2);
    scaled.Present(id, nullptr, 0);
    const auto presents = real.TakePresents(id);
    // One entry per Present call; the sizes are asserted because the lines below index into them.
    ASSERT_EQ(presents.size(), 2u);
    ASSERT_EQ(presents[0].size(), 2u);
    EXPECT_EQ(presents[0][0].x, 2);
    EXPECT_EQ(presents[0][0].y, 4);
    EXPECT_EQ(presents[0][0].width, 6);
    EXPECT_EQ(presents[0][0].height, 8);
    EXPECT_EQ(presents[0][1].width, 200);
    EXPECT_EQ(presents[0][1].height, 100);
    EXPECT_TRUE(presents[1].empty()) << "the whole window";
}

// A window system whose output scale changes under the program, as a browser's does.
class ChangingScale : public kesta::HeadlessBackend {
public:
    // Reads the member at each call, so a test can change the scale between two events.
    kesta::BackendScaleHint GetScaleHint() override { return {scale, 0}; }
    int scale = 1;
};

TEST(ScaledBackend, FollowsTheOutputScaleWhenAWindowIsResized)
{
    ChangingScale real;
    // The scale passed is 0, so the starting value of 1 agrees with the window system's hint.
    afx::ScaledBackend scaled(real, 0, true);
    EXPECT_EQ(scaled.Scale(), 1);
    kesta::BackendWindowSpec spec;
    spec.rect = {0, 0, 200, 100};
    const int id = scaled.CreateWindow(spec);
    // Compares addresses, not contents: at scale 1 there is no second buffer to copy from.
    EXPECT_EQ(scaled.GetWindowPixels(id).pixels, real.GetWindowPixels(id).pixels)
        << "at scale 1 the screen's pixels are the desktop's";
    // The screen's pixels stay 200 x 100; at scale 2 they show 100 x 50 desktop pixels.
    real.scale = 2;
    // The event carries the size in screen pixels. The hint is changed before it is polled,
    // because the new scale has to be in force when its size is divided.
    BackendEvent resized;
    resized.type = BackendEventType::WindowResized;
    resized.window = id;
    resized.width = 200;
    resized.height = 100;
    real.Inject(resized);
    BackendEvent ev;
    ASSERT_TRUE(scaled.PollEvent(&ev));
    EXPECT_EQ(scaled.Scale(), 2);
    EXPECT_EQ(ev.width, 100);
    EXPECT_EQ(ev.height, 50);
    // Fetched again after the resize, as the buffer is now a separate one of 100 x 50; a pointer
    // kept from scale 1 would still be the screen's.
    const kesta::BackendPixels desk = scaled.GetWindowPixels(id);
    EXPECT_NE(desk.pixels, real.GetWindowPixels(id).pixels);
    EXPECT_EQ(desk.width, 100);
    EXPECT_EQ(desk.height, 50);
    // Back to 1: straight through again.
    real.scale = 1;
    // The same event now comes through undivided, and the window's pixels are the screen's own
    // again.
    real.Inject(resized);
    ASSERT_TRUE(scaled.PollEvent(&ev));
    EXPECT_EQ(ev.width, 200);
    EXPECT_EQ(scaled.GetWindowPixels(id).pixels, real.GetWindowPixels(id).pixels);
}

} // namespace
