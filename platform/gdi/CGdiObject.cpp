/*
 * Asserts that deleted objects are neither stock nor selected, and that destroyed non-stock ones
 * are unselected; deleting twice returns FALSE.
 */
#include "gdi/CGdiObject.h"

#include <cassert>

CGdiObject::~CGdiObject()
{
    assert((IsStock() || m_selections == 0) && "pen or brush destroyed while still selected");
}

BOOL CGdiObject::DeleteObject()
{
    assert(!IsStock() && "stock objects are never deleted");
    assert(m_selections == 0 && "pen or brush deleted while still selected");
    if (m_deleted)
        return FALSE;
    m_deleted = true;
    return TRUE;
}
