/*
 * Moves 8-bit RGB pictures to and from binary files and compares, crops and shrinks them in
 * memory. The reader checks the header before it sizes any buffer, then widens grey values to
 * three channels, so the other functions deal with a single layout: row by row, pixel (x, y) at
 * byte (y * width + x) * 3. No state is kept between calls.
 */
#include "ppm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace QuarnTest {

bool writePPM(const std::string &path, const RGBPicture &picture) {
	std::ofstream out(path, std::ios::binary);
	out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
	out.write((const char *)picture.rgb.data(), (std::streamsize)picture.rgb.size());
	return (bool)out;
}

namespace {

// The next header number, stepping over white space and comments.
bool headerNumber(std::istream &in, int &value) {
	// Peeking leaves the first digit for the extraction below. At the end of the file the loop
	// stops too, and the extraction then fails.
	for (;;) {
		const int c = in.peek();
		if (c == '#') {
			std::string comment;
			std::getline(in, comment);
		} else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
			in.get();
		} else {
			break;
		}
	}
	return (bool)(in >> value);
}

} // namespace

bool readPPM(const std::string &path, RGBPicture &picture, std::string *error) {
	auto fail = [&](const std::string &why) {
		if (error)
			*error = path + ": " + why;
		return false;
	};
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return fail("cannot be opened");
	std::string magic;
	in >> magic;
	int w, h, maxval;
	if ((magic != "P6" && magic != "P5") || !headerNumber(in, w) || !headerNumber(in, h) || !headerNumber(in, maxval))
		return fail("not a binary PPM or PGM");
	// These limits also bound the buffers below: at most 4096 * 4096 * 3 = 50331648 bytes.
	if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || maxval != 255)
		return fail("not a picture of 8-bit channels up to 4096 pixels a side");
	// Exactly one byte separates the header from the pixels. Skipping white space here would
	// swallow a first channel value of 10 or 32.
	in.get();
	// Earlier failures leave the caller's picture as it was; from here a short file leaves it
	// resized and black.
	picture.width = w;
	picture.height = h;
	picture.rgb.assign((size_t)w * h * 3, 0);
	const size_t channels = magic == "P6" ? 3 : 1;
	std::vector<uint8_t> values((size_t)w * h * channels);
	if (!in.read((char *)values.data(), (std::streamsize)values.size()))
		return fail("ends before its pixels");
	// For a grey file, bytes 0, 1 and 2 all take value 0, bytes 3 to 5 value 1.
	for (size_t i = 0; i < picture.rgb.size(); ++i)
		picture.rgb[i] = values[channels == 3 ? i : i / 3];
	return true;
}

std::string firstDifference(const RGBPicture &got, const RGBPicture &want, int tolerance) {
	if (got.width != want.width || got.height != want.height || got.rgb.size() != want.rgb.size())
		return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " against " +
		       std::to_string(want.width) + "x" + std::to_string(want.height);
	for (size_t i = 0; i < got.rgb.size(); i += 3) {
		if (abs(got.rgb[i] - want.rgb[i]) <= tolerance && abs(got.rgb[i + 1] - want.rgb[i + 1]) <= tolerance &&
		    abs(got.rgb[i + 2] - want.rgb[i + 2]) <= tolerance)
			continue;
		// In a picture 320 wide, i = 963 is pixel 321, reported as "1,1".
		const size_t p = i / 3;
		char buf[96];
		snprintf(buf, sizeof(buf), "%d,%d: %d %d %d against %d %d %d", (int)(p % got.width), (int)(p / got.width),
		         got.rgb[i], got.rgb[i + 1], got.rgb[i + 2], want.rgb[i], want.rgb[i + 1], want.rgb[i + 2]);
		return buf;
	}
	return "";
}

RGBPicture cropped(const RGBPicture &p, int x, int y, int w, int h) {
	RGBPicture out;
	if (x < 0 || y < 0 || x + w > p.width || y + h > p.height)
		return out;
	out.width = w;
	out.height = h;
	for (int row = y; row < y + h; ++row) {
		const auto from = p.rgb.begin() + ((size_t)row * p.width + x) * 3;
		out.rgb.insert(out.rgb.end(), from, from + (size_t)w * 3);
	}
	return out;
}

RGBPicture unscaled(const RGBPicture &p, int width) {
	// The division rounds down: 640 against 320 gives 2, so output pixel (5, 3) is read from (10,
	// 6).
	const int s = width > 0 && p.width >= width ? p.width / width : 1;
	RGBPicture out;
	out.width = p.width / s;
	out.height = p.height / s;
	out.rgb.resize((size_t)out.width * out.height * 3);
	for (int y = 0; y < out.height; y++)
		for (int x = 0; x < out.width; x++)
			memcpy(&out.rgb[((size_t)y * out.width + x) * 3], &p.rgb[((size_t)(y * s) * p.width + x * s) * 3], 3);
	return out;
}

} // namespace QuarnTest
