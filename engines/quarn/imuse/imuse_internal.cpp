/*
 * Turns requests to play, stop and mix sounds into work for a fixed set of players, and moves
 * those players on from the timer callbacks of the MIDI drivers. A start request looks the sound
 * up, checks its header, picks a driver and a player, and hands over; from then on the ticks
 * arriving in onTimer carry the sound. Entry points such as startSound and onTimer take _mutex,
 * and helpers such as startSoundInternal expect it held already. A new volume must reach
 * _channelVolumeEff before updateVolumes passes it on to the players. Ticks do nothing until
 * initialize has finished.
 */
#include "engines/quarn/imuse/imuse_internal.h"

#include "audio/mixer.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

// Reads four bytes without a length check, so the caller must know they are there.
bool isTag(const byte *p, const char *tag) {
	return !memcmp(p, tag, 4);
}

// A given id of 0 or more wins; the default of -1 takes the engine's id, or 0 when there is no
// engine.
int gameIdOf(QuarnEngine *vm, int given) {
	if (given >= 0)
		return given;
	return vm ? vm->_game.id : 0;
}

// The lock of the engine: the mixer's when there is one.
Common::Mutex &lockOf(QuarnEngine *vm, Common::Mutex &own) {
	Audio::Mixer *mixer = vm && g_system ? g_system->getMixer() : nullptr;
	if (mixer)
		return mixer->mutex();
	return own;
}

} // namespace

// _mutex is a reference bound once here, either to the mixer's mutex or to _ownMutex, which is
// declared before it and so already constructed.
IMuseInternal::IMuseInternal(QuarnEngine *vm, int soundType, bool nativeMT32, int gameId)
    : _vm(vm), _nativeMT32(nativeMT32), _soundType(soundType), _gameId(gameIdOf(vm, gameId)),
      _mutex(lockOf(vm, _ownMutex)) {
	_samnmaxRules = _gameId == GID_SAMNMAX;
	_dynamicChannels = _gameId != GID_MONKEY2 && _gameId != GID_ATLANTIS;
	_lowLevelVolume = soundType == kIMuseTypeMacintosh;
	_waitingParts.reserve(8);
	_floppyVariant = vm && vm->_game.variant && !strcmp(vm->_game.variant, "Floppy");
	// Lookup and release are set as a pair, so each pin has its unpin. Without a resource manager
	// both stay empty, and sounds read as missing until a lookup is assigned.
	if (vm && vm->_res) {
		// Never the resource mutex: the sequencer runs under the mixer's, which comes after it.
		_soundLookup = [vm](int sound, uint32 &size) { return vm->_res->pinSound(sound, size); };
		_soundRelease = [vm](const byte *bytes) { vm->_res->unpinSound(bytes); };
	}
}

IMuseInternal::~IMuseInternal() {
	{
		// The lock covers only this block and is let go before the drivers are closed. A tick that
		// gets in between finds _initialized false and returns from onTimer.
		Common::StackLock lock(_mutex);
		_initialized = false;
		clearQueue();
		for (Player &p : _players)
			if (p.isActive())
				p.clear();
	}
	if (_adlibDriver) {
		_adlibDriver->close();
		delete _adlibDriver;
	}
	if (_nativeDriver) {
		_nativeDriver->close();
		delete _nativeDriver;
	}
}

IMuseInternal *IMuseInternal::create(QuarnEngine *vm, MidiDriver *nativeDriver, MidiDriver *adlibDriver, int soundType,
                                     bool nativeMT32) {
	IMuseInternal *i = new IMuseInternal(vm, soundType, nativeMT32);
	i->initialize(nativeDriver, adlibDriver);
	return i;
}

IMuse *IMuse::create(QuarnEngine *vm, MidiDriver *nativeDriver, MidiDriver *adlibDriver, int soundType,
                     bool nativeMT32) {
	return IMuseInternal::create(vm, nativeDriver, adlibDriver, soundType, nativeMT32);
}

