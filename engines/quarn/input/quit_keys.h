#ifndef ENGINES_QUARN_INPUT_QUIT_KEYS_H
#define ENGINES_QUARN_INPUT_QUIT_KEYS_H

#include "common/keyboard.h"

namespace Quarn {

class QuarnEngine;

// The keys that end the program: Alt+X without the game's own interface, Alt+Q in versions 5
// and 6 (not the HE games). The game and the engine's dialogs both end on them.
bool isQuitKey(const QuarnEngine &vm, const Common::KeyState &key);

// The Alt keys that quit a game as it runs now, for the key help: those of isQuitKey, and Alt+X
// in versions up to 4, whose game asks its own quit question on it. Ctrl+Q, the program's own
// shortcut, quits every game.
struct QuitKeys {
	bool altX = true, altQ = false;
};
QuitKeys quitKeys(const QuarnEngine &vm);

} // namespace Quarn

#endif
