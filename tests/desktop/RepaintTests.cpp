// Region repaints: a repaint clears and paints only where the picture may differ from what the
// back buffer holds. Each sequence of events runs on two desktops in lockstep, one repainting
// regions and one clearing the whole buffer and painting every window every time; after every
// presentation both back buffers must be equal, both screens equal, and each screen equal to
// its back buffer, with the same number of presentations for every event.

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "window/ProcessState.h"

namespace {

enum class Op {
    New,   // "New window": EV_NEWWINDOW, EV_PAINT
    Down,  // press
    Move,  // pointer move
    Up,    // release
    Close, // Ctrl+F4: EV_CLOSE, EV_PAINT
    Paint, // a repaint of the view (the About box's expose, for instance)
    Draw,  // something else fills a block of the back buffer at (dx, dy), 40 x 30
};

// Where a mouse event goes: a part of the window that many places from the top of the stack,
// or the screen point itself (kScreen), then moved by (dx, dy).
enum class Part { Title, Body, Close, Collapse, Grip };
constexpr int kScreen = -1;

// The defaults let a step without a target be written as just {Op::New} or {Op::Paint}. For Draw
// only dx and dy count.
struct Step {
    Op op;
    // Looked up again at every step, so the same number can mean another window once a press or a
    // close has changed the stack.
    int window = kScreen;
    Part part = Part::Title;
    int dx = 0;
    int dy = 0;
};

struct Sequence {
    // Also becomes part of the test's name, where every character but letters and digits turns
    // into an underscore, so two names must still differ after that.
    const char* name;
    std::vector<Step> steps;
};

// The round brackets matter: they choose the constructor that makes n copies of the step.
std::vector<Step> News(int n) { return std::vector<Step>(static_cast<std::size_t>(n), Step {Op::New}); }

// Joins two step lists in order, so that a sequence reads as a sum. The left list is taken by
// value because the right one is appended to it.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A press and release on a part of a window.
std::vector<Step> Click(int window, Part part) { return {{Op::Down, window, part}, {Op::Up, window, part}}; }

const std::vector<Sequence>& Sequences()
{
    using P = Part;
    // Static for two reasons: Case keeps pointers to these elements for the whole run, and the
    // table is built on the first call, which comes while the test suite is being registered. Each
    // sequence starts on an empty desktop, so its window numbers depend on the News() before them.
    static const std::vector<Sequence> sequences = {
        {"new windows one after another, past the cascade's wrap",
         News(24) + std::vector<Step> {{Op::Paint}}},
        {"press on the body of a lower window",
         News(3) + Click(2, P::Body) + Click(1, P::Body) + Click(0, P::Body)},
        {"press on the title bar of a lower window",
         News(3) + std::vector<Step> {{Op::Down, 2, P::Title}, {Op::Up, 0, P::Title}}},
        {"press outside every window, then a move",
         News(2) +
             std::vector<Step> {{Op::Down, kScreen, P::Title, 1, 1}, {Op::Move, kScreen, P::Title, 2, 2}}},
        {"drop after a move",
         News(4) +
             std::vector<Step> {{Op::Down, 0, P::Title},
                                {Op::Move, 0, P::Title, 30, 40},
                                {Op::Move, 0, P::Title, -120, -60},
                                {Op::Up, 0, P::Title, -120, -60},
                                {Op::Down, 2, P::Title},
                                {Op::Move, 2, P::Title, 70, 10},
                                {Op::Up, 2, P::Title, 70, 10}}},
        {"drop after a resize, also below the minimum size",
         News(3) +
             std::vector<Step> {{Op::Down, 0, P::Grip},
                                {Op::Move, 0, P::Grip, 40, 30},
                                {Op::Up, 0, P::Grip, 40, 30},
                                {Op::Down, 0, P::Grip},
                                {Op::Move, 0, P::Grip, -200, -170},
                                {Op::Up, 0, P::Grip, -200, -170},
                                {Op::Down, 1, P::Grip},
                                {Op::Up, 1, P::Grip, 5, 5}}},
        {"a drag released outside the view",
         News(3) +
             std::vector<Step> {{Op::Down, 0, P::Title},
                                {Op::Move, kScreen, P::Title, -300, 5000},
                                {Op::Up, kScreen, P::Title, -300, 5000},
                                {Op::Move, kScreen, P::Title, 20, 20},
                                {Op::Down, kScreen, P::Title, 20, 20},
                                {Op::Up, kScreen, P::Title, 20, 20},
                                {Op::Paint}}},
        {"collapse and expand the top window",
         News(3) + Click(0, P::Collapse) + Click(0, P::Collapse) + Click(0, P::Collapse)},
        {"collapse and expand a lower window",
         News(4) + Click(2, P::Collapse) + Click(1, P::Collapse) + Click(0, P::Collapse) +
             Click(1, P::Collapse)},
        {"close by button and by Ctrl+F4, the last window too",
         News(4) + Click(2, P::Close) + Click(0, P::Close) +
             std::vector<Step> {{Op::Close}, {Op::Close}, {Op::Close}} + News(2) +
             std::vector<Step> {{Op::Close}}},
        {"a repaint while a window is dragged",
         News(3) +
             std::vector<Step> {{Op::Down, 0, P::Title},
                                {Op::Move, 0, P::Title, 20, 25},
                                {Op::Paint},
                                {Op::Move, 0, P::Title, 45, 30},
                                {Op::Paint},
                                {Op::Up, 0, P::Title, 45, 30},
                                {Op::Down, 1, P::Grip},
                                {Op::Move, 1, P::Grip, 30, 30},
                                {Op::Paint},
                                {Op::Move, 1, P::Grip, 50, 10},
                                {Op::Up, 1, P::Grip, 50, 10},
                                {Op::Down, 2, P::Title},
                                {Op::Move, 2, P::Title, 300, 200},
                                {Op::Paint},
                                {Op::Up, 2, P::Title, 300, 200}}},
        {"windows partly and wholly off screen",
         News(3) +
             std::vector<Step> {{Op::Down, 0, P::Title},
                                {Op::Move, kScreen, P::Title, 1000, 740},
                                {Op::Up, kScreen, P::Title, 1000, 740},
                                {Op::Down, 0, P::Title},
                                {Op::Move, 0, P::Title, -1500, -30},
                                {Op::Up, 0, P::Title, -1500, -30},
                                {Op::Down, 1, P::Title},
                                {Op::Move, 1, P::Title, 5000, 5000},
                                {Op::Up, 1, P::Title, 5000, 5000},
                                {Op::Paint},
                                {Op::Down, 0, P::Body},
                                {Op::Up, 0, P::Body}} +
             News(1) + Click(1, P::Close)},
        {"drawing into the back buffer outside repaints",
         News(2) +
             std::vector<Step> {{Op::Draw, kScreen, P::Title, 5, 5},
                                {Op::Paint},
                                {Op::Draw, kScreen, P::Title, 150, 100},
                                {Op::Move, kScreen, P::Title, 1, 1},
                                {Op::Draw, kScreen, P::Title, 250, 150},
                                {Op::Move, kScreen, P::Title, 1, 1},
                                {Op::Paint}}},
        {"a stack of 50 overlapping windows",
         News(50) + Click(30, P::Body) + Click(45, P::Collapse) +
             std::vector<Step> {{Op::Down, 20, P::Title},
                                {Op::Move, 20, P::Title, 33, 17},
                                {Op::Up, 20, P::Title, 33, 17},
                                {Op::Down, 0, P::Grip},
                                {Op::Move, 0, P::Grip, 150, 120},
                                {Op::Up, 0, P::Grip, 150, 120}} +
             Click(0, P::Close) + Click(10, P::Close) + std::vector<Step> {{Op::Close}, {Op::Paint}}},
    };
    return sequences;
}

struct Case {
    // Points into the static table of Sequences() and owns nothing.
    const Sequence* sequence;
    int width;
    int height;
};

// GoogleTest finds this function by the type of its argument and uses it to show the parameter;
// without it a failure would list the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.sequence->name << " " << c.width << "x" << c.height;
}

