#include "platform/codetable/CodeData.h"

#include <cstring>

bool tagCODEDATA::InCategory(const char* key) const {
  // Asked for every node laid out: most categories differ from the key in the first letter.
  return category != nullptr && category->name[0] == key[0] && std::strcmp(category->name, key) == 0;
}
