#ifndef COMMON_ERROR_H
#define COMMON_ERROR_H

#include "common/str.h"
#include "common/ustr.h"

namespace Common {

// Result codes of operations whose failure the user must be told about.
enum ErrorCode : int32 {
	kNoError = 0,
	kNoGameDataFoundError = 1,
	kUnsupportedGameidError = 2,
	kUnsupportedColorMode = 3,
	kAudioDeviceInitFailed = 4,
	kReadPermissionDenied = 5,
	kWritePermissionDenied = 6,
	kPathDoesNotExist = 7,
	kPathNotDirectory = 8,
	kPathNotFile = 9,
	kCreatingFileFailed = 10,
	kReadingFailed = 11,
	kWritingFailed = 12,
	kMetaEnginePluginNotFound = 13,
	kEnginePluginNotFound = 14,
	kEnginePluginNotSupportSaves = 15,
	kUserCanceled = 16,
	kUnknownError
};

// A result code with an optional detail text.
class Error {
public:
	Error(ErrorCode code = kNoError) : _code(code) {}
	Error(ErrorCode code, const String &desc) : _code(code), _desc(desc) {}

	// The English message, with " (detail)" when there is a detail.
	String getDesc() const;
	// The same through the translation manager, for the GUI.
	U32String getTranslatedDesc() const;

	ErrorCode getCode() const { return _code; }

	bool operator==(ErrorCode code) const { return _code == code; }
	bool operator!=(ErrorCode code) const { return _code != code; }

private:
	ErrorCode _code;
	String _desc;
};

// The fixed English message of a code ("Unknown error" for codes outside the table).
const char *errorToString(ErrorCode code);

} // namespace Common

#endif
