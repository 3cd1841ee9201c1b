#pragma once
// The application: it runs the main dialog and ends when the dialog ends.

#include "afx/CWinApp.h"

class CEngineApp : public CWinApp {
public:
    CEngineApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
