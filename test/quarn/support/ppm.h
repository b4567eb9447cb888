#ifndef TEST_QUARN_SUPPORT_PPM_H
#define TEST_QUARN_SUPPORT_PPM_H

// Binary PPM pictures (P6, 8 bits a channel) for the screen goldens of the engine's tests, and
// grey PGM ones (P5) for goldens of other planes.

#include <cstdint>
#include <string>
#include <vector>

namespace QuarnTest {

struct RGBPicture {
	int width = 0, height = 0;
	std::vector<uint8_t> rgb; // 3 bytes a pixel, row by row
};

bool writePPM(const std::string &path, const RGBPicture &picture);
// False with the reason in *error when the file is not a P6 (or P5) picture of 8-bit channels;
// a grey picture's values come in all three channels.
bool readPPM(const std::string &path, RGBPicture &picture, std::string *error = nullptr);

// The first pixel in which two pictures differ by more than tolerance in a channel, as
// "x,y: r g b against r g b", or "" when there is none; a size difference is named instead.
std::string firstDifference(const RGBPicture &got, const RGBPicture &want, int tolerance = 0);

// The part of a picture from (x, y) on, w by h; an empty picture when it does not lie inside.
RGBPicture cropped(const RGBPicture &p, int x, int y, int w, int h);

// A window's picture at a screen width of its own: one pixel of each whole-number block the
// window scaled it by (the picture as it is when it is no wider than width).
RGBPicture unscaled(const RGBPicture &p, int width);

} // namespace QuarnTest

#endif
