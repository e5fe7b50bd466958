// Compiles the header on its own, so that it stays self-contained.
#include "SimGen.h"
