#ifndef ENGINES_QUARN_GFX_MAJMIN_H
#define ENGINES_QUARN_GFX_MAJMIN_H

// The major/minor bit-stream decoder of the strip codecs and of costume codec 16: a colour
// that each code keeps, replaces, nudges by -4 to +3, or repeats for a counted run.

#include "engines/quarn/gfx/strip_bit_reader.h"

namespace Quarn {

class MajMinBitReader {
public:
	// The stream at src: its first byte is the colour, the codes follow.
	void setup(byte shift, const byte *src, const byte *end) {
		_shift = shift;
		_repeatMode = false;
		_repeatCount = 0;
		_missingColour = src >= end;
		_colour = _missingColour ? 0 : src[0];
		_bits.reset(_missingColour ? end : src + 1, end);
	}

	// The colour of the next pixel.
	byte colour() const { return _colour; }

	// Stores count colours stride bytes apart (none without a buffer), each followed by its
	// code.
	void decodeLine(byte *buffer, int count, int stride) {
		decode(count, [&](byte colour, int n) {
			if (buffer)
				for (; n > 0; --n, buffer += stride)
					*buffer = colour;
		});
	}
	// The same for an output that takes runs: out(colour, n) for n pixels of one colour. A
	// repeat, and a run of 0 codes, is one run.
	template<class Out>
	void decode(int count, Out &&out) {
		for (int i = 0; i < count;) {
			if (_repeatMode) {
				// A count of 0 or below never runs out: the colour holds to the end.
				int k = count - i;
				if (_repeatCount > 0 && _repeatCount < k)
					k = _repeatCount;
				out(_colour, k);
				i += k;
				if (_repeatCount > 0 && (_repeatCount -= k) == 0)
					_repeatMode = false;
				continue;
			}
			out(_colour, 1);
			++i;
			code();
		}
	}
	void skip(int count) { decodeLine(nullptr, count, 0); }

	// Whether the stream ran out before the pixels asked of it.
	bool overrun() const { return _missingColour || _bits.overrun(); }

private:
	// 0 keeps the colour, 1 0 reads one, 1 1 and three bits v move it by v - 4, or with v = 4
	// start a repeat of the next 8 bits, less one.
	void code() {
		// A run of 0 codes keeps the colour as a repeat of the same length would. A code that
		// starts with a 1 needs no count of zeros.
		_bits.need(32);
		if (const uint32 zeros = _bits.peek(1) ? 0 : _bits.zeroRun(32)) {
			_bits.consume((int)zeros);
			if (zeros >= 2) {
				_repeatMode = true;
				_repeatCount = (int32)zeros - 1;
			}
			return;
		}
		_bits.need(13);
		const uint32 c = _bits.peek(5);
		if (!(c & 1)) {
			_bits.consume(1);
		} else if (!(c & 2)) {
			_bits.consume(2);
			_colour = (byte)_bits.bits(_shift);
		} else {
			_bits.consume(5);
			const int v = (int)(c >> 2) & 7;
			if (v != 4) {
				_colour = (byte)(_colour + v - 4);
			} else {
				_repeatMode = true;
				_repeatCount = (int32)_bits.bits(8) - 1;
			}
		}
	}

	StripBitReader _bits;
	int32 _repeatCount = 0;
	bool _repeatMode = false;
	bool _missingColour = false;
	byte _colour = 0;
	byte _shift = 0;
};

} // namespace Quarn

#endif
