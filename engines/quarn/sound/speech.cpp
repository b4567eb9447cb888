// Speech of the talkies: the voice file, the talk requests of the message printer, the lines
// they start and the talking actor's mouth, which opens and closes on the times that precede
// each line in the file.
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/sound/voice_file.h"

#include <memory>

namespace Quarn {

namespace {

const int kChannelIdBase = 777777;

} // namespace

bool Sound::hasSpeechTimer() const {
	return _vm->_game.heversion == 0 && (_vm->_game.version == 5 || _vm->_game.version == 6);
}

// Counts one call in four, starting with the first, and none while the sounds are paused, so the
// mouth times wait together with the voice.
void Sound::speechTimerHandler(void *refCon) {
	Sound *sound = (Sound *)refCon;
	if (sound->_speechTimerDivider++ % 4 != 0)
		return;
	Common::StackLock lock(sound->_mutex);
	if (!sound->_soundsPaused)
		++sound->_speechTimerCount;
}

void Sound::setupSound() {
	setupSfxFile();
}

void Sound::setupSfxFile() {
	std::unique_ptr<BaseQuarnFile> file(_vm->instantiateFile());
	_sfxFileEncByte = 0;
	// Cleared before the search: when nothing opens, the name stays empty and startTalkSound gives
	// up on the voice file with a warning.
	_sfxFilename.clear();
	_pakSfxFileOffset = -1;
	_pakSfxFileSize = 0;
	if (!file)
		return;

	const Common::String pattern = _vm->_filenamePattern.pattern ? _vm->_filenamePattern.pattern : "";
	const size_t dot = pattern.findFirstOf('.');
	// Keeps everything up to and including the first dot: the pattern tentacle.%03d gives
	// "tentacle.", so tentacle.sou is tried before monster.sou.
	const Common::String base = dot == Common::String::npos ? pattern + "." : Common::String(pattern.c_str(), dot + 1);

	const int he = _vm->_game.heversion;
	if (he < 60) {
		const Common::String candidates[2] = {base + "sou", "monster.sou"};
		for (const Common::String &name : candidates) {
			if (_vm->openFile(*file, Common::Path(name))) {
				_sfxFilename = name;
				break;
			}
		}
	} else {
		Common::String name;
		if ((he <= 62 && _vm->_game.platform == Common::kPlatformMacintosh) || he >= 70)
			name = _vm->generateFilename(-2).toString('/');
		else
			name = base + "tlk";
		if (_vm->openFile(*file, Common::Path(name)))
			_sfxFilename = name;
		if (he <= 74)
			_sfxFileEncByte = 0x69;
	}
	file->close();
}

Audio::SeekableAudioStream *Sound::remasteredTalkStream(uint32 offset, int mode) const {
	return _soundSE->getAudioStreamFromOffset((int)offset, mode == 1 ? kSoundSETypeSFX : kSoundSETypeSpeech);
}

void Sound::startTalkSound(uint32 offset, uint32 length, int mode, Audio::SoundHandle *handle) {
	const Audio::Mixer::SoundType type = mode == 1 ? Audio::Mixer::kSFXSoundType : Audio::Mixer::kSpeechSoundType;
	// The Monkey Island editions' lines come from the speech bank alone.
	if (useRemasteredAudio()) {
		if (!_soundSE || _soundsPaused || !_mixer || !_mixer->isReady())
			return;
		Audio::SeekableAudioStream *stream = remasteredTalkStream(offset, mode);
		// Set even without a stream, so that processSfxQueues can find the talk finished and end
		// it rather than wait for a voice that never started.
		_sfxFlags |= mode;
		if (stream)
			_mixer->playStream(type, handle, stream, -1, 255, 0);
		return;
	}
	if (_vm->_voiceMode == 2)
		return;
	if (_sfxFilename.empty()) {
		warning("startTalkSound: SFX file not found");
		return;
	}

	int id = -1;
	if (mode == 1 && (_vm->_game.id == GID_SAMNMAX || _vm->_game.id == GID_TENTACLE)) {
		// The mixer id is 777777 plus the channel number, so channel 2 uses 777779. Stopping that
		// id first lets a new effect replace the one on its own channel and leaves the other
		// channels playing.
		id = _talkSoundChannel + kChannelIdBase;
		if (_mixer)
			_mixer->stopID(id);
	}

	BaseQuarnFile *file = _vm->instantiateFile();
	if (!file)
		error("startTalkSound: Out of memory");
	if (!_vm->openFile(*file, Common::Path(_sfxFilename))) {
		warning("startTalkSound: could not open sfx file %s", _sfxFilename.c_str());
		delete file;
		return;
	}
	file->setEnc(_sfxFileEncByte);
	if (!readVoiceLineStart(*file, offset, length, _mouthSyncTimes)) {
		delete file;
		return;
	}

	_sfxFlags |= mode;
	{
		Common::StackLock lock(_mutex);
		// The timer handler raises this count under the same mutex; the mouth times are measured
		// from this reset.
		_speechTimerCount = 0;
	}
	_mouthSyncMode = 1;

	if (_soundsPaused || !_mixer || !_mixer->isReady()) {
		delete file;
		return;
	}

	// The voice file has supplied the mouth times by now, so only the sound is replaced; without a
	// remastered stream the line falls through to the voice file.
	if (_soundSE && _useRemasteredAudio) {
		if (Audio::SeekableAudioStream *remastered = remasteredTalkStream(offset, mode)) {
			delete file;
			_mixer->playStream(type, handle, remastered, id, 255, 0);
			return;
		}
	}
	const bool atlantisFix = _vm->_game.id == GID_ATLANTIS && mode == 2 && _vm->enhancementEnabled(1);
	Audio::AudioStream *stream = makeVoiceLineStream(file, atlantisFix);
	if (stream)
		_mixer->playStream(type, handle, stream, id, 255, 0);
}

// Each time in the table flips the mouth, which starts open. With times 5, 12 and the end mark in
// version 5, position 3 stops at 5 and returns false (open), while position 8 passes 5, flips and
// returns true (closed). Version 6 looks 10 counts ahead, so its position 0 is already compared as
// 10.
bool Sound::isMouthSyncOff(uint32 pos) {
	const uint32 target = _vm->_game.version == 6 ? pos + 10 : pos;
	bool off = true;
	_endOfMouthSync = false;
	for (int i = 0; i < kVoiceMouthTimes; ++i) {
		const uint16 time = _mouthSyncTimes[i];
		off = !off;
		if (time == 0xFFFF) {
			_endOfMouthSync = true;
			break;
		}
		if (time >= target)
			break;
	}
	return off;
}

// With subtitles on, the text may outlast the voice: nothing ends while _talkDelay is above zero.
// Flag 2 stays set, so a later pass of processSfxQueues asks again.
void Sound::endOfTalk() {
	if (ConfMan.getBool(Settings::kSubtitles) && _vm->_talkDelay > 0)
		return;
	_vm->stopTalk();
}

void Sound::processSfxQueues() {
	if (_talkSoundMode) {
		// Bit 1 requests an effect and bit 2 speech, so 3 starts both. Only speech gets a handle,
		// which isTalkSoundPlaying and stopTalkSound use later.
		if (_talkSoundMode & 1)
			startTalkSound(_talkSoundA1, _talkSoundB1, 1, nullptr);
		if (_talkSoundMode & 2)
			startTalkSound(_talkSoundA2, _talkSoundB2, 2, _talkChannelHandle);
		_talkSoundMode = 0;
	}

	const int act = (_sfxFlags & 2) ? _vm->getTalkingActor() : 0;
	if (act != 0) {
		// From HE 60 on the speech is sound number 1, which is also what stopTalkSound stops.
		const bool finished = _vm->_game.heversion >= 60 ? !isSoundInUse(1) : !isTalkSoundPlaying();
		Actor *a = nullptr;
		// Where no actor qualifies, the mouth is left alone, but the end of the talk is still
		// handled below.
		if (_vm->_game.heversion == 0 && act <= 127 && !_vm->_string[0].no_talk_anim) {
			a = _vm->derefActor(act, "processSfxQueues");
			if (!a->isInCurrentRoom())
				a = nullptr;
		}
		if (a) {
			Common::StackLock lock(_mutex);
			if (finished) {
				a->runActorTalkScript(a->_talkStopFrame);
				_mouthSyncMode = 0;
				endOfTalk();
			} else {
				const bool off = isMouthSyncOff((uint32)_speechTimerCount);
				// The talk scripts run only when the state changes; otherwise each pass would
				// start them anew.
				if (off && _mouthSyncMode) {
					a->runActorTalkScript(a->_talkStopFrame);
					_mouthSyncMode = 0;
				} else if (!off && !_mouthSyncMode) {
					a->runActorTalkScript(a->_talkStartFrame);
					_mouthSyncMode = 1;
				}
			}
		} else if (finished) {
			endOfTalk();
		}
	}

	if ((_sfxFlags & 1) && _mixer && !_mixer->hasActiveChannelOfType(Audio::Mixer::kSFXSoundType))
		_sfxFlags &= ~1;
}

bool Sound::isTalkSoundPlaying() const {
	return _mixer && _talkChannelHandle && _mixer->isSoundHandleActive(*_talkChannelHandle);
}

void Sound::stopTalkSound() {
	if (!(_sfxFlags & 2))
		return;
	if (_vm->_game.heversion >= 60)
		stopSound(1);
	else if (_mixer && _talkChannelHandle)
		_mixer->stopHandle(*_talkChannelHandle);
	_sfxFlags &= ~2;
}

} // namespace Quarn
