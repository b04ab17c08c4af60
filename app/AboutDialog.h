#pragma once
// The About box: dialog 100, with only the framework dialog's own OK and Cancel handling.

#include "platform/Afx.h"

class CAboutDialog : public CDialog {
public:
    CAboutDialog();
    ~CAboutDialog() override;

protected:
    DECLARE_MESSAGE_MAP()
};
