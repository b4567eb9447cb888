/*
 * Turns sound resources into settings for four emulated chip voices, with playback advanced by
 * interrupt() on the audio thread. startSound() either plays an effect's own sample bytes on two
 * voices or copies a song, whose four-byte commands songTick() reads and passes to startNote(),
 * which uses the instruments read by loadBank(). Both kinds share the _voices records, and
 * interrupt() writes their period and volume to the chip while loopCount is not zero. Game calls
 * that change voices take the mixer's mutex; the methods ending in Locked, and freeVoice() once
 * the stream plays, rely on the caller for that.
 */
#include "engines/quarn/players/player_v3a.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

// Four octaves of twelve semitones, indexed by octave * 12 + semitone. The last two entries repeat
// the octave below, because their halves, 120 and 113, would lie under kMinPeriod.
const int16 kPeriods[Player_V3A::kNumPeriods] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 904,
                                                 856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 452,
                                                 428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,
                                                 214,  202,  190,  180,  169,  160,  151,  142,  134,  127,  240, 226};

// The voices each effect pair plays on.
const int kPairs[2][2] = {{0, 1}, {3, 2}};

// Paula's sample fetch cannot keep up with much shorter periods than this.
const int kMinPeriod = 124;

// Periods are kept as 16.16 fixed point so that slides can move by fractions. 428 << 16 gives 428,
// while 100 << 16, or a period that has wrapped to a negative value, gives 124.
int16 chipPeriodOf(int32 period) {
	int p = period >> 16;
	if (p < kMinPeriod)
		p = kMinPeriod;
	return (int16)(p > 32767 ? 32767 : p);
}

} // namespace

// The third Paula argument is the number of output samples between interrupts, so interrupt() runs
// at a quarter of the engine's music timer frequency.
Player_V3A::Player_V3A(QuarnEngine *vm, Audio::Mixer *mixer)
    : Paula(true, (int)mixer->getOutputRate(), (uint)(mixer->getOutputRate() / (vm->getMusicTimerFrequency() * 0.25)),
            kFilterModeA1200, 1),
      _vm(vm), _mixer(mixer), _curSong(-1), _songPos(0), _songDelay(0), _musicTimer(0), _bankState(0),
      _knownGame(vm->_game.id == GID_INDY3 || vm->_game.id == GID_LOOM) {
	if (!_knownGame)
		warning("player_v3a - unknown game %d: no sound plays", vm->_game.id);
	// The records must be valid before the stream starts, since interrupt() may read them from the
	// audio thread straight after that.
	for (int v = 0; v < 4; ++v)
		freeVoice(v);
	startPlay();
	// The object is its own stream, so the mixer must not delete it; the destructor takes it off
	// the mixer first.
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
}

Player_V3A::~Player_V3A() {
	stopThenFree(_mixer, _soundHandle);
}

bool Player_V3A::isLoom() const {
	return _vm->_game.id == GID_LOOM;
}

// The chip voice is cleared before its bytes are let go, so it is not left pointing at freed
// memory. A sound of -1 marks the voice as free.
void Player_V3A::freeVoice(int v) {
	clearVoice((byte)v);
	_voices[v] = VoiceRecord{0, 0, 0, 0, 0, 0, -1, 0, 0, 0};
	_voiceData[v].reset();
}

void Player_V3A::setMusicVolume(int vol) {
	_mixer->setChannelVolume(_soundHandle, (byte)(vol < 0 ? 0 : vol > 255 ? 255 : vol));
}

