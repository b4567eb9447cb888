#ifndef TEST_QUARN_SUPPORT_AKOS_BYTES_H
#define TEST_QUARN_SUPPORT_AKOS_BYTES_H

// An AKOS costume resource laid out block by block, for tests and benchmarks that build one by
// hand: each block its tag, its big-endian size with the header and its data.
//
//   QuarnTest::AkosBytes akos;
//   akos.block("AKHD", header);
//   const std::vector<byte> &resource = akos.finish();

#include "common/types.h"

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

} // namespace QuarnTest

#endif