// Copies of both surfaces taken at the same presentation, since the next one overwrites them.
struct Picture {
    std::vector<std::uint32_t> buffer;
    std::vector<std::uint32_t> screen;
};

// One desktop on a screen of its own, noting the back buffer and the screen at every presentation.
class Side {
public:
    // The screen must exist before the desktop that draws on it, and the desktop must go first at
    // the end; the order in which the members are declared gives both.
    Side(int width, int height, bool regions) : m_screen(width, height), m_offscreen(&m_screen.target)
    {
        // The desktop is created here, before any step, so that the repaint mode and the observer
        // are in place for the first presentation.
        m_offscreen.Create();
        // The one setting in which the two sides differ.
        m_offscreen.Desktop()->SetRegionRepaints(regions);
        // The observer holds this object's address, so a Side must stay where it was constructed;
        // the test keeps both as local variables.
        m_offscreen.Desktop()->ObservePresents([this] {
            m_pictures.push_back(Picture {m_offscreen.BackBufferPixels(), m_screen.pixels});
        });
    }

    // Runs one step and returns the pictures of its presentations.
    std::vector<Picture> Run(const Step& step)
    {
        // The desktop code keeps part of its state in process globals, such as the last mouse
        // position, and two desktops share the process. Each side puts its own values back before
        // it runs; otherwise it would continue from where the other one stopped.
        m_globals.Load();
        // The last Run() moved the vector away, which leaves its contents unspecified; clearing
        // makes it surely empty.
        m_pictures.clear();
        switch (step.op) {
        // Two events, and so normally two pictures: one from EV_NEWWINDOW, which does not show the
        // new window yet, and one from EV_PAINT, which does.
        case Op::New: m_offscreen.NewWindow(); break;
        case Op::Close:
            // With a window at rest this makes two presentations and the paint a third. On an
            // empty stack the close makes none and only the paint is noted.
            m_offscreen.Command(EV_CLOSE);
            m_offscreen.Command(EV_PAINT);
            break;
        case Op::Paint: m_offscreen.Send(EV_PAINT, 0, 0); break;
        case Op::Draw: {
            CBrush brush(RGB(1, 2, 3));
            const CRect block(step.dx, step.dy, step.dx + 40, step.dy + 30);
            // No event is sent, so the block is compared only when a later step presents. The full
            // side wipes it at the next repaint; the region side has to count it as changed to end
            // up with the same picture. At (5, 5) it covers x 5 to 44 and y 5 to 34.
            m_offscreen.Desktop()->BackBuffer()->FillRect(&block, &brush);
            break;
        }
        case Op::Down:
        case Op::Move:
        case Op::Up: {
            int x = 0, y = 0;
            // Must follow the Load() and precede the event: the point comes from where this side's
            // windows are now. As long as both sides agree, both get the same point.
            Aim(step, &x, &y);
            m_offscreen.Send(step.op == Op::Down       ? EV_LBUTTONDOWN
                                 : step.op == Op::Move ? EV_MOUSEMOVE
                                                       : EV_LBUTTONUP,
                             x, y);
            break;
        }
        }
        // Saved before the other side runs and changes the globals.
        m_globals = ProcessState::Now();
        // A member is not moved on return by itself. Without the move each picture would be
        // copied, and one at 1024 x 768 holds 2 x 3,145,728 bytes.
        return std::move(m_pictures);
    }

private:
    // Turns a step into a screen point: (dx, dy) is written first, and the chosen part's position
    // is then added to it.
    void Aim(const Step& step, int* x, int* y) const
    {
        *x = step.dx;
        *y = step.dy;
        const auto& stack = m_offscreen.Desktop()->Windows();
        // A number beyond the end of the stack is treated like kScreen, which keeps the iterator
        // below from running past the end; the event then goes to (dx, dy) itself.
        if (step.window == kScreen || static_cast<std::size_t>(step.window) >= stack.size())
            return;
        // The first element is the top of the stack, so the number counts downwards from there.
        auto it = stack.begin();
        std::advance(it, step.window);
        const CEmulatedWindow& w = *(*it)->m_pWindow;
        // m_height counts only the rows below the title bar, so the bottom edge needs both
        // heights: a window at y 110 with 22 and 150 rows ends at 282.
        const int right = w.m_x + w.m_width, bottom = w.m_y + w.m_titleHeight + w.m_height;
        // For a window at (110, 110), 200 wide, the title point is (160, 120), the close button
        // (299, 121), the collapse button (280, 121) and the grip (299, 271). Buttons and grip are
        // measured from the right and bottom edges, so they follow a resize.
        switch (step.part) {
        case Part::Title: *x += w.m_x + 50, *y += w.m_y + 10; break;
        case Part::Body: *x += w.m_x + 50, *y += w.m_y + w.m_titleHeight + 40; break;
        case Part::Close: *x += right - 11, *y += w.m_y + 11; break;
        case Part::Collapse: *x += right - 30, *y += w.m_y + 11; break;
        case Part::Grip: *x += right - 11, *y += bottom - 11; break;
        }
    }

