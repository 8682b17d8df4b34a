// Puts the library's table dialogs (split and new-table size, cell settings, row or column
// size, cell content, table header) behind the table view's and the table editor's hooks.
#pragma once

void InstallTableDialogs();
