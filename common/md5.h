#ifndef COMMON_MD5_H
#define COMMON_MD5_H

#include "common/str.h"
#include "common/types.h"

namespace Common {

class ReadStream;

// Incremental MD5 (RFC 1321).
class MD5Context {
public:
	MD5Context();
	void update(const byte *data, size_t length);
	// Pads, appends the bit length and writes the 16 digest bytes.
	void finish(byte digest[16]);

private:
	void transform(const byte block[64]);

	uint64 _count; // bytes processed
	uint32 _state[4];
	byte _buffer[64];
};

// Progress hook: gets the parameter and the bytes just read; false aborts.
typedef bool (*ProgressUpdateCallback)(void *param, int bytesRead);

// Digests up to `length` bytes from the stream's current position (0: the whole rest).
bool computeStreamMD5(ReadStream &stream, byte digest[16], uint32 length = 0, ProgressUpdateCallback progress = nullptr,
                      void *callbackParameter = nullptr);

// The digest as 32 lowercase hex digits, or the empty string when aborted.
String computeStreamMD5AsString(ReadStream &stream, uint32 length = 0, ProgressUpdateCallback progress = nullptr,
                                void *callbackParameter = nullptr);

} // namespace Common

#endif