// The driver keeps the address of info as its callback parameter, so info must be a member that
// lives as long as the callback, not a local.
void IMuseInternal::initMidiDriver(TimerCallbackInfo *info) {
	const int result = info->driver->open();
	if (result)
		error("IMuse initialization - %s", MidiDriver::getErrorName(result));
	info->driver->setTimerCallback(info, &IMuseInternal::midiTimerCallback);
}

void IMuseInternal::midiTimerCallback(void *param) {
	TimerCallbackInfo *info = static_cast<TimerCallbackInfo *>(param);
	info->imuse->onTimer(info->driver);
}

// Takes over both drivers: the destructor closes and deletes them. Their callbacks are installed
// before the tables are set up, which works because onTimer returns while _initialized is false;
// that flag must therefore stay the last thing set.
void IMuseInternal::initialize(MidiDriver *nativeDriver, MidiDriver *adlibDriver) {
	_nativeDriver = nativeDriver;
	_adlibDriver = adlibDriver;
	if (nativeDriver) {
		_nativeTimerInfo.imuse = this;
		_nativeTimerInfo.driver = nativeDriver;
		initMidiDriver(&_nativeTimerInfo);
	}
	if (adlibDriver) {
		_adlibTimerInfo.imuse = this;
		_adlibTimerInfo.driver = adlibDriver;
		initMidiDriver(&_adlibTimerInfo);
	}
	Common::StackLock lock(_mutex);
	// A tempo already set through property() before this call is kept.
	if (!_tempoPercent)
		_tempoPercent = 100;
	_masterVolume = 255;
	// Otherwise the music volume is left as it is, 0 in a new object, until setMusicVolume is
	// called.
	if (_lowLevelVolume)
		_musicVolume = _musicVolumeEff = 255;
	for (int i = 0; i < 8; ++i)
		_channelVolume[i] = _channelVolumeEff[i] = _volchanTable[i] = 127;
	for (Player &p : _players) {
		p._se = this;
		if (p.isActive())
			p.clear();
	}
	_queueAdding = false;
	_queueEnd = _queuePos = 0;
	_triggerCount = 0;
	for (int i = 0; i < 32; ++i) {
		_parts[i]._slot = i;
		_parts[i]._se = this;
		_parts[i].init(_nativeMT32);
	}
	_initialized = true;
}

// _se is set only together with real bytes, so an empty object has nothing to release.
SoundData::SoundData(const IMuseInternal &se, int sound) {
	if (!se._soundLookup)
		return;
	uint32 size = 0;
	_bytes = se._soundLookup(sound, size);
	if (_bytes) {
		_se = &se;
		_size = size;
	}
}

// The old bytes are let go before the new ones are taken. Without the self check, assigning an
// object to itself would release the bytes it goes on using.
SoundData &SoundData::operator=(SoundData &&other) noexcept {
	if (this != &other) {
		release();
		take(other);
	}
	return *this;
}

// Emptying the source leaves one holder, so the bytes are released once. It overwrites this
// object's fields without releasing them, so they must be empty on entry.
void SoundData::take(SoundData &other) {
	_se = other._se;
	_bytes = other._bytes;
	_size = other._size;
	other._se = nullptr;
	other._bytes = nullptr;
	other._size = 0;
}

void SoundData::release() {
	if (_bytes && _se->_soundRelease)
		_se->_soundRelease(_bytes);
	_se = nullptr;
	_bytes = nullptr;
	_size = 0;
}

