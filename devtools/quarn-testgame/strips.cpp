/*
 * Encodes strips 8 pixels wide in the numbered codecs, and mask strips of one byte a row.
 * encodeStrip takes the pixel order and colour limit from codecInfo, lays the pixels out in that
 * order, writes the codec byte and passes them to the encoder for that codec, which appends to the
 * same output. The encoders work greedily from the current position. Those that write bit codes go
 * through BitWriter, whose finish has to come last or the final partial byte is lost.
 */
#include "strips.h"

namespace testgame {

namespace {

// Bit streams are written least significant bit first, values too.
class BitWriter {
public:
	explicit BitWriter(Bytes &out) : _out(out) {}
	void put(uint32_t value, int bits) {
		// The lowest bit goes out first: put(3, 3) writes 1, 1, 0.
		for (int i = 0; i < bits; ++i) {
			_acc |= ((value >> i) & 1) << _n;
			if (++_n == 8) {
				_out.push_back((uint8_t)_acc);
				_acc = 0;
				_n = 0;
			}
		}
	}
	// Flushes the last byte and adds zero bytes, so that decoders reading ahead (or reading the
	// code after the last pixel) stay inside the strip.
	void finish(int padding) {
		if (_n)
			_out.push_back((uint8_t)_acc);
		_acc = 0;
		_n = 0;
		for (int i = 0; i < padding; ++i)
			_out.push_back(0);
	}

private:
	Bytes &_out;
	uint32_t _acc = 0;
	int _n = 0;
};

// Counts the pixel at i itself, so the answer is at least 1 and i must lie inside the strip.
size_t runLength(const std::vector<uint8_t> &s, size_t i, size_t cap) {
	size_t n = 1;
	while (i + n < s.size() && s[i + n] == s[i] && n < cap)
		++n;
	return n;
}

// Literal pixels up to a cap, stopping before a pair of equal pixels that a run serves better.
size_t literalLength(const std::vector<uint8_t> &s, size_t i, size_t cap) {
	// From the 5 in 5 6 7 7 this gives 2, leaving both 7s to a run. The first pixel is taken
	// unchecked, as callers try a run before they come here.
	size_t n = 1;
	while (n < cap && i + n < s.size() && !(i + n + 1 < s.size() && s[i + n + 1] == s[i + n]))
		++n;
	return n;
}

void rawStrip(const std::vector<uint8_t> &s, Bytes &out) {
	out.insert(out.end(), s.begin(), s.end());
}

void runPairs(const std::vector<uint8_t> &s, Bytes &out) {
	for (size_t i = 0; i < s.size();) {
		size_t n = runLength(s, i, 256);
		// Stored less one, so that a run of 256 fits the byte.
		out.push_back((uint8_t)(n - 1));
		out.push_back(s[i]);
		i += n;
	}
}

// Writes 4-bit codes: 0 to 3 repeat a colour 2 to 5 times, 4 to 7 announce 1 to 4 literals, and 8
// sets the bank, the high half of the colours that follow. Three pixels of 0x25 from bank 0 give
// the nibbles 8, 2, 1, 5, which are the bytes 0x28 and 0x51.
void nibbleRuns(const std::vector<uint8_t> &s, Bytes &out) {
	BitWriter w(out);
	int bank = 0;
	for (size_t i = 0; i < s.size();) {
		if (s[i] >> 4 != bank) {
			bank = s[i] >> 4;
			w.put(8, 4);
			w.put(bank, 4);
		}
		size_t run = runLength(s, i, 5);
		if (run >= 2) {
			w.put((uint32_t)run - 2, 4);
			w.put(s[i] & 15, 4);
			i += run;
			continue;
		}
		// Literals carry only low halves, so they have to stop where the bank changes.
		size_t n = 1;
		while (n < 4 && i + n < s.size() && s[i + n] >> 4 == bank &&
		       !(i + n + 1 < s.size() && s[i + n + 1] == s[i + n]))
			++n;
		w.put(4 + (uint32_t)n - 1, 4);
		for (size_t k = 0; k < n; ++k)
			w.put(s[i + k] & 15, 4);
		i += n;
	}
	w.finish(1);
}

void dictionaryRuns(const std::vector<uint8_t> &s, Bytes &out) {
	// A dictionary of at most 128 colours leaves runs of up to 128 pixels.
	int slot[256];
	for (int &v : slot)
		v = -1;
	std::vector<uint8_t> dict;
	for (uint8_t c : s)
		if (slot[c] < 0 && dict.size() < 128) {
			slot[c] = (int)dict.size();
			dict.push_back(c);
		}
	size_t n = dict.size();
	out.push_back((uint8_t)n);
	out.insert(out.end(), dict.begin(), dict.end());
	// Codes below n are single pixels from the dictionary; code n + run - 1 is a run, followed by
	// its colour. With 10 dictionary colours a run of 5 is code 14, and the cap of 256 - n keeps
	// the largest code at 255. A single colour that found no slot is written as a run of 1.
	for (size_t i = 0; i < s.size();) {
		size_t run = runLength(s, i, 256 - n);
		if (run == 1 && slot[s[i]] >= 0) {
			out.push_back((uint8_t)slot[s[i]]);
		} else {
			out.push_back((uint8_t)(n + run - 1));
			out.push_back(s[i]);
		}
		i += run;
	}
}

// Codes each pixel by its change from the last: 0 for none, 1 0 for a move by step, 1 1 0 for a
// move against it, 1 1 1 for a new 8-bit colour. The first move also turns the step, so 5 6 5 6
// costs two bits a change.
void deltaBits(const std::vector<uint8_t> &s, Bytes &out) {
	out.push_back(s[0]);
	BitWriter w(out);
	uint8_t col = s[0];
	int step = 1;
	for (size_t i = 0; i < s.size(); ++i) {
		// After the last pixel the target is the colour itself, which writes one more 0 code.
		uint8_t target = i + 1 < s.size() ? s[i + 1] : col;
		if (target == col) {
			w.put(0, 1);
		} else if (target == (uint8_t)(col + step)) {
			w.put(1, 2);
			step = -step;
		} else if (target == (uint8_t)(col - step)) {
			w.put(3, 3);
		} else {
			w.put(7, 3);
			w.put(target, 8);
			step = 1;
		}
		col = target;
	}
	w.finish(2);
}

void threeDoRuns(const std::vector<uint8_t> &s, Bytes &out) {
	for (size_t i = 0; i < s.size();) {
		size_t run = runLength(s, i, 128);
		if (run >= 2) {
			// The low bit tells a run (1) from literals (0), with the count less one above it: a
			// run of 3 is 5, three literals are 4.
			out.push_back((uint8_t)(((run - 1) << 1) | 1));
			out.push_back(s[i]);
			i += run;
			continue;
		}
		size_t n = literalLength(s, i, 128);
		out.push_back((uint8_t)((n - 1) << 1));
		out.insert(out.end(), s.begin() + i, s.begin() + i + n);
		i += n;
	}
}

// Column order: the pixel to the left of position i is one column (height pixels) back.
void sixteenColourRuns(const std::vector<uint8_t> &s, int height, Bytes &out) {
	size_t h = (size_t)height;
	for (size_t i = 0; i < s.size();) {
		size_t run = runLength(s, i, 255);
		size_t left = 0;
		// The division keeps the first column out, as it has no column to its left. A copy may run
		// on from one column into the next.
		while (i + left < s.size() && (i + left) / h >= 1 && s[i + left] == s[i + left - h] && left < 255)
			++left;
		size_t alt = 0;
		// Alternation needs two different colours to start with; equal ones are a plain run.
		if (i + 1 < s.size() && s[i + 1] != s[i])
			while (i + alt < s.size() && s[i + alt] == s[i + (alt & 1)] && alt < 255)
				++alt;
		// The longest of the three wins, and on a tie the run goes before the copy and the copy
		// before the alternation.
		if (run >= left && run >= alt) {
			// A run of 3 in colour 5 is the single byte 0x35. Longer runs leave the count bits 0
			// and put the count in a second byte, as the other two kinds do above 63.
			if (run <= 7) {
				out.push_back((uint8_t)((run << 4) | s[i]));
			} else {
				out.push_back(s[i]);
				out.push_back((uint8_t)run);
			}
			i += run;
		} else if (left >= alt) {
			if (left <= 63) {
				out.push_back((uint8_t)(0x80 | left));
			} else {
				out.push_back(0x80);
				out.push_back((uint8_t)left);
			}
			i += left;
		} else {
			uint8_t d = (uint8_t)((s[i] << 4) | s[i + 1]);
			if (alt <= 63) {
				out.push_back((uint8_t)(0xC0 | alt));
				out.push_back(d);
			} else {
				out.push_back(0xC0);
				out.push_back(d);
				out.push_back((uint8_t)alt);
			}
			i += alt;
		}
	}
}

// Unlike deltaBits, a move by inc leaves inc as it is, and a move the other way turns it. Going 5,
// 4, 3, 4 writes 1 1 0, 1 1 0, 1 1 1. A new colour takes shift bits and sets inc back to -1, which
// must match the decoder's state.
void basicBits(const std::vector<uint8_t> &s, int shift, Bytes &out) {
	out.push_back(s[0]);
	BitWriter w(out);
	uint8_t col = s[0];
	int inc = -1;
	for (size_t i = 0; i < s.size(); ++i) {
		uint8_t target = i + 1 < s.size() ? s[i + 1] : col;
		if (target == col) {
			w.put(0, 1);
		} else if (target == (uint8_t)(col + inc)) {
			w.put(3, 3); // 1 1 0
		} else if (target == (uint8_t)(col - inc)) {
			w.put(7, 3); // 1 1 1: the increment turns first
			inc = -inc;
		} else {
			w.put(1, 2); // 1 0
			w.put(target, shift);
			inc = -1;
		}
		col = target;
	}
	w.finish(3);
}

// A repeat costs 13 bits; below this many equal pixels single 0 bits are shorter.
const size_t kMajMinRepeat = 14;

void majorMinorBits(const std::vector<uint8_t> &s, int shift, Bytes &out) {
	out.push_back(s[0]);
	BitWriter w(out);
	uint8_t col = s[0];
	size_t i = 0;
	while (i + 1 < s.size()) {
		// Further pixels equal to the current one, without that pixel itself.
		size_t same = runLength(s, i, 256) - 1;
		if (same >= kMajMinRepeat) {
			// The decoder paints `same` further pixels, then reads the next code after the last.
			same = same > 255 ? 255 : same;
			w.put(3, 2);
			w.put(4, 3);
			w.put((uint32_t)same, 8);
			// Lands on the last pixel of the run, whose colour is still col.
			i += same;
			continue;
		}
		uint8_t target = s[i + 1];
		uint8_t d = (uint8_t)(target - col);
		if (target == col) {
			w.put(0, 1);
		} else if (d <= 3 || d >= 252) {
			w.put(3, 2);
			// Changes of +1 to +3 become 5 to 7, and -4 to -1 (252 to 255 as a byte) become 0 to
			// 3. Code 4 would be no change, which is why it is free to mark the repeat above.
			w.put(d <= 3 ? d + 4 : d - 252, 3);
		} else {
			w.put(1, 2);
			w.put(target, shift);
		}
		col = target;
		++i;
	}
	w.put(0, 1); // the code read after the last pixel
	w.finish(3);
}

void heDeltaBits(const std::vector<uint8_t> &s, int shift, Bytes &out) {
	out.push_back(s[0]);
	BitWriter w(out);
	uint8_t col = s[0];
	for (size_t i = 0; i + 1 < s.size(); ++i) {
		uint8_t target = s[i + 1];
		uint8_t d = (uint8_t)(target - col);
		if (target == col) {
			w.put(0, 1);
		} else if ((d >= 1 && d <= 4) || d >= 252) {
			w.put(3, 2);
			// There is no repeat code here, so all eight values are changes: +1 to +4 become 4 to
			// 7, and -4 to -1 become 0 to 3.
			w.put(d <= 4 ? d + 3 : d - 252, 3);
		} else {
			w.put(1, 2);
			w.put(target, shift);
		}
		col = target;
	}
	w.finish(3); // the first 24 bits are read at once
}

} // namespace

CodecInfo codecInfo(int codec) {
	CodecInfo c;
	int family = codec / 10, shift = codec % 10;
	auto bits = [&](StripOrder order, bool transparent, int lo) {
		// A last digit outside the range returns early and leaves the codec unknown.
		if (shift < lo || shift > 8)
			return;
		c.known = true;
		c.order = order;
		c.checksTransparency = c.answersTransparent = transparent;
		c.colours = 1 << shift;
	};
	// Codecs with a meaning of their own are settled before the split into tens and units, which
	// would read 10 as family 1 with 0 bits and 149 as family 14 with 9.
	switch (codec) {
		case 1:
		case 149:
			c.known = true;
			c.order = kRowOrder;
			c.checksTransparency = codec == 149;
			return c;
		case 2:
		case 3:
		case 4:
		case 7:
			c.known = true;
			return c;
		case 8:
		case 9:
			c.known = true;
			c.order = kRowOrder;
			c.checksTransparency = c.answersTransparent = codec == 8;
			return c;
		case 10:
			c.known = true;
			c.colours = 16;
			return c;
		default:
			break;
	}
	switch (family) {
		case 1:
			bits(kColumnOrder, false, 4);
			break;
		case 2:
			bits(kRowOrder, false, 4);
			break;
		case 3:
			bits(kColumnOrder, true, 4);
			break;
		case 4:
			bits(kRowOrder, true, 4);
			break;
		case 6:
		case 10:
			bits(kRowOrder, false, 4);
			break;
		case 8:
		case 12:
			bits(kRowOrder, true, 4);
			break;
		case 13:
			bits(kRowOrder, false, 4);
			break;
		case 14:
			bits(kRowOrder, true, 3);
			break;
		default:
			break;
	}
	return c;
}

bool encodeStrip(int codec, const uint8_t *pixels, int height, Bytes &out, std::string &error) {
	CodecInfo info = codecInfo(codec);
	if (!info.known) {
		error = "no strip codec " + std::to_string(codec);
		return false;
	}
	if (height < 1) {
		error = "a strip has at least one row";
		return false;
	}
	std::vector<uint8_t> s((size_t)8 * height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < 8; ++x) {
			uint8_t c = pixels[y * 8 + x];
			if (c >= info.colours) {
				error = "colour " + std::to_string(c) + " at " + std::to_string(x) + "," + std::to_string(y) +
				        " of the strip does not fit codec " + std::to_string(codec) + ", which holds colours below " +
				        std::to_string(info.colours);
				return false;
			}
			// In a strip 16 high, the pixel at x 2, y 3 goes to 26 in row order and to 35 in
			// column order.
			s[info.order == kRowOrder ? (size_t)y * 8 + x : (size_t)x * height + y] = c;
		}
	// Written after all the checks, so a refused strip leaves out unchanged.
	out.push_back((uint8_t)codec);
	int shift = codec % 10;
	switch (codec) {
		case 1:
		case 149:
			rawStrip(s, out);
			return true;
		case 2:
			runPairs(s, out);
			return true;
		case 3:
			nibbleRuns(s, out);
			return true;
		case 4:
			dictionaryRuns(s, out);
			return true;
		case 7:
			deltaBits(s, out);
			return true;
		case 8:
		case 9:
			threeDoRuns(s, out);
			return true;
		case 10:
			sixteenColourRuns(s, height, out);
			return true;
		default:
			break;
	}
	// codecInfo has already refused numbers between the families, such as 50 to 59, so these plain
	// limits are enough.
	if (codec < 50)
		basicBits(s, shift, out);
	else if (codec < 130)
		majorMinorBits(s, shift, out);
	else
		heDeltaBits(s, shift, out);
	return true;
}

bool encodeSixteenColourStrip(const uint8_t *pixels, int height, Bytes &out, std::string &error) {
	// Checked here first so that the message speaks of the game's colours and not of codec 10.
	for (int i = 0; i < 8 * height; ++i)
		if (pixels[i] >= 16) {
			error = "colour " + std::to_string(pixels[i]) + " at " + std::to_string(i % 8) + "," +
			        std::to_string(i / 8) + " of the strip is not one of a 16-colour game's";
			return false;
		}
	// Codec 10's runs, less the codec byte.
	const size_t start = out.size();
	if (!encodeStrip(10, pixels, height, out, error))
		return false;
	// out may hold earlier strips, so the codec byte sits at start and not at the front.
	out.erase(out.begin() + (ptrdiff_t)start);
	return true;
}

void encodeMaskStrip(const uint8_t *rows, int height, Bytes &out) {
	std::vector<uint8_t> s(rows, rows + height);
	for (size_t i = 0; i < s.size();) {
		size_t run = runLength(s, i, s.size());
		if (run >= 2) {
			// Count 0 stands for 256: a whole 256-row run, or a long run that the strip's end cuts.
			if (run >= 256 || (i + run == s.size() && run >= 128)) {
				out.push_back(0x80);
				out.push_back(s[i]);
				i += run >= 256 ? 256 : run;
			} else {
				// A 200-row run with other rows after it becomes 127 and then 73; one that ends
				// the strip is a single count of 0.
				size_t n = run > 127 ? 127 : run;
				out.push_back((uint8_t)(0x80 | n));
				out.push_back(s[i]);
				i += n;
			}
			continue;
		}
		size_t n = literalLength(s, i, 127);
		out.push_back((uint8_t)n);
		out.insert(out.end(), s.begin() + i, s.begin() + i + n);
		i += n;
	}
}

// Writes no codec byte and checks no colours: the pixels must not be empty, and each has to fit in
// shift bits.
void majorMinorPixels(const std::vector<uint8_t> &pixels, int shift, Bytes &out) {
	majorMinorBits(pixels, shift, out);
}

} // namespace testgame
