#ifndef COMMON_SAVEFILE_H
#define COMMON_SAVEFILE_H

// The save-file manager: the one place through which saved games and other files of the
// save folder are created, opened, listed, copied, renamed and deleted. The backend
// provides the implementation, reached through OSystem::getSavefileManager.

#include "common/error.h"
#include "common/noncopyable.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/stream.h"

namespace Common {

typedef SeekableReadStream InSaveFile;

// The write stream handed out for a new save. Owns the stream it wraps; deleting it
// completes the file. Seeking and the size work only when the wrapped stream can seek
// (not through compression).
class OutSaveFile : public SeekableWriteStream {
public:
	explicit OutSaveFile(WriteStream *stream);
	~OutSaveFile() override;

	bool err() const override;
	void clearErr() override;
	void finalize() override;
	bool flush() override;
	uint32 write(const void *dataPtr, uint32 dataSize) override;
	int64 pos() const override;
	bool seek(int64 offset, int whence = SEEK_SET) override;
	int64 size() const override;

private:
	WriteStream *_stream;
};

class SaveFileManager : NonCopyable {
public:
	SaveFileManager() : _error(kUnknownError) {}
	virtual ~SaveFileManager() {}

	// The last failure, with its text.
	virtual void clearError() {
		_error = Error(kNoError);
		_errorDesc.clear();
	}
	virtual Error getError() { return _error; }
	virtual String getErrorDesc() { return _errorDesc; }
	// The text, then the error is cleared.
	virtual String popErrorDesc() {
		const String desc = _errorDesc;
		clearError();
		return desc;
	}

	// A new stream the caller owns and deletes, or null. Compressed unless told otherwise.
	virtual OutSaveFile *openForSaving(const String &name, bool compress = true) = 0;
	// A new stream the caller owns, or null (missing, locked, or no usable save folder).
	// A compressed save reads back decompressed.
	virtual InSaveFile *openForLoading(const String &name) = 0;
	// The bytes as stored, without decompression.
	virtual InSaveFile *openRawFile(const String &name) = 0;
	virtual bool removeSavefile(const String &name) = 0;
	// Copy, then remove the old one.
	virtual bool renameSavefile(const String &oldName, const String &newName, bool compress = true);
	virtual bool copySavefile(const String &oldName, const String &newName, bool compress = true);
	// The names matching the pattern ('*', '?', '#'; case ignored), locked names left out.
	virtual StringArray listSavefiles(const String &pattern) = 0;
	// Declares the names in use: they cannot be loaded or saved until the next update.
	virtual void updateSavefilesList(StringArray &lockedFiles) = 0;
	virtual bool exists(const String &name) = 0;

	virtual void setError(Error error, const String &errorDesc) {
		_error = error;
		_errorDesc = errorDesc;
	}

protected:
	Error _error;
	String _errorDesc;
};

} // namespace Common

#endif
