#ifndef BACKENDS_FS_POSIX_POSIX_IOSTREAM_H
#define BACKENDS_FS_POSIX_POSIX_IOSTREAM_H

#include "backends/fs/stdiostream.h"

// The stream of POSIX nodes: its size is what the system knows of the file.
class PosixIoStream : public StdioStream {
public:
	static StdioStream *makeFromHandle(FILE *handle) { return new PosixIoStream(handle); }

	explicit PosixIoStream(FILE *handle) : StdioStream(handle) {}

	int64 size() const override;
};

#endif
