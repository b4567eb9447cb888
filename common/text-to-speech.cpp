/*
 * Implements shared voice handles and the stack of speech settings. Copies of a voice point to one
 * heap-allocated count, and when it reaches zero the engine data goes back to the speech manager
 * through g_system. The manager works on the top state; pushState puts a copy of its settings
 * above it, and popState drops that copy and sends the older settings through the virtual setters.
 */
#include "common/text-to-speech.h"

#include "common/system.h"

namespace Common {

TTSVoice::TTSVoice()
    : _gender(UNKNOWN_GENDER), _age(UNKNOWN_AGE), _data(nullptr), _refCount(new int32(1)), _description() {}

TTSVoice::TTSVoice(Gender gender, Age age, void *data, const String &description)
    : _gender(gender), _age(age), _data(data), _refCount(new int32(1)), _description(description) {}

TTSVoice::TTSVoice(const TTSVoice &other)
    : _gender(other._gender), _age(other._age), _data(other._data), _refCount(other._refCount),
      _description(other._description) {
	++*_refCount;
}

TTSVoice::~TTSVoice() {
	release();
}

TTSVoice &TTSVoice::operator=(const TTSVoice &other) {
	if (_refCount == other._refCount) {
		// Copies of one voice: only the plain fields can differ.
		_gender = other._gender;
		_age = other._age;
		_description = other._description;
		return *this;
	}
	// The counts differ here. If this voice is the sole holder and other's count is 2, other's
	// becomes 3 while this one's drops to 0 and its old data is handed back.
	++*other._refCount;
	release();
	_gender = other._gender;
	_age = other._age;
	_data = other._data;
	_refCount = other._refCount;
	_description = other._description;
	return *this;
}

void TTSVoice::release() {
	// The pointers stay set on this path, so the caller must overwrite them or be the destructor.
	if (--*_refCount > 0)
		return;
	delete _refCount;
	_refCount = nullptr;
	// OSystem::destroy clears g_system before the managers go, so voices that die during that
	// teardown make no callback.
	if (_data && g_system) {
		TextToSpeechManager *tts = g_system->getTextToSpeechManager();
		if (tts)
			tts->releaseVoiceData(_data);
	}
	_data = nullptr;
}

TextToSpeechManager::TextToSpeechManager() : _ttsState(new TTSState()) {}

TextToSpeechManager::~TextToSpeechManager() {
	while (_ttsState) {
		TTSState *older = _ttsState->_next;
		delete _ttsState;
		_ttsState = older;
	}
}

void TextToSpeechManager::setSpeechLanguage(const String &language) {
	_ttsState->_language = language.substr(0, 2);
}

void TextToSpeechManager::pushState() {
	stopSpeaking();
	TTSState *state = new TTSState();
	state->_rate = _ttsState->_rate;
	state->_pitch = _ttsState->_pitch;
	state->_volume = _ttsState->_volume;
	state->_language = _ttsState->_language;
	state->_activeVoice = _ttsState->_activeVoice;
	state->_enabled = _ttsState->_enabled;
	state->_next = _ttsState;
	_ttsState = state;
	// Must follow the switch of _ttsState, because it fills the list of the current state.
	refreshVoices();
}

bool TextToSpeechManager::popState() {
	stopSpeaking();
	// The bottom state is never popped, which keeps _ttsState non-null.
	if (!_ttsState->_next)
		return true;
	TTSState *older = _ttsState->_next;
	delete _ttsState;
	_ttsState = older;
	// A platform implementation hands the restored settings to its engine.
	setSpeechLanguage(_ttsState->_language);
	setSpeechPitch(_ttsState->_pitch);
	setSpeechVolume(_ttsState->_volume);
	setSpeechRate(_ttsState->_rate);
	// The older state kept its own voice list, so its index still fits and no refresh is needed.
	selectVoice(_ttsState->_activeVoice);
	return false;
}

void TextToSpeechManager::enable(bool enabled) {
	if (_ttsState->_enabled == enabled)
		return;
	_ttsState->_enabled = enabled;
	refreshVoices();
}

TTSVoice TextToSpeechManager::activeVoice() const {
	const Array<TTSVoice> &voices = _ttsState->_availableVoices;
	if (voices.empty())
		return TTSVoice();
	assert(_ttsState->_activeVoice < voices.size());
	return voices[_ttsState->_activeVoice];
}

Array<int> TextToSpeechManager::voiceIndicesWithGender(TTSVoice::Gender gender) const {
	const Array<TTSVoice> &voices = _ttsState->_availableVoices;
	Array<int> found;
	for (uint i = 0; i < voices.size(); ++i)
		if (voices[i].getGender() == gender)
			found.push_back(i);
	// For voices male, unknown, male, asking for MALE gives 0 and 2, and asking for FEMALE gives
	// 1.
	if (found.empty())
		for (uint i = 0; i < voices.size(); ++i)
			if (voices[i].getGender() == TTSVoice::UNKNOWN_GENDER)
				found.push_back(i);
	return found;
}

} // namespace Common
