#pragma once
// The application: it runs the main dialog and ends when the dialog ends.

#include "afx/CWinApp.h"
#include "dialog/CEngineDlg.h"

class CEngineApp : public CWinApp {
public:
    CEngineApp();

    BOOL InitInstance() override;

    // What the main dialog is built with, from the program (or a test) before it runs.
    EngineDlgParts m_dialogParts;

    DECLARE_MESSAGE_MAP()
};

extern CEngineApp theApp;
