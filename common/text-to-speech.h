#ifndef COMMON_TEXT_TO_SPEECH_H
#define COMMON_TEXT_TO_SPEECH_H

#include "common/ustr.h"

namespace Common {

// Speaks text for users who need it; this base speaks nothing.
class TextToSpeechManager {
public:
	enum Action { INTERRUPT = 0, QUEUE = 1, DROP = 2, INTERRUPT_NO_REPEAT = 3, QUEUE_NO_REPEAT = 4 };

	virtual ~TextToSpeechManager() {}
	virtual bool say(const U32String & /*text*/, Action /*action*/ = INTERRUPT) { return false; }
};

} // namespace Common

#endif
