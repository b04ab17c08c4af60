#pragma once
// CObject with its run-time class record, CCmdTarget and message maps.
//
// A message map is a static const table of entries (message or command number, handler),
// searched in order, with a pointer to the base class's table behind it. Each handler is a
// member-function pointer of one of a few fixed signatures; the ON_ macros check the handler's
// signature at compile time, so a table cannot hold a handler that would be called wrongly.

#include <variant>

#include "platform/WinDef.h"

class CObject;
class CCmdTarget;
class CWnd;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)(); // null: the class cannot be created by name
    const CRuntimeClass* m_pBaseClass;

    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    bool IsKindOf(const CRuntimeClass* pClass) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),  \
                                                         nullptr, RUNTIME_CLASS(base_class_name)};           \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

namespace afx {
// The handler signatures a message map can hold, each named after what it receives.
using PmVoid = void (CCmdTarget::*)();                // commands, WM_PAINT, WM_CLOSE, WM_DESTROY
using PmMouse = void (CCmdTarget::*)(UINT, CPoint);   // mouse messages: key-state flags, position
using PmKey = void (CCmdTarget::*)(UINT, UINT, UINT); // key messages: key, repeat count, flags
using PmCreate = int (CCmdTarget::*)(LPCREATESTRUCT); // WM_CREATE
using PmWnd = void (CCmdTarget::*)(CWnd*);            // WM_SETFOCUS, WM_KILLFOCUS
using PmSize = void (CCmdTarget::*)(UINT, int, int);  // WM_SIZE: kind, width, height
using Handler = std::variant<std::monostate, PmVoid, PmMouse, PmKey, PmCreate, PmWnd, PmSize>;
// A member-function pointer of class C with function type F, e.g. MemberOf<C, void()>.
template <class C, class F>
using MemberOf = F C::*;
} // namespace afx

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_ number; WM_NULL ends the table
    UINT nID;      // command number for WM_COMMAND entries, else 0
    afx::Handler pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)(); // null for the root table
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    afx::PmVoid pmf;
};

inline constexpr int CN_COMMAND = 0;

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    // Offers a command to this object's message maps. With pHandlerInfo set it only reports
    // the handler it would call.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    // The first entry for this message (and command number) along the chain of tables.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nID) const;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        WM_NULL, 0, afx::Handler {}                                                                          \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

// NOLINTBEGIN(bugprone-macro-parentheses): memberFxn is a member's name, not an expression.
#define AFX_ENTRY(msg, id, Pm, Sig, memberFxn)                                                               \
    {msg, id,                                                                                                \
     afx::Handler {                                                                                          \
         std::in_place_type<afx::Pm>,                                                                        \
         static_cast<afx::Pm>(static_cast<afx::MemberOf<ThisClass, Sig>>(&ThisClass::memberFxn))}},
// NOLINTEND(bugprone-macro-parentheses)

#define ON_COMMAND(id, memberFxn) AFX_ENTRY(WM_COMMAND, id, PmVoid, void(), memberFxn)
#define ON_WM_CREATE() AFX_ENTRY(WM_CREATE, 0, PmCreate, int(LPCREATESTRUCT), OnCreate)
#define ON_WM_NCDESTROY() AFX_ENTRY(WM_NCDESTROY, 0, PmVoid, void(), OnNcDestroy)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, PmVoid, void(), OnClose)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, PmVoid, void(), OnPaint)
#define ON_WM_SIZE() AFX_ENTRY(WM_SIZE, 0, PmSize, void(UINT, int, int), OnSize)
#define ON_WM_SETFOCUS() AFX_ENTRY(WM_SETFOCUS, 0, PmWnd, void(CWnd*), OnSetFocus)
#define ON_WM_KEYDOWN() AFX_ENTRY(WM_KEYDOWN, 0, PmKey, void(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_LBUTTONDOWN() AFX_ENTRY(WM_LBUTTONDOWN, 0, PmMouse, void(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ENTRY(WM_LBUTTONUP, 0, PmMouse, void(UINT, CPoint), OnLButtonUp)
#define ON_WM_MOUSEMOVE() AFX_ENTRY(WM_MOUSEMOVE, 0, PmMouse, void(UINT, CPoint), OnMouseMove)
