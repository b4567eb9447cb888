#ifndef TEST_SUPPORT_BIT_WRITER_H
#define TEST_SUPPORT_BIT_WRITER_H

// Packs bits into bytes from the least significant bit up, as deflate and DCL streams take
// them; the test writers of those formats build on it.

#include <cstdint>
#include <string>

namespace TestSupport {

class LsbBitWriter {
public:
	// The low n bits of v, least significant first.
	void bits(uint32_t v, uint32_t n) {
		for (uint32_t i = 0; i < n; ++i) {
			_acc |= ((v >> i) & 1) << _nbits;
			if (++_nbits == 8) {
				_out.push_back((char)_acc);
				_acc = 0;
				_nbits = 0;
			}
		}
	}
	// A prefix code of n bits, its most significant bit first.
	void code(uint32_t value, uint32_t n) {
		for (uint32_t i = n; i-- > 0;)
			bits((value >> i) & 1, 1);
	}
	// Zero bits up to the next byte boundary.
	void alignByte() {
		if (_nbits)
			bits(0, 8 - _nbits);
	}
	// The bytes so far, a partial byte padded with zero bits.
	std::string bytes() const {
		std::string s = _out;
		if (_nbits)
			s.push_back((char)_acc);
		return s;
	}
	void clear() {
		_out.clear();
		_acc = 0;
		_nbits = 0;
	}

private:
	std::string _out;
	uint32_t _acc = 0, _nbits = 0;
};

} // namespace TestSupport

#endif
