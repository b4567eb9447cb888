/*
 * Plays TFMX modules: track steps, patterns and macros come from a song file, and sample data from
 * a second file sounds through Paula's voices. doSong, doSfx and doMacro set up state under the
 * mixer's mutex, and interrupt() carries it on tick by tick. There macroRun and effects drive each
 * channel's period, volume and sample window, then advancePatterns feeds notes to the channels
 * through noteCommand, with trackRun loading the next track step when a pattern ends. Song data is
 * reached by file offset through moduleAt, and bad data stops the channel or the song; _song is -1
 * when no song runs.
 */
#include "audio/mods/tfmx.h"

#include "audio/mixer.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cassert>
#include <cstring>
#include <new>

namespace Audio {

namespace {

const uint32 kCiaClock = 709379;
// Timer values in ticks of kCiaClock: 11822 gives about 60 interrupts a second, 14320 about 49.5.
const uint32 kPalDefaultCiaVal = 11822;
const uint32 kNtscDefaultCiaVal = 14320;
const uint32 kCiaBaseInterval = 1790456;
// The commands one tick may run in a channel's macro, and in the eight patterns and the track
// steps together: bad data must not loop on the audio thread. A song's macros and patterns run
// a few commands each before they wait; data that keeps hundreds going every tick is damaged,
// and would cost more than its own playing time to render.
const int kCommandsPerTick = 256;

// Indexed by a six-bit note. The last 16 entries repeat periods from entry 36 on, so any masked
// note finds one.
const uint16 kPeriods[64] = {1710, 1614, 1524, 1438, 1357, 1281, 1209, 1141, 1077, 1017, 960, 908, 856, 810, 764, 720,
                             680,  642,  606,  571,  539,  509,  480,  454,  428,  404,  381, 360, 340, 320, 303, 286,
                             270,  254,  240,  227,  214,  202,  191,  180,  170,  160,  151, 143, 135, 127, 120, 113,
                             214,  202,  191,  180,  170,  160,  151,  143,  135,  127,  120, 113, 214, 202, 191, 180};

// The loops of macros and patterns: the counter takes its count at the first pass and the
// command jumps while it is not 0. True when it jumps.
bool loopJumps(byte &counter, byte count) {
	// 0xFF stands for no loop under way. A count of 2 jumps twice, so the looped commands run
	// three times, and then the counter is reset; a count of 0 falls straight through.
	if (counter == 0xFF)
		counter = count;
	if (counter == 0) {
		counter = 0xFF;
		return false;
	}
	--counter;
	return true;
}

} // namespace

Tfmx::Tfmx(int rate, bool stereo)
    : Paula(stereo, rate, 0, kFilterModeA1200, 1), _samples(nullptr), _samplesLen(0), _ownsData(false), _song(-1),
      _patternSpeed(6), _patternCount(0), _volume(64), _fadeSkip(0), _fadeCount(0), _fadeEndVolume(0), _fadeDelta(0),
      _signals(nullptr), _numSignals(0), _stopWithLastPattern(false), _tickCount(0), _timerValue(kPalDefaultCiaVal),
      _commandBudget(kCommandsPerTick), _lock(g_system->getMixer()->mutex()) {
	memset(&_module, 0, sizeof(_module));
	memset(_channels, 0, sizeof(_channels));
	memset(_patterns, 0, sizeof(_patterns));
	memset(&_track, 0, sizeof(_track));
	for (int i = 0; i < kNumVoices; ++i)
		_channels[i].paulaChannel = (byte)i;
	// Needs paulaChannel set, as it disables each voice through it. It also marks the pattern
	// slots empty, which the zeroed command does not: 0 is a running pattern.
	stopSongImpl(true);
	setTimerBaseValue(kCiaClock);
	setInterruptFreqUnscaled(kPalDefaultCiaVal);
}

Tfmx::~Tfmx() {
	freeData();
}

void Tfmx::freeData() {
	if (_ownsData) {
		delete[] _module.data;
		delete[] _samples;
	}
	memset(&_module, 0, sizeof(_module));
	_samples = nullptr;
	_samplesLen = 0;
	_ownsData = false;
}

// Turns a file offset into a pointer, or null unless count bytes from there lie inside the module.
// With a base of 0x200, offset 0x210 is data + 0x10. The offset is checked against the length
// before the subtraction, which would otherwise wrap.
const byte *Tfmx::moduleAt(uint32 fileOffset, uint32 count) const {
	if (!_module.data || fileOffset < _module.base || fileOffset > _module.fileLength ||
	    count > _module.fileLength - fileOffset)
		return nullptr;
	return _module.data + (fileOffset - _module.base);
}

// Fills module only after all reads have worked; the caller then owns module.data.
bool Tfmx::readModule(Common::SeekableReadStream &musicData, Module &module) {
	const int64 size = musicData.size();
	byte head[0x200];
	musicData.seek(0);
	if (size < 0x200 || musicData.read(head, sizeof(head)) != sizeof(head) || memcmp(head, "TFMX-SONG ", 10)) {
		warning("Tfmx: File is not a Tfmx Module");
		return false;
	}
	if (size > 0x7FFFFFFF) {
		warning("Tfmx: Could not allocate Memory: %dKB", (int)(size / 1024));
		return false;
	}
	Header header;
	header.flags = READ_BE_UINT16(head + 0x0A);
	for (int i = 0; i < kNumSubsongs; ++i) {
		header.songStart[i] = READ_BE_UINT16(head + 0x100 + 2 * i);
		header.songEnd[i] = READ_BE_UINT16(head + 0x140 + 2 * i);
		header.tempo[i] = READ_BE_UINT16(head + 0x180 + 2 * i);
	}
	uint32 trackstep = READ_BE_UINT32(head + 0x1D0);
	uint32 patternTable = READ_BE_UINT32(head + 0x1D4);
	uint32 macroTable = READ_BE_UINT32(head + 0x1D8);
	uint32 base = 0x200;
	// No track offset means the fixed layout, with the tables at 0x400 and 0x600. The pattern
	// table then lies below base, out of moduleAt's reach, so its entries are available only from
	// the copy in the header.
	if (!trackstep) {
		trackstep = 0x800;
		patternTable = 0x400;
		macroTable = 0x600;
		base = 0x600;
	}
	const uint32 length = (uint32)size;
	// Both pointer tables come from the file.
	byte tables[2][kMaxMacroOffsets * 4];
	const uint32 tableAt[2] = {patternTable, macroTable};
	for (int t = 0; t < 2; ++t) {
		if (tableAt[t] > length || length - tableAt[t] < sizeof(tables[t]) || !musicData.seek(tableAt[t]) ||
		    musicData.read(tables[t], sizeof(tables[t])) != sizeof(tables[t])) {
			warning("Tfmx: Encountered IO-Error");
			return false;
		}
	}
	for (int i = 0; i < kMaxPatternOffsets; ++i)
		header.patternOffset[i] = READ_BE_UINT32(tables[0] + 4 * i);
	for (int i = 0; i < kMaxMacroOffsets; ++i)
		header.macroOffset[i] = READ_BE_UINT32(tables[1] + 4 * i);
	header.trackstepOffset = trackstep;
	header.sfxTableOffset = base == 0x600 ? header.patternOffset[127] : 0x200;

	// A module may hold nothing past its header and tables: every read of it is checked.
	if (length < base) {
		warning("Tfmx: Encountered IO-Error");
		return false;
	}
	byte *data = new (std::nothrow) byte[length - base + 1];
	if (!data) {
		warning("Tfmx: Could not allocate Memory: %dKB", (int)((length - base) / 1024));
		return false;
	}
	if (!musicData.seek(base) || musicData.read(data, length - base) != length - base) {
		delete[] data;
		warning("Tfmx: Encountered IO-Error");
		return false;
	}
	module.header = header;
	module.data = data;
	module.base = base;
	module.fileLength = length;
	return true;
}

int8 *Tfmx::readSamples(Common::SeekableReadStream &sampleData, uint32 &length) {
	const int64 size = sampleData.size();
	if (size < 4 || size > 0x7FFFFFFF) {
		warning("Tfmx: Can't load Samplefile");
		return nullptr;
	}
	int8 *samples = new (std::nothrow) int8[(size_t)size];
	if (!samples) {
		warning("Tfmx: Could not allocate Memory: %dKB", (int)(size / 1024));
		return nullptr;
	}
	sampleData.seek(0);
	if (sampleData.read(samples, (uint32)size) != (uint32)size) {
		delete[] samples;
		warning("Tfmx: Encountered IO-Error");
		return nullptr;
	}
	// One-shot voices play these.
	memset(samples, 0, 4);
	length = (uint32)size;
	return samples;
}

// Both files are read before the player is touched, so a failed load leaves the old song playing.
bool Tfmx::load(Common::SeekableReadStream &musicData, Common::SeekableReadStream &sampleData) {
	Module module;
	if (!readModule(musicData, module))
		return false;
	uint32 sampleLen = 0;
	const int8 *samples = readSamples(sampleData, sampleLen);
	if (!samples) {
		delete[] module.data;
		return false;
	}
	setModuleData(module, samples, sampleLen, true);
	return true;
}

// Borrows the other player's data, which must therefore outlive its use here.
void Tfmx::setModuleData(const Tfmx &otherPlayer) {
	if (&otherPlayer != this)
		setModuleData(otherPlayer._module, otherPlayer._samples, otherPlayer._samplesLen, false);
}

void Tfmx::setModuleData(const Module &module, const int8 *samples, uint32 sampleLen, bool owned) {
	Common::StackLock lock(_lock);
	// Disables the voices before the old buffers go, so none still reads from them.
	stopSongImpl(true);
	// Data given again is kept, not freed under the new owner.
	if (_ownsData) {
		if (_module.data != module.data)
			delete[] _module.data;
		if (_samples != samples)
			delete[] _samples;
	}
	_module = module;
	_samples = samples;
	_samplesLen = samples ? sampleLen : 0;
	_ownsData = owned;
}

void Tfmx::setSignalPtr(uint16 *ptr, uint16 numSignals) {
	Common::StackLock lock(_lock);
	_signals = ptr;
	_numSignals = ptr ? numSignals : 0;
}

void Tfmx::writeSignal(byte index, uint16 value) {
	if (index < _numSignals)
		_signals[index] = value;
}

void Tfmx::stopSong(bool stopAudio) {
	Common::StackLock lock(_lock);
	stopSongImpl(stopAudio);
}

// The caller holds the lock. Without stopAudio the patterns end, but macros already running go on
// sounding. A slot command of 0xFF means empty.
void Tfmx::stopSongImpl(bool stopAudio) {
	_song = -1;
	for (PatternContext &p : _patterns) {
		p.command = 0xFF;
		p.expose = 0;
	}
	if (!stopAudio)
		return;
	stopPlay();
	for (ChannelContext &ch : _channels) {
		haltMacroProgramm(ch);
		clearEffects(ch);
		unlockMacroChannel(ch);
		ch.period = 4;
		ch.dmaIntCount = 0;
		disableChannel(ch.paulaChannel);
	}
}

void Tfmx::doSong(int songPos, bool stopAudio) {
	assert(0 <= songPos && songPos < kNumSubsongs);
	Common::StackLock lock(_lock);
	stopSongImpl(stopAudio);
	if (!_module.data)
		return;

	_track.loopCount = -1;
	_track.startInd = _track.posInd = _module.header.songStart[songPos];
	_track.stopInd = _module.header.songEnd[songPos];
	const uint16 tempo = _module.header.tempo[songPos];
	// Below 16 the tempo is a divider on a default timer: 5 advances the patterns every sixth
	// tick. From 16 on it sets the timer itself and the patterns advance on each tick; 125 gives a
	// timer value of 14323, about 49.5 interrupts a second.
	if (tempo < 0x10) {
		_patternSpeed = tempo;
		_timerValue = (_module.header.flags & 2) ? kPalDefaultCiaVal : kNtscDefaultCiaVal;
	} else {
		_timerValue = kCiaBaseInterval / tempo;
		_patternSpeed = 0;
	}
	setInterruptFreqUnscaled(_timerValue);
	setAudioFilter(true);
	_patternCount = 0;
	// Set before trackRun, which puts it back to -1 when it meets bad data.
	_song = (int8)songPos;
	_commandBudget = kCommandsPerTick;
	if (trackRun())
		startPlay();
}

// Queues the effect for the next interrupt() and returns its channel, or -1 when refused. It does
// not start playback by itself.
int Tfmx::doSfx(uint16 sfxIndex, bool unlockChannel) {
	assert(sfxIndex < 128);
	Common::StackLock lock(_lock);
	if (!_module.data)
		return -1;
	const byte *entry = moduleAt(_module.header.sfxTableOffset + sfxIndex * 8u, 8);
	if (!entry) {
		warning("Tfmx: sound effect %d lies outside the module", sfxIndex);
		return -1;
	}
	if (entry[0] == 0xFB) {
		warning("Tfmx: custom patterns are not supported");
		return -1;
	}
	const byte channelNo = (_song >= 0 ? entry[2] : entry[4]) & 3;
	const byte priority = entry[5] & 0x7F;
	ChannelContext &ch = _channels[channelNo];
	if (unlockChannel)
		unlockMacroChannel(ch);
	const int16 lockTime = ch.sfxLockTime;
	// An expired lock lets any effect in. While the lock runs, the new priority must be at least
	// the current one, and an entry with the top bit of byte 5 set is not restarted over itself.
	if ((priority >= ch.customMacroPrio || lockTime < 0) &&
	    (sfxIndex != ch.customMacroIndex || lockTime < 0 || entry[5] < 0x80)) {
		memcpy(ch.customMacro, entry, 4);
		ch.customMacroPending = true;
		ch.customMacroPrio = priority;
		ch.customMacroIndex = sfxIndex;
		debug(3, "Tfmx: running Macro %08X on channel %i - priority: %02X", READ_BE_UINT32(entry), channelNo, priority);
		return channelNo;
	}
	return -1;
}

void Tfmx::doMacro(int note, int macro, int relVol, int finetune, int channelNo) {
	assert(0 <= macro && macro < kMaxMacroOffsets);
	assert(0 <= note && note < 0xC0);
	Common::StackLock lock(_lock);
	if (!_module.data)
		return;
	channelNo &= kNumVoices - 1;
	unlockMacroChannel(_channels[channelNo]);
	noteCommand((byte)note, (byte)macro, (byte)((relVol << 4) | channelNo), (byte)finetune);
	startPlay();
}

void Tfmx::stopMacroEffect(int channel) {
	assert(0 <= channel && channel < kNumVoices);
	Common::StackLock lock(_lock);
	ChannelContext &ch = _channels[channel];
	unlockMacroChannel(ch);
	haltMacroProgramm(ch);
	ch.dmaIntCount = 0;
	disableChannel(ch.paulaChannel);
}

void Tfmx::initMacroProgramm(ChannelContext &ch) {
	ch.macroStep = 0;
	ch.macroWait = 0;
	ch.macroRun = true;
	ch.macroLoopCount = 0xFF;
	ch.dmaIntCount = 0;
	ch.deferWait = false;
	ch.macroReturnOffset = 0;
	ch.macroReturnStep = 0;
	ch.keyUp = false;
	// 0 holds effects() back for the note's first tick; interrupt() sets it to 1 afterwards.
	ch.effectsRun = 0;
}

// effects() skips a part whose length, skip or delta is 0, so these four zeros switch off the
// sweep, envelope, vibrato and portamento.
void Tfmx::clearEffects(ChannelContext &ch) {
	ch.addBeginLength = 0;
	ch.envSkip = 0;
	ch.vibLength = 0;
	ch.portaDelta = 0;
}

void Tfmx::haltMacroProgramm(ChannelContext &ch) {
	ch.macroRun = false;
	ch.dmaIntCount = 0;
}

void Tfmx::unlockMacroChannel(ChannelContext &ch) {
	ch.customMacroPending = false;
	ch.customMacroIndex = 0;
	ch.customMacroPrio = 0;
	ch.sfxLocked = false;
	ch.sfxLockTime = -1;
}

void Tfmx::failChannel(ChannelContext &ch, const char *what) {
	warning("Tfmx: %s on channel %d; the channel stops", what, ch.paulaChannel);
	haltMacroProgramm(ch);
	clearEffects(ch);
	disableChannel(ch.paulaChannel);
}

// On false the channel is already stopped and the caller must return at once. A negative sweep
// that passes 0 wraps to a huge offset and fails the same test. Paula is given the bytes left from
// start, so it can cut any length that would pass the samples' end.
bool Tfmx::setSampleStart(ChannelContext &ch, uint32 start) {
	if (start >= _samplesLen) {
		failChannel(ch, "a sample starts past the sample data");
		return false;
	}
	ch.sampleStart = start;
	setChannelSampleStart(ch.paulaChannel, _samples + start, _samplesLen - start);
	return true;
}

void Tfmx::setNotePeriod(ChannelContext &ch, int noteInd, int16 fine) {
	// 256 is a factor of 1. Note 24 has period 428; a fine tune of 4 gives 428 * 260 >> 8 = 434.
	int32 factor = ch.fineTune + fine + 256;
	if (factor < 0)
		factor = 0;
	const uint16 period = (uint16)((kPeriods[noteInd & 0x3F] * factor) >> 8);
	ch.refPeriod = period;
	if (!ch.portaDelta)
		ch.period = period;
}

void Tfmx::noteCommand(byte note, byte param1, byte param2, byte param3) {
	ChannelContext &ch = _channels[param2 & (kNumVoices - 1)];
	// Handled before the lock test, so that a locked channel can still be unlocked.
	if (note == 0xFC) {
		ch.sfxLockTime = param3;
		ch.sfxLocked = param1 != 0;
		return;
	}
	if (ch.sfxLocked)
		return;
	if (note < 0xC0) {
		ch.prevNote = ch.note;
		ch.note = note;
		ch.macroOffset = _module.header.macroOffset[param1 & (kMaxMacroOffsets - 1)];
		ch.relVol = param2 >> 4;
		ch.fineTune = (int8)param3;
		initMacroProgramm(ch);
	} else if (note < 0xF0) {
		ch.portaSkip = param1;
		ch.portaCount = 1;
		// A slide already under way goes on from where it is instead of starting from the last
		// target.
		if (!ch.portaDelta)
			ch.portaValue = ch.refPeriod;
		ch.portaDelta = param3;
		ch.note = note & 0x3F;
		ch.refPeriod = kPeriods[ch.note];
	} else if (note == 0xF5) {
		ch.keyUp = true;
	} else if (note == 0xF6) {
		ch.vibLength = param1 & 0xFE;
		// Half a swing first, so the vibrato centres on the period: a length of 8 goes 4 ticks one
		// way, then 8 back and 8 forth.
		ch.vibCount = (param1 >> 1) & 0x7F;
		ch.vibDelta = (int8)param3;
		ch.vibValue = 0;
	} else if (note == 0xF7) {
		ch.envDelta = (int8)param1;
		ch.envCount = ch.envSkip = (byte)((param2 >> 4) + 1);
		ch.envEndVolume = param3;
	}
}

// Runs the macro from macroStep until a command ends its turn for this tick; a failure stops the
// channel through failChannel.
void Tfmx::macroRun(ChannelContext &ch) {
	for (int budget = kCommandsPerTick;;) {
		if (--budget < 0) {
			failChannel(ch, "a macro runs without end");
			return;
		}
		const byte *cmd = moduleAt(ch.macroOffset + ch.macroStep * 4u, 4);
		if (!cmd) {
			failChannel(ch, "a macro reads past the module");
			return;
		}
		// Advanced before the command runs, so jumps can simply set the step, and commands 0x07
		// and 0x14 step back to stay in place.
		++ch.macroStep;
		const byte b1 = cmd[1], b2 = cmd[2], b3 = cmd[3];
		const uint16 word = READ_BE_UINT16(cmd + 2);
		bool yield = false;
		switch (cmd[0]) {
			case 0x00:
				clearEffects(ch);
				// fall through
			case 0x13:
				disableChannel(ch.paulaChannel);
				// Until command 0x01 clears it, deferWait makes the macro run on past commands
				// that yield, so stopping a voice, setting it up and starting it can happen within
				// one tick.
				ch.deferWait = b1 != 0;
				if (ch.deferWait) {
					ch.period = 4;
					setChannelSampleLen(ch.paulaChannel, 1);
				}
				// Both bytes 0 leave the volume alone. A zero b2 adds three times the note's
				// volume: 10 with b3 = 20 gives 50.
				if (b2 || b3) {
					ch.volume = (int8)((b2 ? 0 : ch.relVol * 3) + b3);
					setChannelVolume(ch.paulaChannel, (byte)CLIP<int>(ch.volume, 0, 64));
				}
				break;
			case 0x01:
				setChannelPeriod(ch.paulaChannel, (int16)ch.period);
				enableChannel(ch.paulaChannel);
				ch.dmaIntCount = 0;
				ch.deferWait = false;
				break;
			case 0x02:
				ch.addBeginLength = 0;
				if (!setSampleStart(ch, READ_BE_UINT32(cmd) & 0xFFFFFF))
					return;
				break;
			case 0x03:
				ch.sampleLen = word;
				setChannelSampleLen(ch.paulaChannel, word);
				break;
			case 0x04:
				// A wait of 3 sits out three ticks and runs the next command on the fourth.
				ch.macroWait = word;
				yield = true;
				break;
			case 0x10:
				if (ch.keyUp)
					break;
				// fall through
			case 0x05:
				if (loopJumps(ch.macroLoopCount, b1))
					ch.macroStep = word;
				break;
			case 0x06:
				ch.macroOffset = _module.header.macroOffset[b1 & (kMaxMacroOffsets - 1)];
				ch.macroStep = word;
				ch.macroLoopCount = 0xFF;
				break;
			case 0x07:
				--ch.macroStep;
				ch.macroRun = false;
				return;
			case 0x08:
				setNotePeriod(ch, ch.note + b1, (int16)word);
				yield = true;
				break;
			case 0x09:
				setNotePeriod(ch, b1, (int16)word);
				yield = true;
				break;
			case 0x0A:
				clearEffects(ch);
				break;
			case 0x0B:
				ch.portaSkip = b1;
				ch.portaCount = 1;
				if (!ch.portaDelta)
					ch.portaValue = ch.refPeriod;
				ch.portaDelta = word;
				break;
			case 0x0C:
				ch.vibLength = b1;
				ch.vibCount = b1 / 2;
				ch.vibDelta = (int8)b3;
				if (!ch.portaDelta) {
					ch.vibValue = 0;
					ch.period = ch.refPeriod;
				}
				break;
			case 0x0D:
			case 0x0E:
				if (b2 == 0xFE)
					setNotePeriod(ch, ch.note + b1, 0);
				ch.volume = (int8)((cmd[0] == 0x0D ? ch.relVol * 3 : 0) + b3);
				break;
			case 0x0F:
				ch.envDelta = (int8)b1;
				ch.envCount = ch.envSkip = b2;
				ch.envEndVolume = b3;
				break;
			case 0x11:
				ch.addBeginLength = ch.addBeginCount = b1;
				ch.addBeginDelta = (int16)word;
				// The first shift is applied here, later ones by effects(), which turns the
				// direction after b1 ticks. With b1 = 0 this is a single shift.
				if (!setSampleStart(ch, ch.sampleStart + ch.addBeginDelta))
					return;
				break;
			case 0x12:
				ch.sampleLen = (uint16)(ch.sampleLen + word);
				setChannelSampleLen(ch.paulaChannel, ch.sampleLen);
				break;
			case 0x14:
				if (ch.keyUp) {
					ch.macroLoopCount = 0xFF;
					break;
				}
				// Tries again on each tick until key-up or until b3 ticks have passed.
				if (loopJumps(ch.macroLoopCount, b3)) {
					--ch.macroStep;
					return;
				}
				break;
			case 0x15:
				ch.macroReturnOffset = ch.macroOffset;
				ch.macroReturnStep = ch.macroStep;
				ch.macroOffset = _module.header.macroOffset[b1 & (kMaxMacroOffsets - 1)];
				ch.macroStep = word;
				ch.macroLoopCount = 0xFF;
				break;
			case 0x16:
				ch.macroOffset = ch.macroReturnOffset;
				ch.macroStep = ch.macroReturnStep;
				break;
			case 0x17:
				ch.refPeriod = word;
				if (!ch.portaDelta)
					ch.period = word;
				break;
			case 0x18:
				if (b1 || (word & 1))
					warning("Tfmx: Problematic value for sampleloop: %06X", READ_BE_UINT32(cmd) & 0xFFFFFF);
				// Moves the start on and shortens the length to match: 0x100 is 256 bytes and 128
				// words. Paula takes this as the repeat, so the current pass plays to its end
				// first.
				ch.sampleLen = (uint16)(ch.sampleLen - word / 2);
				if (!setSampleStart(ch, ch.sampleStart + (word & 0xFFFE)))
					return;
				setChannelSampleLen(ch.paulaChannel, ch.sampleLen);
				break;
			case 0x19:
				// One word at offset 0, which readSamples has zeroed, becomes the repeat: the
				// sample plays once and then falls silent.
				ch.sampleLen = 1;
				if (!setSampleStart(ch, 0))
					return;
				setChannelSampleLen(ch.paulaChannel, 1);
				break;
			case 0x1A:
				// Sleeps until the voice has run past its data word + 1 times; interrupt()
				// compares the counts and wakes the macro.
				ch.dmaIntCount = (uint16)(word + 1);
				ch.macroRun = false;
				setChannelDmaCount(ch.paulaChannel, 0);
				yield = true;
				break;
			case 0x1C:
				if (b1 < ch.note)
					ch.macroStep = word;
				break;
			case 0x1D:
				if (b1 < ch.volume)
					ch.macroStep = word;
				break;
			case 0x1F:
				setNotePeriod(ch, ch.prevNote + b1, (int16)word);
				yield = true;
				break;
			case 0x20:
				writeSignal(b1, word);
				break;
			case 0x21:
				// May name this very channel; if it is not locked, the loop then goes on with the
				// first command of the new macro.
				noteCommand(ch.note, b1, (byte)((ch.relVol << 4) | b2), b3);
				break;
			default:
				debug(3, "Tfmx: Macro %02X not supported", cmd[0]);
				yield = true;
				break;
		}
		if (yield && !ch.deferWait)
			return;
	}
}

void Tfmx::effects(ChannelContext &ch) {
	// Sample-start sweep.
	if (ch.addBeginLength) {
		if (!setSampleStart(ch, ch.sampleStart + ch.addBeginDelta))
			return;
		if (ch.addBeginCount > 1) {
			--ch.addBeginCount;
		} else {
			ch.addBeginCount = ch.addBeginLength;
			ch.addBeginDelta = -ch.addBeginDelta;
		}
	}
	// Vibrato.
	if (ch.vibLength) {
		ch.vibValue = (int16)(ch.vibValue + ch.vibDelta);
		if (ch.vibCount > 1) {
			--ch.vibCount;
		} else {
			ch.vibCount = ch.vibLength;
			ch.vibDelta = (int8)-ch.vibDelta;
		}
		// 2048 is a factor of 1: a value of 32 on period 428 gives 428 * 2080 >> 11 = 434. While a
		// portamento runs, the period is left to it.
		if (!ch.portaDelta)
			ch.period = (uint16)((ch.refPeriod * (uint32)(uint16)(ch.vibValue + 2048)) >> 11);
	}
	// Portamento.
	if (ch.portaDelta) {
		if (ch.portaCount > 1) {
			--ch.portaCount;
		} else {
			ch.portaCount = ch.portaSkip;
			bool ended = true;
			uint32 value = ch.portaValue;
			if (ch.refPeriod > value) {
				// A step scales the period by (256 + delta) / 256: 428 with a delta of 16 becomes
				// 454.
				value = (value * (256 + ch.portaDelta)) >> 8;
				ended = value >= ch.refPeriod;
			} else if (ch.refPeriod < value) {
				// A rate of 256 or more slides down to 0 at once.
				value = ((value * (uint32)MAX(256 - (int)ch.portaDelta, 0)) >> 8) & 0x7FF;
				ended = value <= ch.refPeriod;
			}
			if (ended) {
				ch.portaDelta = 0;
				ch.portaValue = ch.refPeriod & 0x7FF;
			} else {
				ch.period = ch.portaValue = (uint16)(value & 0x7FF);
			}
		}
	}
	// Envelope.
	if (ch.envSkip) {
		if (ch.envCount) {
			--ch.envCount;
		} else {
			ch.envCount = ch.envSkip;
			// An end volume with the top bit set counts as 0.
			const int end = (int8)ch.envEndVolume < 0 ? 0 : ch.envEndVolume;
			int volume = ch.volume;
			if (volume < end) {
				volume += ch.envDelta;
				if (volume >= end) {
					volume = end;
					ch.envSkip = 0;
				}
			} else if (volume > end) {
				volume -= ch.envDelta;
				if (volume <= end) {
					volume = end;
					ch.envSkip = 0;
				}
			} else {
				ch.envSkip = 0;
			}
			ch.volume = (int8)CLIP(volume, -128, 127);
		}
	}
	// The master fade.
	if (_fadeDelta) {
		// The fade is shared, yet counted down by each channel that runs effects: with four of
		// them a speed of 8 moves the volume every two ticks.
		if (_fadeCount > 1) {
			--_fadeCount;
		} else {
			_fadeCount = _fadeSkip;
			_volume = (byte)(_volume + _fadeDelta);
			if (_volume == _fadeEndVolume)
				_fadeDelta = 0;
		}
	}
	setChannelVolume(ch.paulaChannel, (byte)CLIP<int>((_volume * ch.volume) >> 6, 0, 64));
}

void Tfmx::startFade(byte speed, byte endVolume) {
	_fadeEndVolume = endVolume;
	if (!speed) {
		_volume = endVolume;
		_fadeDelta = 0;
		return;
	}
	_fadeSkip = _fadeCount = speed;
	// Steps of one unit land on the end volume exactly, which the equality test in effects()
	// needs.
	_fadeDelta = _volume < endVolume ? 1 : _volume > endVolume ? -1 : 0;
}

// One tick. Patterns come last, so a note they start has its macro run from the next tick, while a
// queued effect starts in this one, before its channel's macro turn.
void Tfmx::interrupt() {
	++_tickCount;
	_commandBudget = kCommandsPerTick;
	for (ChannelContext &ch : _channels) {
		if (ch.dmaIntCount && getChannelDmaCount(ch.paulaChannel) >= ch.dmaIntCount) {
			ch.macroRun = true;
			ch.dmaIntCount = 0;
		}
	}
	for (ChannelContext &ch : _channels) {
		if (ch.sfxLockTime < 0) {
			ch.sfxLocked = false;
			ch.customMacroPrio = 0;
		} else {
			--ch.sfxLockTime;
		}
		if (ch.customMacroPending) {
			const byte *m = ch.customMacro;
			ch.customMacroPending = false;
			// The effect was accepted over the lock, so its own note passes it.
			ch.sfxLocked = false;
			noteCommand(m[0], m[1], (byte)((m[2] & 0xF0) | ch.paulaChannel), m[3]);
			// Keeps the song's notes off the channel; an effect of priority 0 leaves it open.
			ch.sfxLocked = ch.customMacroPrio != 0;
		}
		if (ch.effectsRun > 0)
			effects(ch);
		if (ch.macroRun) {
			if (ch.macroWait)
				--ch.macroWait;
			else
				macroRun(ch);
		}
		setChannelPeriod(ch.paulaChannel, (int16)ch.period);
		if (ch.effectsRun >= 0)
			ch.effectsRun = 1;
	}
	if (_song >= 0) {
		if (_patternCount) {
			--_patternCount;
		} else {
			_patternCount = _patternSpeed;
			advancePatterns();
		}
	}
}

// Gives each running slot a turn. When a pattern ends, the next track step is loaded into the
// slots and the pass starts over from the first one within the same tick.
void Tfmx::advancePatterns() {
	for (;;) {
		bool restart = false;
		int running = 0;
		for (PatternContext &p : _patterns) {
			if (p.command < 0x90) {
				++running;
				if (p.wait) {
					--p.wait;
					continue;
				}
				if (!patternRun(p)) {
					if (_song < 0)
						return;
					// The pattern ended: the track moves on and the slots run again.
					if (!trackRun(true))
						return;
					restart = true;
					break;
				}
				// patternRun also returns true after stopping the song, and the remaining slots
				// must not run on then.
				if (_song < 0)
					return;
			} else if (p.command == 0xFE) {
				p.command = 0xFF;
				ChannelContext &ch = _channels[p.expose & (kNumVoices - 1)];
				if (!ch.sfxLocked) {
					haltMacroProgramm(ch);
					ch.dmaIntCount = 0;
					disableChannel(ch.paulaChannel);
				}
			}
		}
		if (restart)
			continue;
		if (!running && _stopWithLastPattern)
			stopPlay();
		return;
	}
}

// Runs commands until one waits or ends the slot. False means the pattern ended and the track
// should move on; a failure returns true with _song at -1.
bool Tfmx::patternRun(PatternContext &pattern) {
	for (;;) {
		if (--_commandBudget < 0) {
			warning("Tfmx: the patterns run without end; the song stops");
			stopSongImpl(true);
			return true;
		}
		const byte *e = moduleAt(pattern.offset + pattern.step * 4u, 4);
		if (!e) {
			warning("Tfmx: a pattern reads past the module; the song stops");
			stopSongImpl(true);
			return true;
		}
		++pattern.step;
		const byte b0 = e[0], b1 = e[1], b2 = e[2], b3 = e[3];
		const uint16 word = READ_BE_UINT16(e + 2);
		if (b0 < 0xF0) {
			// Below 0x80 a note takes b3 as its fine tune and the pattern goes on at once; from
			// 0x80 to 0xBF b3 is the wait instead. With a transposition of 2, 0x8C plays note 14.
			if (b0 < 0x80) {
				noteCommand((byte)((b0 + pattern.expose) & 0x3F), b1, b2, b3);
				continue;
			}
			if (b0 < 0xC0) {
				pattern.wait = b3;
				noteCommand((byte)((b0 + pattern.expose) & 0x3F), b1, b2, 0);
				return true;
			}
			noteCommand((byte)(b0 + pattern.expose), b1, b2, b3);
			continue;
		}
		switch (b0) {
			case 0xF0:
				pattern.command = 0xFF;
				return false;
			case 0xF1:
				if (loopJumps(pattern.loopCount, b1))
					pattern.step = word;
				break;
			case 0xF8:
				pattern.savedOffset = pattern.offset;
				pattern.savedStep = pattern.step;
				// fall through
			case 0xF2:
				pattern.offset = _module.header.patternOffset[b1 & (kMaxPatternOffsets - 1)];
				pattern.step = word;
				break;
			case 0xF3:
				pattern.wait = b1;
				return true;
			case 0xF4:
				pattern.command = 0xFF;
				return true;
			case 0xF5: {
				ChannelContext &ch = _channels[b2 & (kNumVoices - 1)];
				if (!ch.sfxLocked)
					ch.keyUp = true;
				break;
			}
			case 0xF6:
			case 0xF7:
			case 0xFC:
				noteCommand(b0, b1, b2, b3);
				break;
			case 0xF9:
				pattern.offset = pattern.savedOffset;
				pattern.step = pattern.savedStep;
				break;
			case 0xFA:
				startFade(b1, b3);
				break;
			case 0xFB: {
				PatternContext &slot = _patterns[b2 & (kNumSlots - 1)];
				slot.command = b1;
				slot.offset = _module.header.patternOffset[b1 & (kMaxPatternOffsets - 1)];
				slot.expose = (int8)b3;
				slot.step = 0;
				slot.wait = 0;
				slot.loopCount = 0xFF;
				break;
			}
			case 0xFD:
				writeSignal(b1, word);
				break;
			case 0xFE:
				debug(3, "Tfmx: Encountered 'Stop custompattern' command");
				--pattern.step;
				pattern.command = 0xFF;
				return true;
			default:
				break;
		}
	}
}

// Loads a track step into the slots, carrying out any command steps before it. True means the
// slots are ready to run.
bool Tfmx::trackRun(bool incStep) {
	if (incStep) {
		if (_track.posInd == _track.stopInd)
			_track.posInd = _track.startInd;
		else
			++_track.posInd;
	}
	for (;;) {
		if (--_commandBudget < 0) {
			warning("Tfmx: the track steps run without end; the song stops");
			stopSongImpl(true);
			return false;
		}
		const byte *step = moduleAt(_module.header.trackstepOffset + _track.posInd * 16u, 16);
		if (!step) {
			warning("Tfmx: a track step lies past the module; the song stops");
			stopSongImpl(true);
			return false;
		}
		if (READ_BE_UINT16(step) != 0xEFFE) {
			for (int i = 0; i < kNumSlots; ++i) {
				PatternContext &p = _patterns[i];
				const byte pattern = step[2 * i];
				p.command = pattern;
				p.expose = (int8)step[2 * i + 1];
				// From 0x80 to 0x8F the slot counts as running but keeps its offset, step and
				// wait, so the earlier pattern carries on under the new transposition. From 0x90
				// up the slot runs no pattern.
				if (pattern < 0x80) {
					p.offset = _module.header.patternOffset[pattern];
					p.step = 0;
					p.wait = 0;
					p.loopCount = 0xFF;
					p.savedOffset = 0;
				}
			}
			return true;
		}
		const uint16 word2 = READ_BE_UINT16(step + 4), word3 = READ_BE_UINT16(step + 6);
		switch (READ_BE_UINT16(step + 2)) {
			case 0: // stop
				stopPlay();
				return false;
			case 1: // loop: a count of N repeats N times, and 0 still once
				if (_track.loopCount < 0) {
					// Cut to the int16 range, since a negative count means no loop is under way.
					_track.loopCount = (int16)MIN<uint16>(word3, 0x7FFF);
					_track.posInd = word2;
					continue;
				}
				if (_track.loopCount > 1) {
					--_track.loopCount;
					_track.posInd = word2;
					continue;
				}
				_track.loopCount = -1;
				break;
			case 2: // tempo
				_patternSpeed = _patternCount = word2;
				// The low bits are a tempo as the subsong's own above 15: taken as a timer
				// value they would tick the song thousands of times a second.
				if (!(word3 & 0x8000) && (word3 & 0x1FF)) {
					_timerValue = kCiaBaseInterval / (word3 & 0x1FF);
					setInterruptFreqUnscaled(_timerValue);
				}
				break;
			case 4: // fade
				startFade(step[5], step[7]);
				break;
			default:
				debug(3, "Tfmx: Unknown Trackstep Command: %02X", READ_BE_UINT16(step + 2));
				break;
		}
		if (_track.posInd == _track.stopInd) {
			warning("Tfmx: Reached invalid Song-Position");
			return false;
		}
		++_track.posInd;
	}
}

} // namespace Audio
