/*
 * Drives a desktop that draws into a caller's pixels, from creation through events to teardown.
 * Create puts a device context on the target and the desktop on that; Send and Command then pass
 * events on and report how far the target's blit counter moved. NewWindow makes the desktop on
 * demand, whereas events sent without one are dropped.
 */
#include "tools/offscreen/OffscreenDesktop.h"

#include <utility>

#include "desktop/Desktop.h"
#include "surface/DC.h"
#include "window/Events.h"

namespace kesta {

// The target points into this object's own vector, so a copy's target would still refer to the
// original's pixels.
MemoryScreen::MemoryScreen(int width, int height)
    : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
{
    target.pixels = pixels.data();
    target.width = target.screenWidth = target.pitch = width;
    target.height = target.screenHeight = height;
}

void OffscreenDesktop::Create()
{
    if (m_pDesktop != nullptr)
        return;
    m_pScreenDC = new CDC;
    m_pScreenDC->Attach(CreateTargetDC(m_target));
    m_pDesktop = new CDesktop(m_pScreenDC);
    if (m_observer)
        m_pDesktop->ObservePresents(m_observer);
}

void OffscreenDesktop::ObservePresents(std::function<void()> observer)
{
    m_observer = std::move(observer);
    if (m_pDesktop != nullptr)
        m_pDesktop->ObservePresents(m_observer);
}

void OffscreenDesktop::Destroy()
{
    if (m_pDesktop == nullptr)
        return;
    // The handle has to come out first, because deleting the desktop also frees the wrapper; that
    // is why m_pScreenDC is only cleared below.
    CDC handleOwner;
    handleOwner.Attach(m_pScreenDC->Detach());
    handleOwner.DeleteDC();
    delete m_pDesktop;
    m_pDesktop = nullptr;
    m_pScreenDC = nullptr;
}

int OffscreenDesktop::Send(int event, int x, int y)
{
    if (m_pDesktop == nullptr)
        return 0;
    g_mouseX = x;
    g_mouseY = y;
    return Command(event);
}

int OffscreenDesktop::Command(int event)
{
    if (m_pDesktop == nullptr)
        return 0;
    const std::uint64_t before = m_target->blits;
    m_pDesktop->HandleEvent(event);
    return static_cast<int>(m_target->blits - before);
}

int OffscreenDesktop::NewWindow()
{
    Create();
    return Command(EV_NEWWINDOW) + Command(EV_PAINT);
}

std::vector<std::uint32_t> OffscreenDesktop::BackBufferPixels() const
{
    const std::size_t size =
        static_cast<std::size_t>(m_target->screenWidth) * static_cast<std::size_t>(m_target->screenHeight);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    // The null tests must come before the read. If the target's size was changed while the back
    // buffer still has the old one, the result is black at the new size.
    if (m_pDesktop == nullptr || m_pDesktop->BackBuffer() == nullptr ||
        !ReadSurfacePixels(m_pDesktop->BackBuffer()->GetSafeHdc(), &width, &height, &pixels) ||
        width != m_target->screenWidth || height != m_target->screenHeight)
        pixels.assign(size, 0);
    return pixels;
}

} // namespace kesta
