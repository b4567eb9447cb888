#ifndef TEST_SUPPORT_DCL_WRITER_H
#define TEST_SUPPORT_DCL_WRITER_H

// Writes PKWARE DCL implode streams token by token, so tests can build exactly the
// streams they need (no packer for this format ships with Debian). The code lengths are
// written out here from the format's description, apart from the decoder's tables, and the
// code values come from them by a rule of their own (see codes()), so a wrong table entry
// in the decoder shows up as a stream that decodes wrongly.

#include "support/bit_writer.h"

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class DclWriter {
public:
	// mode 0: raw literals, 1: coded literals; dictBits 4..6 (other values to test refusals).
	DclWriter(uint8_t mode, uint8_t dictBits) : _mode(mode), _dictBits(dictBits) {
		bits(mode, 8);
		bits(dictBits, 8);
	}

	DclWriter &literal(uint8_t b) {
		bits(0, 1);
		if (_mode == 1)
			code(literalLengths(), b);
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
		code(distanceLengths(), d >> lowBits);
		bits(d & ((1u << lowBits) - 1), lowBits);
		return *this;
	}
	DclWriter &end() {
		bits(1, 1);
		lengthCode(519);
		return *this;
	}
	// The stream so far, padded with zero bits to a whole byte.
	std::string bytes() const { return _w.bytes(); }

	// The code lengths by symbol.
	static const std::vector<uint8_t> &lengthLengths() {
		static const std::vector<uint8_t> t = parse("3 2 3 3 4 4 4 5 5 5 5 6 6 6 7 7");
		return t;
	}
	static const std::vector<uint8_t> &distanceLengths() {
		// Symbol 0 has 2 bits, 1-2 have 4, 3-6 have 5, 7-21 have 6, 22-47 have 7, 48-63 have 8.
		static const std::vector<uint8_t> t = runs({{2, 1}, {4, 2}, {5, 4}, {6, 15}, {7, 26}, {8, 16}});
		return t;
	}
	static const std::vector<uint8_t> &literalLengths() {
		static const std::vector<uint8_t> t = [] {
			std::vector<uint8_t> v;
			for (const char *row : {
			         "11 12 12 12 12 12 12 12 12 8 7 12 12 7 12 12",    // 0x00
			         "12 12 12 12 12 12 12 12 12 12 13 12 12 12 12 12", // 0x10
			         "4 10 8 12 10 12 10 8 7 7 8 9 7 6 7 8",            // 0x20
			         "7 6 7 7 7 7 8 7 7 8 8 12 11 7 9 11",              // 0x30
			         "12 6 7 6 6 5 7 8 8 6 11 9 6 7 6 6",               // 0x40
			         "7 11 6 6 6 7 9 8 9 9 11 8 11 9 12 8",             // 0x50
			         "12 5 6 6 6 5 6 6 6 5 11 7 5 6 5 5",               // 0x60
			         "6 10 5 5 5 5 8 7 8 8 10 11 11 12 12 12",          // 0x70
			     }) {
				const std::vector<uint8_t> r = parse(row);
				v.insert(v.end(), r.begin(), r.end());
			}
			const std::vector<uint8_t> middle = runs({{13, 0x30}, {12, 0x30}}); // 0x80-0xAF, 0xB0-0xDF
			v.insert(v.end(), middle.begin(), middle.end());
			for (const char *row : {"13 12 13 13 13 12 13 13 13 12 13 13 13 13 12 13",    // 0xE0
			                        "13 13 12 12 12 13 13 13 13 13 13 13 13 13 13 13"}) { // 0xF0
				const std::vector<uint8_t> r = parse(row);
				v.insert(v.end(), r.begin(), r.end());
			}
			return v;
		}();
		return t;
	}

	// Code values (value, bit count; the first bit sent is the most significant) by the
	// usual canonical rule, shortest codes first and lowest symbol first counting up, then
	// complemented within their length: the format counts the other way, from 0 for the
	// longest code of the highest symbol, which for a complete code is that complement.
	static std::vector<std::pair<uint32_t, uint32_t>> codes(const std::vector<uint8_t> &lengths) {
		uint32_t count[17] = {}, next[17] = {};
		for (uint8_t len : lengths)
			++count[len];
		count[0] = 0;
		for (uint32_t len = 1, c = 0; len <= 16; ++len) {
			c = (c + count[len - 1]) << 1;
			next[len] = c;
		}
		std::vector<std::pair<uint32_t, uint32_t>> out(lengths.size());
		for (size_t s = 0; s < lengths.size(); ++s) {
			const uint32_t len = lengths[s];
			out[s] = {~next[len]++ & ((1u << len) - 1), len};
		}
		return out;
	}

private:
	static std::vector<uint8_t> parse(const char *text) {
		std::vector<uint8_t> v;
		std::istringstream in(text);
		for (int n; in >> n;)
			v.push_back((uint8_t)n);
		return v;
	}
	static std::vector<uint8_t> runs(std::initializer_list<std::pair<uint8_t, int>> list) {
		std::vector<uint8_t> v;
		for (const auto &r : list)
			v.insert(v.end(), (size_t)r.second, r.first);
		return v;
	}
	void lengthCode(uint32_t length) {
		if (length < 10) {
			code(lengthLengths(), length - 2);
			return;
		}
		uint32_t v = 8;
		while (8 + (2u << (v - 7)) <= length)
			++v;
		code(lengthLengths(), v);
		bits(length - 8 - (1u << (v - 7)), v - 7);
	}
	void code(const std::vector<uint8_t> &lengths, uint32_t symbol) {
		const std::pair<uint32_t, uint32_t> c = codes(lengths)[symbol];
		_w.code(c.first, c.second);
	}
	void bits(uint32_t v, uint32_t n) { _w.bits(v, n); }

	uint8_t _mode, _dictBits;
	LsbBitWriter _w;
};

} // namespace TestSupport

#endif
