#ifndef TEST_QUARN_ENGINE_GFX_CROSSHAIR_GOLDEN_H
#define TEST_QUARN_ENGINE_GFX_CROSSHAIR_GOLDEN_H

// The reference renderer's crosshair goldens of the written v2_pictures: the cursors of indexes
// 0 to 3 side by side in colour numbers, 255 where clear, with a "# hotspot X Y" comment.

#include "ppm.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace QuarnTest {

struct CrosshairGolden {
	int w = 0, h = 0; // of one cursor
	int hotspotX = -1, hotspotY = -1;
	RGBPicture picture; // all four, the colour number in each channel

	int at(int index, int x, int y) const { return picture.rgb[((size_t)y * picture.width + index * w + x) * 3]; }
};

inline std::string crosshairGoldenPath(const std::string &file) {
	return std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/v2_pictures/") + file;
}

// False with the reason in *error when the file is no such golden.
inline bool readCrosshairGolden(const std::string &file, CrosshairGolden &out, std::string *error) {
	const std::string path = crosshairGoldenPath(file);
	if (!readPPM(path, out.picture, error))
		return false;
	std::ifstream in(path, std::ios::binary);
	std::string magic, comment;
	std::getline(in, magic);
	std::getline(in, comment);
	if (sscanf(comment.c_str(), "# hotspot %d %d", &out.hotspotX, &out.hotspotY) != 2 || out.picture.width % 4) {
		*error = path + ": not four cursors with a hotspot";
		return false;
	}
	out.w = out.picture.width / 4;
	out.h = out.picture.height;
	return true;
}

} // namespace QuarnTest

#endif
