#include "afx/CCmdTarget.h"

// The entry with message 0 stops DispatchMessageMap's inner loop, and the null base ends the chain
// walk.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map{nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

std::optional<LRESULT> CCmdTarget::DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Maps are searched from the most derived class toward the root, and the first match runs. A
    // derived entry therefore hides a base one for the same message or command.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->entries; entry->message != 0; ++entry) {
            if (entry->message != message)
                continue;
            if (message == WM_COMMAND && (entry->id != LOWORD(wParam) || entry->code != HIWORD(wParam)))
                continue;
            return entry->invoke(this, wParam, lParam);
        }
    }
    return std::nullopt;
}
