#include "app/OrvaneEditApp.h"
