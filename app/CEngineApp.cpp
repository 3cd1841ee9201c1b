#include "app/CEngineApp.h"

#include "afx/Resources.h"
#include "dialog/CEngineDlg.h"
#include "resources/ZorboResources.h"

namespace {
// Before the application object, so that its constructor finds the resources.
afx::ResourceRegistration g_resources(&resources::RegisterZorboResources);
}  // namespace

BEGIN_MESSAGE_MAP(CEngineApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CEngineApp::CEngineApp() = default;

// The one application object.
CEngineApp theApp;

BOOL CEngineApp::InitInstance()
{
    Enable3dControlsStatic();
    CEngineDlg dlg(m_dialogParts);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog has ended: end the application rather than run a message loop.
    return FALSE;
}
