/*
 * Turns picture sources into one byte a pixel, from Netpbm data (readNetpbm) or from rows of
 * characters (parseRows). Both fill a Picture and answer false with a message on bad input, by
 * which time the Picture may be partly filled. PPM data leaves only RGB triples behind, so
 * Picture::at has no pixels to read until mapToPalette has looked the colours up. safeRelativePath
 * stands apart and judges a file name by its text, without touching the disk.
 */
#include "picture.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace testgame {

namespace {

// Test pictures are small; this keeps a damaged header from asking for gigabytes.
const long kMaxPixels = 1 << 22;

// A cursor over the file's bytes that starts behind the two-byte magic, so the data must hold at
// least two bytes; readNetpbm checks that first. It keeps a reference, so the data has to outlive
// it.
class NetpbmReader {
public:
	explicit NetpbmReader(const std::vector<uint8_t> &d) : _d(d) {}

	// The next header number, after blanks and '#' comments.
	bool number(long &v) {
		// Loops because a comment may be followed by more blanks and further comments.
		for (;;) {
			while (_pos < _d.size() && isspace(_d[_pos]))
				++_pos;
			if (_pos < _d.size() && _d[_pos] == '#') {
				while (_pos < _d.size() && _d[_pos] != '\n')
					++_pos;
				continue;
			}
			break;
		}
		if (_pos >= _d.size() || !isdigit(_d[_pos]))
			return false;
		v = 0;
		while (_pos < _d.size() && isdigit(_d[_pos])) {
			v = v * 10 + (_d[_pos++] - '0');
			// The limit, tested after each digit, keeps the next multiplication by ten within even
			// a 32-bit long.
			if (v > 1 << 24)
				return false;
		}
		return true;
	}
	// PBM plain rows may run their digits together.
	bool bit(long &v) {
		while (_pos < _d.size() && (isspace(_d[_pos]) || _d[_pos] == '#')) {
			if (_d[_pos] == '#')
				while (_pos < _d.size() && _d[_pos] != '\n')
					++_pos;
			else
				++_pos;
		}
		if (_pos >= _d.size() || (_d[_pos] != '0' && _d[_pos] != '1'))
			return false;
		// One digit is one pixel, so "1011" gives four.
		v = _d[_pos++] - '0';
		return true;
	}
	// The single blank that ends a binary header.
	bool binaryStart() {
		if (_pos >= _d.size() || !isspace(_d[_pos]))
			return false;
		// Exactly one blank is passed over: the next byte may be a pixel whose value happens to be
		// that of a blank, such as 10 or 32.
		++_pos;
		return true;
	}
	size_t left() const { return _d.size() - _pos; }
	// Has no bounds check; readNetpbm compares left() with the bytes it needs before calling it.
	uint8_t byte() { return _d[_pos++]; }

private:
	const std::vector<uint8_t> &_d;
	size_t _pos = 2;
};

} // namespace

bool readNetpbm(const std::vector<uint8_t> &data, Picture &pic, std::string &error) {
	if (data.size() < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') {
		error = "not a PBM, PGM or PPM file";
		return false;
	}
	int kind = data[1] - '0';
	NetpbmReader r(data);
	long w, h, maxval = 1;
	// The bitmap kinds, 1 and 4, have no maximum in their header, so maxval stays 1 for them.
	if (!r.number(w) || !r.number(h) || (kind != 1 && kind != 4 && !r.number(maxval))) {
		error = "bad Netpbm header";
		return false;
	}
	if (w < 1 || h < 1 || w * h > kMaxPixels) {
		error = "the picture's size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range";
		return false;
	}
	if (maxval < 1 || maxval > 255) {
		error = "only 8-bit Netpbm files are read";
		return false;
	}
	pic.width = (int)w;
	pic.height = (int)h;
	pic.isRgb = kind == 3 || kind == 6;
	size_t n = (size_t)w * h;
	std::vector<uint8_t> &out = pic.isRgb ? pic.rgb : pic.pixels;
	out.clear();
	// For grey and bit pictures this makes the n zeros that the P4 branch then fills by index; for
	// RGB it empties the pixels until they are mapped.
	pic.pixels.assign(pic.isRgb ? 0 : n, 0);
	if (kind >= 4 && !r.binaryStart()) {
		error = "bad Netpbm header";
		return false;
	}
	if (kind == 4) {
		// Each P4 row starts on a new byte: a row 10 pixels wide takes 2 bytes, and the last 6
		// bits are ignored. The leftmost pixel is the highest bit.
		size_t rowBytes = ((size_t)w + 7) / 8;
		if (r.left() < rowBytes * h) {
			error = "the picture's data is cut short";
			return false;
		}
		for (long y = 0; y < h; ++y) {
			std::vector<uint8_t> row(rowBytes);
			for (uint8_t &b : row)
				b = r.byte();
			for (long x = 0; x < w; ++x)
				pic.pixels[(size_t)y * w + x] = (row[x / 8] >> (7 - x % 8)) & 1;
		}
		return true;
	}
	size_t values = n * (pic.isRgb ? 3 : 1);
	if (kind >= 5) {
		if (r.left() < values) {
			error = "the picture's data is cut short";
			return false;
		}
		out.resize(values);
		for (size_t i = 0; i < values; ++i)
			out[i] = r.byte();
		return true;
	}
	out.resize(values);
	for (size_t i = 0; i < values; ++i) {
		long v;
		// v is compared only after a successful read, and as maxval is at most 255 the value fits
		// its byte.
		if (!(kind == 1 ? r.bit(v) : r.number(v)) || v > maxval) {
			error = "bad value in the picture's data";
			return false;
		}
		out[i] = (uint8_t)v;
	}
	return true;
}

