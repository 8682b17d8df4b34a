// The plug-in commands: File > Import's entries 2200 + i and File > Export's entries
// 2400 + i (app/PlugIns.h), with the menus they are offered in.
//
// Import: the question about unsaved work, a new document, the plug-in's document loaded
// into it and marked changed. When the plug-in names the file it read, the document takes
// that name with ".oml" only when no such file exists: an existing file is never made the
// document's path, so the next save cannot write over it (the save then asks where).
// Export: a document never saved, or one the entry wants saved first, is saved after the
// user agrees; then the whole document (or the range the entry asks for) goes to the entry.
#pragma once

#include <string>

class COrvaneEditApp;
namespace ui {
class CommandTarget;
class Menu;
}  // namespace ui

namespace app {

void AddPlugInCommands(ui::CommandTarget& target, COrvaneEditApp& app);
// The plug-in entries put in place of the menu's "Plug-in First" items 2200 and 2400 (each
// removed when no entry is listed there); export entries for reading (ReadMenu) go before
// the speech menu's plug-in place 32858 instead, except those of "SayvaneExp.*" libraries.
void AddPlugInMenuItems(ui::Menu& menu);

// The steps of the commands, for tests: true when the entry ran and succeeded.
bool ImportWithPlugin(COrvaneEditApp& app, int index);
bool ExportWithPlugin(COrvaneEditApp& app, int index);
// The document path an import takes from the source file the plug-in named: page.xyz gives
// page.oml beside it; empty when the source is no file, or when that .oml exists.
std::string ImportedDocumentPath(const std::string& source);

}  // namespace app