// Returns a pointer into data, and in left the bytes from there to the end of the resource. left
// is written only when a header is recognised, so callers should preset it.
const byte *IMuseInternal::findStartOfSound(const SoundData &data, int sound, int kinds, uint32 *left) const {
	const byte *ptr = data.bytes();
	const uint32 size = data.size();
	if (!ptr) {
		debug(1, "IMuseInternal::findStartOfSound(): Sound %d doesn't exist", sound);
		return nullptr;
	}
	// The third letter is checked so that a "ROL " resource is not taken for this header and goes
	// on to the tag scan.
	if (size >= 3 && ptr[0] == 'R' && ptr[1] == 'O' && ptr[2] != 'L') {
		if (left)
			*left = size;
		return kinds == 3 ? ptr : nullptr;
	}
	if (size >= 6 && ptr[4] == 'S' && ptr[5] == 'O') {
		if (left)
			*left = size - 4;
		return kinds == 3 ? ptr + 4 : nullptr;
	}
	// Bit t of kinds selects tags[t]: 3 asks for the start of the music (MThd or FORM), 4 for
	// MDhd, 8 for MDpg.
	static const char *const tags[4] = {"MThd", "FORM", "MDhd", "MDpg"};
	// A tag must fit in the resource: a short sound reads as missing.
	for (uint32 pos = 8; pos < 56 && pos + 4 <= size; ++pos) {
		for (int t = 0; t < 4; ++t) {
			// The lowest matching offset wins. With size 20 the last offset tried is 16, as 16 + 4
			// still fits.
			if ((kinds & (1 << t)) && isTag(ptr + pos, tags[t])) {
				if (left)
					*left = size - pos;
				return ptr + pos;
			}
		}
	}
	// Only a failed search for the music itself is logged; the other chunks may be absent, as
	// startSoundInternal shows by falling back to a default priority.
	if (kinds == 3)
		debug(3, "IMuseInternal::findStartOfSound(): Failed to align on sound %d", sound);
	return nullptr;
}

namespace {

enum SoundKind { kKindNone, kKindMidi, kKindMT32, kKindPercussion };

} // namespace

// Classification by the first four bytes; an unloaded or short sound is none of them.
static bool classify(const IMuseInternal &se, const byte *ptr, uint32 size, int kind) {
	if (!ptr || size < 4)
		return false;
	const int type = se.soundType();
	// These are false for every kind, so chooseDriver sends them to the AdLib driver.
	if (isTag(ptr, "ADL ") || isTag(ptr, "ASFX") || isTag(ptr, "SPK "))
		return false;
	if (isTag(ptr, "AMI "))
		return kind == kKindMidi;
	// Must come before the two-letter "RO" test below, which would also match this tag and skip
	// the device rules.
	if (isTag(ptr, "ROL ")) {
		if (kind == kKindMT32)
			return type != kIMuseTypeAmiga && type != kIMuseTypeMacintosh;
		if (kind == kKindPercussion)
			return type != kIMuseTypeAmiga;
		return true;
	}
	if (isTag(ptr, "GMD "))
		return kind != kKindMT32;
	if (isTag(ptr, "MAC "))
		return kind == kKindMidi;
	if (isTag(ptr, "MIDI")) {
		// A MIDI resource counts as MT-32 only with 'H' 'S' at bytes 8 and 9; one shorter than 10
		// bytes does not.
		if (kind == kKindMT32)
			return size >= 10 && ptr[8] == 'H' && ptr[9] == 'S';
		return true;
	}
	if (ptr[0] == 'R' && ptr[1] == 'O')
		return true;
	if (size >= 6 && ptr[4] == 'S' && ptr[5] == 'O')
		return kind != kKindMT32;
	// Unprintable bytes become '?' so that the message stays readable.
	char tag[5];
	for (int i = 0; i < 4; ++i)
		tag[i] = ptr[i] >= 0x20 && ptr[i] < 0x7F ? (char)ptr[i] : '?';
	tag[4] = 0;
	error("Unknown music type: '%s'", tag);
	return false;
}

bool IMuseInternal::soundIsMidi(int sound) const {
	const SoundData data(*this, sound);
	return classify(*this, data.bytes(), data.size(), kKindMidi);
}

bool IMuseInternal::soundIsMT32(int sound) const {
	const SoundData data(*this, sound);
	return classify(*this, data.bytes(), data.size(), kKindMT32);
}