// Runs at most once, as _bankState leaves 0 afterwards. Notes play straight out of _wavetable, so
// that vector must not be changed while a voice may be using it.
bool Player_V3A::loadBank() {
	const int bank = isLoom() ? 79 : 83;
	const uint count = isLoom() ? 9 : 12;
	const uint stride = isLoom() ? 64 : 62;
	uint32 size;
	const byte *data = soundResource(_vm, bank, size);
	if (!data) {
		warning("player_v3a - unable to load music samples resource");
		return false;
	}
	// The bank's leading length word is used only when it is smaller than the resource, which
	// keeps len within the data.
	const uint32 len = size >= 2 && READ_LE_UINT16(data) < size ? READ_LE_UINT16(data) : size;
	_wavetable.assign(data, data + len);
	_instruments.clear();
	for (uint i = 0; i < count; ++i) {
		// An entry is six ranges of ten bytes, then the release word at 60 and, for Loom, the
		// transpose word at 62. Loom's second entry thus starts at 4 + 64 = 68. A bank cut short
		// keeps its complete entries, and startNote() ignores higher instrument numbers.
		const uint32 at = 4 + i * stride;
		if (at + 62 > len || (isLoom() && at + 64 > len))
			break;
		const byte *e = _wavetable.data() + at;
		Instrument inst;
		for (int r = 0; r < kOctaveRanges; ++r) {
			OctaveRange &o = inst.range[r];
			o.start = READ_BE_UINT16(e + r * 10);
			o.length = READ_BE_UINT16(e + r * 10 + 2);
			o.repeatStart = READ_BE_UINT16(e + r * 10 + 4);
			o.repeatLength = READ_BE_UINT16(e + r * 10 + 6);
			o.octave = (int16)READ_BE_UINT16(e + r * 10 + 8);
			// Samples outside the bank are left out.
			if ((uint32)o.start + o.length > len)
				o.length = 0;
			if ((uint32)o.repeatStart + o.repeatLength > len)
				o.repeatLength = 0;
		}
		inst.release = (int16)READ_BE_UINT16(e + 60);
		inst.transpose = isLoom() ? (int16)READ_BE_UINT16(e + 62) : 0;
		_instruments.push_back(inst);
	}
	if (_instruments.size() < count)
		warning("player_v3a - the instrument bank holds %u of %u instruments", (uint)_instruments.size(), count);
	return true;
}

