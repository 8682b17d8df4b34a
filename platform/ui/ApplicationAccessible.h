// The application as assistive technology sees it: Qt's own view of it (the name, the
// top-level windows as children), and besides each shortcut menu while it is open.
//
// Qt leaves every popup window out of the application's children; a menu of the menu bar
// is still found below its bar, but a shortcut menu belongs to no bar and would be
// nowhere in the tree a screen reader walks. Installed before the application object
// exists, so that the first question about the application is answered by it.
#pragma once

namespace ui {

void InstallApplicationAccessible();

}  // namespace ui
