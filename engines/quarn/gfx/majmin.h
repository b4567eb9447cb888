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
	// repeat, and a run of 0 codes, is one run.
	// Inlined into its caller, so that what out keeps (decodeLine's place in the buffer) lives
	// in registers too.
	template<class Out>
	inline __attribute__((always_inline)) void decode(int count, Out &&out) {
		// The state in locals for the loop: kept in the object, the stores of out (which may
		// alias anything) made the compiler reload it at every pixel.
		State st = _st;
		for (int i = 0; i < count;) {
			if (st.repeatMode) {
				// A count of 0 or below never runs out: the colour holds to the end.
				int k = count - i;
				if (st.repeatCount > 0 && st.repeatCount < k)
					k = st.repeatCount;
				out(st.colour, k);
				i += k;
				if (st.repeatCount > 0 && (st.repeatCount -= k) == 0)
					st.repeatMode = false;
				continue;
			}
			out(st.colour, 1);
			++i;
			code(st);
		}
		_st = st;
	}
	void skip(int count) { decodeLine(nullptr, count, 0); }

	// Whether the stream ran out before the pixels asked of it.
	bool overrun() const { return _missingColour || _st.bits.overrun(); }

private:
	struct State {
		StripBitReader bits;
		int32 repeatCount = 0;
		bool repeatMode = false;
		byte colour = 0;
		byte shift = 0;
	};

	// 0 keeps the colour, 1 0 reads one, 1 1 and three bits v move it by v - 4, or with v = 4
	// start a repeat of the next 8 bits, less one.
	static void code(State &st) {
		StripBitReader &bits = st.bits;
		// A run of 0 codes keeps the colour as a repeat of the same length would. A code that
		// starts with a 1 needs no count of zeros.
		bits.need(32);
		if (const uint32 zeros = bits.peek(1) ? 0 : bits.zeroRun(32)) {
			bits.consume((int)zeros);
			if (zeros >= 2) {
				st.repeatMode = true;
				st.repeatCount = (int32)zeros - 1;
			}
			return;
		}
		bits.need(13);
		const uint32 c = bits.peek(5);
		if (!(c & 1)) {
			bits.consume(1);
		} else if (!(c & 2)) {
			bits.consume(2);
			st.colour = (byte)bits.bits(st.shift);
		} else {
			bits.consume(5);
			const int v = (int)(c >> 2) & 7;
			if (v != 4) {
				st.colour = (byte)(st.colour + v - 4);
			} else {
				st.repeatMode = true;
				st.repeatCount = (int32)bits.bits(8) - 1;
			}
		}
	}

	State _st;
	bool _missingColour = false;
};
} // namespace Quarn

#endif
