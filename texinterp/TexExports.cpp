#include "texinterp/TexExports.h"

bool interpretTEXSTRtoXMLDOM(const char*, xml::Node*) { return false; }
bool interpretTEXtoXMLDOM(const char*, xml::Document*, xml::Node*, char**) { return false; }
void interpreterDeletePreamble(char** preamble) {
  if (preamble == nullptr) return;
  delete[] *preamble;
  *preamble = nullptr;
}

namespace texinterp {
bool splitPreamble(std::string&, std::string&) { return false; }
}  // namespace texinterp
