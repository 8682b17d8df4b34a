#include "app/OrvaneEd2View.h"
