#include "converter/Converter.h"
#include "converter/EntityForms.h"

int XMLConverter_Initialize() { return converter::LoadEntityForms() ? 1 : 0; }
