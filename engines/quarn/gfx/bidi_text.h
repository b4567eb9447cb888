#ifndef ENGINES_QUARN_GFX_BIDI_TEXT_H
#define ENGINES_QUARN_GFX_BIDI_TEXT_H

// Hebrew texts are stored in reading order and printed left to right: each line is turned
// round for display, numbers kept as they read.

#include "common/types.h"

namespace Quarn {

// Turns text round in place, line by line: segments end at carriage returns and escapes (the
// verb escape 8 stays inside its segment with ignoreVerb). Reads and writes stay inside size
// bytes; gameId picks the marks two games put around their texts.
void turnTextRightToLeft(byte *text, bool ignoreVerb, int size, byte gameId);

} // namespace Quarn

#endif
