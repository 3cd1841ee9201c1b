#pragma once

#include "afx/CWnd.h"

#include <memory>
#include <string>

namespace afx {

// A control of the window class a dialog template names ("Button", "Static",
// "msctls_trackbar32"), or null for a class the framework does not know.
std::unique_ptr<CWnd> CreateControl(const std::string& className);

}  // namespace afx
