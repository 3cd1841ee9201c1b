#pragma once
// A text, as the program keeps loaded resource strings.

#include "afx/WinUser.h"

#include <string>

class CString {
public:
    CString() = default;
    CString(LPCTSTR text) : m_text(text ? text : "") {}

    // The string resource `id`; FALSE, and an empty text, when there is none.
    BOOL LoadString(UINT id);
    BOOL IsEmpty() const { return m_text.empty(); }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    operator LPCTSTR() const { return m_text.c_str(); }

private:
    std::string m_text;
};
