/*
 * Plays the sound resources of two games through the channels of the low-level driver.
 * startSound() has a game-specific loader check and parse the resource, settles on a mode, opens
 * channels and hands all notes over at once in queueSong(). A callback follows the last note of
 * each channel; when none is pending any more the sound stops, and a looping one starts again on
 * the next tick. Loader slots and channel handles share their indices: 0 for one-channel modes, 1
 * to 4 for four-channel modes. The sound playing and the sound to resume are remembered
 * separately.
 */
#include "engines/quarn/players/mac_loom_monkey.h"

#include "common/endian.h"
#include "common/formats/macresman.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/players/mac_sound.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"

#include <cstring>

namespace Quarn {

std::weak_ptr<LoomMonkeyMacSnd> LoomMonkeyMacSnd::_inst;

namespace {

// The wave of the wave-table modes, unsigned.
const byte kWaveTable[256] = {
    128, 122, 116, 110, 105, 99,  93,  87,  82,  76,  71,  66,  62,  59,  56,  53,  52,  51,  52,  53,  55,  58,
    62,  67,  73,  78,  84,  91,  97,  103, 108, 113, 117, 120, 122, 124, 124, 123, 121, 118, 115, 111, 107, 102,
    98,  94,  91,  88,  86,  86,  87,  89,  92,  97,  103, 110, 119, 128, 138, 149, 160, 172, 183, 194, 204, 214,
    223, 231, 238, 244, 248, 251, 254, 255, 255, 254, 253, 251, 249, 246, 243, 240, 236, 233, 230, 227, 224, 221,
    218, 215, 212, 209, 206, 202, 198, 194, 189, 184, 179, 173, 167, 161, 154, 147, 141, 134, 127, 121, 115, 109,
    104, 99,  95,  92,  90,  88,  87,  87,  88,  90,  92,  95,  99,  103, 107, 112, 117, 123, 128, 133, 139, 144,
    149, 153, 157, 161, 164, 166, 168, 169, 169, 168, 166, 164, 161, 157, 152, 147, 141, 135, 129, 122, 115, 109,
    102, 95,  89,  83,  77,  72,  67,  62,  58,  54,  50,  47,  44,  41,  38,  35,  32,  29,  26,  23,  20,  16,
    13,  10,  7,   5,   3,   2,   1,   1,   2,   5,   8,   12,  18,  25,  33,  42,  52,  62,  73,  84,  96,  107,
    118, 128, 137, 146, 153, 159, 164, 167, 169, 170, 170, 168, 165, 162, 158, 154, 149, 145, 141, 138, 135, 133,
    132, 132, 134, 136, 139, 143, 148, 153, 159, 165, 172, 178, 183, 189, 194, 198, 201, 203, 204, 205, 204, 203,
    200, 197, 194, 190, 185, 180, 174, 169, 163, 157, 151, 146, 140, 134};

struct ModeInfo {
	byte count;
	byte kind;
	MacLowLevelPCMDriver::SynthType synth;
	byte attributes;
};

// Modes 1 to 9; four-channel wave-table channels add their index to the attributes.
const ModeInfo kModes[10] = {
    {0, 0, MacLowLevelPCMDriver::kSquareWaveSynth, 0}, {1, 1, MacLowLevelPCMDriver::kSquareWaveSynth, 0},
    {1, 2, MacLowLevelPCMDriver::kWaveTableSynth, 4},  {1, 4, MacLowLevelPCMDriver::kSampledSynth, 0xAC},
    {1, 4, MacLowLevelPCMDriver::kSampledSynth, 0xA4}, {1, 4, MacLowLevelPCMDriver::kSampledSynth, 0xA0},
    {4, 2, MacLowLevelPCMDriver::kWaveTableSynth, 4},  {4, 4, MacLowLevelPCMDriver::kSampledSynth, 0xAC},
    {4, 4, MacLowLevelPCMDriver::kSampledSynth, 0xA4}, {4, 4, MacLowLevelPCMDriver::kSampledSynth, 0xA0}};

const ModeInfo &modeInfo(int mode) {
	return kModes[(mode >= 1 && mode <= 9) ? mode : 0];
}

const uint32 kTagLoop = makeTag('L', 'o', 'o', 'p');
const uint32 kTagDone = makeTag('D', 'o', 'n', 'e');

} // namespace

// ---- Loaders ----

const MacLowLevelPCMDriver::PCMSound *MacSndLoader::getInstrumentData(uint8 slot) const {
	if (slot >= kNumSlots || !_slots[slot].instrument)
		return nullptr;
	return _slots[slot].instrument->data();
}

uint32 MacSndLoader::instrumentId(uint8 slot) const {
	return (slot < kNumSlots && _slots[slot].instrument) ? _slots[slot].instrument->id() : 0;
}

bool MacSndLoader::isChannelUsed(uint8 slot) const {
	return slot < kNumSlots && _slots[slot].instrument && _slots[slot].instrument->id() != _placeholderId;
}

// Returns a pointer into the resource itself, not a copy, so the resource must stay in memory
// until queueSong() has read the records. Each successful call moves the slot on; playing a sound
// again needs a new parseResource().
const byte *MacSndLoader::takeRecord(uint8 slot, uint32 recordSize) {
	if (slot >= kNumSlots || !_slots[slot].records || _slots[slot].pos >= _slots[slot].count)
		return nullptr;
	Slot &s = _slots[slot];
	return s.records + recordSize * s.pos++;
}

void MacSndLoader::clearSlots() {
	for (Slot &s : _slots)
		s = Slot();
}

// Adds each 'snd ' resource of the fork to _instruments. One that cannot be read or does not begin
// with format word 1 fails the whole load, and with it startDevices(); a count other than the
// expected one only gives a warning.
bool MacSndLoader::loadInstruments(const char *const *names, int numNames, int numInstruments) {
	assert(names && numNames && numInstruments);
	Common::MacResManager resMan;
	const bool found = MacSound::openResourceFork(resMan, names, numNames);
	if (!found) {
		warning("MacSndLoader::loadInstruments(): Resource fork not found");
		return false;
	}

	const uint32 kSnd = makeTag('s', 'n', 'd', ' ');
	const Common::Array<uint16> ids = resMan.listResourceIds(kSnd);
	for (uint16 id : ids) {
		std::unique_ptr<Common::SeekableReadStream> in(resMan.getResource(kSnd, id));
		if (!in) {
			warning("MacSndLoader::loadInstruments(): %s instrument with id 0x%04x", "Failed to load", id);
			return false;
		}
		if (in->size() < 2 || in->readUint16BE() != 1) {
			warning("MacSndLoader::loadInstruments(): %s instrument with id 0x%04x",
			        "Invalid sound resource format for", id);
			return false;
		}
		const Common::String name = resMan.getResName(kSnd, id);
		uint32 instId = id;
		if (_useNameTags) {
			// Names under four characters are padded with zero bytes.
			byte tag[4] = {0, 0, 0, 0};
			memcpy(tag, name.c_str(), MIN<size_t>(4, name.size()));
			// Read big-endian, a name with a nonzero first byte gives an id of at least
			// 0x01000000, which findOrLoadInstrument() can tell from an offset below 0x800000.
			instId = READ_BE_UINT32(tag);
		}
		in->seek(0);
		_instruments.push_back(std::make_shared<MacSndResource>(instId, *in, name));
	}
	if ((int)_instruments.size() != numInstruments)
		warning("MacSndLoader::loadInstruments(): Unexpected number of instruments found (expected: %d, found: %d)",
		        numInstruments, (int)_instruments.size());
	return true;
}

bool LoomMacSndLoader::init() {
	static const char *const kNames[] = {"Loom", "Loom\xAA", "Loom PPC", "Loom\xAA PPC"};
	return loadInstruments(kNames, 4, 10);
}

bool LoomMacSndLoader::checkResource(const byte *data, uint32 size) const {
	return data && size >= 14 && data[4] == 0x73 && data[5] == 0x6F && !READ_BE_UINT32(data + 10);
}

std::shared_ptr<MacSndResource> LoomMacSndLoader::findInstrument(uint32 id) const {
	std::shared_ptr<MacSndResource> placeholder;
	for (const auto &i : _instruments) {
		if (i->id() == id)
			return i;
		if (i->id() == kPlaceholderId)
			placeholder = i;
	}
	return placeholder;
}

// The header is 40 bytes: five instrument ids from byte 20 and five note offsets from byte 30. At
// each offset a count stands at byte 4 and three-byte records begin at byte 6, so an offset of 40
// with 10 notes needs 40 + 6 + 30 = 76 bytes. The sums come from 16-bit values and cannot overflow
// 32 bits. A block that does not fit clears the slots already filled and rejects the sound.
bool LoomMacSndLoader::parseResource(const byte *data, uint32 size) {
	clearSlots();
	if (!data || size < 40)
		return false;
	_mode = READ_BE_UINT16(data + 16);
	_timbre = READ_BE_UINT16(data + 18);
	for (int i = 0; i < kNumSlots; ++i) {
		const uint32 o = READ_BE_UINT16(data + 30 + 2 * i);
		if (o + 6 > size) {
			warning("LoomMacSndLoader::parseResource(): channel %d's notes at %u lie past the sound's %u bytes", i, o,
			        size);
			clearSlots();
			return false;
		}
		const uint32 count = READ_BE_UINT16(data + o + 4);
		if (o + 6 + 3 * count > size) {
			warning("LoomMacSndLoader::parseResource(): channel %d's %u notes reach past the sound's %u bytes", i,
			        count, size);
			clearSlots();
			return false;
		}
		Slot &s = _slots[i];
		s.instrument = findInstrument(READ_BE_UINT16(data + 20 + 2 * i));
		s.records = data + o + 6;
		s.count = count;
	}
	return true;
}

bool LoomMacSndLoader::nextNote(uint8 slot, uint16 &duration, uint8 &note, bool &skip, bool &instrumentChanged) {
	const byte *r = takeRecord(slot, 3);
	if (!r)
		return false;
	duration = READ_BE_UINT16(r);
	note = r[2] & 0x7F;
	skip = instrumentChanged = false;
	// The sampled channels of the four-channel modes rest on a note of their own.
	if (_kind == kKindSampled && slot && !note)
		note = 1;
	return true;
}

bool MonkeyMacSndLoader::init() {
	static const char *const kNames[] = {"Monkey Island"};
	return loadInstruments(kNames, 1, 16);
}

bool MonkeyMacSndLoader::checkResource(const byte *data, uint32 size) const {
	if (!data || size < 14)
		return false;
	const uint32 tag = READ_BE_UINT32(data);
	return tag == makeTag('M', 'a', 'c', '0') || tag == makeTag('M', 'a', 'c', '1');
}

// data[13] is the music flag. While a sound with that flag has effects blocked, sounds without it
// are refused; stopActiveSound() lifts the block.
bool MonkeyMacSndLoader::isBlocked(const byte *data, uint32 size) const {
	if (!data || size < 14)
		return true;
	return _blockSfx && !data[13];
}

// Below 0x800000 the tag is an offset into the sound, where an id, a length and the instrument's
// bytes follow; from there up it is an id to look up. An instrument at 100 with a length of 50
// needs a sound of 158 bytes. An offset past the end just gives null, but a length past the end
// sets *fault, which makes parseResource() reject the sound.
std::shared_ptr<MacSndResource> MonkeyMacSndLoader::findOrLoadInstrument(const byte *data, uint32 size, uint32 tag,
                                                                         bool *fault) {
	if (tag >= 0x800000) {
		std::shared_ptr<MacSndResource> placeholder;
		for (const auto &i : _instruments) {
			if (i->id() == tag)
				return i;
			if (i->id() == kPlaceholderId)
				placeholder = i;
		}
		return placeholder;
	}
	const uint32 t = tag;
	if (t + 8 > size)
		return nullptr;
	const uint32 len = READ_BE_UINT32(data + t + 4);
	if (len > size - t - 8) {
		warning("MonkeyMacSndLoader: the instrument at %u claims %u bytes, past the sound's %u", t, len, size);
		if (fault)
			*fault = true;
		return nullptr;
	}
	// A full list loses its last entry, so the earlier ones stay. A slot still using the dropped
	// instrument holds its own shared pointer to it.
	if (_instruments.size() >= kMaxInstruments)
		_instruments.pop_back();
	Common::MemoryReadStream in(data + t + 8, len);
	_instruments.push_back(std::make_shared<MacSndResource>(READ_BE_UINT32(data + t), in, Common::String()));
	return _instruments.back();
}

bool MonkeyMacSndLoader::parseResource(const byte *data, uint32 size) {
	clearSlots();
	if (!data || size < 32)
		return false;
	_mode = data[11];
	_timbre = data[12];
	_musicFlag = data[13];
	// Four offsets fill slots 0 to 3 and slot 4 stays empty, so a four-channel mode opens at most
	// three channels here. An offset of 0 means the slot is not used.
	for (int i = 0; i < 4; ++i) {
		const uint32 o = READ_BE_UINT32(data + 16 + 4 * i);
		if (!o)
			continue;
		if (o > size || size - o < 12) {
			warning("MonkeyMacSndLoader::parseResource(): channel %d's block at %u lies past the sound's %u bytes", i,
			        o, size);
			clearSlots();
			return false;
		}
		bool fault = false;
		Slot &s = _slots[i];
		s.instrument = findOrLoadInstrument(data, size, READ_BE_UINT32(data + o + 8), &fault);
		if (fault) {
			clearSlots();
			return false;
		}
		s.records = data + o + 12;
		// Records end at a marker or before the sound's last four bytes.
		uint32 p = o + 12;
		uint32 marker = 0;
		// A block at 32 has its records from byte 44; with a marker at 52 it counts two, those at
		// 44 and 48.
		while (p + 4 <= size) {
			const uint32 v = READ_BE_UINT32(data + p);
			if (v == kTagLoop || v == kTagDone) {
				marker = v;
				break;
			}
			if (p + 4 == size)
				break;
			++s.count;
			p += 4;
		}
		if (i == 1 && marker)
			_loop = marker == kTagLoop;
	}
	_blockSfx = _musicFlag != 0;
	return true;
}

bool MonkeyMacSndLoader::nextNote(uint8 slot, uint16 &duration, uint8 &note, bool &skip, bool &instrumentChanged) {
	const byte *r = takeRecord(slot, 4);
	if (!r)
		return false;
	Slot &s = _slots[slot];
	duration = READ_BE_UINT16(r);
	note = r[2];
	instrumentChanged = true;
	const bool last = s.pos == s.count;
	skip = !duration && last;
	if (_kind != kKindSampled) {
		instrumentChanged = false;
		if (note == 1)
			note = 0;
		return true;
	}
	if (!note && !skip) {
		// A rest sounds the placeholder at middle C.
		note = 60;
		s.setAside = s.instrument;
		s.instrument = findOrLoadInstrument(nullptr, 0, kPlaceholderId, nullptr);
	} else {
		if (s.setAside) {
			s.instrument = s.setAside;
			s.setAside.reset();
		} else {
			instrumentChanged = false;
		}
	}
	// Note 1 prolongs the note before it. That record looks ahead and adds the duration, and the
	// record with note 1 is then skipped: durations 20 and 10 become one note of 30 and a skipped
	// record.
	if (note == 1)
		skip = true;
	else if (!last && s.records[4 * s.pos + 2] == 1)
		duration = (uint16)(duration + READ_BE_UINT16(s.records + 4 * s.pos));
	return true;
}

// ---- The engine ----

LoomMonkeyMacSnd::LoomMonkeyMacSnd(QuarnEngine *vm, Audio::Mixer *mixer)
    : _vm(vm), _mixer(mixer), _vblFunc(this, &LoomMonkeyMacSnd::onVblTick),
      _chanCbFunc(this, &LoomMonkeyMacSnd::channelCallback) {
	assert(_mixer);
	// Indexed by group * 3 + index, with group 1 to 3 and index 0 to 2. Quality 8 is group 3,
	// index 1, hence entry 10: mode 8 or 7 depending on the game.
	static const byte kLoomModes[12] = {0, 0, 0, 1, 4, 5, 1, 5, 6, 6, 8, 9};
	static const byte kMonkeyModes[12] = {0, 0, 0, 1, 4, 5, 1, 5, 6, 6, 7, 9};
	const bool loom = _vm->_game.id == GID_LOOM;
	memcpy(_modeTable, loom ? kLoomModes : kMonkeyModes, sizeof(_modeTable));
	_statusOfResume = loom;
	_firstCurrentSaveVersion = 115;
	_oldSaveRecords = loom ? 5 : 3;
}

LoomMonkeyMacSnd::~LoomMonkeyMacSnd() {
	// disposeChannels() passes the handles to _sdrv, so it has to run before the driver goes. The
	// loader goes last, because the driver was given raw pointers to instruments the loader owns.
	stopThenFree(_mixer, _soundHandle, [&] {
		_macstr.reset();
		disposeChannels();
		_sdrv.reset();
		_loader.reset();
	});
}

std::shared_ptr<LoomMonkeyMacSnd> LoomMonkeyMacSnd::open(QuarnEngine *vm, Audio::Mixer *mixer) {
	return openMacSoundEngine(_inst, vm, mixer, "LoomMonkeyMacSnd::open");
}

bool LoomMonkeyMacSnd::startDevices(uint32 outputRate, uint32 pcmDeviceRate, uint32 feedBufferSize,
                                    bool enableInterpolation, bool stereo, bool internal16Bit) {
	_macstr.reset(new MacPlayerAudioStream(this, outputRate, stereo, enableInterpolation, internal16Bit));
	if (!_mixer)
		return false;
	if (_vm->_game.id == GID_LOOM)
		_loader.reset(new LoomMacSndLoader());
	else if (_vm->_game.id == GID_MONKEY)
		_loader.reset(new MonkeyMacSndLoader());
	if (!_loader || !_loader->init())
		return false;
	_sdrv.reset(new MacLowLevelPCMDriver(_mixer->mutex(), pcmDeviceRate, internal16Bit));
	_requestedMode = 9;
	_16bit = internal16Bit;
	// Playback starts last: from here on ticks and generateData() may run, and they use _loader
	// and _sdrv without a check.
	playMacEngineStream(_mixer, _macstr.get(), feedBufferSize, &_vblFunc, &_soundHandle);
	return true;
}

void LoomMonkeyMacSnd::setMusicVolume(int vol) {
	setMacEngineVolume(_mixer, _macstr.get(), Audio::Mixer::kMusicSoundType, vol);
}

void LoomMonkeyMacSnd::setSfxVolume(int vol) {
	setMacEngineVolume(_mixer, _macstr.get(), Audio::Mixer::kSFXSoundType, vol);
}

void LoomMonkeyMacSnd::startSound(int id, int offset) {
	if (!_sdrv || id < 1 || id >= kNumSoundIds) {
		warning("LoomMonkeyMacSnd::startSound(): sound id '%d' out of range (1 - %d)", id, kNumSoundIds - 1);
		return;
	}
	Common::StackLock lock(_mixer->mutex());
	uint32 size;
	const byte *ptr = soundResource(_vm, id, size);
	// A missing resource plays nothing.
	if (!ptr)
		return;
	if (!_loader->checkResource(ptr, size)) {
		warning("LoomMonkeyMacSnd::startSound(): Sound resource '%d' cannot be played", id);
		return;
	}
	// Asked before stopActiveSound(), which would lift the block and so let an effect cut off the
	// music.
	if (_loader->isBlocked(ptr, size))
		return;
	if (_curSound)
		stopActiveSound();
	if (_setupCount <= 1)
		disposeChannels();
	if (!_qualityMode)
		selectMode();
	if (!_loader->parseResource(ptr, size)) {
		warning("LoomMonkeyMacSnd::startSound(): Sound resource '%d' cannot be played", id);
		return;
	}
	// Effects are refused only while bit 2 is set, music while either bit is. The id of a
	// resumable sound is kept all the same, for toggle() to start later, and the block that
	// parseResource() may have set is lifted.
	if (_disableFlags) {
		if (_loader->isResumable()) {
			_curSoundSaveVar = id;
			_loader->unblockEffects();
		}
		if (_loader->isMusic() || (_disableFlags & 2))
			return;
	}
	_requestedMode = _loader->getMode();
	if (!_requestedMode)
		_requestedMode = _qualityMode;
	_wantedType = _loader->isMusic() ? Audio::Mixer::kMusicSoundType : Audio::Mixer::kSFXSoundType;
	if (_wantedType != _setupType)
		_setupMode = 0;
	_curSound = id;
	_curSoundSaveVar = _loader->isResumable() ? id : 0;
	if (_qualityMode) {
		setupChannels();
		if (_qualityMode && _curSound)
			queueSong(offset);
	}
	if (!offset) {
		_songTimer = 0;
		_songTimerInternal = 0;
	}
}

void LoomMonkeyMacSnd::stopSound(int id) {
	if (id < 1 || id >= kNumSoundIds) {
		warning("LoomMonkeyMacSnd::stopSound(): sound id '%d' out of range (1 - %d)", id, kNumSoundIds - 1);
		return;
	}
	Common::StackLock lock(_mixer->mutex());
	// A song can be remembered without playing while sound is switched off, so both ids are
	// compared. Forgetting it keeps toggle() from bringing it back.
	if (id == _curSoundSaveVar)
		_curSoundSaveVar = 0;
	if (id == _curSound)
		stopActiveSound();
}

void LoomMonkeyMacSnd::stopAllSounds() {
	Common::StackLock lock(_mixer->mutex());
	stopActiveSound();
}

int LoomMonkeyMacSnd::getMusicTimer() {
	return readAudioState(_mixer, [&] { return _songTimer; });
}

int LoomMonkeyMacSnd::getSoundStatus(int id) const {
	if (id < 1 || id >= kNumSoundIds) {
		warning("LoomMonkeyMacSnd::getSoundStatus(): sound id '%d' out of range (1 - %d)", id, kNumSoundIds - 1);
		return 0;
	}
	// Loom is answered from the remembered id, so a song silenced by toggle() still counts as
	// running; the other game is answered from the sound actually playing.
	return readAudioState(_mixer, [&] { return id == (_statusOfResume ? _curSoundSaveVar : _curSound) ? 1 : 0; });
}

void LoomMonkeyMacSnd::selectMode() {
	if (!_qualityGroup) {
		const bool cardIs10 = _vm->VAR_SOUNDCARD != 0xFF && _vm->_quarnVars &&
		                      *_vm->roleVar(_vm->VAR_SOUNDCARD, "VAR_SOUNDCARD", __FILE__, __LINE__) == 10;
		_qualityGroup = (!_loader->ignoresQualityGroup() && cardIs10) ? 1 : 3;
	}
	_requestedMode = _qualityMode = _modeTable[_qualityGroup * 3 + _qualityIndex];
	_setupMode = 0;
	disposeChannels();
	if (_requestedMode)
		setupChannels();
}

void LoomMonkeyMacSnd::setQuality(int qual) {
	// The setting comes from the configuration file: a value out of range is automatic.
	if (qual < MacSound::kQualityAuto || qual > MacSound::kQualityHighest) {
		warning("LoomMonkeyMacSnd::setQuality(): quality %d out of range (0 - 9), using automatic", qual);
		qual = MacSound::kQualityAuto;
	}
	Common::StackLock lock(_mixer->mutex());
	// Quality 5 gives group (5 - 1) / 3 + 1 = 2 and index 1. If the resulting mode is already in
	// use, the return leaves the sound playing undisturbed.
	if (qual != MacSound::kQualityAuto) {
		if (!_loader->ignoresQualityGroup())
			_qualityGroup = (qual - 1) / 3 + 1;
		_qualityIndex = (qual - 1) % 3;
		const int mode = _modeTable[_qualityGroup * 3 + _qualityIndex];
		if (mode && mode == _qualityMode)
			return;
	}
	if (_curSound) {
		const int sound = _curSound;
		// In the units of note durations, of which 30 ticks make 1000: a timer of 12 and 15 ticks
		// give 12500. The id is copied first because stopActiveSound() clears it.
		const int offset = _songTimer * 1000 + _songTimerInternal * 1000 / 30;
		stopActiveSound();
		selectMode();
		startSound(sound, offset);
	} else {
		// With sound switched off the remembered song must still come back when it is on again.
		const int keep = _curSoundSaveVar;
		stopActiveSound();
		_curSoundSaveVar = keep;
		selectMode();
	}
}

void LoomMonkeyMacSnd::disposeChannels() {
	for (MacLowLevelPCMDriver::ChanHandle &h : _sndChannel) {
		if (h && _sdrv)
			_sdrv->disposeChannel(h);
		h = 0;
	}
	_setupMode = 0;
}

// Creates channels only if the mode differs from the one set up; other methods write 0 to
// _setupMode to force this. Timbre, wave or instrument are loaded on each call, since a kept
// channel may carry those of the previous sound.
void LoomMonkeyMacSnd::setupChannels() {
	const ModeInfo &m = modeInfo(_requestedMode);
	if (_setupMode != _requestedMode) {
		disposeChannels();
		_setupMode = (byte)_requestedMode;
		_setupCount = m.count;
		_setupKind = m.kind;
		_setupType = _wantedType;
		// nextNote() interprets rests by this kind, so it has to be set before queueSong() runs.
		_loader->setSynthKind(m.kind);
		if (m.count == 1) {
			_sndChannel[0] = _sdrv->createChannel(_setupType, m.synth, m.attributes, &_chanCbFunc);
		} else if (m.count == 4) {
			for (int c = 0; c < 4; ++c) {
				if (!_loader->isChannelUsed((uint8)(c + 1)))
					continue;
				const byte attr =
				    (byte)(m.synth == MacLowLevelPCMDriver::kWaveTableSynth ? m.attributes + c : m.attributes);
				_sndChannel[c + 1] = _sdrv->createChannel(_setupType, m.synth, attr, &_chanCbFunc);
			}
		}
	}
	for (int i = 0; i < kNumChannels; ++i) {
		const MacLowLevelPCMDriver::ChanHandle h = _sndChannel[i];
		if (!h)
			continue;
		if (_setupKind == MacSndLoader::kKindSquareWave) {
			_sdrv->setTimbre(h, false, _loader->timbre());
		} else if (_setupKind == MacSndLoader::kKindWaveTable) {
			_sdrv->loadWaveTable(h, false, kWaveTable, 256);
		} else if (_setupKind == MacSndLoader::kKindSampled) {
			if (const MacLowLevelPCMDriver::PCMSound *s = _loader->getInstrumentData((uint8)i))
				_sdrv->loadInstrument(h, false, s);
		}
	}
}

// A rest is a note of 0 followed by a wait of its duration. Sampled channels of four-channel modes
// pass false, as their loaders turn rests into notes.
void LoomMonkeyMacSnd::playRecord(MacLowLevelPCMDriver::ChanHandle h, uint8 note, uint16 duration, bool waitOnRest) {
	_sdrv->playNote(h, true, note, duration);
	if (!note && waitOnRest)
		_sdrv->wait(h, true, duration);
}

// Hands the sound to the channels in one go, leaving out the first offset units of duration. The
// records are used up by this, so parseResource() must have run just before.
void LoomMonkeyMacSnd::queueSong(int offset) {
	_pending = 0;
	uint16 duration;
	uint8 note;
	bool skip, changed;
	// Counts a record against what the offset leaves out; false: the record is not played.
	auto consume = [](int &r, uint16 &dur, bool skipped) {
		// With 250 to leave out and durations of 100, the first two records are dropped, leaving
		// 50; the third brings r to -50 and plays for its last 50. Records marked as skipped do
		// not count.
		if (r > 0 && !skipped) {
			r -= dur;
			if (r < 0) {
				dur = (uint16)-r;
				return true;
			}
			return false;
		}
		return !skipped;
	};
	if (_setupCount == 1 && _sndChannel[0]) {
		const MacLowLevelPCMDriver::ChanHandle h = _sndChannel[0];
		int r = offset;
		while (_loader->nextNote(0, duration, note, skip, changed)) {
			const bool play = consume(r, duration, skip);
			// Done for left-out records too, so the right instrument is in place when playing
			// begins.
			if (changed) {
				if (const MacLowLevelPCMDriver::PCMSound *s = _loader->getInstrumentData(0))
					_sdrv->loadInstrument(h, true, s);
			}
			if (play)
				playRecord(h, note, duration, true);
		}
		_sdrv->quiet(h, true);
		_sdrv->callback(h, true, 1, nullptr);
		_pending = 1;
		return;
	}
	if (_setupCount != 4)
		return;
	int rest[4];
	bool active[4];
	for (int c = 0; c < 4; ++c) {
		rest[c] = offset;
		active[c] = _sndChannel[c + 1] != 0;
	}
	for (bool any = true; any;) {
		any = false;
		for (int c = 0; c < 4; ++c) {
			if (!active[c])
				continue;
			if (!_loader->nextNote((uint8)(c + 1), duration, note, skip, changed)) {
				active[c] = false;
				continue;
			}
			any = true;
			const MacLowLevelPCMDriver::ChanHandle h = _sndChannel[c + 1];
			const bool play = consume(rest[c], duration, skip);
			if (changed) {
				if (const MacLowLevelPCMDriver::PCMSound *s = _loader->getInstrumentData((uint8)(c + 1)))
					_sdrv->loadInstrument(h, true, s);
			}
			if (play)
				playRecord(h, note, duration, _setupKind != MacSndLoader::kKindSampled);
			// Only a channel that had a record gets a pending bit and, below, a callback. A bit
			// without a callback would stay set, and the sound would not end.
			_pending |= (byte)(1 << c);
		}
	}
	for (int c = 0; c < 4; ++c) {
		if (!(_pending & (1 << c)))
			continue;
		_sdrv->quiet(_sndChannel[c + 1], true);
		_sdrv->callback(_sndChannel[c + 1], true, (uint16)(1 << c), nullptr);
	}
}

// Also forgets the sound to resume; toggle(), setQuality() and restoreAfterLoad() therefore copy
// the id before they call this.
void LoomMonkeyMacSnd::stopActiveSound() {
	if (_sdrv) {
		for (MacLowLevelPCMDriver::ChanHandle h : _sndChannel) {
			if (!h)
				continue;
			_sdrv->quiet(h, false);
			_sdrv->flush(h, false);
		}
	}
	_pending = 0;
	_curSound = 0;
	_curSoundSaveVar = 0;
	if (_loader)
		_loader->unblockEffects();
}

void LoomMonkeyMacSnd::toggleMusic(bool enable) {
	toggle(1, enable);
}

void LoomMonkeyMacSnd::toggleSoundEffects(bool enable) {
	toggle(2, enable);
}

void LoomMonkeyMacSnd::toggle(byte bit, bool enable) {
	if (enable == !(_disableFlags & bit))
		return;
	// The value before the change tells the cases apart: if it equals the bit, this was the last
	// switch still off. Otherwise a switch was turned off or the other one is still off, and
	// playback stops with the remembered id kept.
	const byte before = _disableFlags;
	_disableFlags ^= bit;
	// All sound is on again: the remembered sound starts.
	if (before == bit) {
		if (_curSoundSaveVar)
			startSound(_curSoundSaveVar, 0);
	} else {
		const int keep = _curSoundSaveVar;
		stopActiveSound();
		_curSoundSaveVar = keep;
	}
}

// The sound starts from its beginning, as no position is saved. An id out of range is refused by
// startSound().
void LoomMonkeyMacSnd::restoreAfterLoad() {
	const int sound = _curSoundSaveVar;
	stopActiveSound();
	if (sound)
		startSound(sound, 0);
}

void LoomMonkeyMacSnd::saveLoadWithSerializer(Common::Serializer &ser) {
	if (ser.isSaving()) {
		int16 v = (int16)_curSoundSaveVar;
		ser.syncAsSint16LE(v);
		return;
	}
	const uint32 version = ser.getVersion();
	const bool loom = _vm->_game.id == GID_LOOM;
	const uint32 firstOld = 94, lastOld = (uint32)_firstCurrentSaveVersion - (loom ? 2 : 1);
	if (version <= 93) {
		_curSoundSaveVar = _curSound = 0;
	} else if (version <= lastOld && version >= firstOld) {
		ser.skip(4);
		int16 cur = 0;
		ser.syncAsSint16LE(cur);
		_curSound = cur;
		_curSoundSaveVar = CLIP<int>(cur, 0, kNumSoundIds - 1);
		// Passes over the old channel records so that the next reader starts at the right place:
		// five of 24 bytes, 120 in all, for Loom before version 104.
		ser.skip((uint32)_oldSaveRecords * (version < 104 ? 24 : 20));
	} else if (loom && version == 114) {
		_curSoundSaveVar = 0;
		for (int i = 0; i < kNumSoundIds; ++i) {
			byte flag = 0;
			ser.syncAsByte(flag);
			if (flag && i >= 1) {
				_curSoundSaveVar = i;
				break;
			}
		}
	} else {
		int16 v = 0;
		ser.syncAsSint16LE(v);
		_curSoundSaveVar = v;
	}
}

void LoomMonkeyMacSnd::generateData(int8 *dst, uint32 len, Audio::Mixer::SoundType type, bool expandStereo) const {
	assert(dst);
	memset(dst, 0, len);
	_sdrv->feed(dst, len, type, expandStereo);
}

const MacSoundDriver::Status &LoomMonkeyMacSnd::getDriverStatus(Audio::Mixer::SoundType type) const {
	return _sdrv->getStatus(type);
}

void LoomMonkeyMacSnd::onVblTick() {
	if (++_songTimerInternal == 30) {
		_songTimerInternal = 0;
		++_songTimer;
	}
	if (_restartSound) {
		const int sound = _restartSound;
		_restartSound = 0;
		startSound(sound, 0);
	}
}

// Each channel reports the bit it was given. With none pending any more, a looping sound is noted
// for onVblTick() before stopActiveSound() resets _curSound.
void LoomMonkeyMacSnd::channelCallback(uint16 value, const void *) {
	_pending &= (byte)~value;
	if (_pending)
		return;
	if (_loader->loopFlag())
		_restartSound = _curSound;
	stopActiveSound();
}

} // namespace Quarn
