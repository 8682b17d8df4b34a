#include "platform/codetable/CodeData.h"

#include <cstring>

bool tagCODEDATA::InCategory(const char* key) const {
  return category != nullptr && std::strcmp(category->name, key) == 0;
}
