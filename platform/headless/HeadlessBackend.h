#pragma once
// A backend without a display, for tests. Windows are pixel buffers in memory; Present copies a
// window's pixels to its "screen" copy, which is what a test reads back. Tests inject input
// (which also updates the live key state), set the key state without an event, change the
// display size, and queue steps that run whenever the framework waits for input with nothing
// queued, so a test can act while a nested modal loop runs.
//
// Text is drawn with the block font (BlockFont.h): every character advances 7 pixels (at 8
// points); a visible character is a solid box from column 1 to 5 and from row 2 to the baseline
// (row 10) of its cell; lines are 13 pixels high. So the dialog base units are 7 x 13, as with
// the real font.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace kesta {

class HeadlessBackend : public IBackend {
public:
    explicit HeadlessBackend(int displayWidth = 1024, int displayHeight = 768);

    // --- IBackend ---
    void GetDisplaySize(int* width, int* height) override;
    BackendRect GetWorkArea() override;
    int CreateWindow(const BackendWindowSpec& spec) override;
    void DestroyWindow(int window) override;
    void ShowWindow(int window, bool show) override;
    BackendRect GetWindowRect(int window) override;
    void MoveWindow(int window, int x, int y) override;
    BackendPixels GetWindowPixels(int window) override;
    void Present(int window, const BackendRect* rects, int count) override;
    void FocusWindow(int window) override;
    void SetModalFor(int window, int owner) override;
    bool PollEvent(BackendEvent* event) override;
    bool WaitEvent(BackendEvent* event) override;
    // From any thread: the next PollEvent or WaitEvent returns Quit, ahead of the queue.
    void PostQuit() override;
    bool IsKeyDown(int key) override;
    // The screen position of the last pointer event taken from the queue, from the position its
    // window had when it was taken.
    void GetPointerPosition(int* x, int* y) override;
    int OpenFont(const BackendFontSpec& spec) override;
    BackendFontMetrics GetFontMetrics(int font) override;
    int MeasureText(int font, const char* text) override;
    void DrawText(int font, const char* text, int x, int y, std::uint32_t color, const BackendPixels& target,
                  const BackendRect& clip) override;

    // --- Test controls ---
    // The display and work area; maximized windows follow a change, with a WindowResized event.
    void SetDisplaySize(int width, int height);
    void SetWorkArea(const BackendRect& area);
    // The live key state only, no event (a key released before the framework handles its press).
    void SetKeyState(int key, bool down);
    // Key events; the modifiers carried are the live Shift/Ctrl/Alt state after the change.
    void KeyDown(int key, bool repeat = false);
    void KeyUp(int key);
    // A key pressed and released, with the modifiers held around it (MOD_* bits).
    void Chord(unsigned mods, int key);
    // Mouse events in window coordinates.
    void MouseMove(int window, int x, int y);
    void MouseDown(int window, int x, int y, int button = BUTTON_LEFT, int clicks = 1);
    void MouseUp(int window, int x, int y, int button = BUTTON_LEFT);
    void Click(int window, int x, int y);
    void Inject(const BackendEvent& event);
    // A step run when the framework waits for input and none is queued; steps run in order.
    void AtIdle(std::function<void()> step);
    // The next CreateWindow fails.
    void FailNextCreateWindow() { m_failNextCreate = true; }

    // --- Inspection ---
    std::vector<int> Windows() const; // live windows, in creation order
    bool Exists(int window) const { return m_windows.count(window) != 0; }
    std::string Title(int window) const;
    bool IsVisible(int window) const;
    bool IsMaximized(int window) const;
    int Owner(int window) const;
    int ModalOwner(int window) const;
    // The icon given at creation (0xAARRGGBB, IconSize() squared pixels); empty for none.
    std::vector<std::uint32_t> Icon(int window) const;
    // The icon's image of `size` pixels square, the first one or a larger one; empty for none.
    std::vector<std::uint32_t> Icon(int window, int size) const;
    int IconSize(int window) const;
    int Focused() const { return m_focused; }
    int PresentCount(int window) const;
    // A presented pixel (0x00RRGGBB), or 0xFFFFFFFF outside the window.
    std::uint32_t ScreenPixel(int window, int x, int y) const;
    // A pixel drawn but maybe not yet presented.
    std::uint32_t DrawnPixel(int window, int x, int y) const;
    // Whether everything drawn into the window has been presented (false for an unknown id).
    bool ScreenShowsDrawn(int window) const;
    // The rectangles of each present of the window since the last call, as given: an empty
    // list for a whole-window present.
    std::vector<std::vector<BackendRect>> TakePresents(int window);
    std::size_t PendingEvents() const { return m_events.size(); }

private:
    struct Window {
        BackendWindowSpec spec;
        std::string title;
        BackendRect rect;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint32_t> screen;
        std::vector<std::uint32_t> icon;
        std::map<int, std::vector<std::uint32_t>> moreIcons; // size -> the larger images
        bool visible = false;
        bool maximized = false;
        int owner = 0;
        int modalOwner = 0;
        int presents = 0;
        std::vector<std::vector<BackendRect>> presentLog;
    };
    struct Font {
        int pointSize;
        bool bold;
    };

    unsigned LiveMods() const;
    void Resize(Window& w, int width, int height);
    void Push(const BackendEvent& event);

    int m_displayWidth;
    int m_displayHeight;
    BackendRect m_workArea;
    std::map<int, Window> m_windows;
    std::vector<int> m_order;
    int m_nextId = 1;
    int m_focused = 0;
    std::deque<BackendEvent> m_events;
    std::atomic<bool> m_quitPosted {false};
    std::deque<std::function<void()>> m_steps;
    std::set<int> m_keysDown;
    std::vector<Font> m_fonts;
    bool m_failNextCreate = false;
    int m_pointerX = 0;
    int m_pointerY = 0;
};

} // namespace kesta
