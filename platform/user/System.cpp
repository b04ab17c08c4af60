// Start and end of the window system: the backend, the system's own window classes, and the
// reset of every room's state.

#include "platform/user/System.h"

#include <memory>

#include "platform/user/Controls.h"
#include "platform/user/Draw.h"
#include "platform/user/Focus.h"
#include "platform/user/Frame.h"
#include "platform/user/MenuBar.h"
#include "platform/user/Paint.h"
#include "platform/user/Queue.h"
#include "platform/user/Scaled.h"

namespace afx {

namespace {

kesta::IBackend* g_backend = nullptr;    // set while the system runs
std::unique_ptr<ScaledBackend> g_scaled; // over the given backend at a scale above 1

void ResetRooms()
{
    WindowsReset();
    QueueReset();
    FocusReset();
    FrameReset();
    MenuReset();
    FontsReset();
    PaintReset();
    SetResources(nullptr);
}

} // namespace

bool Ready() { return g_backend != nullptr; }
kesta::IBackend& Backend() { return *g_backend; }
ScaledBackend* Scaled() { return g_scaled && g_scaled->Scale() > 1 ? g_scaled.get() : nullptr; }

bool SystemInit(kesta::IBackend* backend, const ResourceSet* resources, const ObjectHooks& hooks, int scale)
{
    if (backend == nullptr || resources == nullptr || g_backend)
        return false;
    ResetRooms();
    if (scale > 1 || scale == 0)
        g_scaled = std::make_unique<ScaledBackend>(*backend, scale, scale == 0);
    g_backend = g_scaled ? g_scaled.get() : backend;
    SetResources(resources);
    SetObjectHooks(hooks);
    FontsOpen(*g_backend);

    WNDCLASS wnd;
    wnd.style = CS_DBLCLKS;
    wnd.hCursor = LoadCursor(nullptr, IDC_ARROW);
    WNDCLASS dialog = wnd;
    dialog.hbrBackground = COLOR_BTNFACE + 1;
    RegisterClass(dialog, "#32770", nullptr);
    RegisterClass(dialog, "Static", StaticProc);
    WNDCLASS button = wnd;
    RegisterClass(button, "Button", ButtonProc);
    return true;
}

void SystemTerm()
{
    if (!g_backend)
        return;
    // Windows still open go as on any destruction (a frame deletes its object).
    for (;;) {
        HWND top = nullptr;
        for (const auto& w : AllWindows())
            if (w->parent == nullptr && !w->destroying)
                top = w.get();
        if (top == nullptr)
            break;
        Destroy(top);
    }
    DcsTerm();
    ResetRooms();
    g_backend = nullptr;
    g_scaled.reset();
}

} // namespace afx
