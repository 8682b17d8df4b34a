#include "platform/converter/EntityForms.h"

namespace converter {

bool LoadEntityForms() { return true; }
const EntityForm* FindEntityForm(std::string_view) { return nullptr; }

}  // namespace converter
