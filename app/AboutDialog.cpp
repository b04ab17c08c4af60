/*
 * Runs the About box from template IDD_ABOUTBOX, with an empty message map and no parent.
 */
#include "app/AboutDialog.h"

#include "app/Resource.h"

BEGIN_MESSAGE_MAP(CAboutDialog, CDialog)
END_MESSAGE_MAP()

CAboutDialog::CAboutDialog() : CDialog(IDD_ABOUTBOX, nullptr) {}

CAboutDialog::~CAboutDialog() = default;
