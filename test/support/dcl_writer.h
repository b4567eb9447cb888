#ifndef TEST_SUPPORT_DCL_WRITER_H
#define TEST_SUPPORT_DCL_WRITER_H

// Writes PKWARE DCL implode streams token by token, so tests can build exactly the
// streams they need (no packer for this format ships with Debian). The codes are those
// of the format's fixed tables, assigned canonically from the longest code down.

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

class DclWriter {
public:
	// mode 0: raw literals, 1: coded literals; dictBits 4..6 (other values to test refusals).
	DclWriter(uint8_t mode, uint8_t dictBits) : _mode(mode), _dictBits(dictBits) {
		_out.push_back((char)mode);
		_out.push_back((char)dictBits);
	}

	DclWriter &literal(uint8_t b) {
		bits(0, 1);
		if (_mode == 1)
			code(literalLengths(), 256, b);
		else
			bits(b, 8);
		return *this;
	}
	DclWriter &literals(const std::string &s) {
		for (char c : s)
			literal((uint8_t)c);
		return *this;
	}
	// length 2..518, distance 1..(length 2 ? 256 : 64 << dictBits)
	DclWriter &match(uint32_t length, uint32_t distance) {
		bits(1, 1);
		lengthCode(length);
		const uint32_t lowBits = length == 2 ? 2 : _dictBits;
		const uint32_t d = distance - 1;
		code(distanceLengths(), 64, d >> lowBits);
		bits(d & ((1u << lowBits) - 1), lowBits);
		return *this;
	}
	DclWriter &end() {
		bits(1, 1);
		lengthCode(519);
		return *this;
	}
	// The stream so far, padded with zero bits to a whole byte.
	std::string bytes() const {
		std::string s = _out;
		if (_nbits)
			s.push_back((char)_acc);
		return s;
	}

	// The code of a symbol (value, bit count), first bit = most significant.
	static void codeOf(const uint8_t *lengths, uint32_t n, uint32_t symbol, uint32_t &value, uint32_t &count) {
		uint32_t c = 0, prev = 0;
		for (uint32_t len = 16; len >= 1; --len)
			for (int32_t s = (int32_t)n - 1; s >= 0; --s) {
				if (lengths[s] != len)
					continue;
				if (prev)
					c >>= prev - len;
				prev = len;
				if ((uint32_t)s == symbol) {
					value = c;
					count = len;
					return;
				}
				++c;
			}
	}

private:
	void lengthCode(uint32_t length) {
		static const uint8_t kLen[16] = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
		if (length < 10) {
			code(kLen, 16, length - 2);
			return;
		}
		uint32_t v = 8;
		while (8 + (2u << (v - 7)) <= length)
			++v;
		code(kLen, 16, v);
		bits(length - 8 - (1u << (v - 7)), v - 7);
	}
	static const uint8_t *distanceLengths() {
		static uint8_t t[64];
		for (int i = 0; i < 64; ++i)
			t[i] = i == 0 ? 2 : i < 3 ? 4 : i < 7 ? 5 : i < 22 ? 6 : i < 48 ? 7 : 8;
		return t;
	}
	static const uint8_t *literalLengths() {
		// Rows of 16 from 0x00; 0x80-0xAF are all 13 and 0xB0-0xDF all 12.
		static const uint8_t kLow[128 + 32] = {
		    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12, // 0x00
		    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12, // 0x10
		    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,  // 0x20
		    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11, // 0x30
		    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,  // 0x40
		    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,  // 0x50
		    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,  // 0x60
		    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12, // 0x70
		    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13, // 0xE0
		    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13  // 0xF0
		};
		static uint8_t t[256];
		for (int i = 0; i < 256; ++i)
			t[i] = i < 0x80 ? kLow[i] : i < 0xB0 ? 13 : i < 0xE0 ? 12 : kLow[i - 0xE0 + 128];
		return t;
	}
	void code(const uint8_t *lengths, uint32_t n, uint32_t symbol) {
		uint32_t value = 0, count = 0;
		codeOf(lengths, n, symbol, value, count);
		for (uint32_t i = count; i-- > 0;)
			bits((value >> i) & 1, 1);
	}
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

	uint8_t _mode, _dictBits;
	std::string _out;
	uint32_t _acc = 0, _nbits = 0;
};

} // namespace TestSupport

#endif
