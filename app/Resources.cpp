// The resources as typed data.

#include "platform/Resources.h"

#include "app/Icon.h"
#include "app/Resource.h"
#include "app/Version.h"

namespace {

// Shared by the About box and the version strings, so the two notices cannot differ.
constexpr const char* kCopyright = "Copyright (C) 2026 The Kesta developers";

// Each id needs a handler: CMainFrame maps ID_NEW_WINDOW, CEmulatorApp maps ID_APP_ABOUT, and
// ID_APP_EXIT is the framework's. The letter after & is the mnemonic, so "E&xit" answers to Alt+X.
constexpr MenuItem kMenuItems[] = {
    {"E&xit", ID_APP_EXIT},
    {"&New window", ID_NEW_WINDOW},
    {"&About", ID_APP_ABOUT},
};
// Carries the number that InitInstance passes to LoadFrame, as the accelerator table below does.
constexpr MenuResource kMenus[] = {{IDR_MAINFRAME, kMenuItems}};

// With FVIRTKEY the key field is a virtual-key code, so letters must be upper case: 'C' is the C
// key, while 'c' (0x63) would be 3 on the numeric keypad.
constexpr unsigned char kVirt = FVIRTKEY | FNOINVERT;
// Modifiers must match exactly, so F6 and Shift+F6 stay distinct whatever their order here. Copy,
// cut, paste and undo have two chords each. Ctrl+F4 is absent because CMainFrame::TakesKey claims
// it.
constexpr ACCEL kAccelEntries[] = {
    {kVirt | FCONTROL, 'C', ID_EDIT_COPY},
    {kVirt | FCONTROL, 'V', ID_EDIT_PASTE},
    {kVirt | FALT, VK_BACK, ID_EDIT_UNDO},
    {kVirt | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {kVirt, VK_F6, ID_NEXT_PANE},
    {kVirt | FSHIFT, VK_F6, ID_PREV_PANE},
    {kVirt | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {kVirt | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {kVirt | FCONTROL, 'X', ID_EDIT_CUT},
    {kVirt | FCONTROL, 'Z', ID_EDIT_UNDO},
};
constexpr AcceleratorTable kAccelerators[] = {{IDR_MAINFRAME, kAccelEntries}};

// A command's string has the command's own number: 57634 is ID_EDIT_COPY. The text before the
// newline is the status bar prompt, the text after it the tooltip.
constexpr StringResource kStrings[] = {
    {128, "Kesta"},
    {57344, "Kesta"},
    {57345, "Ready"},
    {57632, "Erase the selection\nErase"},
    {57633, "Erase everything\nErase All"},
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},
    {57635, "Cut the selection and put it on the Clipboard\nCut"},
    {57636, "Find the specified text\nFind"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57640, "Repeat the last action\nRepeat"},
    {57641, "Replace specific text with different text\nReplace"},
    {57642, "Select the entire document\nSelect All"},
    {57643, "Undo the last action\nUndo"},
    {57644, "Redo the previously undone action\nRedo"},
    {57653, "Split the active window into panes\nSplit"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {57680, "Switch to the next window pane\nNext Pane"},
    {57681, "Switch back to the previous window pane\nPrevious Pane"},
    {59136, "EXT"},
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},
    {59140, "OVR"},
    {59141, "REC"},
    {61184, "Change the window size"},
    {61185, "Change the window position"},
    {61186, "Reduce the window to an icon"},
    {61187, "Enlarge the window to full size"},
    {61188, "Switch to the next document window"},
    {61189, "Switch to the previous document window"},
    {61190, "Close the active window and prompts to save the documents"},
    {61202, "Restore the window to normal size"},
    {61203, "Activate Task list"},
};

// The template and its controls in the fields' order, grouped as a resource script groups them.
// clang-format off
constexpr DialogControl kAboutControls[] = {
    {DialogControlKind::Static, -1, nullptr, IDR_MAINFRAME, 11, 17, 20, 20,
     WS_CHILD | WS_VISIBLE | SS_ICON},
    {DialogControlKind::Static, -1, "Orbelin Version 1.2", 0, 40, 10, 119, 8,
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX},
    {DialogControlKind::Static, -1, kCopyright, 0, 40, 25, 188, 23,
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
    {DialogControlKind::Button, IDOK, "OK", 0, 178, 7, 50, 14,
     WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
constexpr DialogTemplate kDialogs[] = {{
    IDD_ABOUTBOX,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0, 0, 235, 55,
    "About Orbelin ",
    "MS Sans Serif", 8, 400, false, 0,
    kAboutControls,
}};

// clang-format on

constexpr VersionString kVersionStrings[] = {
    {"FileDescription", "Kesta MFC Application"},
    {"FileVersion", KESTA_VERSION_RESOURCE_TEXT},
    {"InternalName", "Kesta"},
    {"LegalCopyright", kCopyright},
    {"OriginalFilename", "Kesta.EXE"},
    {"ProductName", "Kesta Application"},
    {"ProductVersion", KESTA_VERSION_RESOURCE_TEXT},
};
// The block name "040904B0" is the pair {0x0409, 0x04B0} written as hex digits; change both
// together, since readers build the name from the pair to find the strings. The numeric versions
// and the version text come from separate macros, which must agree.
constexpr VersionInfo kVersions[] = {{
    1,
    {KESTA_VERSION_MAJOR, KESTA_VERSION_MINOR, KESTA_VERSION_PATCH, KESTA_VERSION_BUILD},
    {KESTA_VERSION_MAJOR, KESTA_VERSION_MINOR, KESTA_VERSION_PATCH, KESTA_VERSION_BUILD},
    0x3F,
    0,
    VOS__WINDOWS32,
    VFT_APP,
    0,
    "040904B0",
    {0x0409, 0x04B0},
    kVersionStrings,
}};

} // namespace

const ResourceSet& KestaResources()
{
    // Built on the first call, because MainIcons() is not constexpr; later calls return the same
    // object. The initialisers are positional and must follow the member order of ResourceSet.
    static const ResourceSet resources = {kMenus, kAccelerators, kStrings, kDialogs, MainIcons(), kVersions};
    return resources;
}
