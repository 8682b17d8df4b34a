#include "editctl/render/PictureMarkup.h"

#include "editctl/render/PictureData.h"

bool CPictureData::ReadXml(const xml::Node&, bool, std::string*) {
  Clear();
  return false;
}

int WritePictureXml(CPictureData&, xml::Node&, xml::Document, int, bool) { return 1; }

void InstallPictureMarkupHooks() {}
void RemovePictureMarkupHooks() {}
