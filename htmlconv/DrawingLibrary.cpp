/*
 * Finds the formula drawing function in a shared library lying in the folder of the module that
 * holds this code, and keeps it in one process-wide record. Later calls return the kept pointer
 * without opening the library again, until the file name is set anew.
 */
#include "htmlconv/DrawingLibrary.h"

#include "platform/module/Module.h"

namespace htmlconv {

namespace {

struct Binding {
  std::u16string fileName = u"libQuorlet.so";
  module::Library library;
  MathBlockToImageFunction function = nullptr;
};

// Never destroyed: the library is not unloaded while the process runs.
Binding& TheBinding() {
  static Binding* binding = new Binding;
  return *binding;
}

}  // namespace

MathBlockToImageFunction BindMathBlockToImage() {
  Binding& binding = TheBinding();
  if (binding.function != nullptr) return binding.function;
  const std::filesystem::path self =
      module::PathOfModuleContaining(reinterpret_cast<const void*>(&BindMathBlockToImage));
  if (self.empty()) return nullptr;
  module::Library library = module::Library::OpenInFolder(self.parent_path(), binding.fileName);
  if (!library) return nullptr;
  auto* function = reinterpret_cast<MathBlockToImageFunction>(library.Symbol("Qlt_MathBlockToImage"));
  if (function == nullptr) return nullptr;
  // Stored only once the symbol is found: a failure before this leaves the record unbound, so the
  // next call tries again.
  binding.library = std::move(library);
  binding.function = function;
  return function;
}

void SetDrawingLibraryName(const std::u16string& fileName) {
  Binding& binding = TheBinding();
  binding.fileName = fileName;
  binding.function = nullptr;
}

}  // namespace htmlconv
