// Presentation by damage: a presentation copies only what changed in the back buffer while the
// screen still holds the last presented picture, and the whole back buffer otherwise. Each
// sequence of events runs twice, presenting damage and copying the whole buffer every time; the
// screens must be the same after every presentation, and equal to the back buffer.

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "DesktopFixture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

enum class Op {
    New,      // "New window": EV_NEWWINDOW, EV_PAINT
    Down,     // press at (x, y)
    Move,     // pointer move to (x, y)
    Up,       // release at (x, y)
    Close,    // Ctrl+F4: EV_CLOSE, EV_PAINT
    Paint,    // a repaint of the view
    Scribble, // another surface on the screen fills a block (the owner's counters see it)
    Poke,     // the owner writes a pixel itself and says so
    Replace,  // the owner gives the screen new pixels (a copy of the old ones)
};

struct Step {
    Op op;
    int x = 0;
    int y = 0;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

// The first window opens at (110, 110), 200 wide, a 22-pixel title bar over 150 rows; each next
// one 50 further down and right. On the first: close button (299, 121), collapse button (280,
// 121), grip (299, 271).
const std::vector<Sequence>& Sequences()
{
    static const std::vector<Sequence> sequences = {
        {"create", {{Op::New}, {Op::New}, {Op::New}, {Op::Move, 5, 5}}},
        {"press lower window",
         {{Op::New},
          {Op::New},
          {Op::Down, 120, 200},
          {Op::Up, 120, 200},
          {Op::Down, 600, 400},
          {Op::Move, 10, 10}}},
        {"drag by title bar",
         {{Op::New},
          {Op::New},
          {Op::Down, 200, 170},
          {Op::Move, 203, 171},
          {Op::Move, 240, 230},
          {Op::Move, 230, 220},
          {Op::Move, 150, 120},
          {Op::Up, 150, 120},
          {Op::Move, 151, 121}}},
        {"drag a lower window by title bar",
         {{Op::New},
          {Op::New},
          {Op::Down, 150, 115},
          {Op::Move, 170, 150},
          {Op::Move, 180, 190},
          {Op::Up, 180, 190}}},
        {"drag by grip",
         {{Op::New},
          {Op::Down, 299, 271},
          {Op::Move, 320, 300},
          {Op::Move, 420, 380},
          {Op::Move, 130, 130},
          {Op::Up, 130, 130},
          {Op::Down, 200, 200},
          {Op::Up, 200, 200}}},
        {"collapse, drag collapsed, expand",
         {{Op::New},
          {Op::New},
          {Op::Down, 330, 171},
          {Op::Up, 330, 171},
          {Op::Down, 200, 165},
          {Op::Move, 260, 300},
          {Op::Up, 260, 300},
          {Op::Down, 390, 306},
          {Op::Up, 390, 306}}},
        {"close by button and by Ctrl+F4",
         {{Op::New},
          {Op::New},
          {Op::New},
          {Op::Down, 399, 221},
          {Op::Up, 399, 221},
          {Op::Close},
          {Op::Close},
          {Op::Move, 3, 3}}},
        {"paint between moves",
         {{Op::New},
          {Op::Move, 300, 300},
          {Op::Paint},
          {Op::Down, 150, 115},
          {Op::Move, 160, 118},
          {Op::Paint},
          {Op::Move, 170, 122},
          {Op::Up, 170, 122}}},
        {"partly off screen",
         {{Op::New},
          {Op::Down, 150, 115},
          {Op::Move, 600, 440},
          {Op::Up, 600, 440},
          {Op::Down, 600, 440},
          {Op::Move, 620, 470},
          {Op::Move, -80, 450},
          {Op::Up, -80, 450},
          {Op::Move, 0, 0}}},
        {"wholly off screen and back",
         {{Op::New},
          {Op::New},
          {Op::Down, 200, 165},
          {Op::Move, 1500, 1200},
          {Op::Up, 1500, 1200},
          {Op::Paint},
          {Op::Down, 150, 115},
          {Op::Move, 155, 120},
          {Op::Up, 155, 120}}},
        {"drag far outside the screen",
         {{Op::New},
          {Op::Down, 150, 115},
          {Op::Move, 1 << 30, -(1 << 30)},
          {Op::Move, -(1 << 30), 1 << 30},
          {Op::Move, 2000000000, 2000000000},
          {Op::Move, 160, 120},
          {Op::Up, 160, 120}}},
        {"the screen changed under the desktop",
         {{Op::New},
          {Op::Down, 150, 115},
          {Op::Move, 155, 118},
          {Op::Scribble},
          {Op::Move, 158, 120},
          {Op::Poke},
          {Op::Move, 161, 122},
          {Op::Replace},
          {Op::Move, 164, 124},
          {Op::Up, 164, 124},
          {Op::Replace},
          {Op::Close}}},
    };
    return sequences;
}

class PresentDamage : public DesktopFixture, public ::testing::WithParamInterface<Sequence> {
protected:
    // Runs the sequence from program start; returns the screen after every presentation and
    // checks that it equals the back buffer then.
    std::vector<std::vector<std::uint32_t>> Run(const Sequence& sequence, bool damageOnly)
    {
        ResetProcessState();
        Create(kWidth, kHeight);
        m_desktop->SetPresentDamage(damageOnly);
        std::vector<std::vector<std::uint32_t>> screens;
        m_desktop->ObservePresents([&] {
            screens.push_back(ScreenPixels());
            EXPECT_EQ(screens.back(), BufferPixels())
                << (damageOnly ? "damage" : "whole") << " presentation " << screens.size();
        });
        for (const Step& step : sequence.steps)
            Apply(step);
        Destroy();
        return screens;
    }

