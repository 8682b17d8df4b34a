#include "editctl/model/ModelServices.h"

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/StyleTags.h"

namespace {

DefaultModelServices& Defaults() {
  static DefaultModelServices defaults;
  return defaults;
}

IModelServices* installed = nullptr;

}  // namespace

IModelServices& ModelServices() { return installed ? *installed : Defaults(); }

IModelServices* SetModelServices(IModelServices* services) {
  IModelServices* previous = installed;
  installed = services;
  return previous;
}

int DefaultModelServices::CurrentOmlVersion() const { return Qlt_GetCurrentOmlVersion(); }

int DefaultModelServices::DefinedWordTagCount() const { return wordTagNameNumber; }

int DefaultModelServices::AddUndefinedWordTag(std::string_view name) { return ::AddUndefinedWordTag(name); }
