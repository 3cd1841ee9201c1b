#pragma once

#include "afx/CDialog.h"

namespace afx {

// The icon resource a warning message box shows.
inline constexpr UINT kExclamationIconId = 32515;

// A modal message box owned by `owner`: its icon at the left, the text beside it, OK centred
// below. Enter, Space, Esc and the close box end it. MB_OK is the only button set; it returns IDOK.
class CMessageBox : public CDialog {
public:
    CMessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type);
    void OnCancel() override;

    const std::string& Text() const { return m_text; }
    UINT Type() const { return m_type; }

    // The template such a box is made from, in dialog units.
    static DialogTemplate Layout(const std::string& text, const std::string& caption, UINT type);

private:
    std::string m_text;
    UINT m_type;
};

}  // namespace afx
