#include "app/OrvaneEd2Doc.h"
