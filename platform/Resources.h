#pragma once
// Resources as typed data: the program hands the framework one ResourceSet at start
// (AfxWinInit), and the framework looks menus, accelerator tables, strings, dialog templates
// and icons up in it by number.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/WinDef.h"

// A menu bar of command items side by side; '&' marks the mnemonic that follows it.
struct MenuItem {
    const char* text;
    UINT nID;
};
struct MenuResource {
    UINT nID;
    std::span<const MenuItem> items;
};

struct ACCEL {
    unsigned char fVirt; // FVIRTKEY with FSHIFT, FCONTROL, FALT, FNOINVERT
    WORD key;            // virtual-key code
    WORD cmd;            // command number
};
struct AcceleratorTable {
    UINT nID;
    std::span<const ACCEL> entries;
};

struct StringResource {
    UINT nID;
    const char* text;
};

enum class DialogControlKind { Static, Button };

struct DialogControl {
    DialogControlKind kind;
    int nID;          // -1 for none
    const char* text; // the caption; for an SS_ICON static, unused (see iconID)
    UINT iconID;      // SS_ICON statics: the icon resource shown
    int x, y, cx, cy; // dialog units
    DWORD style;
};

struct DialogTemplate {
    UINT nID;
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy; // dialog units
    const char* caption;
    const char* fontFace;
    int pointSize;
    int weight;
    bool italic;
    int charSet;
    std::span<const DialogControl> controls;
};

// One image of an icon: 4 bits per pixel, rows top to bottom, each row one string of hex digits
// (palette indices), '.' for a transparent pixel (its mask bit set).
struct IconImage {
    int width;
    int height;
    std::span<const char* const> rows;
};
struct IconResource {
    UINT nID;
    std::span<const COLORREF> palette; // 16 colours
    std::span<const IconImage> images;
};

struct VersionString {
    const char* key;
    const char* value;
};
struct VersionInfo {
    UINT nID;
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlagsMask;
    DWORD fileFlags;
    DWORD fileOS;
    DWORD fileType;
    DWORD fileSubtype;
    const char* blockName;
    WORD translation[2]; // language, code page
    std::span<const VersionString> strings;
};

inline constexpr DWORD VOS__WINDOWS32 = 0x00000004; // NOLINT(bugprone-reserved-identifier): its name
inline constexpr DWORD VFT_APP = 0x00000001;

struct ResourceSet {
    std::span<const MenuResource> menus;
    std::span<const AcceleratorTable> accelerators;
    std::span<const StringResource> strings;
    std::span<const DialogTemplate> dialogs;
    std::span<const IconResource> icons;
    std::span<const VersionInfo> versions;
};

// Lookups in the resource set given to AfxWinInit; null when the number is not there.
const MenuResource* AfxFindMenu(UINT nID);
const AcceleratorTable* AfxFindAccelerators(UINT nID);
const char* AfxFindString(UINT nID);
const DialogTemplate* AfxFindDialog(UINT nID);
const IconResource* AfxFindIcon(UINT nID);
// The first icon of the set (the program's own), or null.
const IconResource* AfxFirstIcon();

// The image of `icon` that is `size` pixels square as 0xAARRGGBB pixels, row after row: a
// palette digit ('0'-'9', 'A'-'F') is that colour, opaque; anything else, or a row that ends
// early, is transparent (alpha 0). Empty when the icon has no image of that size.
std::vector<std::uint32_t> IconPixels(const IconResource* icon, int size);
// The icon at any size, made from its images the way pixel art is enlarged, every pixel kept
// whole: its own image of that size; else one whose size divides it, magnified (48 from 16,
// 64, 128 and 256 from 32); else the nearest larger image, else the largest, resampled
// nearest-neighbour (24 from 32). Empty when the icon has no image.
std::vector<std::uint32_t> IconPixelsAtSize(const IconResource* icon, int size);