bool IMuseInternal::soundHasPercussion(int sound) const {
	const SoundData data(*this, sound);
	return classify(*this, data.bytes(), data.size(), kKindPercussion);
}

// May return null, when the sound is not MIDI or there is no native driver, and there is no AdLib
// driver either; startSoundInternal checks for that.
MidiDriver *IMuseInternal::chooseDriver(int sound) const {
	if (soundIsMidi(sound) && _nativeDriver)
		return _nativeDriver;
	return _adlibDriver;
}

Player *IMuseInternal::findActivePlayer(int id) {
	for (Player &p : _players)
		if (p.hasId(id))
			return &p;
	return nullptr;
}

// Answers 1 for a playing sound, 2 for one whose start is still queued or deferred, and 0
// otherwise. Sound -1 instead asks for the id of the first active player, or 0.
int IMuseInternal::soundStatus(int sound, bool ignoreFadeouts) const {
	// ignoreFadeouts has an effect in this one game only; elsewhere a fading sound still counts as
	// playing.
	const bool skipFading = ignoreFadeouts && _gameId == GID_MONKEY2;
	for (const Player &p : _players) {
		if (!p.isActive() || (skipFading && p.isFadingOut()))
			continue;
		if (sound == -1)
			return p.getId();
		if ((uint16)p.getId() == (uint16)sound)
			return 1;
	}
	if (sound == -1)
		return 0;
	// The queue is a ring of 64 entries read from _queueEnd up to _queuePos, so index 63 is
	// followed by 0 and equal indexes mean empty.
	for (int i = _queueEnd; i != _queuePos; i = (i + 1) & 63) {
		const uint16 *a = _cmdQueue[i].array;
		if (a[0] == 1 && (a[1] & 0xFF) == 8 && a[2] == (uint16)sound)
			return 2;
	}
	for (const DeferredCommand &d : _deferredCommands)
		if (d.timeLeft && (d.a & 0xFF) == 8 && d.b == sound)
			return 2;
	return 0;
}

// Takes a free player within _playerLimit first, else the one of lowest priority, the earliest
// among equals. With priorities 128, 100, 100 and a limit of 3, a request of 100 is denied and one
// of 101 gets the second player. A player taken this way is still active: the caller must clear
// it.
Player *IMuseInternal::allocatePlayer(byte priority) {
	Player *best = nullptr;
	for (int i = 0; i < _playerLimit; ++i) {
		Player &p = _players[i];
		if (!p.isActive())
			return &p;
		if (!best || p.getPriority() < best->getPriority())
			best = &p;
	}
	if (best && (_recyclePlayers || priority > best->getPriority()))
		return best;
	debug(1, "Denying player request");
	return nullptr;
}

int IMuseInternal::startSoundInternal(int sound, int offset) {
	// Refuses the start when a trigger on a sound that is still playing or pending is already
	// going to start this one.
	for (const ImTrigger &t : _triggers) {
		if (t.sound && t.id && (t.command[0] & 0xFF) == 8 && t.command[1] == sound && soundStatus(t.sound, true))
			return 0;
	}
	const SoundData data(*this, sound);
	if (!findStartOfSound(data, sound, 3)) {
		debug(2, "IMuseInternal::startSound(): Couldn't find sound %d", sound);
		return 0;
	}
	MidiDriver *driver = chooseDriver(sound);
	if (!driver)
		return 0;

	// A sound that is already playing restarts on its own player, so the same id does not take up
	// a second one.
	Player *player = findActivePlayer(sound);
	if (!player) {
		uint32 left = 0;
		const byte *mdhd = findStartOfSound(data, sound, 4, &left);
		byte priority = 128;
		// Byte 10 of the MDhd chunk gives the priority. A missing or short chunk, a zero length
		// word or a zero byte leaves it at 128.
		if (mdhd && left >= 11 && READ_BE_UINT32(mdhd + 4) && mdhd[10])
			priority = mdhd[10];
		player = allocatePlayer(priority);
		if (!player)
			return 0;
	}

	// Unsets trigger 1 on sound 81, so it cannot fire once 82 has been started directly.
	if (_gameId == GID_SAMNMAX && sound == 82 && soundStatus(81, false)) {
		for (ImTrigger &t : _triggers)
			if (t.sound == 81 && t.id == 1)
				t.sound = t.id = 0;
	}
	// Sounds that exclude one another: 107 gives way to 100, while 100 replaces 107, and 100, 115
	// and 118 replace 113. Stopping one here leaves player valid, as players live in a fixed
	// array.
	if (_gameId == GID_MONKEY2) {
		if (sound == 107 && soundStatus(100, true))
			return 0;
		if (sound == 100 && soundStatus(107, true))
			stopSoundInternal(107);
		if ((sound == 100 || sound == 115 || sound == 118) && soundStatus(113, true))
			stopSoundInternal(113);
	}

	if (player->isActive())
		player->clear();
	player->setNoteOffset(offset);
	return player->startSound(sound, driver) ? 1 : 0;
}

