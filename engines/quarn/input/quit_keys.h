#ifndef ENGINES_QUARN_INPUT_QUIT_KEYS_H
#define ENGINES_QUARN_INPUT_QUIT_KEYS_H

#include "common/keyboard.h"

namespace Quarn {

class QuarnEngine;

// The keys that end the program: Alt+X without the game's own interface, Alt+Q in versions 5
// and 6 (not the HE games). The game and the engine's dialogs both end on them.
bool isQuitKey(const QuarnEngine &vm, const Common::KeyState &key);

} // namespace Quarn

#endif
