#include "speech/SoundSettings.h"
