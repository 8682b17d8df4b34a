#include "texinterp/TexInterpreterLibrary.h"

#include "texinterp/TexTables.h"

bool QXMLInterpreterAttach() { return false; }
bool QXMLInterpreterAttachAt(const std::filesystem::path&) { return false; }
void QXMLInterpreterDetach() { texinterp::ResetTables(); }
std::u16string QXMLInterpreterStartError() { return {}; }