void Player_V3A::startSound(int sound) {
	uint32 size;
	const byte *data = soundResource(_vm, sound, size);
	if (!data)
		return;
	if (!_knownGame)
		return;
	if (size < 28) {
		warning("player_v3a - sound %d is too short", sound);
		return;
	}
	Common::StackLock lock(_mixer->mutex());
	// A failed load is remembered as -1 and not tried again; effects still play, but songs are
	// refused.
	if (_bankState == 0)
		_bankState = loadBank() ? 1 : -1;
	const int priority = READ_BE_UINT16(data + 4);
	if (data[26]) {
		if (_bankState != 1)
			return;
		stopAllLocked();
		// The song claims all four voices, so stopSoundLocked() frees every voice that still
		// carries its number.
		for (VoiceRecord &v : _voices) {
			v.duration = 0;
			v.sound = sound;
			v.priority = priority;
		}
		_songData.assign(data, data + size);
		_curSong = sound;
		_songPos = 0;
		// A delay of 1 makes the next songTick() count down to 0 and read the first command at
		// once; 0 would leave the song idle.
		_songDelay = 1;
		_musicTimer = 0;
		return;
	}

	const uint pair = READ_BE_UINT16(data + 6);
	if (pair > 1) {
		warning("player_v3a - sound %d names voice pair %u", sound, pair);
		return;
	}
	const uint32 offA = READ_BE_UINT16(data + 8), offB = READ_BE_UINT16(data + 10);
	const uint32 lenA = READ_BE_UINT16(data + 12), lenB = READ_BE_UINT16(data + 14);
	if (offA + lenA > size || offB + lenB > size) {
		warning("player_v3a - the samples of sound %d lie outside it", sound);
		return;
	}
	const int a = kPairs[pair][0], b = kPairs[pair][1];
	if (_voices[pair].sound != -1 && _voices[pair].priority > priority)
		return;
	// -1 repeats without end; a positive count is the number of passes to play.
	const int loop = (int8)data[27];
	_voices[a].period = (int32)((uint32)READ_BE_UINT16(data + 20) << 16);
	_voices[a].volume = (int8)data[24] * 256;
	_voices[b].period = (int32)((uint32)READ_BE_UINT16(data + 22) << 16);
	_voices[b].volume = (int8)data[25] * 256;
	_voices[a].loopCount = _voices[b].loopCount = loop;
	const uint32 list = READ_BE_UINT16(data + 16);
	// The list is three pairs of a 32-bit code and a 32-bit value: 0x18 sets the slide added to
	// the period on each interrupt, 0x2C the number of interrupts the slide lasts.
	if (list && list + 24 <= size) {
		for (int i = 0; i < 3; ++i) {
			const uint32 code = READ_BE_UINT32(data + list + 8 * i);
			const int32 value = (int32)READ_BE_UINT32(data + list + 8 * i + 4);
			if (code == 0x18)
				_voices[a].periodSlide = _voices[b].periodSlide = value;
			else if (code == 0x2C && value)
				_voices[a].duration = _voices[b].duration = value;
		}
	} else {
		if (list)
			warning("player_v3a - the command list of sound %d lies outside it", sound);
		_voices[a].periodSlide = _voices[b].periodSlide = 0;
		_voices[a].duration = _voices[b].duration = 0;
	}
	// Both voices share one copy, which lives until the last of them drops it, so the chip does
	// not depend on the resource staying loaded.
	std::shared_ptr<std::vector<byte>> copy = std::make_shared<std::vector<byte>>(data, data + size);
	const uint32 offs[2] = {offA, offB}, lens[2] = {lenA, lenB};
	const int vs[2] = {a, b};
	for (int i = 0; i < 2; ++i) {
		const int v = vs[i];
		_voices[v].priority = priority;
		_voices[v].sound = sound;
		_voiceData[v] = copy;
		const int8 *sample = lens[i] ? (const int8 *)copy->data() + offs[i] : nullptr;
		setChannelInterrupt((byte)v, true);
		setChannelPeriod((byte)v, chipPeriodOf(_voices[v].period));
		// The record holds the volume in its high byte; the chip takes the effect's own value.
		setChannelVolume((byte)v, (byte)((_voices[v].volume >> 8) & 63));
		setChannelData((byte)v, sample, sample, lens[i], lens[i]);
	}
	// This counts the pass now starting. With a count of 3 it leaves 2, the end of the first pass
	// leaves 1 and the end of the second leaves 0, so the third pass is the last.
	interruptChannel((byte)a);
	interruptChannel((byte)b);
}

void Player_V3A::interruptChannel(byte channel) {
	VoiceRecord &v = _voices[channel];
	if (v.loopCount == 0 || v.loopCount == -1)
		return;
	if (--v.loopCount == 0) {
		// It falls silent at the end of the pass it plays.
		setChannelInterrupt(channel, false);
		setChannelSampleStart(channel, nullptr, 0);
		if (_curSong == -1)
			v.sound = -1;
	}
}

// Songs advance before the voices are written, so a looping note started in this tick already has
// its values in the record when the loop below reads them.
void Player_V3A::interrupt() {
	if (_knownGame) {
		++_musicTimer;
		if (_songDelay && _curSong != -1)
			songTick();
	}
	for (int i = 0; i < 4; ++i) {
		VoiceRecord &v = _voices[i];
		if (v.loopCount == 0)
			continue;
		setChannelVolume((byte)i, (byte)((v.volume >> 8) & 63));
		setChannelPeriod((byte)i, chipPeriodOf(v.period));
		// With a period of 428 and a slide of -0x8000, half a unit, successive interrupts write
		// 428, 427, 427 and 426. Notes have no slide, so their duration is counted only in
		// songTick() and not here as well.
		if (v.periodSlide) {
			if (v.duration && --v.duration == 0) {
				// Setting the count to 1 makes interruptChannel() bring it to 0, so the effect
				// ends with its current pass instead of being cut off.
				v.loopCount = 1;
				interruptChannel((byte)i);
			}
			// Wraps as the hardware's register would rather than overflowing.
			v.period = (int32)((uint32)v.period + (uint32)v.periodSlide);
		}
	}
}

