// The modal run of a dialog box: the owner disabled, the box laid out from its template in
// dialog units of its font, centred over the owner, shown with the focus on its default
// button, a nested message loop until it ends, then the owner enabled and activated again and
// the part of it that the box covered invalidated.

#include "platform/Dialog.h"

#include <algorithm>

#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/user/Controls.h"
#include "platform/user/Draw.h"
#include "platform/user/Focus.h"
#include "platform/user/Frame.h"
#include "platform/user/Paint.h"
#include "platform/user/Queue.h"
#include "platform/user/System.h"
#include "platform/user/Windows.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

namespace {

// Dialog units to pixels: a quarter of the average character width across, an eighth of the
// character height down, rounded to the nearest pixel.
int MulDiv(int value, int numerator, int denominator)
{
    // The product is taken in 64 bits so it cannot overflow, and halves round away from zero on
    // both sides: 5 units at 7 / 4 give 37 / 4 = 9, and -5 give -9.
    const long long v = static_cast<long long>(value) * numerator;
    return static_cast<int>((v >= 0 ? v + denominator / 2 : v - denominator / 2) / denominator);
}

// These values stand when there is no font to measure.
struct BaseUnits {
    int x = 7;
    int y = 13;
};

BaseUnits DialogBaseUnits(int font)
{
    BaseUnits units;
    if (font == 0)
        return units;
    const int width = afx::TextWidth(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string holds 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it. Letters 7 pixels wide give 364 / 26 = 14, then 15 / 2 = 7.
    units.x = (width / 26 + 1) / 2;
    units.y = afx::FontHeight(font);
    return units;
}

} // namespace

// Builds the box and its controls but leaves the box hidden; DoModal shows it afterwards. It
// returns FALSE only when the box itself cannot be created.
BOOL CDialog::CreateFromTemplate(const DialogTemplate& tmpl, CWnd* pOwner)
{
    // The system font stays in use if the template names no font or its font cannot be opened.
    int font = afx::SystemFont();
    if (tmpl.style & DS_SETFONT) {
        kesta::BackendFontSpec spec;
        spec.face = tmpl.fontFace;
        spec.pointSize = tmpl.pointSize;
        spec.bold = tmpl.weight >= 700;
        if (const int f = afx::Backend().OpenFont(spec))
            font = f;
    }
    afx::SetDialogFont(font);
    const BaseUnits units = DialogBaseUnits(font);

    // WS_VISIBLE is removed so that the box does not appear before its controls exist.
    const DWORD style = (tmpl.style & ~WS_VISIBLE) | WS_POPUP;
    const DWORD exStyle = tmpl.exStyle | ((tmpl.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    const CRect in = afx::InsetsFor(style, exStyle, false);
    // The template gives the size of the client area, so the frame's insets are added to get the
    // window's size.
    const int width = MulDiv(tmpl.cx, units.x, 4) + in.left + in.right;
    const int height = MulDiv(tmpl.cy, units.y, 8) + in.top + in.bottom;

    // A template that asks for no place of its own, at (0, 0) without DS_CENTER, is centred
    // over its owner; the window is made there at once, as the box shows nothing before.
    CRect owner(0, 0, 0, 0);
    int displayW = 0;
    int displayH = 0;
    afx::Backend().GetDisplaySize(&displayW, &displayH);
    if (pOwner)
        pOwner->GetWindowRect(&owner);
    else
        owner = CRect(0, 0, displayW, displayH);
    int x = owner.left + MulDiv(tmpl.x, units.x, 4);
    int y = owner.top + MulDiv(tmpl.y, units.y, 8);
    if ((tmpl.x == 0 && tmpl.y == 0) || (tmpl.style & DS_CENTER)) {
        x = owner.left + (owner.right - owner.left - width) / 2;
        y = owner.top + (owner.bottom - owner.top - height) / 2;
        const kesta::BackendRect work = afx::Backend().GetWorkArea();
        // The lower bound is applied last, so a box wider than the work area keeps its left edge
        // visible. With a work area from 0 to 1000, a width of 300 at x = 800 moves to 700, and a
        // width of 1200 starts at 0.
        x = std::max(work.x, std::min(x, work.x + work.width - width));
        y = std::max(work.y, std::min(y, work.y + work.height - height));
    }

    if (!CreateEx(exStyle, "#32770", tmpl.caption, style, x, y, width, height,
                  pOwner ? pOwner->m_hWnd : nullptr, 0))
        return FALSE;
    m_hWnd->isDialog = true;

    for (const DialogControl& c : tmpl.controls) {
        const bool button = c.kind == DialogControlKind::Button;
        CREATESTRUCT cs;
        cs.lpszClass = button ? "Button" : "Static";
        cs.lpszName = c.text ? c.text : "";
        cs.style = c.style | WS_CHILD;
        cs.x = MulDiv(c.x, units.x, 4);
        cs.y = MulDiv(c.y, units.y, 8);
        cs.cx = MulDiv(c.cx, units.x, 4);
        cs.cy = MulDiv(c.cy, units.y, 8);
        if (!button && (c.style & 0x1F) == SS_ICON)
            cs.cx = cs.cy = 32; // an icon static takes the size of its icon
        cs.hwndParent = m_hWnd;
        cs.nID = static_cast<UINT>(c.nID);
        bool ncDestroyed = false;
        HWND h = afx::Create(cs, nullptr, &ncDestroyed);
        // A control that cannot be created is left out and the dialog still opens.
        if (h == nullptr)
            continue;
        h->control = std::make_unique<afx::ControlState>();
        h->control->isButton = button;
        h->control->isDefault = button && (c.style & 0x0F) == BS_DEFPUSHBUTTON;
        h->control->iconID = c.iconID;
        if (c.style & WS_VISIBLE)
            afx::Show(h, true);
    }
    // Sent once the controls exist, so OnInitDialog can reach them; DefWindowProc passes it on.
    // The result is not used here.
    SendMessage(WM_INITDIALOG);
    return TRUE;
}

// Returns the value given to EndDialog, or -1 if the box could not be opened or its loop ended
// without one.
INT_PTR CDialog::DoModal()
{
    const DialogTemplate* tmpl = AfxFindDialog(m_nIDHelp);
    if (tmpl == nullptr || !afx::Ready())
        return -1;
    CWnd* pOwner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    HWND hOwner = pOwner ? pOwner->m_hWnd : nullptr;
    bool ownerDisabled = false;
    // Only an owner that this call disabled is enabled again later, so one that was already
    // disabled stays that way.
    if (pOwner && pOwner->IsWindowEnabled()) {
        pOwner->EnableWindow(FALSE);
        ownerDisabled = true;
    }
    m_nModalResult = -1;
    if (!CreateFromTemplate(*tmpl, pOwner)) {
        // The handle is checked again because the owner may have been destroyed in the meantime.
        if (ownerDisabled && afx::IsWindow(hOwner))
            afx::Enable(hOwner, true);
        return -1;
    }
    afx::Backend().SetModalFor(m_hWnd->backendId, hOwner ? hOwner->backendId : 0);
    m_bModalRunning = true;
    ShowWindow(SW_SHOW);

    CWinApp* app = AfxGetApp();
    // The loop ends when EndDialog clears the flag, when the window is destroyed by other means,
    // or when PumpMessage returns false.
    while (m_bModalRunning && afx::IsWindow(m_hWnd)) {
        if (app == nullptr || !app->PumpMessage()) {
            if (AfxQuitTaken())
                AfxPostQuitMessage(afx::ExitCode()); // the outer loop ends too
            break;
        }
    }
    m_bModalRunning = false;

    // The owner is enabled before the box goes, so that it can take the activation below.
    if (ownerDisabled && afx::IsWindow(hOwner))
        afx::Enable(hOwner, true);
    const HWND hBox = m_hWnd;
    CRect covered;
    if (afx::IsWindow(hBox)) {
        // The rectangle has to be read while the window still exists; it is needed after
        // DestroyWindow to repaint the owner.
        covered = afx::WindowRectOnScreen(hBox);
        // Activation is handed over only if the box holds it, so another active window keeps it.
        if (afx::Active() == hBox && afx::IsWindow(hOwner))
            afx::SetActive(hOwner);
        DestroyWindow();
    }
    if (afx::IsWindow(hOwner)) {
        afx::InvalidateScreenRect(hOwner, covered);
        afx::PresentPending();
    }
    return m_nModalResult;
}

// Only records the result and stops the loop. The window survives until DoModal destroys it, so a
// handler that calls this can still use the window and its controls until it returns.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bModalRunning = false;
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Only tests the key, without acting on it; the window check also lets PreTranslateMessage use
// m_hWnd directly.
BOOL CDialog::TakesKey(const MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || !afx::IsWindow(m_hWnd))
        return FALSE;
    return pMsg->wParam == static_cast<WPARAM>(VK_RETURN) || pMsg->wParam == static_cast<WPARAM>(VK_ESCAPE) ||
        pMsg->wParam == static_cast<WPARAM>(VK_TAB);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // The dialog's own keys: Enter chooses the default button, Esc cancels, Tab moves among
    // the controls that take the focus.
    if (!TakesKey(pMsg))
        return FALSE;
    switch (pMsg->wParam) {
    case VK_RETURN: {
        // A focused button takes precedence over the default button, and IDOK is sent if there is
        // neither.
        UINT id = IDOK;
        for (HWND c : m_hWnd->children)
            if (c->control && c->control->isDefault)
                id = c->id;
        if (const HWND focus = afx::Focus();
            afx::IsWindow(focus) && focus->control && focus->control->isButton)
            id = focus->id;
        SendMessage(WM_COMMAND, id);
        return TRUE;
    }
    case VK_ESCAPE: SendMessage(WM_COMMAND, IDCANCEL); return TRUE;
    case VK_TAB: {
        std::vector<HWND> stops;
        for (HWND c : m_hWnd->children)
            if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && afx::IsEnabled(c))
                stops.push_back(c);
        // Without this test the remainder below would divide by zero.
        if (!stops.empty()) {
            auto it = std::find(stops.begin(), stops.end(), afx::Focus());
            const bool back = (pMsg->keyState & kesta::MOD_SHIFT) != 0;
            std::size_t i = it == stops.end() ? 0 : static_cast<std::size_t>(it - stops.begin());
            // Adding the size before subtracting 1 keeps the unsigned index from wrapping below
            // zero. With three stops, Shift+Tab from index 0 gives 2 % 3 = 2, and Tab from index 2
            // gives 3 % 3 = 0.
            i = back ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
            afx::SetFocus(stops[i]);
        }
        // Tab is consumed even when no control can take the focus.
        return TRUE;
    }
    default: return FALSE;
    }
}

// Turns the message sent at the end of CreateFromTemplate into a call to OnInitDialog and leaves
// the rest to CWnd.
LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::DefWindowProc(message, wParam, lParam);
}
