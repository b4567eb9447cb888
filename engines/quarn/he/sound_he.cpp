/*
 * Plays the digital sounds, songs and voice lines of HE games on numbered mixer channels. Requests
 * wait in the queue until processSoundQues() passes them to triggerSound(), which picks a player
 * by the resource's tag, or the spooled songs for numbers past the game's sounds; kFlagNow skips
 * the queue. Sounds from resources reach the mixer through hsStartDigitalSound(). _channels
 * records what each mixer channel plays: it is filled after a successful start and cleared on a
 * stop or by the mixer's callback. Sound 1 is the voice line, whose end also ends the talk.
 */
#include "engines/quarn/he/sound_he.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

#include <cstring>
#include <memory>

namespace Quarn {

namespace {

// The variable of HE 70 that says how many frames before its end a voice line reports it.
const byte kVarEarlyTalkieCallback = 66;
// The song table starts after 20 bytes. An entry takes three 4-byte numbers and at least the zero
// byte of an empty name, 13 bytes in all; a name ends at its zero or after 13 bytes.
const int kSongHeader = 20, kMinSongEntry = 13, kSongNameMax = 13;

// Makes a tag fit for a message, with '?' for each unprintable byte. p must point to at least four
// bytes.
std::string tagText(const byte *p) {
	std::string s(4, ' ');
	for (int i = 0; i < 4; ++i)
		s[i] = (p[i] >= 32 && p[i] < 127) ? (char)p[i] : '?';
	return s;
}

// The "SDAT" block among the blocks after the 8-byte header, within held bytes; its block
// size in size.
const byte *findSDAT(const byte *res, uint32 held, uint32 &size) {
	uint32 pos = 8;
	while (pos + 8 <= held) {
		const uint32 blockSize = READ_BE_UINT32(res + pos + 4);
		if (READ_BE_UINT32(res + pos) == makeTag('S', 'D', 'A', 'T')) {
			size = blockSize;
			return res + pos;
		}
		// A block's size includes its own 8-byte header, so less than 8 is damage, and 0 would
		// keep the loop on the same block. SDAT is returned before this test, so its size may
		// exceed what is held and the caller has to limit it.
		if (blockSize < 8 || blockSize > held - pos)
			return nullptr;
		pos += blockSize;
	}
	return nullptr;
}

// A file name that stays in the game's folder.
bool isPlainName(const char *name) {
	if (!*name)
		return false;
	// Both kinds of slash are refused on every platform, and so is a drive's colon: "song.dat"
	// passes, "a/b" and "..\b" do not.
	return !strchr(name, '/') && !strchr(name, '\\') && !strchr(name, ':') && !strstr(name, "..");
}

} // namespace

// The mixer reports stopped and ended channels through digitalSoundCallback(). The callback keeps
// this object's address, so the mixer must not outlive it; the destructor deletes it.
SoundHE::SoundHE(QuarnEngine *vm, Audio::Mixer *mixer, Common::Mutex * /*resourceMutex*/) : Sound(vm, mixer, false) {
	_heMixer =
	    new HEMixer(mixer, vm, [this](int message, int id, bool early) { digitalSoundCallback(message, id, early); });
}

SoundHE::~SoundHE() {
	freeSpoolTable();
	// The engine is being torn down: the channels' stop reports must not end a talk through it.
	for (HESoundChannel &ch : _channels)
		ch = HESoundChannel();
	_heMixer->stopAllChannels();
	// Closed only after the channels have stopped, because a spooled song plays through a pointer
	// to this file.
	_musicFile.close();
	delete _heMixer;
}

// Gives a reference to the script variable itself, so assigning to the result changes what scripts
// read, even from a const method.
int32 &SoundHE::var(byte number, const char *name) const {
	return *_vm->roleVar(number, name, __FILE__, __LINE__);
}

// 0xFF marks a variable the game does not have; voice lines then use channel 0.
int SoundHE::talkChannel() const {
	return _vm->VAR_TALK_CHANNEL != 0xFF ? var(_vm->VAR_TALK_CHANNEL, "VAR_TALK_CHANNEL") : 0;
}

// Resets the count along with the pointer, so a song looked up afterwards is simply not found, and
// calling this twice does no harm.
void SoundHE::freeSpoolTable() {
	delete[] _spoolTable;
	_spoolTable = nullptr;
	_spoolTableCount = 0;
}

// With kFlagNow the sound is noted as the last one and goes straight to triggerDigitalSound(),
// past the queue and the choice by tag in triggerSound(). freq, pan and vol are not used on that
// path.
void SoundHE::addSoundToQueue(int sound, int offset, int channel, int flags, int freq, int pan, int vol) {
	if (flags & kFlagNow) {
		if (_vm->VAR_LAST_SOUND != 0xFF)
			var(_vm->VAR_LAST_SOUND, "VAR_LAST_SOUND") = sound;
		_lastSound = sound;
		triggerDigitalSound(sound, offset, channel, flags);
		return;
	}
	Sound::addSoundToQueue(sound, offset, channel, flags, freq, pan, vol);
}

void SoundHE::addSoundToQueue2(int sound, int offset, int channel, int flags, int freq, int pan, int vol) {
	if (channel == -1)
		channel = 1;
	// Without kFlagQueueTwice a sound waits in the queue only once: a second request for sound 12
	// is dropped even when it names another channel or offset.
	if (!(flags & kFlagQueueTwice)) {
		for (int i = 0; i < _soundQueuePos; ++i)
			if (_soundQueue[i].sound == sound)
				return;
	}
	Sound::addSoundToQueue2(sound, offset, channel, flags, freq, pan, vol);
}

void SoundHE::processSoundQues() {
	for (int i = 0; i < _soundQueuePos; ++i) {
		const SoundQueueEntry e = _soundQueue[i];
		// A sound of 0 marks a request that stopSound() withdrew while it waited.
		if (e.sound)
			triggerSound(e.sound, e.offset, e.channel, e.flags, HESoundModifiers());
	}
	// Emptied before the base class runs, so that it finds none of these requests left to start
	// again.
	_soundQueuePos = 0;
	Sound::processSoundQues();
}

void SoundHE::setupSound() {
	Sound::setupSound();
	if (_vm->_game.heversion >= 70)
		setupHEMusicFile();
}

void SoundHE::pauseSounds(bool pause) {
	if (_vm->_imuse)
		_vm->_imuse->pause(pause);
	{
		// The inner block limits the lock to the flag; _mutex is free again before the mixer is
		// called.
		Common::StackLock lock(_mutex);
		_soundsPaused = pause;
	}
	_heMixer->pauseMixer(pause);
}

// Numbers from _numSounds up are spooled songs. For the others the first four bytes decide: DIGI,
// TALK and MRAW go to the digital player, WSOU to the RIFF player and MIDI to the music engine.
// XSOU is accepted but plays nothing, and any other tag is an error.
void SoundHE::triggerSound(int sound, int offset, int channel, int flags, HESoundModifiers modifiers) {
	if (sound >= _vm->_numSounds) {
		triggerSpoolingSound(sound, offset, channel, flags, modifiers);
		return;
	}
	const byte *res = _vm->getResourceAddress(rtSound, sound);
	if (!res) {
		warning("SoundHE::triggerSound(): sound %d is not in the game", sound);
		return;
	}
	if (_vm->getResourceSize(rtSound, sound) < 4) {
		warning("SoundHE::triggerSound(): sound %d is too short for its tag", sound);
		return;
	}
	const uint32 tag = READ_BE_UINT32(res);
	if (tag == makeTag('D', 'I', 'G', 'I') || tag == makeTag('T', 'A', 'L', 'K') ||
	    tag == makeTag('M', 'R', 'A', 'W')) {
		triggerDigitalSound(sound, offset, channel, flags);
	} else if (tag == makeTag('M', 'I', 'D', 'I')) {
		if (_vm->_imuse) {
			// The previous music stops before _savedMusic takes the new number. Before HE 70,
			// sound -1 in isSoundRunning() and stopSound() refers to this number.
			_vm->_imuse->stopSound(_savedMusic);
			_savedMusic = (int16)sound;
			_vm->_imuse->startSoundWithNoteOffset(sound, offset);
		} else if (_vm->_musicEngine) {
			_vm->_musicEngine->stopSound(_savedMusic);
			_savedMusic = (int16)sound;
			_vm->_musicEngine->startSoundWithTrackID(sound, offset);
		}
	} else if (tag == makeTag('W', 'S', 'O', 'U')) {
		triggerRIFFSound(sound, offset, channel, flags, modifiers);
	} else if (tag != makeTag('X', 'S', 'O', 'U')) {
		error("SoundHE::triggerSound(): Illegal sound %d type %s", sound, tagText(res).c_str());
	}
}

// Plays a resource of 8-bit mono samples behind a 40-byte header that holds the priority and the
// rate. The tests come before the start, so a refused sound leaves the one on the channel playing.
void SoundHE::triggerDigitalSound(int sound, int offset, int channel, int flags) {
	debug(5, "SoundHE::triggerDigitalSound(sound=%d, offset=%d, channel=%d, flags=%08x)", sound, offset, channel,
	      flags);
	const byte *res = sound > 0 && sound < _vm->_numSounds ? _vm->getResourceAddress(rtSound, sound) : nullptr;
	const int heldSize = res ? _vm->getResourceSize(rtSound, sound) : 0;
	if (!res || heldSize < kSoundHeaderSize) {
		warning("SoundHE::triggerDigitalSound(): sound %d is no digital sound of %d bytes or more", sound,
		        (int)kSoundHeaderSize);
		return;
	}
	const uint32 held = (uint32)heldSize;
	// MRAW is music: it becomes _savedMusic and plays on channel 7, whichever channel was asked
	// for.
	if (READ_BE_UINT32(res) == makeTag('M', 'R', 'A', 'W')) {
		_savedMusic = (int16)sound;
		channel = 7;
	}
	if (channel < 0 || channel >= kNumChannels) {
		warning("SoundHE::triggerDigitalSound(): sound %d asks for channel %d", sound, channel);
		return;
	}
	// A voice line gives way only to another voice line, whatever the priorities.
	if (_channels[channel].sound == 1 && sound != 1)
		return;

	const int priority = res[18];
	int rate = READ_LE_UINT16(res + 22);
	// The override serves one request. It is cleared before the priority test, so a sound refused
	// there uses it up too.
	if (_overrideFrequency) {
		rate = _overrideFrequency;
		_overrideFrequency = 0;
	}
	// Equal priority replaces: a channel playing at 100 refuses 99 and yields to 100. A voice line
	// is not held back by priority.
	if (_channels[channel].sound > 1 && sound != 1 && _channels[channel].priority > priority)
		return;

	uint32 sdatSize = 0;
	if (!findSDAT(res, held, sdatSize))
		error("SoundHE::triggerDigitalSound(): Can't find SDAT section in sound %d", sound);
	// SDAT's size includes its 8-byte header, so 1008 stands for 1000 samples of one byte. In 64
	// bits a size below 8 turns negative instead of wrapping to a huge count, and ends as 0 below.
	int64 count = (int64)sdatSize - 8;
	// The mixer reads the samples from byte 40: only what the resource holds from there plays.
	if (count > (int64)held - kSoundHeaderSize)
		count = (int64)held - kSoundHeaderSize;
	const int sampleCount = count > 0 ? (int)count : 0;
	if (offset < 0)
		offset = 0;
	if (offset >= sampleCount) {
		debug(5, "SoundHE::triggerDigitalSound(): WARNING: Sound %d started past end offset %d size %d", sound, offset,
		      sampleCount);
		// A start at or past the end plays from the beginning. With no samples at all,
		// hsStartDigitalSound() refuses the start.
		offset = 0;
	}
	hsStartDigitalSound(sound, offset, sampleCount, rate, channel, priority, flags, 8, 1, HESoundModifiers());
}

// The WSOU header fills bytes 0 to 7, the RIFF header 8 to 15 and the WAVE tag 16 to 19; the
// chunks follow from 20. They are all walked before anything starts, so damage found in a later
// chunk also keeps the sound from playing.
void SoundHE::triggerRIFFSound(int sound, int offset, int channel, int flags, HESoundModifiers modifiers) {
	const byte *res = _vm->getResourceAddress(rtSound, sound);
	const int heldSize = res ? _vm->getResourceSize(rtSound, sound) : 0;
	if (!res || heldSize < 20 || READ_BE_UINT32(res) != makeTag('W', 'S', 'O', 'U')) {
		debug(0, "SoundHE::triggerRIFFSound(): Couldn't find WSOU tag for sound %d, bailing out...", sound);
		return;
	}
	const uint32 held = (uint32)heldSize;
	if (READ_BE_UINT32(res + 8) != makeTag('R', 'I', 'F', 'F')) {
		debug(0, "SoundHE::triggerRIFFSound(): Couldn't find RIFF tag for sound %d, bailing out...", sound);
		return;
	}
	const int32 riffLength = (int32)READ_LE_UINT32(res + 12);
	if (riffLength & 1) {
		debug(0, "SoundHE::triggerRIFFSound(): RIFF block length not even (%d) for sound %d, bailing out...",
		      riffLength, sound);
		return;
	}
	if (READ_BE_UINT32(res + 16) != makeTag('W', 'A', 'V', 'E')) {
		debug(0, "SoundHE::triggerRIFFSound(): Couldn't find WAVE tag for sound %d, bailing out...", sound);
		return;
	}
	// The chunks must lie in the resource as well as in the RIFF length.
	int64 remaining = (int64)riffLength - 4;
	// The RIFF length counts from the WAVE tag, hence the 4 taken off. If nothing is left, the
	// loop is skipped and the haveFmt test ends the call.
	if (remaining > (int64)held - 20)
		remaining = (int64)held - 20;
	uint32 pos = 20;
	bool haveFmt = false, haveData = false;
	int rate = 0, bits = 0, channels = 0, priority = 128;
	int64 dataLength = 0;
	while (remaining > 0) {
		if (remaining < 8) {
			debug(0, "SoundHE::triggerRIFFSound(): Chunk extends beyond file end - %d versus %d, bailing out...", 8,
			      (int)remaining);
			return;
		}
		const uint32 id = READ_BE_UINT32(res + pos);
		const int32 length = (int32)READ_LE_UINT32(res + pos + 4);
		if (length < 0) {
			debug(0, "SoundHE::triggerRIFFSound(): Illegal chunk length - %d bytes, bailing out...", length);
			return;
		}
		// RIFF chunks start on even bytes: one of 5 bytes takes 6, so pos moves by 14 with the
		// header. The 64-bit sum cannot overflow even for a length of 0x7FFFFFFF.
		const int64 padded = ((int64)length + 1) & ~(int64)1;
		if (8 + padded > remaining) {
			debug(0, "SoundHE::triggerRIFFSound(): Chunk extends beyond file end - %d versus %d, bailing out...",
			      (int)(8 + padded), (int)remaining);
			return;
		}
		const byte *data = res + pos + 8;
		if (id == makeTag('f', 'm', 't', ' ')) {
			// The last field read below, the bits per sample, ends at byte 15.
			if (length < 16) {
				debug(0, "SoundHE::triggerRIFFSound(): Illegal chunk length - %d bytes, bailing out...", length);
				return;
			}
			const int format = READ_LE_UINT16(data);
			if (format != 1 && format != 17) {
				debug(0,
				      "SoundHE::triggerRIFFSound(): Unsupported .wav sound type %d - only PCM and IMA ADPCM are "
				      "supported.",
				      format);
				return;
			}
			channels = READ_LE_UINT16(data + 2);
			rate = (int)READ_LE_UINT32(data + 4);
			bits = READ_LE_UINT16(data + 14);
			// bits and channels divide the data length further down, so this test also keeps out a
			// zero divisor.
			if ((bits != 4 && bits != 8 && bits != 16) || (channels != 1 && channels != 2)) {
				debug(0, "SoundHE::triggerRIFFSound(): %d bits in %d channels cannot play, bailing out...", bits,
				      channels);
				return;
			}
			haveFmt = true;
		} else if (id == makeTag('d', 'a', 't', 'a')) {
			if (!haveFmt) {
				debug(0, "SoundHE::triggerRIFFSound(): data before fmt in sound %d, bailing out...", sound);
				return;
			}
			haveData = true;
			dataLength = length;
		} else if (id == makeTag('X', 'S', 'H', '2')) {
			// The chunk's second number replaces the default priority of 128 only when bit 0 of
			// the first is set.
			if (length >= 8 && (READ_LE_UINT32(data) & 1))
				priority = (int)READ_LE_UINT32(data + 4);
		}
		pos += (uint32)(8 + padded);
		remaining -= 8 + padded;
	}
	if (!haveFmt || !haveData)
		return;
	// Turns bytes into samples per channel: 1000 bytes of 16-bit stereo give 8000 / 32 = 250. The
	// product is formed in 64 bits, as the length may come close to 2 GB.
	const int sampleCount = (int)(dataLength * 8 / (bits * channels));
	if (channel < 0 || channel >= kNumChannels) {
		warning("SoundHE::triggerRIFFSound(): sound %d asks for channel %d", sound, channel);
		return;
	}
	if (_channels[channel].sound > 1 && sound != 1 && _channels[channel].priority > priority)
		return;
	if (offset < 0 || offset >= sampleCount)
		offset = 0;
	hsStartDigitalSound(sound, offset, sampleCount, rate, channel, priority, flags, bits, channels, modifiers);
}

// Both resource players end here after their own tests. The channel must already be in range,
// since it indexes _channels without another check.
void SoundHE::hsStartDigitalSound(int sound, int offset, int sampleCount, int rate, int channel, int priority,
                                  int flags, int /*bits*/, int /*channels*/, HESoundModifiers /*modifiers*/) {
	debug(5, "SoundHE::hsStartDigitalSound(): Starting sound %d with offset %d, on channel %d with flags %d", sound,
	      offset, channel, flags);
	const int length = sampleCount - offset;
	if (length <= 0) {
		warning("SoundHE::hsStartDigitalSound(): sound %d has no samples to play", sound);
		return;
	}
	int mixerFlags = HEMixer::kFlagActive;
	if (flags & kFlagLoop)
		mixerFlags |= HEMixer::kFlagLoop;
	int earlySize = 0;
	if (_vm->_game.heversion >= 70 && channel == talkChannel()) {
		mixerFlags |= HEMixer::kFlagEarlyCallback;
		// Works out how long before the end the mixer should report a voice line. At rate 11025
		// with VAR_TIMER_NEXT at 6, a frame is 11025 * 6 / 60 = 1102, and 10 frames make 11020.
		// Script variables go into the product, so it is formed in 64 bits and clamped to what an
		// int holds.
		const int64 frames = (int64)var(kVarEarlyTalkieCallback, "VAR_EARLY_TALKIE_CALLBACK");
		const int64 perFrame = (int64)rate * var(_vm->VAR_TIMER_NEXT, "VAR_TIMER_NEXT") / 60;
		const int64 early = perFrame * frames;
		earlySize = early < 0 ? 0 : early > 0x7FFFFFFF ? 0x7FFFFFFF : (int)early;
	}
	// A start the mixer refuses leaves the channel free rather than holding a sound that never ends.
	if (!_heMixer->startChannel(channel, rtSound, sound, offset + kSoundHeaderSize, length, rate, 255, channel,
	                            mixerFlags, earlySize))
		return;
	_channels[channel].priority = priority;
	_channels[channel].sound = sound;
	// The timer number follows from the channel: channel 2 has timer 6. triggerSpoolingSound()
	// uses the same rule.
	static_cast<QuarnEngine_v60he *>(_vm)->setHETimer(channel + 4);
}

// Answers with the number of the sound, or 0 for none. kChannelBase + c asks for whatever plays or
// waits on channel c; before HE 70, -2 asks for channel 0 and -1 for the music.
int SoundHE::isSoundRunning(int sound) const {
	if (sound >= kChannelBase) {
		const int c = sound - kChannelBase;
		if (c >= kNumChannels)
			return 0;
		if (_channels[c].sound)
			return _channels[c].sound;
		// A request still in the queue counts as running; otherwise a script that waits for a
		// sound it has just requested would take it for finished.
		for (int i = 0; i < _soundQueuePos; ++i)
			if (_soundQueue[i].channel == c && _soundQueue[i].sound)
				return _soundQueue[i].sound;
		return 0;
	}
	const bool early = _vm->_game.heversion < 70;
	if (early && sound == -2)
		return _channels[0].sound;
	if (early && sound == -1) {
		if (_vm->_musicEngine && _vm->_musicEngine->getSoundStatus(_savedMusic))
			return _savedMusic;
		// MRAW music plays on a mixer channel and not in the music engine, so the channels are
		// searched for it.
		if (_savedMusic > 0 && _savedMusic < _vm->_numSounds) {
			const byte *res = _vm->getResourceAddress(rtSound, _savedMusic);
			if (res && _vm->getResourceSize(rtSound, _savedMusic) >= 4 &&
			    READ_BE_UINT32(res) == makeTag('M', 'R', 'A', 'W'))
				for (const HESoundChannel &ch : _channels)
					if (ch.sound == _savedMusic)
						return _savedMusic;
		}
		return 0;
	}
	if (early && sound <= 0)
		return 0;
	if (isSoundInQueue(sound))
		return sound;
	// Free channels hold sound 0, so a question about 0 must not match them.
	for (const HESoundChannel &ch : _channels)
		if (sound != 0 && ch.sound == sound)
			return sound;
	if (early && sound != 1 && _vm->_musicEngine && _vm->_musicEngine->getSoundStatus(sound))
		return sound;
	return 0;
}

// Out of range is an error here, while isSoundRunning() answers 0 for a channel number that is too
// high.
int SoundHE::channelOf(int designator) const {
	const int c = designator - kChannelBase;
	if (c < 0 || c >= kNumChannels)
		error("SoundHE::hsFindSoundChannel(): ERROR: Channel %d out of range (%d-%d)", c, 0, kNumChannels - 1);
	return c;
}

// Stops what channel c plays, if anything. Cutting off a voice line also updates the message state
// and drops the remaining talk delay, so the talk does not go on waiting for a sound that is gone.
void SoundHE::stopChannelSound(int c) {
	const int playing = _channels[c].sound;
	if (!playing)
		return;
	if (playing == 1) {
		_vm->_haveMsg = 3;
		_vm->_talkDelay = 0;
	}
	stopDigitalSound(playing);
}

// kChannelBase + c stops channel c and withdraws the requests waiting for it. Before HE 70, -1
// stops the music and -2 the sound on channel 0. Any other number stops the first channel that
// plays it and withdraws its requests from the queue.
void SoundHE::stopSound(int sound) {
	const bool early = _vm->_game.heversion < 70;
	if (sound >= kChannelBase) {
		const int c = channelOf(sound);
		// Read before stopChannelSound() clears the channel; the talk test below still needs it.
		const int playing = _channels[c].sound;
		stopChannelSound(c);
		for (int i = 0; i < _soundQueuePos; ++i)
			if (_soundQueue[i].channel == c)
				_soundQueue[i].sound = 0;
		if (playing == 1 || c == talkChannel())
			_vm->_talkDelay = 0;
		return;
	}
	if (early && sound == -1) {
		Sound::stopSound(_savedMusic);
		for (HESoundChannel &ch : _channels)
			if (ch.sound == _savedMusic)
				ch = HESoundChannel();
		return;
	}
	if (early && sound == -2) {
		sound = _channels[0].sound;
		if (!sound)
			return;
	}
	for (int c = 0; c < kNumChannels; ++c)
		if (_channels[c].sound == sound) {
			stopChannelSound(c);
			break;
		}
	for (int i = 0; i < _soundQueuePos; ++i)
		if (_soundQueue[i].sound == sound)
			_soundQueue[i].sound = 0;
	// When the talk channel variable is -1, stopping any sound on this path ends the talk delay.
	if (sound == 1 || (_vm->VAR_TALK_CHANNEL != 0xFF && var(_vm->VAR_TALK_CHANNEL, "VAR_TALK_CHANNEL") == -1))
		_vm->_talkDelay = 0;
}

// Each channel goes through stopSound(), so that a playing voice line also ends its talk. The
// queue is then reset as a whole, which drops requests for channels outside the range too.
void SoundHE::stopAllSounds() {
	for (int c = 0; c < kNumChannels; ++c)
		stopSound(kChannelBase + c);
	for (SoundQueueEntry &e : _soundQueue)
		e = SoundQueueEntry();
	_soundQueuePos = 0;
}

// Accepts a sound number or kChannelBase + c. A sound that plays on several channels stops only on
// the lowest of them; one that plays nowhere is ignored.
void SoundHE::stopDigitalSound(int sound) {
	int c = -1;
	if (sound >= kChannelBase && sound < kChannelBase + kNumChannels) {
		c = sound - kChannelBase;
	} else {
		for (int i = 0; i < kNumChannels && c < 0; ++i)
			if (_channels[i].sound == sound)
				c = i;
	}
	if (c < 0)
		return;
	// The mixer stops before the record is cleared: its stop report may come back through
	// digitalSoundCallback(), which needs the sound number to recognise a voice line.
	_heMixer->stopChannel(c);
	_channels[c] = HESoundChannel();
}

void SoundHE::digitalSoundCallback(int message, int channel, bool early) {
	if (message == HEMixer::kMsgStopped) {
		debug(5, "SoundHE::digitalSoundCallback(): STOPPED, channel %d", channel);
	} else if (message == HEMixer::kMsgEnded) {
		if (early)
			debug(5, "SoundHE::digitalSoundCallback(): ENDED with EARLY CALLBACK, channel %d", channel);
		else
			debug(5, "SoundHE::digitalSoundCallback(): ENDED, channel %d", channel);
	} else {
		warning("SoundHE::digitalSoundCallback(): WARNING: invalid message (%d), channel = %d", message, channel);
		return;
	}
	if (channel < 0 || channel >= kNumChannels)
		return;
	// Noted first, because the reset wipes the sound number. The channel is then free before
	// stopTalk() runs, so anything that asks from there no longer finds the voice line on it.
	const bool talkie = _channels[channel].sound == 1;
	_channels[channel] = HESoundChannel();
	if (talkie)
		_vm->stopTalk();
}

// The values belong to the channel's record and vanish when it is reset, so a sound that is not
// playing has none and the call does nothing. If the sound is on several channels, the highest one
// gets the value.
void SoundHE::setSoundVar(int sound, int var, int value) {
	checkRange(0, var, 25, "sound variable");
	int c = -1;
	for (int i = 0; i < kNumChannels; ++i)
		if (_channels[i].sound == sound)
			c = i;
	if (c < 0)
		return;
	debug(5, "SoundHE::setSoundVar(): sound %d var %d val %d", sound, var, value);
	_channels[c].soundVars[var] = value;
}

void SoundHE::serviceMixer() {
	_heMixer->serviceChannels();
}

// Reads the table of spooled songs: the SONG tag at 0, the count at byte 16 and the entries from
// byte 20. Each early return leaves the count at 0, so requests for songs then find no entry.
// After a good read the file stays open, as triggerSpoolingSound() plays from it.
void SoundHE::setupHEMusicFile() {
	freeSpoolTable();
	const Common::String name = _vm->generateFilename(-4).toString('/');
	_musicFile.close();
	if (!_musicFile.open(Common::Path(name))) {
		debug(5, "setupHEMusicFile(): Can't open spooling music file '%s'", name.c_str());
		return;
	}
	byte head[8];
	if (_musicFile.read(head, 8) != 8 || READ_BE_UINT32(head) != makeTag('S', 'O', 'N', 'G')) {
		debug(5, "setupHEMusicFile(): Invalid file '%s', couldn't find SONG tag, found %s", name.c_str(),
		      tagText(head).c_str());
		return;
	}
	const int64 fileSize = _musicFile.size();
	_musicFile.seek(16);
	const int64 count = fileSize >= kSongHeader ? (int64)(int32)_musicFile.readUint32LE() : 0;
	debug(5, "setupHEMusicFile(): music files count = %d", (int)count);
	// Each entry takes at least 13 bytes: a count the file cannot hold is damaged.
	if (count < 0 || count > (fileSize - kSongHeader) / kMinSongEntry) {
		warning("setupHEMusicFile(): '%s' cannot hold %d songs", name.c_str(), (int)count);
		return;
	}
	if (count == 0)
		return;
	// The nothrow form returns null when memory runs out, which the next test relies on; plain new
	// would throw instead.
	_spoolTable = new (std::nothrow) SpoolEntry[(size_t)count];
	if (!_spoolTable) {
		debug(5, "setupHEMusicFile(): Can't allocate table for spooling music file '%s'", name.c_str());
		return;
	}
	_musicFile.seek(kSongHeader);
	int read = 0;
	for (; read < count; ++read) {
		SpoolEntry &e = _spoolTable[read];
		e.song = (int)_musicFile.readUint32LE();
		e.offset = (int)_musicFile.readUint32LE();
		e.size = (int)_musicFile.readUint32LE();
		// An entry cut off within its three numbers is not counted, because read has not yet moved
		// past it.
		if (_musicFile.eos())
			break;
		for (int i = 0; i < kSongNameMax; ++i) {
			const byte b = _musicFile.readByte();
			if (_musicFile.eos())
				break;
			e.name[i] = (char)b;
			if (!b)
				break;
		}
		debug(5, "setupHEMusicFile(): read music file '%s' song %d, offset %d, size %d", e.name, e.song, e.offset,
		      e.size);
	}
	if (read < count)
		warning("setupHEMusicFile(): '%s' ends after %d of its %d songs", name.c_str(), read, (int)count);
	// Set last and to the entries really read, so the search for a song does not reach unfilled
	// ones.
	_spoolTableCount = read;
}

// Streams a song from a file instead of a resource and tells the script the outcome in
// VAR_ERROR_FLAG: 0 when the song started, -1 on every failure.
void SoundHE::triggerSpoolingSound(int sound, int offset, int channel, int flags, HESoundModifiers /*modifiers*/) {
	const SpoolEntry *entry = nullptr;
	for (int i = 0; i < _spoolTableCount && !entry; ++i)
		if (_spoolTable[i].song == sound)
			entry = &_spoolTable[i];
	int32 &errorFlag = var(_vm->VAR_ERROR_FLAG, "VAR_ERROR_FLAG");
	if (!entry) {
		errorFlag = -1;
		return;
	}
	if (channel < 0 || channel >= kNumChannels) {
		warning("SoundHE::triggerSpoolingSound(): song %d asks for channel %d", sound, channel);
		errorFlag = -1;
		return;
	}
	debug(5, "SoundHE::triggerSpoolingSound(): Starting spooling sound %d with offset %d, on channel %d with flags %d",
	      sound, offset, channel, flags);
	// Whatever holds the channel stops without a priority test, and it stays stopped even if the
	// song then fails to start.
	if (_channels[channel].sound)
		stopDigitalSound(_channels[channel].sound);

	int64 size;
	// A non-zero offset places the song inside the open music file; zero means a file of its own,
	// which is opened by name in _musicFile.
	if (entry->offset != 0) {
		if (!_musicFile.isOpen() || entry->offset < 0) {
			errorFlag = -1;
			return;
		}
		// Only what the music file holds of the song plays.
		const int64 start = (int64)entry->offset + kSoundHeaderSize;
		// The entry's size includes the 40-byte header: offset 1000 and size 5040 play 5000 bytes
		// from 1040.
		size = (int64)entry->size - kSoundHeaderSize;
		if (size > _musicFile.size() - start)
			size = _musicFile.size() - start;
		_musicFile.seek(start);
	} else {
		_musicFile.close();
		// The name comes from the song table, so one that leads out of the folder is refused
		// before the file is opened.
		if (!isPlainName(entry->name)) {
			warning("SoundHE::triggerSpoolingSound(): song %d names the file '%s', which is no plain name", sound,
			        entry->name);
			errorFlag = -1;
			return;
		}
		if (!_musicFile.open(Common::Path(entry->name))) {
			debug(5, "SoundHE::triggerSpoolingSound(): Can't open music file '%s'", entry->name);
			errorFlag = -1;
			return;
		}
		_musicFile.seek(kSoundHeaderSize);
		size = _musicFile.size() - kSoundHeaderSize;
	}
	if (size <= 0) {
		warning("SoundHE::triggerSpoolingSound(): song %d is shorter than its %d-byte header", sound,
		        (int)kSoundHeaderSize);
		errorFlag = -1;
		return;
	}
	if (!_heMixer->startSpoolingChannel(channel, sound, &_musicFile, size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)size, 11025,
	                                    255, channel, HEMixer::kFlagActive)) {
		errorFlag = -1;
		return;
	}
	_channels[channel].sound = sound;
	// 255 is the most that a digital sound's one-byte priority can hold, so of those sounds only a
	// voice line or another at 255 can take the channel.
	_channels[channel].priority = 255;
	static_cast<QuarnEngine_v60he *>(_vm)->setHETimer(channel + 4);
	errorFlag = 0;
}

