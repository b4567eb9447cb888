#ifndef BACKENDS_FS_STDIOSTREAM_H
#define BACKENDS_FS_STDIOSTREAM_H

// Every file on disk is read or written through one stream over a stdio FILE handle. An
// atomic write goes to the path with ".tmp" appended and replaces the target only when the
// stream is closed after every write succeeded.

#include "common/noncopyable.h"
#include "common/str.h"
#include "common/stream.h"

#include <cstdio>

class StdioStream : public Common::SeekableReadStream, public Common::SeekableWriteStream, public Common::NonCopyable {
public:
	enum OpenMode { kOpenRead = 0, kOpenWrite = 1, kOpenWriteAtomic = 2 };

	// Turns an open handle into a new stream object.
	typedef StdioStream *(*StreamMaker)(FILE *handle);

	// Null when the file cannot be opened.
	static StdioStream *openFromPath(const Common::String &path, OpenMode mode, StreamMaker maker);

	explicit StdioStream(FILE *handle);
	~StdioStream() override;

	bool err() const override;
	void clearErr() override;
	bool eos() const override;

	uint32 write(const void *dataPtr, uint32 dataSize) override;
	bool flush() override;

	int64 pos() const override;
	int64 size() const override;
	bool seek(int64 offs, int whence = SEEK_SET) override;
	uint32 read(void *dataPtr, uint32 dataSize) override;

	// Full buffering of bufferSize bytes, or none for 0.
	bool setBuffering(uint32 bufferSize);

	// Moves from onto to, removing an existing target when a plain rename cannot replace it.
	static bool replaceByRename(const Common::String &from, const Common::String &to);

protected:
	FILE *_handle;
	Common::String *_finalPath; // target of an atomic write, else null
	bool _writeFailed;          // a write or flush fell short: the target must not be replaced

private:
	// The handle's buffer, given before its first transfer: stdio would otherwise ask the
	// system for the file's block size on the first read or write, a call a file.
	char _buffer[4096];
};

#endif
