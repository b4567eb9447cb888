#ifndef FUZZ_SUPPORT_QUARN_BUILT_FILE_H
#define FUZZ_SUPPORT_QUARN_BUILT_FILE_H

// The files a disk or ROM image builds: each that opens must read back whole.
#include "engines/quarn/resource/file.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdio>

namespace FuzzSupport {

// Opens "NN.LFL" of the image; true when it opened (and then it has been read to its end).
inline bool openAndReadWhole(Quarn::BaseQuarnFile &image, int n) {
	char name[16];
	snprintf(name, sizeof(name), "%02d.LFL", n);
	if (!image.openSubFile(Common::Path(name)))
		return false;
	byte buf[256];
	uint32 total = 0, got;
	image.setEnc(0xFF);
	while ((got = image.read(buf, sizeof(buf))) > 0)
		total += got;
	FUZZ_CHECK(total == image.size());
	return true;
}

} // namespace FuzzSupport

#endif
