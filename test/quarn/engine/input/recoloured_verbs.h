#ifndef TEST_QUARN_ENGINE_INPUT_RECOLOURED_VERBS_H
#define TEST_QUARN_ENGINE_INPUT_RECOLOURED_VERBS_H

// v5_play with verbs that the FM-Towns text layer shows apart. That layer has the first sixteen
// colours only: v5_play's verb colours (25 to 27, all bright) would all become its white, so the
// verbs are drawn normal in a steady blue (entries 5 to 7 cycle), highlighted in white and
// dimmed in grey. The verbs stand in the verb row (rows 166 to 173) at kVerbX.

#include "game_folder.h"
#include "ppm.h"

#include <string>

namespace QuarnTest {

const int kVerbX[] = {8, 88, 168};
const char *const kVerbNames[] = {"Walk to", "Pick up", "Look at"};
const int kVerbTop = 166, kVerbWidth = 64, kVerbHeight = 8;

// Empty when v5_play's three verbs are not as known.
inline std::string recolouredVerbs() {
	std::string text = exampleDescription("v5_play.txt");
	const std::string from = "sub:3, B:25, sub:4, B:26, sub:16, B:27", to = "sub:3, B:3, sub:4, B:15, sub:16, B:13";
	int verbs = 0;
	for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
		text.replace(at, from.size(), to), ++verbs;
	return verbs == 3 ? text : std::string();
}

// Verb i's part of a picture of the game screen.
inline RGBPicture verbPicture(const RGBPicture &screen, int i) {
	return cropped(screen, kVerbX[i], kVerbTop, kVerbWidth, kVerbHeight);
}

// The pixels of verb i that are not black.
inline int litVerbPixels(const RGBPicture &screen, int i) {
	const RGBPicture verb = verbPicture(screen, i);
	int lit = 0;
	for (size_t at = 0; at + 2 < verb.rgb.size(); at += 3)
		lit += verb.rgb[at] + verb.rgb[at + 1] + verb.rgb[at + 2] > 0;
	return lit;
}

} // namespace QuarnTest

#endif
