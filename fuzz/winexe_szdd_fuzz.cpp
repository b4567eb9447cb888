// Expands the input as an SZDD file and hands the image to the executable readers.
#include "common/formats/winexe.h"
#include "common/memstream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	Common::SeekableReadStream *image = Common::WinResources::expandSZDD(stream);
	if (!image)
		return 0;
	if (size >= 14 &&
	    (uint32)image->size() != (uint32)(data[10] | data[11] << 8 | data[12] << 16 | (uint32)data[13] << 24))
		abort();
	delete Common::WinResources::createFromEXE(image);
	delete image;
	return 0;
}