// Copies one line from the speech file into resource 1 and queues it as sound 1. It starts when
// processSoundQues() next runs, through the player that the line's own tag selects.
void SoundHE::playVoice(uint32 offset, uint32 length) {
	const int channel = talkChannel();
	if (offset == 0 || length == 0) {
		debug(5, "SoundHE::playVoice(): Attempted playing 0 offset/length talkie from scripts, bailing out...");
		return;
	}
	if (ConfMan.getBool(Settings::kSpeechMute))
		return;
	if (_sfxFilename.empty()) {
		warning("SoundHE::playVoice(): Speech file is not found");
		return;
	}
	std::unique_ptr<BaseQuarnFile> file(_vm->instantiateFile());
	if (!file || !_vm->openFile(*file, Common::Path(_sfxFilename))) {
		warning("SoundHE::playVoice(): Could not open speech file %s", _sfxFilename.c_str());
		return;
	}
	file->setEnc(_sfxFileEncByte);
	// Added in 64 bits: offset 0xFFFFFFF0 and length 0x20 would wrap to 0x10 in 32 bits and pass
	// the test.
	if ((uint64)offset + length > (uint64)file->size()) {
		warning("SoundHE::playVoice(): the line of %u bytes at %u lies beyond the speech file's %d bytes", length,
		        offset, (int)file->size());
		return;
	}
	_sfxFlags = 2;
	_talkOffset = (int)offset;
	_heMixer->_talkOffset = (int)offset;
	// The channel may still be playing the previous line out of resource 1, so it has to stop
	// before that resource is dropped and made anew.
	_heMixer->stopChannel(channel);
	_vm->_res->nukeResource(rtSound, 1);
	byte *res = _vm->_res->createResource(rtSound, 1, length);
	if (!res)
		return;
	file->seek(offset);
	if (file->read(res, length) != length)
		warning("SoundHE::playVoice(): the speech file ended inside the line at %u", offset);
	file->close();
	// Without kFlagQueueTwice, a voice line still waiting keeps its place and this request is
	// dropped. The waiting one then plays the new bytes, since both mean resource 1.
	addSoundToQueue2(1, 0, channel, 0, 1024, 64, 255);
}

} // namespace Quarn
