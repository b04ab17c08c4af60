/*
 * Answers class-membership questions by walking linked class records, and finds message handlers
 * by walking linked tables from the object's own class towards the root. A command enters at
 * OnCmdMsg, which looks it up with FindMessageEntry and then either calls the handler or just
 * reports it. The records and tables are static constants.
 */
#include "platform/CmdTarget.h"

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Records are compared by address and the walk starts at this one, so a class counts as
    // derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass)
            return true;
    return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{WM_NULL, 0, afx::Handler {}}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nID) const
{
    // The most derived table comes first, so its entry hides a base class's entry for the same
    // message and number.
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != WM_NULL; ++e)
            if (e->nMessage == nMessage && e->nID == nID)
                return e;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    (void)pExtra;
    if (nCode != CN_COMMAND)
        return FALSE;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, nID);
    if (e == nullptr || !std::holds_alternative<afx::PmVoid>(e->pfn))
        return FALSE;
    const afx::PmVoid pmf = std::get<afx::PmVoid>(e->pfn);
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = pmf;
        return TRUE;
    }
    (this->*pmf)();
    return TRUE;
}
