#ifndef ENGINES_QUARN_GFX_STRIP_BIT_READER_H
#define ENGINES_QUARN_GFX_STRIP_BIT_READER_H

// The bit streams of the strip and costume codecs: least significant bit first, and an n-bit
// value is assembled least significant bit first too. The window is refilled a word at a
// time while eight bytes remain, else byte by byte; past the end it is fed zero bytes, so
// that a decoder always finishes its pixels, and overrun() tells afterwards whether any of
// those made-up bits was consumed.

#include "common/endian.h"
#include "common/types.h"

namespace Quarn {

class StripBitReader {
public:
	StripBitReader() {}
	StripBitReader(const byte *p, const byte *end) { reset(p, end); }

	void reset(const byte *p, const byte *end) {
		_p = p;
		_end = end;
		_window = 0;
		_count = 0;
		_madeUp = 0;
	}

	// At least n bits (n ≤ 32) in the window.
	void need(int n) {
		if (_count < n)
			refill();
	}
	// The low n bits of the window, without consuming them; need(n) first.
	uint32 peek(int n) const { return (uint32)(_window & ((1ull << n) - 1)); }
	void consume(int n) {
		_window >>= n;
		_count -= n;
	}
	uint32 bits(int n) {
		need(n);
		const uint32 v = peek(n);
		consume(n);
		return v;
	}
	uint32 bit() { return bits(1); }

	// How many 0 bits come next, up to max (at most 32), counting only bits of the data.
	uint32 zeroRun(uint32 max) {
		need(32);
		const uint32 madeUp = _madeUp < (uint32)_count ? _madeUp : (uint32)_count;
		const uint32 real = (uint32)_count - madeUp;
		const uint32 zeros = (uint32)__builtin_ctzll(_window | (1ull << _count));
		const uint32 limit = real < max ? real : max;
		return zeros < limit ? zeros : limit;
	}

	// The window itself, need(n) first: its low n bits are the next n of the stream.
	uint64 window() const { return _window; }
	// Whether every bit in the window is of the data: none made up past its end yet.
	bool allReal() const { return _madeUp == 0; }

	// Whether a decode used bits from past the end of its data.
	bool overrun() const { return _madeUp > (uint32)_count; }

private:
	void refill() {
		if (_end - _p >= 8) {
			_window |= READ_LE_UINT64(_p) << _count;
			const int bytes = (63 - _count) >> 3;
			_p += bytes;
			_count += bytes * 8;
			return;
		}
		while (_count < 56) {
			if (_p < _end)
				_window |= (uint64)*_p++ << _count;
			else
				_madeUp += 8;
			_count += 8;
		}
	}

	const byte *_p = nullptr;
	const byte *_end = nullptr;
	uint64 _window = 0;
	int _count = 0;
	uint32 _madeUp = 0; // zero bits fed past the end
};

} // namespace Quarn

#endif
