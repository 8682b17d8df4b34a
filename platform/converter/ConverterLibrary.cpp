#include "platform/converter/Converter.h"
#include "platform/converter/EntityForms.h"

int XMLConverter_Initialize() { return converter::LoadEntityForms() ? 1 : 0; }
