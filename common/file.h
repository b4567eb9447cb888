#ifndef COMMON_FILE_H
#define COMMON_FILE_H

#include "common/noncopyable.h"
#include "common/path.h"
#include "common/str.h"
#include "common/stream.h"

namespace Common {

class Archive;
class FSNode;

// A read-only file found through the search path, inside an archive or at a node.
class File : public SeekableReadStream, public NonCopyable {
protected:
	SeekableReadStream *_handle; // owned; null while closed
	String _name;                // for diagnostics

public:
	File();
	~File() override;

	// Whether the search path holds the file (also as the name with a trailing dot).
	static bool exists(const Path &filename);

	virtual bool open(const Path &filename);
	virtual bool open(const Path &filename, Archive &archive);
	virtual bool open(const FSNode &node);
	// Takes over stream; a null stream leaves the file closed.
	virtual bool open(SeekableReadStream *stream, const String &name);
	virtual void close();

	bool isOpen() const { return _handle != nullptr; }
	const char *getName() const { return _name.c_str(); }

	bool err() const override;
	void clearErr() override;
	bool eos() const override;

	int64 pos() const override;
	int64 size() const override;
	bool seek(int64 offs, int whence = SEEK_SET) override;
	uint32 read(void *dataPtr, uint32 dataSize) override;
};

// A file opened for writing at a path or a node; closing it completes the file.
class DumpFile : public SeekableWriteStream, public NonCopyable {
protected:
	WriteStream *_handle; // owned; null while closed

public:
	DumpFile();
	~DumpFile() override;

	// With createPath set, the missing parent directories are made first.
	virtual bool open(const Path &filename, bool createPath = false);
	virtual bool open(const FSNode &node);
	virtual void close();

	bool isOpen() const { return _handle != nullptr; }

	bool err() const override;
	void clearErr() override;

	uint32 write(const void *dataPtr, uint32 dataSize) override;
	bool flush() override;

	int64 pos() const override;
	bool seek(int64 offset, int whence = SEEK_SET) override;
	int64 size() const override;
};

} // namespace Common

#endif
