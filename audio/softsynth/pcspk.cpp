/*
 * Generates the PC speaker's tones sample by sample for the mixer. PCSpeaker owns a
 * PCSpeakerStream, which init creates and quit destroys; its play, playQueue, stop and isPlaying
 * calls assert that the stream exists. A tone comes either from play, which sets the oscillator
 * directly, or from playQueue, whose commands readBuffer fetches through takeCommand once the
 * previous tone has run out. One mutex guards the state that these calls share with the mixer's
 * reads, and _remainingSamples counts the current tone down.
 */
#include "audio/softsynth/pcspk.h"

#include "common/system.h"
#include "common/textconsole.h"

#include <cassert>
#include <cstring>

namespace Audio {

namespace {

int8 generateSquare(int32 position, int32 period) {
	return position < period / 2 ? 127 : -128;
}

int8 generateSilence(int32, int32) {
	return 0;
}

// Indexed by the waveform number, so the order must match PCSpeaker::WaveForm.
int8 (*const kGenerators[])(int32, int32) = {generateSquare, generateSilence};
const int kGeneratorCount = sizeof(kGenerators) / sizeof(kGenerators[0]);

} // namespace

PCSpeakerStream::PCSpeakerStream(int rate)
    : _rate(rate), _wave(PCSpeaker::kWaveFormSquare), _playForever(false), _wavePeriod(0), _oscSamples(0),
      _remainingSamples(0), _volume(20), _commandActive(false) {}

PCSpeakerStream::~PCSpeakerStream() {}

void PCSpeakerStream::play(int wave, int freq, int32 length, byte volume) {
	assert(wave == PCSpeaker::kWaveFormSquare);
	Common::StackLock lock(_mutex);
	if (_commandActive || !_commands.empty()) {
		_commands.clear();
		_commandActive = false;
		_remainingSamples = 0;
	}
	_wave = wave;
	_oscSamples = 0;
	_wavePeriod = freq > 0 ? _rate / freq : 0;
	_playForever = length == -1;
	// An endless tone holds the count at 1, which readBuffer then leaves alone, so isPlaying stays
	// true. The product is 64-bit because 60000 ms at 44100 Hz passes through 2646000000, beyond
	// an int32.
	_remainingSamples = _playForever ? 1 : (int32)((int64)length * _rate / 1000);
	_volume = volume;
}

void PCSpeakerStream::playQueue(int wave, float freq, uint32 length, byte volume) {
	Common::StackLock lock(_mutex);
	_commands.push_back(Command{wave, freq, length, volume});
}

void PCSpeakerStream::stop(int32 delay) {
	Common::StackLock lock(_mutex);
	_commands.clear();
	const int32 remaining = delay > 0 ? (int32)((int64)delay * _rate / 1000) : 0;
	// The delay can only shorten a queued tone: with 1000 samples left, a delay worth 4410 changes
	// nothing.
	if (!_commandActive || remaining < _remainingSamples)
		_remainingSamples = remaining;
	_playForever = false;
}

bool PCSpeakerStream::isPlaying() const {
	Common::StackLock lock(_mutex);
	return _remainingSamples != 0 || !_commands.empty();
}

// The caller holds the mutex. Lengths round down to whole samples, so at 44100 Hz a command of 20
// microseconds gives 0 and the loop moves on to the next one.
bool PCSpeakerStream::takeCommand() {
	while (!_commands.empty()) {
		const Command c = _commands.front();
		_commands.pop_front();
		// A waveform outside the table plays as silence rather than reading past it.
		_wave = c.waveForm >= 0 && c.waveForm < kGeneratorCount ? c.waveForm : PCSpeaker::kWaveFormSilence;
		_wavePeriod = c.frequency > 0 ? (int32)(_rate / c.frequency) : 0;
		_oscSamples = 0;
		_volume = c.volume;
		_playForever = false;
		_remainingSamples = (int32)((int64)c.length * _rate / 1000000);
		_commandActive = _remainingSamples != 0;
		if (_commandActive)
			return true;
	}
	return false;
}

int PCSpeakerStream::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < numSamples; ++i) {
		if (_remainingSamples == 0) {
			_commandActive = false;
			if (!takeCommand()) {
				// The return value reports the whole buffer as filled, so the rest has to be
				// silence.
				memset(buffer + i, 0, sizeof(int16) * (numSamples - i));
				break;
			}
		} else if (!_commandActive && !_commands.empty()) {
			// Queued tones take over from a directly played one at once.
			_remainingSamples = 0;
			if (!takeCommand()) {
				memset(buffer + i, 0, sizeof(int16) * (numSamples - i));
				break;
			}
		}
		// The largest magnitude, -128 * 255 = -32640, still fits 16 bits.
		buffer[i] = (int16)(kGenerators[_wave](_oscSamples, _wavePeriod) * _volume);
		if (_oscSamples < _wavePeriod)
			++_oscSamples;
		else
			_oscSamples = 0;
		if (!_playForever)
			--_remainingSamples;
		if (_remainingSamples == 0)
			_commandActive = false;
	}
	return numSamples;
}

PCSpeaker::PCSpeaker() : _speakerStream(nullptr) {}

PCSpeaker::~PCSpeaker() {
	quit();
}

void PCSpeaker::init() {
	quit();
	Mixer *mixer = g_system ? g_system->getMixer() : nullptr;
	// Without a ready mixer the stream stays null.
	if (!mixer || !mixer->isReady())
		return;
	_speakerStream = new PCSpeakerStream((int)mixer->getOutputRate());
	mixer->playStream(Mixer::kSFXSoundType, &_handle, _speakerStream, -1, Mixer::kMaxChannelVolume, 0,
	                  DisposeAfterUse::NO, true);
}

void PCSpeaker::quit() {
	if (!_speakerStream)
		return;
	// The mixer was told not to dispose of the stream, so it must stop reading before the delete.
	if (Mixer *mixer = g_system ? g_system->getMixer() : nullptr)
		mixer->stopHandle(_handle);
	delete _speakerStream;
	_speakerStream = nullptr;
}

void PCSpeaker::play(WaveForm wave, int freq, int32 length) {
	assert(_speakerStream);
	_speakerStream->play(wave, freq, length);
}

void PCSpeaker::playQueue(WaveForm wave, float freq, uint32 length) {
	assert(_speakerStream);
	_speakerStream->playQueue(wave, freq, length);
}

void PCSpeaker::stop(int32 delay) {
	assert(_speakerStream);
	_speakerStream->stop(delay);
}

bool PCSpeaker::isPlaying() const {
	assert(_speakerStream);
	return _speakerStream->isPlaying();
}

} // namespace Audio
