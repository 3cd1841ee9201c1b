/*
 * Turns a dialog template's window class name into a new control of that kind, which the caller
 * then owns.
 */
#include "afx/Controls.h"

#include "afx/CButton.h"
#include "afx/CStatic.h"
#include "afx/CTrackbar.h"

namespace afx {

std::unique_ptr<CWnd> CreateControl(const std::string& className)
{
    if (className == "Button")
        return std::make_unique<CButton>();
    if (className == "Static")
        return std::make_unique<CStatic>();
    if (className == "msctls_trackbar32")
        return std::make_unique<CTrackbar>();
    // Names must match exactly, so a different spelling or letter case also lands here.
    return nullptr;
}

}  // namespace afx
