#include "platform/KeyClaim.h"

#include "platform/Wnd.h"
#include "platform/user/Queue.h"
#include "platform/user/System.h"

namespace kesta {

bool ProgramTakesKey(const BackendEvent& ev)
{
    if (!afx::Ready() || (ev.type != BackendEventType::KeyDown && ev.type != BackendEventType::KeyUp))
        return false;
    MSG msg {};
    switch (afx::ClaimKey(ev, &msg)) {
    case afx::KeyClaim::Taken: return true;
    case afx::KeyClaim::Left: return false;
    case afx::KeyClaim::AskWindows: break;
    }
    // The same walk as the loop's PreTranslateMessage: the window the key is for, then its
    // parents up to its top-level window.
    for (HWND h = msg.hwnd; afx::IsWindow(h); h = h->parent)
        if (CWnd* pWnd = CWnd::FromHandle(h); pWnd && pWnd->TakesKey(&msg))
            return true;
    return false;
}

} // namespace kesta
