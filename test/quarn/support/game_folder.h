#ifndef TEST_QUARN_SUPPORT_GAME_FOLDER_H
#define TEST_QUARN_SUPPORT_GAME_FOLDER_H

// A game description laid out by the test-game writer in a fresh folder of its own.

#include <string>

namespace QuarnTest {

// The folder (under /tmp, named from prefix) that holds the game's files; empty when the
// writer refuses the description, with its message in *error. The pictures and palettes the
// description names are read from pictures.
std::string writeGameFolder(const std::string &description, const char *prefix, std::string *error = nullptr,
                            const std::string &pictures = "");

} // namespace QuarnTest

#endif
