#ifndef FUZZ_SUPPORT_DEFLATE_WRITER_H
#define FUZZ_SUPPORT_DEFLATE_WRITER_H

// A small deflate writer of the fuzz targets' own, written from RFC 1951 apart from the
// decoder: stored and fixed-Huffman blocks with greedy LZ77 matches, in deflate framing or
// in the Clickteam variant (3-bit block type first, no stored-length complement). With the
// framings of RFC 1950 and 1952 around it and their checksums.

#include "test/support/bit_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FuzzSupport {

class DeflateWriter {
public:
	explicit DeflateWriter(bool clickteam = false) : _clickteam(clickteam) {}

	// Compresses data in blocks of blockSize bytes (at least 1); each block is stored when
	// the next byte of kinds says so (bit 0 set), else fixed Huffman. Matches reach back at
	// most window bytes (1 to 32768), also into history, which precedes data as a preset
	// dictionary the decoder is given too.
	std::string compress(const std::string &data, size_t blockSize, const std::string &kinds, size_t window = 32768,
	                     const std::string &history = std::string()) {
		_w.clear();
		const std::string all = history + data;
		const size_t start = history.size();
		std::vector<int64_t> last(1 << 12, -1);
		// History positions are known to the matcher before the first block.
		for (size_t i = 0; i + 2 < start; ++i)
			last[hash(all, i)] = (int64_t)i;
		size_t pos = start;
		size_t block = 0;
		do {
			const size_t end = std::min(all.size(), pos + std::max<size_t>(blockSize, 1));
			const bool final = end == all.size();
			const bool stored = block < kinds.size() ? (kinds[block] & 1) != 0 : false;
			++block;
			if (stored) {
				header(final, true);
				_w.alignByte();
				const uint32_t n = (uint32_t)(end - pos);
				bits(n & 0xFFFF, 16);
				if (!_clickteam)
					bits(~n & 0xFFFF, 16);
				for (size_t i = pos; i < end; ++i)
					bits((uint8_t)all[i], 8);
				for (size_t i = pos; i + 2 < end; ++i)
					last[hash(all, i)] = (int64_t)i;
				pos = end;
			} else {
				header(final, false);
				while (pos < end) {
					size_t length = 0, distance = 0;
					if (pos + 2 < end) {
						const int64_t cand = last[hash(all, pos)];
						if (cand >= 0 && pos - (size_t)cand <= window) {
							while (length < 258 && pos + length < end &&
							       all[(size_t)cand + length] == all[pos + length])
								++length;
							distance = pos - (size_t)cand;
						}
					}
					if (length >= 3) {
						match(length, distance);
						for (size_t i = pos; i < pos + length && i + 2 < all.size(); ++i)
							last[hash(all, i)] = (int64_t)i;
						pos += length;
					} else {
						if (pos + 2 < all.size())
							last[hash(all, pos)] = (int64_t)pos;
						symbol((uint8_t)all[pos]);
						++pos;
					}
				}
				symbol(256);
			}
		} while (pos < all.size());
		_w.alignByte();
		return _w.bytes();
	}

	static uint32_t adler32(const std::string &data) {
		uint32_t a = 1, b = 0;
		for (unsigned char c : data) {
			a = (a + c) % 65521;
			b = (b + a) % 65521;
		}
		return b << 16 | a;
	}
	static uint32_t crc32(const std::string &data) {
		uint32_t crc = 0xFFFFFFFF;
		for (unsigned char c : data) {
			crc ^= c;
			for (int k = 0; k < 8; ++k)
				crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
		}
		return ~crc;
	}
	static std::string zlibFrame(const std::string &raw, const std::string &data) {
		std::string s("\x78\x9c", 2);
		s += raw;
		const uint32_t a = adler32(data);
		for (int i = 3; i >= 0; --i)
			s.push_back((char)(a >> (8 * i)));
		return s;
	}
	static std::string gzipFrame(const std::string &raw, const std::string &data) {
		std::string s("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
		s += raw;
		const uint32_t crc = crc32(data), n = (uint32_t)data.size();
		for (int i = 0; i < 4; ++i)
			s.push_back((char)(crc >> (8 * i)));
		for (int i = 0; i < 4; ++i)
			s.push_back((char)(n >> (8 * i)));
		return s;
	}

private:
	static size_t hash(const std::string &s, size_t i) {
		return ((uint8_t)s[i] * 33u * 33u + (uint8_t)s[i + 1] * 33u + (uint8_t)s[i + 2]) & 0xFFF;
	}
	void header(bool final, bool stored) {
		if (_clickteam) {
			bits(stored ? 7 : 5, 3);
			bits(final, 1);
		} else {
			bits(final, 1);
			bits(stored ? 0 : 1, 2);
		}
	}
	// A fixed-Huffman literal/length symbol, its code sent from the most significant bit.
	void symbol(uint32_t sym) {
		if (sym < 144)
			code(0x30 + sym, 8);
		else if (sym < 256)
			code(0x190 + sym - 144, 9);
		else if (sym < 280)
			code(sym - 256, 7);
		else
			code(0xC0 + sym - 280, 8);
	}
	void match(size_t length, size_t distance) {
		static const uint16_t lenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
		                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
		static const uint8_t lenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
		                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
		static const uint16_t distBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
		                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
		                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
		int l = 28;
		while (lenBase[l] > length)
			--l;
		symbol(257 + l);
		bits((uint32_t)(length - lenBase[l]), lenExtra[l]);
		int d = 29;
		while (distBase[d] > distance)
			--d;
		code((uint32_t)d, 5);
		bits((uint32_t)(distance - distBase[d]), (uint32_t)(d < 4 ? 0 : d / 2 - 1));
	}
	void code(uint32_t value, uint32_t n) { _w.code(value, n); }
	void bits(uint32_t v, uint32_t n) { _w.bits(v, n); }

	bool _clickteam;
	TestSupport::LsbBitWriter _w;
};

} // namespace FuzzSupport

#endif