// Returns 0 when a player was stopped and -1 when the sound was not playing.
int IMuseInternal::stopSoundInternal(int sound) {
	Player *p = findActivePlayer(sound);
	if (!p)
		return -1;
	p->clear();
	return 0;
}

int IMuseInternal::stopAllSoundsInternal() {
	clearQueue();
	for (Player &p : _players)
		if (p.isActive())
			p.clear();
	return 0;
}

void IMuseInternal::startSound(int sound) {
	Common::StackLock lock(_mutex);
	startSoundInternal(sound, 0);
}

int IMuseInternal::startSoundWithNoteOffset(int sound, int offset) {
	Common::StackLock lock(_mutex);
	return startSoundInternal(sound, offset);
}

void IMuseInternal::stopSound(int sound) {
	Common::StackLock lock(_mutex);
	stopSoundInternal(sound);
}

void IMuseInternal::stopAllSounds() {
	Common::StackLock lock(_mutex);
	stopAllSoundsInternal();
}

int IMuseInternal::getSoundStatus(int sound) const {
	return readAudioState(_mutex, [&] { return soundStatus(sound, true); });
}

// Unlike getSoundStatus, this counts a sound that is fading out as active.
bool IMuseInternal::isSoundActive(int sound) const {
	return readAudioState(_mutex, [&] { return soundStatus(sound, false) != 0; });
}

int IMuseInternal::getMusicTimer() {
	return readAudioState(_mutex, [&] {
		int best = 0;
		for (Player &p : _players)
			if (p.isActive())
				best = MAX(best, p.getMusicTimer());
		return best;
	});
}

// Gives each active player its own volume again, so that it picks up changed engine volumes;
// _volume itself keeps its value.
void IMuseInternal::updateVolumes() {
	for (Player &p : _players)
		if (p.isActive())
			p.setVolume(p._volume);
}

// Scales the channels by music and master volume, rounding down. With music 128, master 255 and a
// channel at 127, m is 128 and the result 127 * 128 / 255 = 63.
void IMuseInternal::recomputeChannelVolumes() {
	const int m = _musicVolumeEff * _masterVolume / 255;
	for (int i = 0; i < 8; ++i)
		_channelVolumeEff[i] = _channelVolume[i] * m / 255;
}

void IMuseInternal::setMusicVolume(int vol) {
	// property() takes the lock itself, so this path leaves before locking.
	if (_lowLevelVolume) {
		property(kPropMusicVolume, vol);
		return;
	}
	Common::StackLock lock(_mutex);
	if (vol > 255)
		vol = 255;
	if ((byte)vol == _musicVolume)
		return;
	// Setting the effective volume too makes a change heard at once; if speech is playing,
	// speechDucking then lowers it again step by step.
	_musicVolume = _musicVolumeEff = (byte)vol;
	recomputeChannelVolumes();
	// While paused the new values are only stored; pause(false) calls updateVolumes to apply them.
	if (!_paused)
		updateVolumes();
}

