#ifndef TEST_QUARN_SUPPORT_GAME_FOLDER_H
#define TEST_QUARN_SUPPORT_GAME_FOLDER_H

// A game description laid out by the test-game writer in a fresh folder of its own, and the
// example descriptions of test/quarn/games.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace QuarnTest {

// The folder (under /tmp, named from prefix) that holds the game's files; empty when the
// writer refuses the description, with its message in *error. The picture files that the
// description names are read from pictures (the example games' folder by default).
std::string writeGameFolder(const std::string &description, const char *prefix, std::string *error = nullptr,
                            const std::string &pictures = QUARN_TESTGAME_GAMES_DIR);

// A fresh folder under /tmp (named from prefix) holding the home and XDG folders that a run of
// the program is given: home, config, data and cache; empty when it cannot be made.
std::string makeRunFolder(const char *prefix);

// The environment of a run in such a folder: its home and XDG folders, SDL's dummy video and
// the audio driver named (for "disk", writing to diskFile), and a plain PATH.
std::vector<std::string> runEnvironment(const std::string &root, const std::string &audioDriver,
                                        const std::string &diskFile);

// Removes each folder named; empty names are passed over.
void removeFolders(std::initializer_list<std::string> folders);

// The text of an example description ("v5_play.txt"); the picture files it names lie in the
// folder QUARN_TESTGAME_GAMES_DIR.
std::string exampleDescription(const std::string &name);

// An example description whose boot script (script 1) lacks its actor set-up, so that its room
// shows without the ego, as the room goldens draw it; *dropped counts the lines taken out.
std::string bootReachingTheRoom(const std::string &description, int *dropped);

// The example "v5_two_rooms.txt" whose boot script plays the Standard MIDI File smf as sound 9
// until it ends and then quits; empty when the example's boot script has changed.
std::string songGameDescription(const std::string &smf);

// description with each edit's first text replaced by its second, in order; empty when a text
// to replace is not found (the example has changed).
std::string editedDescription(std::string description, const std::vector<std::pair<std::string, std::string>> &edits);

// The left channel of the 16-bit little-endian stereo that SDL's disk audio driver wrote to path.
std::vector<int16_t> diskOutputLeft(const std::string &path);

// Bytes as a description's hex payload: " 4d 49 44 49 ...", for inside hex{ }.
inline std::string hexPayload(const std::string &bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string s;
	for (unsigned char c : bytes) {
		s += ' ';
		s += digits[c >> 4];
		s += digits[c & 15];
	}
	return s;
}

} // namespace QuarnTest

#endif
