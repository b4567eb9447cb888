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

	byte colour() const { return _colour; }

	// The code after a pixel: the colour of the next one.
	void step() {
		if (_repeatMode) {
			if (--_repeatCount == 0)
				_repeatMode = false;
			return;
		}
		_bits.need(13);
		const uint32 code = _bits.peek(2);
		if (!(code & 1)) {
			_bits.consume(1);
		} else if (!(code & 2)) {
			_bits.consume(2);
			_colour = (byte)_bits.bits(_shift);
		} else {
			const int v = (int)((_bits.peek(5) >> 2) & 7);
			_bits.consume(5);
			if (v != 4) {
				_colour = (byte)(_colour + v - 4);
			} else {
				_repeatMode = true;
				_repeatCount = (int32)_bits.bits(8) - 1;
			}
		}
	}

	// Stores count colours step bytes apart (none without a buffer), each followed by its code.
	void decodeLine(byte *buffer, int count, int stride) {
		for (int i = 0; i < count; ++i) {
			if (buffer) {
				*buffer = _colour;
				buffer += stride;
			}
			step();
		}
	}
	void skip(int count) { decodeLine(nullptr, count, 0); }

	// Whether the stream ran out before the pixels asked of it.
	bool overrun() const { return _missingColour || _bits.overrun(); }

private:
	StripBitReader _bits;
	int32 _repeatCount = 0;
	bool _repeatMode = false;
	bool _missingColour = false;
	byte _colour = 0;
	byte _shift = 0;
};

} // namespace Quarn

#endif