void IMuseInternal::setSfxVolume(int vol) {
	if (_lowLevelVolume)
		property(kPropSfxVolume, vol);
}

int IMuseInternal::setMasterVolume(uint vol) {
	if (vol > 255)
		vol = 255;
	if (_soundType == kIMuseTypeMacintosh && _gameId == GID_TENTACLE)
		vol = 255;
	if (_masterVolume == vol)
		return 0;
	_masterVolume = (byte)vol;
	recomputeChannelVolumes();
	if (!_paused)
		updateVolumes();
	return 0;
}

int IMuseInternal::setChannelVolume(uint chan, uint vol) {
	if (chan >= 8 || vol > 127)
		return -1;
	_channelVolume[chan] = vol;
	// 65025 is 255 * 255, which takes out both volume factors in one division. With vol at most
	// 127 the product stays within 8258175.
	_channelVolumeEff[chan] = vol * _masterVolume * _musicVolumeEff / 65025;
	updateVolumes();
	return 0;
}

// An index of 8 or more, such as a player's initial _volChan of 0xFFFF, gets the general volume,
// halved to the same 0 to 127 range: 255 gives 127.
uint16 IMuseInternal::channelVolume(uint index) const {
	if (index < 8)
		return _channelVolumeEff[index];
	return (_masterVolume * _musicVolumeEff / 255) / 2;
}

void IMuseInternal::property(int prop, uint32 value) {
	Common::StackLock lock(_mutex);
	switch (prop) {
		case kPropTempoPercent:
			// Values out of range are ignored, not clamped, and the old setting stays.
			if (value >= 50 && value <= 200)
				_tempoPercent = (int)value;
			break;
		case kPropPlayerLimit:
			// The upper bound is the size of _players, which allocatePlayer indexes up to this
			// limit.
			if (value >= 1 && value <= 8)
				_playerLimit = (int)value;
			break;
		case kPropRecyclePlayers:
			_recyclePlayers = value != 0;
			break;
		case kPropQuality:
			if (_nativeDriver)
				_nativeDriver->property(3, value);
			break;
		case kPropMusicVolume:
		case kPropSfxVolume:
			if (_nativeDriver && _lowLevelVolume)
				_nativeDriver->property(prop, value);
			break;
		default:
			break;
	}
}

void IMuseInternal::setSysexHandler(int /*id*/, SysexHandler handler) {
	Common::StackLock lock(_mutex);
	_sysexHandler = handler;
}

void IMuseInternal::pause(bool paused) {
	Common::StackLock lock(_mutex);
	if (_paused == paused)
		return;
	// The effective volume may be partly ducked, so it is saved as it stands instead of being
	// rebuilt from _musicVolume.
	const byte kept = _musicVolumeEff;
	if (paused) {
		// The volume channels follow the music volume, so their players fall silent too.
		_musicVolumeEff = 0;
		recomputeChannelVolumes();
		updateVolumes();
		// Restores the stored volumes without sending them: the players stay silent, and the
		// updateVolumes call on resuming finds the right values.
		_musicVolumeEff = kept;
		recomputeChannelVolumes();
	} else {
		updateVolumes();
	}
	// Sends controller 123, all notes off, on each of the 16 MIDI channels, both on pausing and on
	// resuming. The status byte is the low one in the packed message.
	if (_nativeDriver && _nativeMT32)
		for (int i = 0; i < 16; ++i)
			_nativeDriver->send(0x7BB0 | i);
	_paused = paused;
}

// Equal indexes empty the ring, and the old entries are simply overwritten later. _triggers and
// _deferredCommands are not touched.
void IMuseInternal::clearQueue() {
	_queueAdding = false;
	_queueCleared = true;
	_queueEnd = _queuePos = 0;
	_triggerCount = 0;
}

