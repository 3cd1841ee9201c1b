#pragma once

class CWnd;

namespace afx {

// Opens `owner`'s system menu at (x, y) in its client coordinates and runs it until an item is
// chosen (sent to the owner as WM_SYSCOMMAND) or the menu is dismissed.
void TrackSystemMenu(CWnd& owner, int x, int y);

}  // namespace afx
