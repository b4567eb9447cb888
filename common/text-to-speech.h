#ifndef COMMON_TEXT_TO_SPEECH_H
#define COMMON_TEXT_TO_SPEECH_H

#include "common/array.h"
#include "common/str.h"
#include "common/ustr.h"

namespace Common {

// One voice of a speech engine. Copies share the engine's voice data and one count; the last
// copy to go hands non-null data back to the system's speech manager.
class TTSVoice {
public:
	enum Gender { MALE = 0, FEMALE = 1, UNKNOWN_GENDER = 2 };
	enum Age { ADULT = 0, CHILD = 1, UNKNOWN_AGE = 2 };

	TTSVoice();
	TTSVoice(Gender gender, Age age, void *data, const String &description);
	TTSVoice(const TTSVoice &other);
	~TTSVoice();
	TTSVoice &operator=(const TTSVoice &other);

	Gender getGender() const { return (Gender)_gender; }
	Age getAge() const { return (Age)_age; }
	void *getData() const { return _data; }
	const String &getDescription() const { return _description; }
	// Copies sharing this voice's count, this one included.
	int32 shareCount() const { return *_refCount; }

private:
	void release();

	int32 _gender;
	int32 _age;
	void *_data;
	int32 *_refCount;
	String _description;
};

// The speech settings and voices in force; the manager keeps them on a stack.
struct TTSState {
	int32 _rate;
	int32 _pitch;
	int32 _volume;
	String _language; // at most two characters
	uint32 _activeVoice;
	Array<TTSVoice> _availableVoices;
	bool _enabled;
	TTSState *_next; // the older state

	TTSState() : _rate(0), _pitch(0), _volume(0), _language("en"), _activeVoice(0), _enabled(false), _next(nullptr) {}
};

// Speaks text for users who need it. This base speaks nothing; it keeps the settings and
// voices on a stack of states that callers push before changing them and pop to restore.
// A platform implementation overrides the speaking operations and fills the voice list in
// refreshVoices.
class TextToSpeechManager {
public:
	enum Action { INTERRUPT = 0, QUEUE = 1, DROP = 2, INTERRUPT_NO_REPEAT = 3, QUEUE_NO_REPEAT = 4 };

	TextToSpeechManager();
	virtual ~TextToSpeechManager();

	// True when the text was handed to the speech engine.
	virtual bool speak(const U32String &text, Action action = INTERRUPT) {
		(void)text;
		(void)action;
		return false;
	}
	virtual bool stopSpeaking() { return false; }
	virtual bool pauseSpeaking() { return false; }
	virtual bool resumeSpeaking() { return false; }
	virtual bool isSpeaking() const { return false; }
	virtual bool isPaused() const { return false; }
	virtual bool isReady() const { return false; }

	virtual void selectVoice(uint32 index) { (void)index; }
	virtual void setSpeechRate(int32 rate) { _ttsState->_rate = rate; }
	virtual void setSpeechPitch(int32 pitch) { _ttsState->_pitch = pitch; }
	virtual void setSpeechVolume(int32 volume) { _ttsState->_volume = volume; }
	// Keeps the language part of a locale: "de_DE" is stored as "de".
	virtual void setSpeechLanguage(const String &language);
	virtual int defaultVoiceIndex() const { return 0; }
	// Called when the last copy of a voice with engine data goes.
	virtual void releaseVoiceData(void *data) { (void)data; }
	// Refills the voice list of the current state.
	virtual void refreshVoices() {}

	// Stops speaking, then starts a state with the current settings and an empty voice list.
	void pushState();
	// Stops speaking and restores the older state. True (failure) when there is none.
	bool popState();
	void enable(bool enabled);
	bool isEnabled() const { return _ttsState->_enabled; }

	// The active voice, or a default one while the list is empty.
	TTSVoice activeVoice() const;
	// The indices of the voices of that gender; of the unknown-gender voices when none has it.
	Array<int> voiceIndicesWithGender(TTSVoice::Gender gender) const;

	int32 getSpeechRate() const { return _ttsState->_rate; }
	int32 getSpeechPitch() const { return _ttsState->_pitch; }
	int32 getSpeechVolume() const { return _ttsState->_volume; }
	const String &getSpeechLanguage() const { return _ttsState->_language; }
	uint32 getActiveVoiceIndex() const { return _ttsState->_activeVoice; }
	const Array<TTSVoice> &getVoicesArray() const { return _ttsState->_availableVoices; }

protected:
	TTSState *_ttsState; // the top of the stack, never null
};

} // namespace Common

#endif
