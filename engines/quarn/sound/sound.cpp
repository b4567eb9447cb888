/*
 * Starts, stops and polls the engine's sounds, sending each one to CD audio, the mixer or the
 * music engine. Script starts and music commands collect in two queues, which processSound
 * empties: a queued start goes first to the CD object and, if that declines it, to triggerSound,
 * which picks a player from the tag at the head of the resource. Raw samples reach the mixer under
 * their sound number, so later status and stop calls can find them. The current CD sound lives in
 * the CD object and is shared with it by reference. Loading has two steps: resumeCD only notes the
 * saved track, and restoreAfterLoad restarts it.
 */
#include "engines/quarn/sound/sound.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/voc.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/players/player_towns.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstdlib>
#include <cstring>

// A script variable of the engine's, which must be defined.
#define VM_VAR(x) (*_vm->roleVar(_vm->x, #x, __FILE__, __LINE__))

namespace Quarn {

namespace {

const uint32 kDebugSound = 7;

// The raw sample that only sound 39 plays: a 38-byte header, its length at byte 4.
const byte kSample39Tag[4] = {0x46, 0x0E, 0x20, 0x0D};
const uint32 kSample39Header = 38;
const int kSample39Rate = 6849;
// A Sound Blaster block: its VOC block type at 27, length at 28..30, rate at 31, packing at
// 32, samples from 33.
const uint32 kSoundBlasterHeader = 33;
// A CD-audio resource holds its type byte at 13 or 15.
const uint32 kCDResourceMinSize = 32;

const uint32 kRemasteredEdition = 0x100000;

// Returns null for any game without remastered audio, so the code below tests _soundSE before each
// use.
SoundSE *makeSoundSE(QuarnEngine *vm, Audio::Mixer *mixer) {
	const byte id = vm->_game.id;
	// The start-up refuses the packed games of other ids with its own message.
	if (!(vm->_game.features & kRemasteredEdition) || (id != GID_MONKEY && id != GID_MONKEY2 && id != GID_TENTACLE))
		return nullptr;
	return new SoundSE(vm, mixer);
}

bool isMonkeySE(const QuarnEngine *vm) {
	return (vm->_game.id == GID_MONKEY || vm->_game.id == GID_MONKEY2) && (vm->_game.features & kRemasteredEdition);
}

} // namespace

// Members are initialised in the order the class declares them: _soundSE, then _soundCD, which
// takes it, then the reference into _soundCD. _vm and _mixer come later still, so these
// initialisers must use the parameters instead.
Sound::Sound(QuarnEngine *vm, Audio::Mixer *mixer, bool useReplacementAudioTracks)
    : _soundSE(makeSoundSE(vm, mixer)), _soundCD(new SoundCD(vm, mixer, _soundSE, useReplacementAudioTracks)),
      _currentCDSound(_soundCD->_currentCDSound), _vm(vm), _mixer(mixer),
      _useReplacementAudioTracks(useReplacementAudioTracks) {
	if (_soundSE) {
		_useRemasteredAudio = ConfMan.getBool(Settings::kUseRemasteredAudio);
		if (vm->_game.id == GID_MONKEY || vm->_game.id == GID_MONKEY2)
			_enableAmbienceSounds = ConfMan.getBool(Settings::kEnableAmbienceSounds);
	}
	_talkChannelHandle = new Audio::SoundHandle();
	// The interval is in microseconds: a timer frequency of 240 gives 4166. The handler receives
	// this object, so it is installed last, once the fields are set.
	if (hasSpeechTimer() && g_system && g_system->getTimerManager())
		g_system->getTimerManager()->installTimerProc(&speechTimerHandler, (int32)(1000000 / _vm->getTimerFrequency()),
		                                              this, "quarnSpeechTimer");
}

Sound::~Sound() {
	if (_soundSE && _enableAmbienceSounds)
		_soundSE->stopAmbience();
	delete _talkChannelHandle;
	delete _soundSE;
	delete _soundCD;
	if (hasSpeechTimer() && g_system && g_system->getTimerManager())
		g_system->getTimerManager()->removeTimerProc(&speechTimerHandler);
}

// The order of the two fields is part of the save format. Saves older than version 35 hold
// neither, and loading one leaves both as they are. The first is written straight into the CD
// object through the reference.
void Sound::saveLoadWithSerializer(Common::Serializer &s) {
	s.syncAsSint16LE(_currentCDSound, 35);
	s.syncAsSint16LE(_savedMusic, 35);
}

void Sound::addSoundToQueue(int sound, int offset, int channel, int flags, int freq, int pan, int vol) {
	// 0xFF marks a variable the game does not define, and VM_VAR must not be used on it.
	if (_vm->VAR_LAST_SOUND != 0xFF)
		VM_VAR(VAR_LAST_SOUND) = sound;
	_lastSound = sound;
	addSoundToQueue2(sound, offset, channel, flags, freq, pan, vol);
}

void Sound::addSoundToQueue2(int sound, int offset, int channel, int flags, int freq, int pan, int vol) {
	if (_soundQueuePos >= kSoundQueueSize) {
		warning("Sound queue full: the start of sound %d refused", sound);
		return;
	}
	SoundQueueEntry &e = _soundQueue[_soundQueuePos++];
	e.sound = (int16)sound;
	e.offset = offset;
	e.channel = (int16)channel;
	e.flags = (int16)flags;
	e.freq = (int16)freq;
	e.pan = (int16)pan;
	e.vol = (int16)vol;
}

void Sound::addCommandToQueue(const int *args, int count) {
	// This test comes before the capacity check, so a flush works even when the queue is full.
	if (count > 0 && args[0] == -1) {
		processSound();
		return;
	}
	// The extra 1 is the count word. With 250 words used, 6 are free: a record of 5 words fits,
	// one of 6 is refused. Checking before the first write keeps partial records out of the queue.
	if (count < 0 || count + 1 > kCommandQueueSize - _soundCommandQuePos) {
		warning("Sound command queue full: a record of %d words dropped", count);
		return;
	}
	_soundCommandQue[_soundCommandQuePos++] = (int16)count;
	for (int i = 0; i < count; ++i)
		_soundCommandQue[_soundCommandQuePos++] = (int16)args[i];
}

void Sound::processSound() {
	if (_vm->_game.heversion < 80)
		processSfxQueues();
	processSoundQues();
}

void Sound::processSoundQues() {
	while (_soundQueuePos > 0) {
		// The entry is taken off before its sound starts. Number 0 marks an entry that stopSound
		// has blanked, and it is passed over.
		const int sound = _soundQueue[--_soundQueuePos].sound;
		if (sound && !playCDSound(sound))
			triggerSound(sound);
	}

	int i = 0;
	while (i < _soundCommandQuePos) {
		const int num = _soundCommandQue[i++];
		// A count that runs past the filled part means the record boundaries are lost, so nothing
		// after it could be read correctly.
		if (num < 0 || i + num > _soundCommandQuePos)
			error("processSoundQues: invalid num value");
		// Zero filling lets the debug line print eight words even for a shorter record.
		int data[kMaxCommandWords] = {};
		// Longer records than a command takes keep their place in the queue but pass no more.
		const int copied = num < kMaxCommandWords ? num : (int)kMaxCommandWords;
		for (int j = 0; j < copied; ++j)
			data[j] = _soundCommandQue[i + j];
		// Advances by the full count, not by the words copied: a record of 20 passes 16 words on,
		// yet all 20 are skipped.
		i += num;
		if (num == 0)
			continue;
		debugChannel(kDebugSound, "processSoundQues(%d,%d,%d,%d,%d,%d,%d,%d,%d)", data[0] >> 8, data[0] & 0xFF, data[1],
		             data[2], data[3], data[4], data[5], data[6], data[7]);
		int32 result;
		// The Towns player takes precedence over iMUSE. With neither present the record is
		// consumed and the result variable stays unchanged.
		if (_vm->_townsPlayer)
			result = _vm->_townsPlayer->doCommand(copied, data);
		else if (_vm->_imuse)
			result = _vm->_imuse->doCommand(copied, data);
		else
			continue;
		// Narrowed to a signed 16-bit value, so 0xFFFF reaches the scripts as -1. When one pass
		// runs several commands, the last result is the one that remains.
		VM_VAR(VAR_SOUNDRESULT) = (int16)result;
	}
	_soundCommandQuePos = 0;
}

void Sound::playRaw(int sound, const byte *from, uint32 length, int rate) {
	if (!_mixer || length == 0)
		return;
	// The stream goes on reading after this call returns, so it gets its own copy instead of a
	// pointer into the resource. It then owns the buffer and releases it with free, hence malloc
	// here.
	byte *copy = (byte *)malloc(length);
	if (!copy)
		return;
	memcpy(copy, from, length);
	Audio::AudioStream *stream = Audio::makeRawStream(copy, length, rate, Audio::kRawUnsigned, DisposeAfterUse::YES);
	if (stream)
		_mixer->playStream(Audio::Mixer::kSFXSoundType, nullptr, stream, sound, 255, 0);
}

void Sound::playSampleOf39(const byte *ptr, uint32 size) {
	if (size < kSample39Header)
		return;
	uint32 length = READ_BE_UINT32(ptr + 4);
	// Trusts the stored length only up to the bytes present: a resource of 1038 bytes claiming
	// 5000 plays 1000.
	if (length > size - kSample39Header)
		length = size - kSample39Header;
	playRaw(39, ptr + kSample39Header, length, kSample39Rate);
}

void Sound::playSoundBlaster(int sound, byte *ptr, uint32 size) {
	if (size < kSoundBlasterHeader)
		return;
	// Decoding happens in place in the loaded resource. Afterwards byte 27 reads 1, so playing the
	// same copy again does not scramble it anew.
	if (_vm->_game.platform == Common::kPlatformSegaCD && ptr[27] != 1) {
		// The Sega CD scrambles its samples; once undone the block reads as plain.
		uint64 end = 8 + (uint64)READ_BE_UINT32(ptr + 4);
		if (end > size)
			end = size;
		for (uint32 i = 27; i < end; ++i) {
			// For example 0x17 becomes 1, while 0x96 gives 128, which is over 126 and turns into
			// 254.
			int b = ptr[i] ^ 0x16;
			if (b > 126)
				b = (126 - b) & 0xFF;
			ptr[i] = (byte)b;
		}
	}
	if (ptr[27] != 1 || ptr[32] != 0)
		return;
	// The 24-bit little-endian block length also counts the rate and packing bytes, hence the 2
	// taken off: bytes E8 03 00 mean 1000, or 998 samples. The signed type lets a length of 0 or 1
	// go negative and be caught below.
	const int64 length = (int64)ptr[30] * 65536 + READ_LE_UINT16(ptr + 28) - 2;
	if (length < 1)
		return;
	const uint32 held = size - kSoundBlasterHeader;
	playRaw(sound, ptr + kSoundBlasterHeader, length > held ? held : (uint32)length,
	        Audio::getSampleRateFromVOCRate(ptr[31]));
}

void Sound::triggerSound(int sound) {
	debugChannel(kDebugSound, "triggerSound #%d", sound);
	byte *ptr = _vm->getResourceAddress(rtSound, sound);
	if (!ptr)
		return;
	const int held = _vm->getResourceSize(rtSound, sound);
	const uint32 size = held > 0 ? (uint32)held : 0;
	// Both tag comparisons below read four bytes.
	if (size < 4)
		return;

	// Under any other number this sample is ignored, and it does not go on to the music engine.
	if (!memcmp(ptr, kSample39Tag, 4)) {
		if (sound == 39)
			playSampleOf39(ptr, size);
		return;
	}

	const Common::Platform platform = _vm->_game.platform;
	const uint32 tag = READ_BE_UINT32(ptr);
	if (platform != Common::kPlatformFMTowns && platform != Common::kPlatformMacintosh &&
	    tag == makeTag('S', 'B', 'L', ' ')) {
		debugChannel(kDebugSound, "Using SBL sound effect");
		if (isMonkeySE(_vm) && _useRemasteredAudio)
			playRemasteredEffect(sound);
		else
			playSoundBlaster(sound, ptr, size);
		return;
	}

	if (platform != Common::kPlatformFMTowns && tag == makeTag('S', 'O', 'U', 'N')) {
		if (size < kCDResourceMinSize)
			return;
		// The minimum size checked above covers both possible positions of the type byte.
		const int type = ptr[_vm->_game.version == 3 ? 13 : 15];
		if (type != 2) {
			warning("Quarn::Sound::triggerSound: encountered audio resource with chunk type 'SOUN' and sound type %d",
			        type);
			return;
		}
		// A track that is already playing is left to run on instead of starting over.
		if (sound == _currentCDSound && pollCD())
			return;
		const int track = _soundCD->playCDTrackSound(sound);
		if (_vm->_game.id == GID_MONKEY && _enableAmbienceSounds && _soundSE)
			_soundSE->startAmbience(track);
		return;
	}

	// In these two games a new sound silences iMUSE first, except for an ASFX resource, which
	// starts alongside whatever is playing.
	if ((_vm->_game.id == GID_MONKEY_EGA || _vm->_game.id == GID_MONKEY_VGA) && tag != makeTag('A', 'S', 'F', 'X') &&
	    _vm->_imuse)
		_vm->_imuse->stopAllSounds();
	if (isMonkeySE(_vm) && tag == makeTag('S', 'P', 'K', ' ') && _useRemasteredAudio) {
		playRemasteredEffect(sound);
		return;
	}
	if (_vm->_musicEngine)
		_vm->_musicEngine->startSound(sound);
	// The Towns player may have started a CD track of its own, so its number is copied into the CD
	// object's field, which the status queries compare against.
	if (_vm->_townsPlayer)
		_currentCDSound = _vm->_townsPlayer->getCurrentCdaSound();
}

bool Sound::playRemasteredEffect(int sound) {
	if (!_soundSE || !_mixer)
		return false;
	Audio::SeekableAudioStream *stream = _soundSE->getAudioStream(sound, kSoundSETypeSFX);
	if (!stream)
		return false;
	_mixer->playStream(Audio::Mixer::kSFXSoundType, nullptr, stream, sound, 255, 0);
	return true;
}

bool Sound::useRemasteredAudio() const {
	return _useRemasteredAudio && isMonkeySE(_vm);
}

void Sound::queueRemasteredTalkSound(const char *message, uint16 room, uint16 talkingActor, uint16 messagePart) {
	if (!_soundSE)
		return;
	// The index travels in the offset field of a mode 2 request. A negative one means no line was
	// found, and nothing is queued.
	const int index = _soundSE->getSpeechIndexForMessage(message, room, talkingActor, messagePart);
	if (index >= 0)
		queueTalkSound((uint32)index, 0, 2, 0);
}

// Bypasses the start queue, so neither _lastSound nor the script's last-sound variable changes.
void Sound::startSoundImmediately(int sound) {
	if (!playCDSound(sound))
		triggerSound(sound);
}

void Sound::stopSound(int sound) {
	if (_soundSE && _enableAmbienceSounds)
		_soundSE->stopAmbience();
	_soundCD->stopCDSound(sound);
	if (_vm->_game.version <= 6 && _mixer)
		_mixer->stopID(sound);
	if (_vm->_musicEngine)
		_vm->_musicEngine->stopSound(sound);
	// Matching entries are blanked in place and the queue position stays put. Stopping 7 in a
	// queue of 5, 7, 9 leaves 5, 0, 9, and the next pass starts 9 and then 5.
	for (SoundQueueEntry &e : _soundQueue) {
		if (e.sound == sound)
			e = SoundQueueEntry();
	}
}

void Sound::stopAllSounds() {
	if (_soundSE && _enableAmbienceSounds)
		_soundSE->stopAmbience();
	_soundCD->stopAllCDSounds();
	for (SoundQueueEntry &e : _soundQueue)
		e = SoundQueueEntry();
	_soundQueuePos = 0;
	_lastSound = 0;
	if (_vm->_musicEngine)
		_vm->_musicEngine->stopAllSounds();
	if (_mixer)
		_mixer->stopAll();
}

bool Sound::isSoundInQueue(int sound) const {
	for (int i = _soundQueuePos - 1; i >= 0; --i) {
		if (_soundQueue[i].sound == sound)
			return true;
	}
	int i = 0;
	while (i < _soundCommandQuePos) {
		const int num = _soundCommandQue[i++];
		// Matches a record such as 3, 0x10F, 8, 20 when asked about sound 20. Any other command
		// that mentions the number does not count.
		if (num >= 3 && i + 3 <= _soundCommandQuePos && _soundCommandQue[i] == 0x10F && _soundCommandQue[i + 1] == 8 &&
		    _soundCommandQue[i + 2] == sound)
			return true;
		i += num > 0 ? num : 0;
	}
	return false;
}

int Sound::isSoundRunning(int sound) const {
	// For the current CD sound the CD's answer is final; the mixer, queues and music engine are
	// not asked.
	if (sound != 0 && sound == _currentCDSound)
		return pollCD() ? 1 : 0;
	if (_mixer && _mixer->isSoundIDActive(sound))
		return 1;
	if (isSoundInQueue(sound))
		return 1;
	// The range tests must precede the lookup, which uses the number as an index. A sound that is
	// not loaded counts as not running.
	if (sound < 0 || sound >= _vm->_numSounds || sound >= (int)_vm->_res->_types[rtSound].size() ||
	    !_vm->_res->isResourceLoaded(rtSound, (ResId)sound))
		return 0;
	return _vm->_musicEngine ? _vm->_musicEngine->getSoundStatus(sound) : 0;
}

bool Sound::isSoundInUse(int sound) const {
	if (sound != 0 && sound == _currentCDSound)
		return pollCD();
	if (_mixer && _mixer->isSoundIDActive(sound))
		return true;
	if (isSoundInQueue(sound))
		return true;
	// Only what the resource table holds can be loaded.
	if (sound < 0 || sound >= (int)_vm->_res->_types[rtSound].size() ||
	    !_vm->_res->isResourceLoaded(rtSound, (ResId)sound))
		return false;
	// Unlike isSoundRunning, this asks iMUSE itself whether the sound is active, and uses the
	// music engine's status only without iMUSE.
	if (_vm->_imuse)
		return _vm->_imuse->isSoundActive(sound);
	return _vm->_musicEngine && _vm->_musicEngine->getSoundStatus(sound) != 0;
}

void Sound::pauseSounds(bool pause) {
	if (_vm->_imuse)
		_vm->_imuse->pause(pause);
	{
		// The speech timer reads it on its own thread.
		Common::StackLock lock(_mutex);
		_soundsPaused = pause;
	}
	_soundCD->setPaused(pause);
	_soundCD->pauseCDTimer(pause);
	if (_mixer)
		_mixer->pauseAll(pause);
}

void Sound::queueTalkSound(uint32 offset, uint32 length, int mode, int channel) {
	if (mode == 1) {
		_talkSoundA1 = offset;
		_talkSoundB1 = length;
		_talkSoundChannel = (uint8)channel;
	} else {
		_talkSoundA2 = offset;
		_talkSoundB2 = length;
	}
	// The modes combine as bits, so one request of each kind can wait together: 1 and then 2 gives
	// 3. A second request of the same mode replaces the first one's values.
	_talkSoundMode |= (uint8)mode;
}

void Sound::updateMusicTimer() {
	if (_vm->_game.features & GF_CD_AUDIO) {
		VM_VAR(VAR_MUSIC_TIMER) = _soundCD->cdMusicTimer();
		return;
	}
	if (_vm->VAR_MUSIC_TIMER == 0xFF)
		return;
	if (_soundCD->useReplacementAudioTracks() && _currentCDSound != 0) {
		_soundCD->updateReplacementMusicTimer();
		VM_VAR(VAR_MUSIC_TIMER) = _soundCD->replacementMusicTimer();
		return;
	}
	if (!_vm->_musicEngine)
		return;
	// The player counts in 240ths of a second, and the script variable in engine timer ticks. A
	// reading of 480 at a frequency of 60 becomes 120. The C64 value is stored unscaled.
	const int timer = _vm->_musicEngine->getMusicTimer();
	if (_vm->_game.platform == Common::kPlatformC64)
		VM_VAR(VAR_MUSIC_TIMER) = timer;
	else
		VM_VAR(VAR_MUSIC_TIMER) = (int)(_vm->getTimerFrequency() * timer / 240.0);
}

void Sound::restoreAfterLoad() {
	// The current CD sound comes with the sound block, after the status: only now are both read.
	if (_cdResumePending) {
		// Cleared first so that one load resumes the track at most once.
		_cdResumePending = false;
		const int track = _soundCD->restoreCDTrack(_cdStatus);
		if (_enableAmbienceSounds && _soundSE && track >= 0)
			_soundSE->startAmbience(track);
	}
}

void Sound::updateCD() {
	_soundCD->updateCD();
}

void Sound::stopCDForLoad() {
	_soundCD->stopCD();
	_soundCD->stopCDTimer();
}

Sound::CDStatus Sound::getCDStatus() const {
	// With no live status, the one from the last load is returned, so saving again keeps it.
	return _soundCD->hasStatus() ? _soundCD->getStatus() : _cdStatus;
}

void Sound::resumeCD(const CDStatus &status) {
	_cdStatus = status;
	// Nothing starts here. A status that is not playing also cancels a resume still pending from
	// an earlier load.
	_cdResumePending = status.playing != 0;
}

} // namespace Quarn