    kesta::MemoryScreen m_screen;
    kesta::OffscreenDesktop m_offscreen;
    ProcessState m_globals; // kept while the other desktop runs
    // Filled by the observer while a step runs and handed over at its end.
    std::vector<Picture> m_pictures;
};

// Not built on DesktopFixture, which holds a single desktop; the test makes its two sides itself.
class RegionRepaint : public ::testing::TestWithParam<Case> {};

TEST_P(RegionRepaint, EveryPresentationEqualsAFullRepaint)
{
    const Case& c = GetParam();
    Side regions(c.width, c.height, true);
    Side full(c.width, c.height, false);
    // Raised before use, so the messages count steps from 1.
    std::size_t index = 0;
    for (const Step& step : c.sequence->steps) {
        ++index;
        // One step on each side in turn, not whole sequences: a difference then shows at the step
        // that caused it.
        const std::vector<Picture> got = regions.Run(step);
        const std::vector<Picture> want = full.Run(step);
        // Has to stop the test, because the loop below indexes both vectors by the length of the
        // first.
        ASSERT_EQ(got.size(), want.size()) << "presentations of step " << index;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Compared inside ASSERT_TRUE so that a failure prints the step and presentation, not
            // hundreds of thousands of pixel values.
            ASSERT_TRUE(got[i].buffer == want[i].buffer)
                << "back buffer, step " << index << ", presentation " << i + 1;
            ASSERT_TRUE(got[i].screen == want[i].screen)
                << "screen, step " << index << ", presentation " << i + 1;
            // Together with the two checks above this also proves the full side's screen equal to
            // its own back buffer.
            ASSERT_TRUE(got[i].screen == got[i].buffer) << "screen and back buffer, step " << index;
        }
    }
    // The last step left its values in the process globals; the next test in this process must not
    // start from them.
    ResetProcessState();
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // By reference, because the address of the element is stored; the address of a copy would
    // dangle after the loop.
    for (const Sequence& s : Sequences()) {
        cases.push_back({&s, 1024, 768});
        // Smaller than the first window's reach: at (110, 110) its edges are at 310 and 282, so
        // here clipping takes part in every sequence from its first window on.
        cases.push_back({&s, 300, 200});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sequences, RegionRepaint, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name;
                             for (const char* c = param.param.sequence->name; *c != '\0'; ++c)
                                 name += (std::isalnum(static_cast<unsigned char>(*c)) != 0) ? *c : '_';
                             // The size keeps the names apart, as GoogleTest requires, since each
                             // sequence runs twice: "drop after a move" gives
                             // drop_after_a_move_1024x768 and drop_after_a_move_300x200.
                             return name + "_" + std::to_string(param.param.width) + "x" +
                                 std::to_string(param.param.height);
                         });

