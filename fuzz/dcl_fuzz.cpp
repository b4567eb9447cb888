// Decodes the input as DCL implode data in the three forms and checks that they agree.
#include "common/compression/dcl.h"
#include "common/memstream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::MemoryReadStream src(data, (uint32)size);
	Common::SeekableReadStream *whole = Common::decompressDCL(&src);
	if (!whole)
		return 0;
	const uint32 n = (uint32)whole->size();
	std::vector<byte> a(n + 1), b(n + 1);
	if (whole->read(a.data(), n) != n)
		abort();
	delete whole;

	// Knowing the size must give the same bytes.
	Common::MemoryReadStream src2(data, (uint32)size);
	Common::SeekableReadStream *fixed = Common::decompressDCL(&src2, (uint32)size, n);
	if (!fixed || fixed->read(b.data(), n) != n || memcmp(a.data(), b.data(), n))
		abort();
	delete fixed;
	Common::MemoryReadStream src3(data, (uint32)size);
	if (!Common::decompressDCL(&src3, b.data(), (uint32)size, n) || memcmp(a.data(), b.data(), n))
		abort();
	return 0;
}
