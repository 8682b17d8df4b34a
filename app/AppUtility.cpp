#include "app/AppUtility.h"
