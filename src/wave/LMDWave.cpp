#include "LMDWave.h"
