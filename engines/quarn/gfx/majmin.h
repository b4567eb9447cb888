#ifndef ENGINES_QUARN_GFX_MAJMIN_H
#define ENGINES_QUARN_GFX_MAJMIN_H

// The major/minor bit-stream decoder of the strip codecs and of costume codec 16: a colour
// that each code keeps, replaces, nudges by -4 to +3, or repeats for a counted run.

#include "engines/quarn/gfx/strip_bit_reader.h"

#include <cstring>

namespace Quarn {

class MajMinBitReader {
public:
	// The stream at src: its first byte is the colour, the codes follow.
	void setup(byte shift, const byte *src, const byte *end) {
		_st = State();
		_st.shift = shift;
		_missingColour = src >= end;
		_st.colour = _missingColour ? 0 : src[0];
		_st.bits.reset(_missingColour ? end : src + 1, end);
	}

	// The colour of the next pixel.
	byte colour() const { return _st.colour; }

	// Stores count colours stride bytes apart (none without a buffer), each followed by its
	// code.
	void decodeLine(byte *buffer, int count, int stride) {
		decode(count, [&](byte colour, int n) {
			if (!buffer)
				return;
			if (stride == 1 && n > 1) {
				memset(buffer, colour, (size_t)n);
				buffer += n;
				return;
			}
			for (; n > 0; --n, buffer += stride)
				*buffer = colour;
		});
	}
	// The same for an output that takes runs: out(colour, n) for n pixels of one colour. A
	// colour with the keeps after it, and a repeat, is one run.
	// Inlined into its caller, so that what out keeps (decodeLine's place in the buffer) lives
	// in registers too.
	template<class Out>
	inline __attribute__((always_inline)) void decode(int count, Out &&out) {
		// The state in locals for the loop: kept in the object, the stores of out (which may
		// alias anything) made the compiler reload it at every pixel.
		State st = _st;
		for (int i = 0; i < count;) {
			int k = count - i;
			if (st.run > 0 && st.run < k)
				k = st.run;
			out(st.colour, k);
			i += k;
			if (st.run > 0 && (st.run -= k) == 0)
				code(st);
		}
		_st = st;
	}
	void skip(int count) {
		if (count > 0)
			decode(count, [](byte, int) {});
	}

	// Whether the stream ran out before the pixels asked of it.
	bool overrun() const { return _missingColour || _st.bits.overrun(); }

private:
	struct State {
		StripBitReader bits;
		// Pixels of the colour still to go before the next code; 0 holds the colour to the end.
		int32 run = 1;
		byte colour = 0;
		byte shift = 0;
	};

	// 0 keeps the colour, 1 0 reads one, 1 1 and three bits v move it by v - 4, or with v = 4
	// repeat it for the next 8 bits, less one, pixels before the next code.
	// Inlined, so that the state stays in the decode loop's registers.
	static inline __attribute__((always_inline)) void code(State &st) {
		StripBitReader &bits = st.bits;
		bits.need(48);
		const uint64 w = bits.window();
		if (w & 1) {
			int used;
			if (!(w & 2)) {
				if (st.shift > 14) {
					bits.consume(2);
					st.colour = (byte)bits.bits(st.shift);
					st.run = 1 + keeps(bits);
					return;
				}
				// Straight from the window, which holds the code and 32 bits after it.
				used = 2 + st.shift;
				st.colour = (byte)((w >> 2) & ((1u << st.shift) - 1));
			} else {
				used = 5;
				const int v = (int)(w >> 2) & 7;
				if (v == 4) {
					bits.consume(5);
					// A repeat of 0 or 1 never runs out.
					const int32 n = (int32)bits.bits(8);
					st.run = n >= 2 ? n : 0;
					return;
				}
				st.colour = (byte)(st.colour + v - 4);
			}
			// The keeps after a new colour lengthen its run, one run for the output. While the
			// window is all data they are counted in it: the 1 bit at 32 stops the count where a
			// longer run goes on below.
			if (bits.allReal()) {
				const uint32 zeros = (uint32)__builtin_ctzll((w >> used) | (1ull << 32));
				bits.consume(used + (int)zeros);
				st.run = 1 + (int32)zeros + (zeros == 32 ? keeps(bits) : 0);
				return;
			}
			bits.consume(used);
			st.run = 1 + keeps(bits);
			return;
		}
		if (const int32 zeros = keeps(bits)) {
			st.run = zeros;
			return;
		}
		// A 0 past the end of the data keeps the colour too, one pixel at a time.
		bits.consume(1);
		st.run = 1;
	}

	// Consumes the 0 codes that come next, counting only bits of the data; how many.
	static inline __attribute__((always_inline)) int32 keeps(StripBitReader &bits) {
		int32 n = 0;
		for (;;) {
			bits.need(32);
			const uint32 z = bits.allReal() ? (uint32)__builtin_ctzll(bits.window() | (1ull << 32)) : bits.zeroRun(32);
			bits.consume((int)z);
			n += (int32)z;
			if (z < 32 || n >= (1 << 30))
				return n;
		}
	}

	State _st;
	bool _missingColour = false;
};
} // namespace Quarn

#endif
