/*
 * Keeps the single application object in a file-level pointer that AfxGetApp, AfxGetInstanceHandle
 * and afx::Windows read. AfxWinMain fills in a missing name from the executable, calls
 * InitInstance, then runs the loop. The loop pumps one message at a time until no top-level window
 * is left.
 */
#include "afx/CWinApp.h"

#include "afx/CWnd.h"
#include "afx/Resources.h"
#include "afx/WindowManager.h"

#include <cassert>
#include <filesystem>

namespace {

CWinApp* g_app = nullptr;

std::string ExecutableName()
{
    std::error_code error;
    // The name comes from the /proc/self/exe link; if that cannot be read, it is "application".
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("application") : exe.filename().string();
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    assert(!g_app && "one application object per program");
    g_app = this;
    // The instance handle is the object's own address.
    m_hInstance = reinterpret_cast<HINSTANCE>(this);
    if (lpszAppName)
        m_pszAppName = lpszAppName;
}

CWinApp::~CWinApp()
{
    // Clears the pointer only when it still names this object.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    auto& manager = m_windows;
    while (!manager.TopLevels().empty())
        manager.PumpOne();
    return 0;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return gdi::ToHandle(afx::FindIcon(nIDResource));
}

void CWinApp::OnHelp()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->MessageBox("There is no help file for this program.", m_pszAppName.c_str(), MB_OK);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_app ? g_app->m_hInstance : nullptr;
}

afx::WindowManager& afx::Windows()
{
    assert(g_app && "windows need an application object");
    return g_app->Windows();
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    // With no application object the exit code is 1; a FALSE from InitInstance gives 0 without
    // running the loop.
    if (!app)
        return 1;
    if (app->m_pszAppName.empty())
        app->m_pszAppName = ExecutableName();
    if (!app->InitInstance())
        return 0;
    return app->Run();
}
