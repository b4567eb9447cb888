#ifndef ENGINES_QUARN_GFX_CURSOR_H
#define ENGINES_QUARN_GFX_CURSOR_H

// What the cursors of the version classes share.

namespace Quarn {

class QuarnEngine;

// The Macintosh interface installs its own cursor; the record takes the size and hotspot it
// reports, and its animate value when asked to.
void takeMacGuiCursor(QuarnEngine &vm, bool withAnimate);

} // namespace Quarn

#endif
