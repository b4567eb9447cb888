#ifndef TEST_QUARN_SUPPORT_AKOS_BYTES_H
#define TEST_QUARN_SUPPORT_AKOS_BYTES_H

// An AKOS costume resource laid out block by block, for tests and benchmarks that build one by
// hand: each block its tag, its big-endian size with the header and its data.
//
//   QuarnTest::AkosBytes akos;
//   akos.block("AKHD", header);
//   const std::vector<byte> &resource = akos.finish();

#include "common/types.h"
#include "support/bit_writer.h"

#include <vector>

namespace QuarnTest {

class AkosBytes {
public:
	AkosBytes() : _out{'A', 'K', 'O', 'S', 0, 0, 0, 0} {}
	// Appends a block; an empty one is left out.
	void block(const char *tag, const std::vector<byte> &data) {
		if (data.empty())
			return;
		_out.insert(_out.end(), tag, tag + 4);
		bigSize(_out.size(), (uint32)data.size() + 8);
		_out.insert(_out.end(), data.begin(), data.end());
	}
	// The resource with its size in its header.
	const std::vector<byte> &finish() {
		for (int i = 0; i < 4; ++i)
			_out[4 + i] = (byte)(_out.size() >> (24 - 8 * i));
		return _out;
	}

private:
	void bigSize(size_t at, uint32 n) {
		_out.resize(at + 4);
		for (int i = 0; i < 4; ++i)
			_out[at + i] = (byte)(n >> (24 - 8 * i));
	}
	std::vector<byte> _out;
};

// Pixels of 8-bit colours as a codec-16 stream: the colour bits (8), the first colour, then
// per further pixel one 0 bit for the colour kept, or 1 0 and the new colour's 8 bits.
inline std::vector<byte> majMinStream(const std::vector<byte> &pixels) {
	std::vector<byte> out = {8};
	if (pixels.empty())
		return out;
	out.push_back(pixels[0]);
	TestSupport::LsbBitWriter bits;
	for (size_t i = 1; i < pixels.size(); ++i) {
		if (pixels[i] == pixels[i - 1]) {
			bits.bits(0, 1);
		} else {
			bits.bits(1, 2);
			bits.bits(pixels[i], 8);
		}
	}
	bits.bits(0, 16);
	const std::string b = bits.bytes();
	out.insert(out.end(), b.begin(), b.end());
	return out;
}

} // namespace QuarnTest

#endif
