#ifndef TEST_SUPPORT_PLAYABLE_EXAMPLES_H
#define TEST_SUPPORT_PLAYABLE_EXAMPLES_H

// The playable example games of test/quarn/games, each with the target the examples' page
// tells the user to start, written by the test-game writer each into a folder of its own.
#ifdef QUARN_TESTGAME_PATH

#include "support/outside_tool.h"

#include <string>
#include <vector>

namespace TestSupport {

struct PlayableExample {
	const char *example; // its description, without ".txt"
	const char *target;
};

inline const std::vector<PlayableExample> &playableExamples() {
	static const std::vector<PlayableExample> examples = {
	    {"v5_play", "monkey"},         {"v6_play", "tentacle"},          {"he60_play", "puttputt"},
	    {"v2_play", "maniac-v2"},      {"v1_play", "maniac-v1"},         {"v3_play", "indy3-vga"},
	    {"v0_play", "maniac-c64"},     {"v0_play_apple2", "maniac-2gs"}, {"v4_play", "monkey-ega"},
	    {"he70_play", "puttmoon-win"}, {"pce_play", "loom-pce"},         {"v5_amiga", "monkey2-amiga"},
	};
	return examples;
}

// Writes every playable example into tree/<example>; the first that fails, or empty.
inline std::string writePlayableExamples(const std::string &tree) {
	for (const PlayableExample &e : playableExamples()) {
		const std::string description = std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + e.example + ".txt";
		if (runTool(shellQuote(QUARN_TESTGAME_PATH) + " " + shellQuote(description) + " " +
		            shellQuote(tree + "/" + e.example) + " > /dev/null") != 0)
			return e.example;
	}
	return "";
}

} // namespace TestSupport

#endif

#endif
