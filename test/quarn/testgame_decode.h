// A small decoder of the room-image, costume and charset formats, for the writer's own round
// trips. It follows the formats' descriptions, not the writer's encoders, and shares nothing with
// the engine. Every read is bounded: running off the data is reported, not guessed.
#ifndef TEST_QUARN_TESTGAME_DECODE_H
#define TEST_QUARN_TESTGAME_DECODE_H

#include <cstdint>
#include <vector>

namespace testgame_decode {

typedef std::vector<uint8_t> Bytes;

class Reader {
public:
	// The data is borrowed, not copied, and must outlive the reader.
	Reader(const uint8_t *data, size_t size) : _d(data), _n(size) {}
	bool overrun() const { return _over; }
	size_t pos() const { return _pos; }
	uint8_t byte() {
		// Past the end every read gives 0 and sets a flag that is never cleared, so a caller can
		// decode on and ask overrun() later.
		if (_pos >= _n) {
			_over = true;
			return 0;
		}
		return _d[_pos++];
	}
	// Bits come least significant first; an n-bit value takes its first bit as bit 0.
	uint32_t bits(int n) {
		uint32_t v = 0;
		for (int i = 0; i < n; ++i) {
			// A byte is fetched only when a bit is needed, and leftover bits wait for the next
			// call: from 0xB4, bits(3) gives 4, then bits(4) gives 6. byte() passes over such
			// leftovers and takes the next whole byte.
			if (_left == 0) {
				_cur = byte();
				_left = 8;
			}
			v |= (uint32_t)(_cur & 1) << i;
			_cur >>= 1;
			--_left;
		}
		return v;
	}

private:
	const uint8_t *_d;
	size_t _n, _pos = 0;
	uint8_t _cur = 0;
	int _left = 0;
	bool _over = false;
};

// One strip of 8 x height pixels into dst (row by row, which holds the picture beneath). The
// answer is whether the mask of the strip is ORed; false with ok cleared on bad data.
inline bool decodeStrip(const uint8_t *src, size_t size, int height, uint8_t transparent, std::vector<uint8_t> &dst,
                        bool &ok) {
	ok = true;
	Reader r(src, size);
	// The first byte decides order, transparency and colour width: 36 is family 3, shift 6, so it
	// runs down the columns, leaves transparent pixels out and reads new colours of 6 bits.
	int codec = r.byte();
	int shift = codec % 10;
	size_t total = (size_t)8 * height;
	bool rowOrder = false, check = false, answer = false;
	int family = codec / 10;
	if (codec == 1 || codec == 149 || codec == 8 || codec == 9 || family == 2 || family == 4 || family >= 6)
		rowOrder = true;
	if (codec == 149 || codec == 8 || family == 3 || family == 4 || family == 8 || family == 12 || family == 14)
		check = true;
	// This follows from the codec byte alone and can be true even when ok ends up cleared, so look
	// at ok first.
	answer = check && codec != 149;
	size_t written = 0;
	auto put = [&](uint8_t c) {
		if (written >= total)
			return;
		// At height 16, pixel 18 lands at x 1, y 2 in column order, but at x 2, y 2 in row order.
		size_t x = rowOrder ? written % 8 : written / height;
		size_t y = rowOrder ? written / 8 : written % height;
		// A transparent pixel leaves dst as it was but still counts as written, or all later
		// pixels would shift.
		if (!(check && c == transparent))
			dst[y * 8 + x] = c;
		++written;
	};
	auto left = [&]() -> uint8_t {
		size_t x = written / height, y = written % height; // column order only
		// The first column has no neighbour in the strip, so a copy from the left is bad data
		// there.
		if (x == 0) {
			ok = false;
			return 0;
		}
		return dst[y * 8 + x - 1];
	};
	switch (codec) {
		case 1:
		case 149:
			while (written < total)
				put(r.byte());
			break;
		case 2:
			while (written < total) {
				int n = r.byte() + 1;
				uint8_t c = r.byte();
				for (int i = 0; i < n; ++i)
					put(c);
			}
			break;
		case 3: {
			int bank = 0;
			while (written < total) {
				// Nibbles 8, 2 choose bank 2; 1, 5 then draw three pixels of colour 37. Values 12
				// to 15 draw nothing.
				int v = (int)r.bits(4);
				if (v <= 3) {
					uint8_t c = (uint8_t)(bank * 16 + r.bits(4));
					for (int i = 0; i < v + 2; ++i)
						put(c);
				} else if (v <= 7) {
					for (int i = 0; i < v - 3; ++i)
						put((uint8_t)(bank * 16 + r.bits(4)));
				} else if (v <= 11) {
					bank = (int)r.bits(4);
				}
			}
			break;
		}
		case 4: {
			int n = r.byte();
			std::vector<uint8_t> dict;
			for (int i = 0; i < n; ++i)
				dict.push_back(r.byte());
			while (written < total) {
				int b = r.byte();
				// Values below the dictionary size are single pixels, the rest are runs: with n
				// 16, a 20 means five pixels.
				if (b < n) {
					put(dict[b]);
				} else {
					uint8_t c = r.byte();
					for (int i = 0; i < b - n + 1; ++i)
						put(c);
				}
			}
			break;
		}
		case 7: {
			uint8_t col = r.byte();
			int step = 1;
			while (written < total) {
				put(col);
				if (!r.bits(1))
					continue;
				if (!r.bits(1)) {
					// Flipping step lets the next code go back or go on: from 10, bits 1 0 give
					// 11; another 1 0 returns to 10, while 1 1 0 goes on to 12.
					col = (uint8_t)(col + step);
					step = -step;
				} else if (!r.bits(1)) {
					col = (uint8_t)(col - step);
				} else {
					col = (uint8_t)r.bits(8);
					step = 1;
				}
			}
			break;
		}
		case 8:
		case 9:
			while (written < total) {
				int a = r.byte();
				// 7 is four pixels of one colour, 6 is four pixels with a byte each.
				int count = a / 2 + 1;
				if (a & 1) {
					uint8_t c = r.byte();
					for (int i = 0; i < count; ++i)
						put(c);
				} else {
					// put() would drop the surplus pixels, but reading their bytes could still run
					// off the data.
					for (int i = 0; i < count && written < total; ++i)
						put(r.byte());
				}
			}
			break;
		case 10:
			while (written < total) {
				// 0x35 is three pixels of colour 5; 0xC4 0x12 draws 1, 2, 1, 2; 0x83 copies three
				// pixels from the column before. A count of 0 means that a further byte holds it.
				int b = r.byte();
				if (b < 0x80) {
					int count = b >> 4;
					if (!count)
						count = r.byte();
					for (int i = 0; i < count; ++i)
						put((uint8_t)(b & 15));
				} else if (b >= 0xC0) {
					int d = r.byte();
					int count = b & 0x3F;
					if (!count)
						count = r.byte();
					for (int i = 0; i < count; ++i)
						put((uint8_t)(i & 1 ? d & 15 : d >> 4));
				} else {
					int count = b & 0x3F;
					if (!count)
						count = r.byte();
					for (int i = 0; i < count && written < total; ++i)
						put(left());
				}
			}
			break;
		default:
			if ((family >= 1 && family <= 4) && shift >= 4 && shift <= 8) {
				uint8_t col = r.byte();
				int inc = -1;
				while (written < total) {
					put(col);
					if (!r.bits(1))
						continue;
					if (!r.bits(1)) {
						col = (uint8_t)r.bits(shift);
						inc = -1;
					} else if (!r.bits(1)) {
						// From colour 5 with inc -1, bits 1 1 0 give 4, 1 1 1 turns round to 5,
						// and another 1 1 0 gives 6.
						col = (uint8_t)(col + inc);
					} else {
						inc = -inc;
						col = (uint8_t)(col + inc);
					}
				}
			} else if ((family == 6 || family == 8 || family == 10 || family == 12) && shift >= 4 && shift <= 8) {
				uint8_t col = r.byte();
				bool repeat = false;
				int count = 0;
				while (written < total) {
					put(col);
					if (repeat) {
						if (--count == 0)
							repeat = false;
						continue;
					}
					if (!r.bits(1))
						continue;
					if (!r.bits(1)) {
						col = (uint8_t)r.bits(shift);
						continue;
					}
					int v = (int)r.bits(3);
					// A 4 would change nothing, so it marks a run instead. A length of 5 sets
					// count to 4: four pixels that read no bits, then a fifth after which codes
					// are read again.
					if (v != 4) {
						col = (uint8_t)(col + v - 4);
					} else {
						repeat = true;
						count = (int)r.bits(8) - 1;
					}
				}
			} else if ((codec >= 134 && codec <= 138) || (codec >= 143 && codec <= 148)) {
				// The table has no 0, since a single 0 bit already keeps the colour.
				static const int d[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
				uint8_t col = r.byte();
				while (written < total) {
					put(col);
					// Reading a code after the last pixel could report an overrun on data that
					// ends right there.
					if (written == total)
						break;
					if (!r.bits(1))
						continue;
					if (!r.bits(1))
						col = (uint8_t)r.bits(shift);
					else
						col = (uint8_t)(col + d[r.bits(3)]);
				}
			} else {
				ok = false;
			}
	}
	// By now dst may be partly drawn, even though the strip is reported as bad.
	if (r.overrun())
		ok = false;
	return answer;
}

// One z-plane strip: height mask bytes.
inline bool decodeMaskStrip(const uint8_t *src, size_t size, int height, std::vector<uint8_t> &rows) {
	Reader r(src, size);
	rows.assign(height, 0);
	int y = 0;
	while (y < height) {
		int b = r.byte();
		// 0x85 0xFF fills five rows with 0xFF, while 0x03 takes three separate bytes. A count of 0
		// stands for 256, cut off at height.
		int n = b & 0x7F;
		if (b & 0x80) {
			uint8_t v = r.byte();
			for (int i = 0; i < (n ? n : 256) && y < height; ++i)
				rows[y++] = v;
		} else {
			for (int i = 0; i < (b ? b : 256) && y < height; ++i)
				rows[y++] = r.byte();
		}
		if (r.overrun())
			return false;
	}
	return !r.overrun();
}

// A cel of a classic costume: column by column runs; returns width x height colour numbers.
inline bool decodeCel(const uint8_t *src, size_t size, int width, int height, int colours, std::vector<uint8_t> &px) {
	Reader r(src, size);
	int shift = colours == 32 ? 3 : 4, mask = colours == 32 ? 7 : 15;
	px.assign((size_t)width * height, 0);
	size_t total = (size_t)width * height, i = 0;
	while (i < total) {
		// With 16 colours 0x53 is colour 5 for three pixels, with 32 it is colour 10 for three.
		// Low bits of 0 put the length in the next byte.
		int b = r.byte();
		int n = b & mask;
		if (!n)
			n = r.byte();
		// i runs down the columns while px is stored by rows: at height 4, i 6 is column 1, row 2.
		for (int k = 0; k < n && i < total; ++k, ++i)
			px[(i % height) * width + i / height] = (uint8_t)(b >> shift);
		// Needed in every round: past the end the zeros read give runs of length 0, and the loop
		// would never finish.
		if (r.overrun())
			return false;
	}
	return true;
}

} // namespace testgame_decode

#endif