// The region really is small: a new window on a large screen copies to the screen about the
// new window and the old top's title bar, not the whole screen.
TEST(RegionRepaintScope, ANewWindowPresentsLittleMoreThanItself)
{
    ResetProcessState();
    kesta::MemoryScreen screen(1920, 1080);
    kesta::OffscreenDesktop offscreen(&screen.target);
    offscreen.NewWindow();
    // The second window is the old top that the third will make inactive, so the measured step
    // includes that title bar's repaint.
    offscreen.NewWindow();
    // Drops what the two windows above wrote, so that only the third is measured.
    screen.target.damage.Clear();
    std::vector<CDamage> presented;
    offscreen.Desktop()->ObservePresents([&] {
        presented.push_back(screen.target.damage);
        // Damage adds up until somebody clears it; emptied after each copy, it gives every
        // presentation its own share, and nothing is counted twice.
        screen.target.damage.Clear();
    });
    offscreen.NewWindow();
    // One presentation from EV_NEWWINDOW and one from EV_PAINT.
    ASSERT_EQ(presented.size(), 2u);
    std::int64_t area = 0;
    for (const CDamage& d : presented) {
        // A presentation marked as covering everything would not show in the sum of rectangles, so
        // it is ruled out first.
        ASSERT_FALSE(d.All());
        for (int i = 0; i < d.Count(); ++i)
            area += d[i].Area();
    }
    // 200 x 172 = 34,400 pixels, title bar included.
    const std::int64_t window = 200 * (22 + 150);
    EXPECT_GE(area, window) << "the new window reaches the screen";
    // The limit is 103,200 pixels, about a twentieth of the screen's 2,073,600. It leaves room for
    // the old top's title bar (200 x 22 = 4,400) and for areas copied in both presentations, but a
    // whole copy fails by far.
    EXPECT_LE(area, 3 * window) << "and not much else";
    ResetProcessState();
}

} // namespace
