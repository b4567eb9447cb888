#ifndef ENGINES_QUARN_DATA_FILE_H
#define ENGINES_QUARN_DATA_FILE_H

// The game-data streams live in engines/quarn/resource/file.h.
#include "engines/quarn/resource/file.h"

#endif
