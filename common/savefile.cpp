/*
 * Forwards save-file writing to a wrapped stream and builds copying and renaming on the manager's
 * own open and remove calls. A copy reads the whole source into memory before writing it out. A
 * rename removes the old file only after the copy has reported success.
 */
#include "common/savefile.h"

#include "common/textconsole.h"

#include <cstdlib>

namespace Common {

OutSaveFile::OutSaveFile(WriteStream *stream) : _stream(stream) {}

OutSaveFile::~OutSaveFile() {
	delete _stream;
}

bool OutSaveFile::err() const {
	return _stream->err();
}

void OutSaveFile::clearErr() {
	_stream->clearErr();
}

void OutSaveFile::finalize() {
	_stream->finalize();
}

bool OutSaveFile::flush() {
	return _stream->flush();
}

uint32 OutSaveFile::write(const void *dataPtr, uint32 dataSize) {
	return _stream->write(dataPtr, dataSize);
}

int64 OutSaveFile::pos() const {
	return _stream->pos();
}

bool OutSaveFile::seek(int64 offset, int whence) {
	// The wrapped stream is known only as a WriteStream, so the cast finds out at run time whether
	// it can seek.
	SeekableWriteStream *seekable = dynamic_cast<SeekableWriteStream *>(_stream);
	if (!seekable) {
		warning("Seeking isn't supported for compressed save files");
		return false;
	}
	return seekable->seek(offset, whence);
}

int64 OutSaveFile::size() const {
	const SeekableWriteStream *seekable = dynamic_cast<const SeekableWriteStream *>(_stream);
	if (!seekable) {
		warning("Size isn't supported for compressed save files");
		// An empty file has size 0, so -1 marks the size as unavailable.
		return -1;
	}
	return seekable->size();
}

bool SaveFileManager::renameSavefile(const String &oldName, const String &newName, bool compress) {
	if (!copySavefile(oldName, newName, compress))
		return false;
	return removeSavefile(oldName);
}

bool SaveFileManager::copySavefile(const String &oldName, const String &newName, bool compress) {
	InSaveFile *in = openForLoading(oldName);
	if (!in)
		return false;

	const int64 size = in->size();
	const uint32 length = size > 0 ? (uint32)size : 0;
	byte *buffer = length ? (byte *)malloc(length) : nullptr;
	// An empty source needs no buffer, so null means failure only when length is not 0.
	if (length && !buffer) {
		delete in;
		return false;
	}

	OutSaveFile *out = openForSaving(newName, compress);
	if (!out) {
		free(buffer);
		delete in;
		return false;
	}

	const uint32 got = length ? in->read(buffer, length) : 0;
	// A short read counts as failure even when the stream reports no error.
	const bool readFailed = in->err() || got != length;
	delete in;

	bool success = false;
	if (!readFailed) {
		out->write(buffer, length);
		out->finalize();
		// Checked after finalize() so that errors raised while completing the file count too.
		success = !out->err();
	}

	free(buffer);
	delete out;
	return success;
}

} // namespace Common