// Ages the voices on each tick, then reads commands only when the song's delay has run out,
// carrying on until a command sets a new delay or the song ends.
void Player_V3A::songTick() {
	const bool loom = isLoom();
	if (loom)
		for (VoiceRecord &v : _voices)
			v.fresh = 1;
	for (int i = 0; i < 4; ++i) {
		VoiceRecord &v = _voices[i];
		if (v.duration)
			--v.duration;
		// A looping note whose time is up fades by its release each tick: a volume of 40, held as
		// 10240, with a release of 512 is silent after 20 ticks. One-shot notes have a loopCount
		// of 0 and are left to run out.
		if (v.duration == 0 && v.loopCount != 0) {
			v.volume -= v.release;
			if (v.volume <= 0) {
				v.volume = 0;
				v.loopCount = 0;
				clearVoice((byte)i);
				setChannelInterrupt((byte)i, false);
			} else {
				setChannelVolume((byte)i, (byte)((v.volume >> 8) & 63));
			}
		}
	}
	if (--_songDelay)
		return;

	struct Queued {
		int instrument, note, duration;
		byte volume;
	} queue[4];
	int queued = 0;
	while (_songDelay == 0 && _curSong != -1) {
		const uint32 at = 28u + _songPos;
		if (at + 4 > _songData.size()) {
			warning("player_v3a - song %d runs off its data", _curSong);
			stopSoundLocked(_curSong);
			break;
		}
		const byte *cmd = _songData.data() + at;
		if ((cmd[0] & 0xF0) == 0x80) {
			const int instrument = cmd[0] & 0x0F, note = cmd[1], duration = cmd[3];
			const int raw = (int8)cmd[2];
			const byte volume = (byte)(loom ? (raw >= 0 ? raw >> 1 : (raw + 1) / 2) : raw / 2);
			_songPos += 4;
			// Note 0 is a rest: its duration becomes the delay until the next command, so all
			// notes before it start in the same tick.
			if (note == 0) {
				_songDelay = (uint16)duration;
				break;
			}
			if (!loom) {
				// The low two bits name the preferred voice. Command 0x86 tries voices 2, 3, 0 and
				// 1 for one with no time left, and takes over voice 2 if all are busy.
				int v = cmd[0] & 3;
				for (int i = 0; i < 4; ++i) {
					const int w = ((cmd[0] & 3) + i) & 3;
					if (_voices[w].duration == 0) {
						v = w;
						break;
					}
				}
				startNote(v, instrument, note, volume, duration);
				continue;
			}
			// Loom first looks for a voice that last played the same instrument, has no new note
			// this tick and is within five ticks of its end. Other notes wait in the queue, so
			// they cannot take a voice that a later command matches.
			int v = -1;
			for (int i = 0; i < 4 && v < 0; ++i)
				if (_voices[i].instrument == instrument && _voices[i].fresh && _voices[i].duration <= 5)
					v = i;
			if (v >= 0)
				startNote(v, instrument, note, volume, duration);
			else if (queued < 4)
				queue[queued++] = Queued{instrument, note, duration, volume};
		} else {
			// The song's end waits for sounding notes. _songPos is not advanced, so the same
			// command is read again after the delay; the highest-numbered voice still looping sets
			// it.
			for (const VoiceRecord &v : _voices)
				if (v.loopCount)
					_songDelay = (uint16)v.duration;
			if (_songDelay)
				break;
			if (cmd[0] == 0xFB) {
				_songPos = 0;
				_songDelay = 1;
			} else {
				stopSoundLocked(_curSong);
			}
		}
	}
	// Queued notes are placed last first: on any unused voice near its end, else on one with the
	// same instrument even if it is busy. A note that finds neither is dropped.
	while (loom && queued > 0) {
		const Queued &q = queue[--queued];
		int v = -1;
		for (int i = 0; i < 4 && v < 0; ++i)
			if (_voices[i].fresh && _voices[i].duration <= 5)
				v = i;
		for (int i = 0; i < 4 && v < 0; ++i)
			if (_voices[i].instrument == q.instrument)
				v = i;
		if (v >= 0)
			startNote(v, q.instrument, q.note, q.volume, q.duration);
	}
}

