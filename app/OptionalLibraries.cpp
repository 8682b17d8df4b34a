#include "app/OptionalLibraries.h"
