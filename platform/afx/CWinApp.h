#pragma once
// The application: one global object per program. The framework's entry calls InitInstance;
// when it returns FALSE the program ends, otherwise the message loop runs until the last
// top-level window is gone.

#include "afx/CCmdTarget.h"
#include "afx/WinUser.h"
#include "afx/WindowManager.h"

#include <string>

class CWnd;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int Run();

    // Classic dialogs are always drawn in 3D here.
    BOOL Enable3dControlsStatic() { return TRUE; }
    HICON LoadIcon(UINT nIDResource) const;
    // ID_HELP: there is no help file; a message box says so.
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    std::string m_pszAppName;  // the program's name: as given, else the executable's

    // The message loop and what it keeps for this application's windows.
    afx::WindowManager& Windows() { return m_windows; }

    DECLARE_MESSAGE_MAP()

private:
    afx::WindowManager m_windows;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

// The framework's entry: runs the global application object and returns the exit code.
int AfxWinMain();

namespace afx {
// The application object's window manager; windows live only while there is one.
WindowManager& Windows();
}  // namespace afx
