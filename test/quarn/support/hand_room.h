#ifndef TEST_QUARN_SUPPORT_HAND_ROOM_H
#define TEST_QUARN_SUPPORT_HAND_ROOM_H

// A version-5 game of one hand-made room for the picture tests: 40 strips of background in the
// basic bit-stream codec, object 100 (state 1) in raw strips, and a palette. The screen it shows
// is what test/quarn/engine/gfx/hand_room_picture.py computes from the picture's own rules.

#include <string>

namespace QuarnTest {

// The description for the test-game writer; the files are named after the game id.
std::string handRoomGame(const std::string &gameId = "monkey");

} // namespace QuarnTest

#endif
