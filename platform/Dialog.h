#pragma once
// CDialog: a box laid out from a dialog template in dialog units of the template's font, run
// modally with DoModal.

#include "platform/Wnd.h"

struct DialogTemplate;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Shows the box modally and returns how it ended: IDOK, IDCANCEL, or -1 when the template
    // cannot be loaded or the box cannot be created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL TakesKey(const MSG* pMsg) override; // Enter, Esc and Tab

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(const DialogTemplate& tmpl, CWnd* pOwner);

    UINT m_nIDHelp;
    CWnd* m_pParentWnd;
    bool m_bModalRunning = false;
    int m_nModalResult = -1;
};
