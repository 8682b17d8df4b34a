#include "editctl/model/NodeQueryServices.h"

#include "editctl/model/CodeCategoryNames.h"
#include "editctl/model/TextStyleEncode.h"

namespace {

INodeQueryServices* installed = nullptr;

INodeQueryServices& Defaults() {
  static DefaultNodeQueryServices defaults;
  return defaults;
}

}  // namespace

INodeQueryServices& NodeQueryServices() { return installed != nullptr ? *installed : Defaults(); }

INodeQueryServices* SetNodeQueryServices(INodeQueryServices* services) {
  INodeQueryServices* previous = installed;
  installed = services;
  return previous;
}

int DefaultNodeQueryServices::CodeCategoryNumber(const char* lowerCaseName) const {
  return lowerCaseName != nullptr ? static_cast<int>(OrvaneCodeDataCategorys().Lookup(lowerCaseName)) : 0;
}

bool DefaultNodeQueryServices::IsStyledCodeData(const tagCODEDATA* record) const { return ::IsStyledCodeData(record); }