// Moves the effective music volume towards its target by one step for each 16667 microseconds,
// about 60 a second, whatever the driver's tick length. With a tick of 4000, the fifth brings the
// timer to 20000, makes one step and carries 3333 over.
void IMuseInternal::speechDucking(MidiDriver *midi) {
	_duckTimer += midi->getBaseTempo();
	bool stepped = false;
	while (_duckTimer > 16666) {
		_duckTimer -= 16667;
		// Works in halves of the volume, so a step changes it by 2 and stays within a byte. A
		// music volume of 200 gives a target of 100, or 100 * 90 / 128 = 70 under speech, so it
		// sinks from 200 to 140 in 30 steps, about half a second.
		int target = _musicVolume / 2;
		if (_speechPlaying && _speechPlaying())
			target = target * 90 / 128;
		const int current = _musicVolumeEff / 2;
		if (current > target)
			_musicVolumeEff = (byte)(2 * (current - 1));
		else if (current < target)
			_musicVolumeEff = (byte)(2 * (current + 1));
		stepped = true;
	}
	if (!stepped)
		return;
	// The players are updated only when one of the eight channel volumes really moved, which
	// spares them needless work on steady ticks.
	uint16 before[8];
	memcpy(before, _channelVolumeEff, sizeof(before));
	recomputeChannelVolumes();
	if (memcmp(before, _channelVolumeEff, sizeof(before)))
		updateVolumes();
}

void IMuseInternal::handleDeferredCommands(MidiDriver *midi) {
	const uint32 advance = midi->getBaseTempo();
	for (DeferredCommand &d : _deferredCommands) {
		// A timeLeft of 0 marks a free slot.
		if (!d.timeLeft)
			continue;
		// With 10000 left and a tick of 4000, the count goes to 6000, then 2000, and the command
		// runs on the third tick.
		if (d.timeLeft > advance) {
			d.timeLeft -= advance;
			continue;
		}
		// Cleared before the command runs, so that meanwhile the slot reads as free and
		// soundStatus no longer reports it as pending.
		d.timeLeft = 0;
		doCommand_internal(d.a, d.b, d.c, d.d, d.e, d.f, 0, 0);
	}
}

void IMuseInternal::onTimer(MidiDriver *midi) {
	Common::StackLock lock(_mutex);
	if (_paused || !_initialized)
		return;
	if (_gameId == GID_SAMNMAX && !_floppyVariant)
		speechDucking(midi);
	// With two drivers both call in here; counting on the native one alone keeps the delays from
	// running down twice as fast.
	if (!_nativeDriver || midi == _nativeDriver)
		handleDeferredCommands(midi);
	// A player advances only on the ticks of the driver it plays on, so two drivers do not speed
	// it up.
	for (Player &p : _players)
		if (p.isActive() && p.getMidiDriver() == midi)
			p.onTimer();
}

// Global instruments.

void IMuseInternal::setGlobalInstrument(byte slot, const byte *data) {
	if (slot >= 32)
		return;
	if (_soundType == kIMuseTypePCSpeaker)
		_globalInstruments[slot].pcspk(data);
	else
		_globalInstruments[slot].adlib(data);
}

void IMuseInternal::copyGlobalInstrument(byte slot, Instrument *dest) {
	// An out-of-range slot leaves dest as it was, while an empty slot below gives it an all-zero
	// instrument.
	if (slot >= 32)
		return;
	if (_globalInstruments[slot].isValid()) {
		_globalInstruments[slot].copy_to(dest);
		return;
	}
	static const byte zeros[30] = {};
	if (_soundType == kIMuseTypePCSpeaker) {
		debug(0, "Trying to use non-existent global PC Speaker instrument %d", slot);
		dest->pcspk(zeros);
	} else {
		debug(0, "Trying to use non-existent global AdLib instrument %d", slot);
		dest->adlib(zeros);
	}
}

// Parts and channels.

