#ifndef ENGINES_LOGO_DATA_H
#define ENGINES_LOGO_DATA_H

#include "common/types.h"

// The start-up logo, an 8-bit BMP.
extern const byte kLogoBmp[];
extern const uint32 kLogoBmpSize;

#endif
