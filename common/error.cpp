/*
 * Turns result codes into English or translated text, with the optional detail in parentheses.
 * Both Error methods take their base message from errorToString, which indexes a table by the
 * numeric code, so the order of its rows must match the ErrorCode values.
 */
#include "common/error.h"

#include "common/translation.h"

namespace Common {

const char *errorToString(ErrorCode code) {
	static const char *const kMessages[] = {
	    "No error",                                   // 0
	    "Game data not found",                        // 1
	    "Game id not supported",                      // 2
	    "Unsupported color mode",                     // 3
	    "Audio device initialization failed",         // 4
	    "Read permission denied",                     // 5
	    "Write permission denied",                    // 6
	    "Path does not exist",                        // 7
	    "Path not a directory",                       // 8
	    "Path not a file",                            // 9
	    "Cannot create file",                         // 10
	    "Reading data failed",                        // 11
	    "Writing data failed",                        // 12
	    "Could not find suitable engine plugin",      // 13
	    "Could not find suitable engine plugin",      // 14
	    "Engine plugin does not support saved games", // 15
	    "User canceled",                              // 16
	};
	// The table covers 0 to 16, so kUnknownError, which is 17, fails this check and gets the
	// fallback text, as do negative codes.
	if ((int)code < 0 || (int)code >= (int)ARRAYSIZE(kMessages))
		return "Unknown error";
	return kMessages[code];
}

String Error::getDesc() const {
	if (_desc.empty())
		return errorToString(_code);
	return String::format("%s (%s)", errorToString(_code), _desc.c_str());
}

U32String Error::getTranslatedDesc() const {
	// The English message is the lookup key; the detail is looked up separately below.
	const U32String message = TransMan.getTranslation(errorToString(_code));
	if (_desc.empty())
		return message;
	return U32String::format(U32String("%S (%S)"), message.c_str(), TransMan.getTranslation(_desc).c_str());
}

} // namespace Common