Part *IMuseInternal::allocatePart(byte pri, MidiDriver *midi) {
	// A part without a player is used first. Otherwise the lowest effective priority not above pri
	// is taken, the later part among equals: for pri 50 and parts at 60, 40, 40 it is the third.
	Part *best = nullptr;
	for (Part &part : _parts) {
		if (!part._player)
			return &part;
		if (part._priEff <= pri && (!best || part._priEff <= best->_priEff))
			best = &part;
	}
	if (!best) {
		debug(1, "Denying part request");
		return nullptr;
	}
	best->uninit();
	// Taking the part away may have freed its channel, which a sounding part without one can now
	// use.
	if (_dynamicChannels)
		reassignChannels(midi);
	return best;
}

// Null means that the driver has no free channel and no melodic part at or below prio could give
// one up.
MidiChannel *IMuseInternal::allocateChannel(MidiDriver *midi, byte prio) {
	MidiChannel *mc = midi->allocateChannel();
	if (mc)
		return mc;
	Part *best = nullptr;
	for (Part &part : _parts) {
		if (part._percussion || !part._mc || part._mc->device() != midi)
			continue;
		if (part._priEff <= prio && (!best || part._priEff <= best->_priEff))
			best = &part;
	}
	if (!best)
		return nullptr;
	// The part must be off before the driver is asked again. It then waits in _waitingParts, where
	// handOverChannel can give it a channel later.
	best->off(true);
	suspendPart(best);
	return midi->allocateChannel();
}

// Each pass serves the highest-priority sounding part that lacks a channel; setting its _mc takes
// it out of the next search, so the loop ends.
void IMuseInternal::reassignChannels(MidiDriver *midi) {
	for (;;) {
		Part *want = nullptr;
		for (Part &part : _parts) {
			if (!part._player || part._player->getMidiDriver() != midi || part._percussion || !part._on || part._mc)
				continue;
			if (!want || part._priEff >= want->_priEff)
				want = &part;
		}
		if (!want)
			return;
		MidiChannel *mc = midi->allocateChannel();
		if (!mc) {
			Part *victim = nullptr;
			for (Part &part : _parts) {
				if (!part._mc || part._mc->device() != midi)
					continue;
				if (!victim || part._priEff <= victim->_priEff)
					victim = &part;
			}
			// Only a strictly lower priority loses its channel. If equals could be victims, two
			// parts might take one channel from each other without end.
			if (!victim || victim->_priEff >= want->_priEff)
				return;
			victim->off(true);
			mc = midi->allocateChannel();
			if (!mc)
				return;
		}
		want->_mc = mc;
		want->sendAll();
	}
}

// Keeps the list free of duplicates and sorted, highest priority first. A new part goes before its
// equals: with 80, 50, 20 waiting, another 50 lands at index 1. Priorities are compared only on
// insertion.
void IMuseInternal::suspendPart(Part *part) {
	for (uint i = 0; i < _waitingParts.size(); ++i)
		if (_waitingParts[i] == part)
			return;
	uint at = 0;
	while (at < _waitingParts.size() && _waitingParts[at]->_priEff > part->_priEff)
		++at;
	_waitingParts.insert_at(at, part);
}

void IMuseInternal::removeSuspendedPart(Part *part) {
	for (uint i = 0; i < _waitingParts.size(); ++i) {
		if (_waitingParts[i] == part) {
			_waitingParts.remove_at(i);
			return;
		}
	}
}

// Offers the channel to the waiting parts from the front, dropping those that no longer have a
// player. False means nobody took it, so it is still the caller's to deal with.
bool IMuseInternal::handOverChannel(MidiChannel *mc) {
	while (!_waitingParts.empty()) {
		Part *part = _waitingParts[0];
		_waitingParts.remove_at(0);
		if (part->_player) {
			part->_mc = mc;
			part->sendAll();
			return true;
		}
	}
	return false;
}

} // namespace Quarn
