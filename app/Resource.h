#pragma once
// Resource and command numbers of the shell.

#include "platform/WinDef.h"

inline constexpr UINT IDR_MAINFRAME = 128; // title string, menu, accelerator table, icon
inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT ID_NEW_WINDOW = 32771;

// Commands of the accelerator table that nothing handles.
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_NEXT_PANE = 57680;
inline constexpr UINT ID_PREV_PANE = 57681;

struct ResourceSet;

// Every resource of the program: menu 128, accelerator table 128, the string table, dialog 100,
// icon 128 and version information 1.
const ResourceSet& KestaResources();
