/*
 * Reads through Common::File, then XORs just the bytes obtained with a nonzero key byte.
 */
#include "engines/quarn/data_file.h"

namespace Quarn {

uint32 BaseQuarnFile::read(void *dataPtr, uint32 dataSize) {
	const uint32 got = Common::File::read(dataPtr, dataSize);
	if (_encbyte) {
		byte *p = (byte *)dataPtr;
		for (uint32 i = 0; i < got; ++i)
			p[i] ^= _encbyte;
	}
	return got;
}

} // namespace Quarn