bool parseRows(const std::string &body, const std::string &key, Picture &pic, std::string &error) {
	std::map<char, int> k;
	for (int i = 0; i < 16; ++i) {
		k["0123456789abcdef"[i]] = i;
		k["0123456789ABCDEF"[i]] = i;
	}
	k['.'] = 0;
	size_t i = 0;
	while (i < key.size()) {
		while (i < key.size() && key[i] == ' ')
			++i;
		if (i >= key.size())
			break;
		// At least one character must follow the '=', so "X=" at the end of the key is refused.
		if (i + 2 >= key.size() || key[i + 1] != '=') {
			error = "a key is 'c=N' pairs";
			return false;
		}
		char c = key[i];
		i += 2;
		int v = 0, digits = 0;
		// Stopping after four digits keeps v small; a fifth digit is then refused below because it
		// is not a blank.
		while (i < key.size() && isdigit((unsigned char)key[i]) && digits < 4) {
			v = v * 10 + (key[i++] - '0');
			++digits;
		}
		if (!digits || v > 255 || (i < key.size() && key[i] != ' ')) {
			error = std::string("the key of '") + c + "' is not a number from 0 to 255";
			return false;
		}
		// Overwrites an earlier meaning, so a key can also redefine '.' or a hex digit.
		k[c] = v;
	}
	pic.width = pic.height = 0;
	pic.pixels.clear();
	pic.isRgb = false;
	std::string row;
	// Runs one step past the end, where a made-up newline closes a last row that has none.
	for (size_t p = 0; p <= body.size(); ++p) {
		char c = p < body.size() ? body[p] : '\n';
		if (c == '\n') {
			if (!row.empty()) {
				if (pic.height && (int)row.size() != pic.width) {
					error = "row " + std::to_string(pic.height + 1) + " has " + std::to_string(row.size()) +
					        " pixels, the first has " + std::to_string(pic.width);
					return false;
				}
				pic.width = (int)row.size();
				for (char d : row) {
					auto it = k.find(d);
					if (it == k.end()) {
						error = std::string("the character '") + d + "' is not in the key";
						return false;
					}
					pic.pixels.push_back((uint8_t)it->second);
				}
				++pic.height;
				if ((long)pic.pixels.size() > kMaxPixels) {
					error = "the picture is too large";
					return false;
				}
			}
			row.clear();
		} else if (!isspace((unsigned char)c)) {
			row += c;
		}
	}
	if (!pic.height) {
		error = "the picture has no rows";
		return false;
	}
	return true;
}

bool mapToPalette(Picture &pic, const std::vector<uint8_t> &palette, std::string &error) {
	// Other pictures already hold their colour numbers. For RGB the triples are kept, so the
	// picture can be mapped again to another palette.
	if (!pic.isRgb)
		return true;
	std::map<uint32_t, int> first;
	for (size_t i = 0; i + 2 < palette.size() && i / 3 < 256; i += 3) {
		uint32_t c = (palette[i] << 16) | (palette[i + 1] << 8) | palette[i + 2];
		// emplace keeps an existing entry: of equal colours at 3 and 9, pixels get 3.
		first.emplace(c, (int)(i / 3));
	}
	pic.pixels.assign((size_t)pic.width * pic.height, 0);
	for (size_t p = 0; p < pic.pixels.size(); ++p) {
		uint32_t c = (pic.rgb[3 * p] << 16) | (pic.rgb[3 * p + 1] << 8) | pic.rgb[3 * p + 2];
		auto it = first.find(c);
		if (it == first.end()) {
			char buf[96];
			snprintf(buf, sizeof(buf), "the colour #%06X at %d,%d is not in the room's palette", (unsigned)c,
			         (int)(p % pic.width), (int)(p / pic.width));
			error = buf;
			return false;
		}
		pic.pixels[p] = (uint8_t)it->second;
	}
	return true;
}

bool safeRelativePath(const std::string &path) {
	if (path.empty() || path[0] == '/' || path.size() > 200)
		return false;
	size_t start = 0;
	// The <= matters: after a trailing slash start equals the size, and the empty part found there
	// refuses "a/" just as "a//b" is refused.
	while (start <= path.size()) {
		size_t slash = path.find('/', start);
		std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
		if (part.empty() || part == "." || part == "..")
			return false;
		for (char c : part)
			if (!isalnum((unsigned char)c) && c != '.' && c != '_' && c != '-')
				return false;
		if (slash == std::string::npos)
			break;
		start = slash + 1;
	}
	return true;
}

} // namespace testgame
