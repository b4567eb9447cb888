#ifndef TEST_QUARN_ENGINE_GFX_HAND_ROOM_PICTURE_H
#define TEST_QUARN_ENGINE_GFX_HAND_ROOM_PICTURE_H

// The screen the hand-made room shows, as hand_room_picture.py computes it from the picture's
// own rules (python3 writes it to path first).

#include "ppm.h"
#include "support/outside_tool.h"

#include <string>

namespace QuarnTest {

inline bool handRoomPicture(const std::string &path, RGBPicture &picture, std::string *error) {
	const std::string script = std::string(VANTREL_TEST_DATA_DIR) + "/quarn/engine/gfx/hand_room_picture.py";
	if (TestSupport::runTool("python3 " + TestSupport::shellQuote(script) + " " + TestSupport::shellQuote(path)) != 0) {
		*error = script + " failed";
		return false;
	}
	return readPPM(path, picture, error);
}

} // namespace QuarnTest

#endif
