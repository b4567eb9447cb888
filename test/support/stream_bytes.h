#ifndef TEST_SUPPORT_STREAM_BYTES_H
#define TEST_SUPPORT_STREAM_BYTES_H

// Everything a seekable stream holds from its position, as one string.

#include "common/stream.h"

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

inline std::string streamBytes(Common::SeekableReadStream *s) {
	std::string out((size_t)(s->size() - s->pos()), '\0');
	if (!out.empty()) {
		EXPECT_EQ(s->read(&out[0], (uint32)out.size()), out.size());
	}
	return out;
}

} // namespace TestSupport

#endif
