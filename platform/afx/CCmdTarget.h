#pragma once

#include "afx/MessageMap.h"

#include <optional>

// Anything that answers messages or commands through a message map.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // The root of every map chain: no entries.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Runs the handler the maps name for this message, if any.
    std::optional<LRESULT> DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam);
};