    std::vector<std::uint32_t> ScreenPixels() const
    {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < m_screen->target.height; ++y) {
            const std::uint32_t* row =
                m_screen->target.pixels + static_cast<std::ptrdiff_t>(y) * m_screen->target.pitch;
            out.insert(out.end(), row, row + m_screen->target.width);
        }
        return out;
    }

    void Apply(const Step& step)
    {
        switch (step.op) {
        case Op::New: NewWindow(); break;
        case Op::Down: Send(EV_LBUTTONDOWN, step.x, step.y); break;
        case Op::Move: Send(EV_MOUSEMOVE, step.x, step.y); break;
        case Op::Up: Send(EV_LBUTTONUP, step.x, step.y); break;
        case Op::Close:
            Command(EV_CLOSE);
            Command(EV_PAINT);
            break;
        case Op::Paint: Send(EV_PAINT, 0, 0); break;
        case Op::Scribble: {
            CDC other;
            other.Attach(CreateTargetDC(&m_screen->target));
            CBrush brush;
            brush.CreateSolidBrush(RGB(1, 2, 3));
            const CRect block(400, 300, 460, 350);
            other.FillRect(&block, &brush);
            break;
        }
        case Op::Poke:
            m_screen->target.pixels[5 * m_screen->target.pitch + 600] = 0x00123456;
            ++m_screen->target.changes;
            break;
        case Op::Replace:
            m_replaced.assign(m_screen->target.pixels, m_screen->target.pixels + m_screen->pixels.size());
            m_replaced.swap(m_screen->pixels);
            m_screen->target.pixels = m_screen->pixels.data();
            break;
        }
    }

    std::vector<std::uint32_t> m_replaced;
};

TEST_P(PresentDamage, ScreensEqualTheWholeCopyAfterEveryPresentation)
{
    const auto damage = Run(GetParam(), true);
    const auto whole = Run(GetParam(), false);
    ASSERT_EQ(damage.size(), whole.size()) << "the number of presentations";
    ASSERT_FALSE(damage.empty());
    for (std::size_t i = 0; i < damage.size(); ++i)
        EXPECT_TRUE(damage[i] == whole[i]) << "presentation " << i + 1 << " differs";
}

INSTANTIATE_TEST_SUITE_P(Sequences, PresentDamage, ::testing::ValuesIn(Sequences()),
                         [](const ::testing::TestParamInfo<Sequence>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c != '\0'; ++c)
                                 name += (std::isalnum(static_cast<unsigned char>(*c)) != 0) ? *c : '_';
                             return name;
                         });

// The damage presentation really leaves the rest of the screen alone: a pixel changed behind the
// desktop's back (nobody told the screen's owner) survives a drag step far from it, and the
// next full repaint, or a change the owner does announce, puts the back buffer there again.
class PresentScope : public DesktopFixture {};

TEST_F(PresentScope, ADragStepCopiesOnlyWhatItChanged)
{
    Create(kWidth, kHeight);
    NewWindow();
    Send(EV_LBUTTONDOWN, 150, 115);
    std::uint32_t& far = m_screen->pixels[470 * kWidth + 630];
    std::uint32_t& near = m_screen->pixels[120 * kWidth + 112]; // inside the outline's old place
    far = near = 0x00ABCDEF;
    EXPECT_EQ(Send(EV_MOUSEMOVE, 153, 117), 1);
    EXPECT_EQ(far, 0x00ABCDEFu) << "outside the step's damage";
    EXPECT_EQ(Screen(112, 120), Buffer(112, 120)) << "inside the step's damage";

    EXPECT_EQ(Send(EV_PAINT, 0, 0), 1);
    EXPECT_EQ(far, 0x00ABCDEFu) << "a repaint copies only where the picture may have changed";
    EXPECT_EQ(Screen(112, 120), Buffer(112, 120));

    far = 0x00ABCDEF;
    ++m_screen->target.changes;
    EXPECT_EQ(Send(EV_MOUSEMOVE, 10, 10), 1);
    EXPECT_EQ(Screen(630, 470), kWhite) << "an announced change brings the whole copy back";
}

TEST_F(PresentScope, ADeliveryThatChangesNothingCopiesNothingButStillPresents)
{
    Create(kWidth, kHeight);
    NewWindow();
    m_screen->pixels[0] = 0x00ABCDEF;
    m_screen->target.damage.Clear();
    EXPECT_EQ(Send(EV_MOUSEMOVE, 500, 400), 1) << "a move over nothing is still one presentation";
    EXPECT_EQ(m_screen->pixels[0], 0x00ABCDEFu);
    EXPECT_EQ(m_screen->target.damage.Count(), 0) << "and wrote nothing on the screen";
}

// A screen that grows between presentations is copied whole, limited to the back buffer.
TEST_F(PresentScope, AScreenThatChangesSizeGetsTheWholeCopy)
{
    Create(kWidth, kHeight);
    NewWindow();
    Send(EV_LBUTTONDOWN, 150, 115);
    m_screen->pixels.assign(m_screen->pixels.size(), 0x00ABCDEF);
    m_screen->target.width = m_screen->target.screenWidth = kWidth - 40;
    m_screen->target.height = m_screen->target.screenHeight = kHeight - 30;
    EXPECT_EQ(Send(EV_MOUSEMOVE, 153, 117), 1);
    EXPECT_EQ(Screen(kWidth - 41, kHeight - 31), kWhite);
    EXPECT_EQ(Screen(0, 0), kWhite);
    EXPECT_EQ(m_screen->pixels[static_cast<std::size_t>(kWidth - 40)], 0x00ABCDEFu)
        << "beyond the new width: untouched";
}

} // namespace
