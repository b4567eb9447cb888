#ifndef TEST_QUARN_ENGINE_GFX_ROOM_TRANSITION_GAME_H
#define TEST_QUARN_ENGINE_GFX_ROOM_TRANSITION_GAME_H

// v5_play with a boot script that gives both room changes the block wipe (effect 1 out and
// in), shows room 1, waits and goes to room 2. The game's own way there (the ego walking to the
// path) needs the actor instructions, which are not built; the boot script's room change is the
// same room change.

#include "../resource_game.h"
#include "game_folder.h"
#include "ppm.h"

#include <string>
#include <vector>

namespace QuarnTest {

// The ticks room 1 stays before the change (a game step of the boot game is one tick): long
// enough for pictures of the window.
const int kRoom1Ticks = 600;

inline std::string v5PlayThroughTheWipe(int *dropped) {
	std::string text = bootReachingTheRoom(exampleDescription("v5_play.txt"), dropped);
	const std::string load = "    loadRoom 1\n";
	const size_t at = text.find(load);
	if (at == std::string::npos)
		return "";
	const std::string ticks = std::to_string(kRoom1Ticks & 0xFF) + ", " + std::to_string(kRoom1Ticks >> 8) + ", 0";
	return text.replace(at, load.size(),
	                    "    roomOps sub:10, W:0x0101\n" + load + "    delay " + ticks + "\n    loadRoom 2\n");
}

// The golden with the window's view of it; the cycled sea of room 1 (entries 5 to 7) is left to
// the caller to mask.
inline bool v5PlayGolden(const std::string &file, RGBPicture &out, std::string *error) {
	return readPPM(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play/") + file, out, error);
}

} // namespace QuarnTest

#endif
