// Look-ups in the resource set the system was started with.

#include "platform/Resources.h"

#include <span>

#include "platform/user/System.h"

namespace {

const ResourceSet* g_resources = nullptr;

template <class T>
const T* FindById(std::span<const T> items, UINT nID)
{
    for (const T& item : items)
        if (item.nID == nID)
            return &item;
    return nullptr;
}

} // namespace

void afx::SetResources(const ResourceSet* resources) { g_resources = resources; }

const MenuResource* AfxFindMenu(UINT nID)
{
    return g_resources ? FindById(g_resources->menus, nID) : nullptr;
}

const AcceleratorTable* AfxFindAccelerators(UINT nID)
{
    return g_resources ? FindById(g_resources->accelerators, nID) : nullptr;
}

const char* AfxFindString(UINT nID)
{
    const StringResource* s = g_resources ? FindById(g_resources->strings, nID) : nullptr;
    return s ? s->text : nullptr;
}

const DialogTemplate* AfxFindDialog(UINT nID)
{
    return g_resources ? FindById(g_resources->dialogs, nID) : nullptr;
}

const IconResource* AfxFindIcon(UINT nID)
{
    return g_resources ? FindById(g_resources->icons, nID) : nullptr;
}
