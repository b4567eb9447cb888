#include "column_pictures.h"

#include <algorithm>

namespace testgame {

namespace {

const int kMaxRows = 128, kMaxWidth = 960;

// A run of n rows of colour c: the count in the high nibble, or a zero nibble and a count byte.
void colourRun(Bytes &out, int c, int n) {
	if (n < 8)
		out.push_back((uint8_t)(n << 4 | c));
	else {
		out.push_back((uint8_t)c);
		out.push_back((uint8_t)n);
	}
}

// Mask bytes as runs of one byte (bit 7 and a count) where three or more repeat, else literals.
void maskRuns(const Bytes &bytes, Bytes &out) {
	size_t i = 0;
	while (i < bytes.size()) {
		size_t same = 1;
		while (i + same < bytes.size() && bytes[i + same] == bytes[i] && same < 127)
			++same;
		if (same >= 3) {
			out.push_back((uint8_t)(0x80 | same));
			out.push_back(bytes[i]);
			i += same;
			continue;
		}
		size_t n = 0;
		while (i + n < bytes.size() && n < 127) {
			if (i + n + 2 < bytes.size() && bytes[i + n] == bytes[i + n + 1] && bytes[i + n] == bytes[i + n + 2])
				break;
			++n;
		}
		out.push_back((uint8_t)n);
		out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + n);
		i += n;
	}
}

} // namespace

bool encodeColumnPicture(const Picture &pic, const Picture *mask, Bytes &out, std::string &error) {
	const int w = pic.width, h = pic.height;
	if (pic.isRgb) {
		error = "version-2 pictures give colour numbers (PGM or rows), not RGB";
		return false;
	}
	if (w <= 0 || w % 8 || w > kMaxWidth) {
		error = "a version-2 picture is a multiple of 8 up to " + std::to_string(kMaxWidth) + " pixels wide";
		return false;
	}
	if (h <= 0 || h > kMaxRows) {
		error = "a version-2 picture is 1 to " + std::to_string(kMaxRows) + " rows high";
		return false;
	}
	if (mask && (mask->width != w || mask->height != h)) {
		error = "the mask is not the picture's size";
		return false;
	}
	for (uint8_t v : pic.pixels)
		if (v > 15) {
			error = "version-2 pictures hold colours 0 to 15";
			return false;
		}

	for (int x = 0; x < w; ++x) {
		// A column that repeats the one before is one dither run; never the first of a strip,
		// which a strip drawn alone starts with no column before it.
		bool repeats = x % 8 != 0;
		for (int y = 0; repeats && y < h; ++y)
			repeats = pic.at(x, y) == pic.at(x - 1, y);
		if (repeats) {
			for (int y = 0; y < h; y += 127)
				out.push_back((uint8_t)(0x80 | std::min(127, h - y)));
			continue;
		}
		// Runs stay inside their column so that every strip begins on a run of its own.
		for (int y = 0; y < h;) {
			const int c = pic.at(x, y);
			int n = 1;
			while (y + n < h && pic.at(x, y + n) == c)
				++n;
			colourRun(out, c, n);
			y += n;
		}
	}

	Bytes bytes;
	for (int s = 0; s < w / 8; ++s)
		for (int y = 0; y < h; ++y) {
			uint8_t v = 0;
			for (int i = 0; i < 8; ++i) {
				const bool set = mask && (mask->isRgb ? (mask->rgb[3 * ((size_t)y * w + 8 * s + i)] |
				                                         mask->rgb[3 * ((size_t)y * w + 8 * s + i) + 1] |
				                                         mask->rgb[3 * ((size_t)y * w + 8 * s + i) + 2]) != 0
				                                      : mask->at(8 * s + i, y) != 0);
				if (set)
					v |= (uint8_t)(0x80 >> i);
			}
			bytes.push_back(v);
		}
	maskRuns(bytes, out);
	return true;
}

} // namespace testgame
