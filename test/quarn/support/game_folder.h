#ifndef TEST_QUARN_SUPPORT_GAME_FOLDER_H
#define TEST_QUARN_SUPPORT_GAME_FOLDER_H

// A game description laid out by the test-game writer in a fresh folder of its own.

#include <string>

namespace QuarnTest {

// The folder (under /tmp, named from prefix) that holds the game's files; empty when the
// writer refuses the description, with its message in *error.
std::string writeGameFolder(const std::string &description, const char *prefix, std::string *error = nullptr);

} // namespace QuarnTest

#endif
