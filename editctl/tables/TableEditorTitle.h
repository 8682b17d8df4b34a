// The table editor's name in the interface's language: the title of its window and of
// the boxes about a table, which a screen reader says as they open.
#pragma once

#include <string>

std::u16string TableEditorTitle();