// The note's own octave only selects the sample range; the range's octave then sets the pitch.
// Note 60 without transpose picks range 3 and semitone 0, and if that range says octave 2, index
// 24 gives period 428.
void Player_V3A::startNote(int v, int instrument, int note, byte volume, int duration) {
	if (instrument >= (int)_instruments.size())
		return;
	const Instrument &inst = _instruments[instrument];
	const int n = note + inst.transpose;
	int r = n / 12 - 2;
	r = r < 0 ? 0 : r > kOctaveRanges - 1 ? kOctaveRanges - 1 : r;
	const OctaveRange &range = inst.range[r];
	int index = range.octave * 12 + ((n % 12) + 12) % 12;
	index = index < 0 ? 0 : index > kNumPeriods - 1 ? kNumPeriods - 1 : index;
	const int period = kPeriods[index];
	VoiceRecord &rec = _voices[v];
	rec.instrument = instrument;
	rec.fresh = 0;
	rec.volume = volume << 8;
	rec.periodSlide = 0;
	rec.period = period << 16;
	rec.duration = duration;
	rec.release = inst.release;
	// Only a sample with a repeat part needs the fade and the updates in interrupt(); one without
	// plays through once.
	rec.loopCount = range.repeatLength ? -1 : 0;
	_voiceData[v].reset();
	const int8 *bank = (const int8 *)_wavetable.data();
	const int8 *sample = range.length ? bank + range.start : nullptr;
	const int8 *repeat = range.repeatLength ? bank + range.repeatStart : nullptr;
	setChannelInterrupt((byte)v, rec.loopCount != 0);
	setChannelPeriod((byte)v, chipPeriodOf(rec.period));
	setChannelVolume((byte)v, volume & 63);
	setChannelData((byte)v, sample, repeat, range.length, range.repeatLength);
}

void Player_V3A::stopSoundLocked(int sound) {
	for (int v = 0; v < 4; ++v)
		if (_voices[v].sound == sound)
			freeVoice(v);
	if (sound == _curSong) {
		_curSong = -1;
		_songPos = 0;
		_songDelay = 0;
	}
}

void Player_V3A::stopSound(int sound) {
	// Keeps -1, the mark of a free voice and of no song, from matching in stopSoundLocked().
	if (sound < 1)
		return;
	Common::StackLock lock(_mixer->mutex());
	stopSoundLocked(sound);
}

void Player_V3A::stopAllLocked() {
	for (int v = 0; v < 4; ++v)
		freeVoice(v);
	_curSong = -1;
	_songPos = 0;
	_songDelay = 0;
}

void Player_V3A::stopAllSounds() {
	Common::StackLock lock(_mixer->mutex());
	stopAllLocked();
}

int Player_V3A::getSoundStatus(int sound) const {
	if (sound == -1)
		return 0;
	return readAudioState(_mixer, [&] {
		if (sound == _curSong)
			return 1;
		for (const VoiceRecord &v : _voices)
			if (v.sound == sound)
				return 1;
		return 0;
	});
}

// Counts whole groups of 30 interrupts since the last song began: 29 gives 0 and 30 gives 1.
int Player_V3A::getMusicTimer() {
	// The interrupt counts it on the audio thread.
	return readAudioState(_mixer, [&] { return _musicTimer / 30; });
}

} // namespace Quarn
