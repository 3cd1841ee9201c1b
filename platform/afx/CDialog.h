#pragma once
// A dialog made from a template, run modally. Its dialog manager moves the focus with Tab and
// the arrow keys, sends Enter to the focused push button or else the default button, Esc to
// IDCANCEL, and a mnemonic to its control.

#include "afx/CWnd.h"
#include "afx/Resources.h"

class CDataExchange;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // A dialog from a template made at run time (the message box).
    CDialog(const afx::DialogTemplate& dialogTemplate, CWnd* pParentWnd);

    // Disables the owner, makes the window, runs it until EndDialog, enables the owner again,
    // destroys the window and returns EndDialog's result (-1 when the template is missing).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnHostKey(const host::InputEvent& event) override;

    // The id of the template's default push button, or 0.
    int GetDefID() const { return m_defId; }
    // Dialog units to pixels through the dialog font's base units.
    static RECT MapDialogRect(short x, short y, short cx, short cy);

    DECLARE_MESSAGE_MAP()

protected:
    CWnd* m_pParentWnd;
    UINT m_nIDTemplate;

private:
    bool CreateFromTemplate(const afx::DialogTemplate& dialogTemplate, CWnd* owner);
    std::vector<CWnd*> TabStops() const;
    void MoveFocus(int direction, bool withinGroup);
    bool HandleMnemonic(int key);
    void SendCommand(int id);

    const afx::DialogTemplate* m_template = nullptr;
    afx::DialogTemplate m_ownTemplate;
    bool m_ended = false;
    int m_result = 0;
    int m_defId = 0;
};
