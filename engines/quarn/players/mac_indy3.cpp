/*
 * Plays either a song, read as byte code by music channels that drive a synthesizer, or a sampled
 * effect sent to the PCM driver. The stream calls onVblTick, which advances the song through
 * updateSong, nextTick and parseNext or deals with the end of an effect, and it pulls samples
 * through getDriverStatus and generateData. _curSong, _curSound and _soundUsage decide what may
 * start, stop or restart; _ctrlChan is the channel whose variables the byte code changes. Starting
 * and stopping take the mixer's lock, as the tick works on the same state.
 */
#include "engines/quarn/players/mac_indy3.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarn {

// A weak reference: the engine lives as long as some caller holds it, and open makes a new one
// after that.
std::weak_ptr<Indy3MacSnd> Indy3MacSnd::_inst;

namespace {

// An id below kNumSoundIds that is not listed here is played as a sampled effect.
const int kSongIds[] = {29, 35, 38, 39, 40, 41, 42, 54, 59, 66, 67, 69, 70, 83};

// Indexed by the low five bits of a note command and multiplied by _vars[7] when that is not 0. A
// length of 0 leaves the channel no time to run, which parseNext takes as its end.
const uint8 kNoteLengths[22] = {0, 0, 0, 2, 0, 3, 4, 5, 6, 8, 9, 12, 16, 18, 24, 32, 38, 48, 64, 72, 96, 0};

// One value per semitone of the lowest octave, halved for each octave above. Note 14 on the
// four-tone synthesizer is semitone 2 of octave 1: 58304 >> 1 = 29152.
const uint16 kNotePeriods[2][12] = {
    {65472, 61760, 58304, 55040, 52032, 49024, 46272, 43648, 41216, 38912, 36736, 34624}, // four-tone
    {36484, 34436, 32503, 30679, 29007, 27332, 25798, 24350, 22983, 21693, 20476, 19326}, // square wave
};

// Command 0xF9 takes two neighbours, a start in the modulation table and the length at which the
// phase wraps. Operand 12 takes 12320 and 8192: nextTick then reads bytes 12320 >> 4 = 770 up to
// (511 + 12320) >> 4 = 801, the 32 fixed noise bytes.
const uint16 kModulationParams[10] = {0, 4096, 4096, 4096, 8192, 32, 12320, 8192, 8224, 4096};

// Index of each shape's first entry in kEnvShapes. nextTick looks for the release part four
// entries later, so moving or resizing a shape means changing its start here.
const uint8 kEnvelopeShapeStarts[15] = {0, 6, 12, 18, 24, 30, 36, 44, 52, 60, 68, 82, 76, 82, 90};

// Low 16 bits a count (0xFFFF: set the volume to the value), high 16 bits the value.
#define SETV(v) (((uint32)(uint16)(v) << 16) | 0xFFFF)
#define SLIDE(n, d) (((uint32)(uint16)(int16)(d) << 16) | (uint16)(n))
// Traced from entry 36: the volume is set to 60000, falls by 1000 for 20 ticks to 40000 and rests
// there. The release goes on at entry 40: set to 40000, down by 5000 for 5 ticks to 15000, then
// set to 0.
const uint32 kEnvShapes[98] = {
    SETV(3),     SLIDE(0, 0),      SLIDE(0, 0),      SLIDE(0, 0), SETV(0),     SLIDE(0, 0),      // 0
    SETV(3),     SLIDE(32, 0),     SETV(0),          SLIDE(0, 0), SETV(0),     SLIDE(0, 0),      // 6
    SETV(3),     SLIDE(0, 0),      SLIDE(0, 0),      SLIDE(0, 0), SLIDE(0, 0), SLIDE(0, 0),      // 12
    SETV(3),     SLIDE(2, 0),      SETV(0),          SLIDE(0, 0), SETV(0),     SLIDE(0, 0),      // 18
    SETV(3),     SLIDE(6, 0),      SETV(0),          SLIDE(0, 0), SETV(0),     SLIDE(0, 0),      // 24
    SETV(3),     SLIDE(16, 0),     SETV(0),          SLIDE(0, 0), SETV(0),     SLIDE(0, 0),      // 30
    SETV(60000), SLIDE(20, -1000), SLIDE(0, 0),      SLIDE(0, 0), SETV(40000), SLIDE(5, -5000),  // 36
    SETV(0),     SLIDE(0, 0),                                                                    //
    SETV(50000), SLIDE(8, 0),      SETV(30000),      SLIDE(0, 0), SETV(28000), SLIDE(5, -5000),  // 44
    SETV(0),     SLIDE(0, 0),                                                                    //
    SETV(60000), SLIDE(16, -2000), SLIDE(0, 0),      SLIDE(0, 0), SETV(28000), SLIDE(5, -6000),  // 52
    SETV(0),     SLIDE(0, 0),                                                                    //
    SETV(55000), SLIDE(8, 0),      SETV(35000),      SLIDE(0, 0), SETV(40000), SLIDE(10, -2500), // 60
    SETV(0),     SLIDE(0, 0),                                                                    //
    SETV(60000), SLIDE(4, 0),      SLIDE(8, -2500),  SLIDE(0, 0), SETV(40000), SLIDE(5, -6000),  // 68
    SETV(0),     SLIDE(0, 0),                                                                    //
    SETV(0),     SLIDE(340, 150),  SLIDE(340, -150), SETV(0),     SETV(0),     SLIDE(0, 0),      // 76
    SETV(20000), SLIDE(7, 4000),   SLIDE(15, 1000),  SLIDE(0, 0), SETV(35000), SLIDE(15, -2000), // 82
    SETV(0),     SLIDE(0, 0),                                                                    //
    SETV(35000), SLIDE(20, 500),   SLIDE(0, 0),      SLIDE(0, 0), SETV(45000), SLIDE(60, -500),  // 90
    SETV(0),     SLIDE(0, 0)};
#undef SETV
#undef SLIDE

const int kModShapesSize = 1282;

// More commands in one step than any song holds bytes.
const uint32 kMaxStepReads = 0x10000;

// A sine, a ramp, two square halves and noise; read unsigned.
const byte *modulationShapes() {
	// Built once, on first use. Entries are found by position, so the layout is fixed: sine from
	// 0, ramp from 256, two single bytes at 512, the halves from 514 and 642, noise from 770.
	static const std::vector<byte> table = [] {
		static const byte kNoiseStart[32] = {0x29, 0x23, 0xBE, 0x84, 0xE1, 0x6C, 0xD6, 0xAE, 0x52, 0x90, 0x49,
		                                     0xF1, 0xF1, 0xBB, 0xE9, 0xEB, 0xB3, 0xA6, 0xDB, 0x3C, 0x87, 0x0C,
		                                     0x3E, 0x99, 0x24, 0x5E, 0x0D, 0x1C, 0x06, 0xB7, 0x47, 0xDE};
		std::vector<byte> t(kModShapesSize);
		for (int k = 0; k < 256; ++k) {
			const int v = CLIP((int)std::trunc(127.0 * std::sin(2.0 * M_PI * k / 256.0)), -126, 126);
			t[k] = (byte)(int8)v;
		}
		for (int k = 256; k < 512; ++k)
			t[k] = (byte)(k - 256);
		t[512] = 0x88;
		t[513] = 0x78;
		for (int k = 514; k < 642; ++k)
			t[k] = 0x88;
		for (int k = 642; k < 770; ++k)
			t[k] = 0x78;
		for (int k = 0; k < 32; ++k)
			t[770 + k] = kNoiseStart[k];
		// The rest of the noise is not reached by the game's parameters: a fixed generator.
		uint32 seed = 0x2923BE84;
		for (int k = 802; k < kModShapesSize; ++k) {
			seed = seed * 1103515245u + 12345u;
			t[k] = (byte)(seed >> 16);
		}
		return t;
	}();
	return table.data();
}

} // namespace

// ---- The byte code ----

void Indy3MacSnd::MusicChannel::clearVars() {
	for (uint16 &v : _vars)
		v = 0;
}

// Leaves the remaining time _vars[0], the length factor _vars[7], the release countdown _vars[10]
// and _vars[19] to _vars[23]. Clearing the position _vars[1] does not disturb a channel being
// parsed, since parseNext works on a local copy and stores it at the end.
void Indy3MacSnd::MusicChannel::clearVars1() {
	static const int kCleared[] = {1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18};
	for (int v : kCleared)
		_vars[v] = 0;
}

void Indy3MacSnd::MusicChannel::clear() {
	clearVars();
	_data.reset();
	_resSize = 0;
	_hq = false;
}

void Indy3MacSnd::MusicChannel::start(const std::shared_ptr<const std::vector<byte>> &data, uint16 offset, bool hq) {
	clear();
	_data = data;
	_vars[1] = offset;
	// The length word, bounded by what the resource holds.
	const uint32 size = data ? (uint32)data->size() : 0;
	const uint32 declared = size >= 2 ? READ_LE_UINT16(data->data()) : 0;
	_resSize = (uint16)MIN<uint32>(declared, size);
	_hq = hq;
	// One tick left, so the first nextTick goes straight to parseNext. With an offset of 0 that
	// returns at once and the channel stays idle.
	_vars[0] = 1;
}

// Past the end this gives 0 but still moves p, so the caller can tell from p that the data ran
// out.
byte Indy3MacSnd::MusicChannel::readByte(uint32 &p) const {
	const uint32 at = p++;
	return (_data && at < _resSize) ? (*_data)[at] : 0;
}

uint16 Indy3MacSnd::MusicChannel::readWord(uint32 &p) const {
	const byte lo = readByte(p);
	return (uint16)(lo | readByte(p) << 8);
}

bool Indy3MacSnd::MusicChannel::checkVar(int n) {
	if (n < 24)
		return true;
	warning("Indy3MacSnd::MusicChannel::getMemberRef(): attempting invalid access (var: %d, valid range: %d - %d)", n,
	        0, 23);
	// Stops the song as well; the caller has to give up on false, as the index lies outside _vars.
	_player->songFault(nullptr);
	return false;
}

void Indy3MacSnd::MusicChannel::noteOn(uint16 duration, uint8 note) {
	_vars[0] = duration;
	_vars[12] = 0;
	_vars[13] = 1;
	// The release starts _vars[8] ticks before the note ends: a duration of 48 with _vars[8] at 6
	// gives 42.
	_vars[10] = (uint16)(duration - _vars[8]);
	int m = note + (int16)_vars[9];
	// _vars[9] transposes and may be negative; whole octaves are added until the semitone index is
	// valid.
	while (m < 0)
		m += 12;
	const int octave = m / 12;
	const uint16 period = kNotePeriods[_hq ? 0 : 1][m % 12];
	// The octave is checked because a large transposition could otherwise shift by more bits than
	// an int has.
	_vars[2] = _vars[4] = octave < 16 ? (uint16)(period >> octave) : 0;
}

void Indy3MacSnd::MusicChannel::ended() {
	_vars[1] = 0;
	_player->musicChannelEnded();
}

// Returns true when the step goes on with the next command, false when it ends. p belongs to the
// channel being parsed, while variables are changed on _ctrlChan, which 0xFD may have pointed at
// another channel.
bool Indy3MacSnd::MusicChannel::runCommand(byte c, uint32 &p) {
	MusicChannel *ctrl = _player->_ctrlChan;
	const uint16 resSize = ctrl->_resSize ? ctrl->_resSize : _resSize;
	switch (c) {
		case 0xF8: { // the envelope shape
			const byte b = readByte(p);
			if (b > 29) {
				_player->songFault("Indy3MacSnd::MusicChannel::ctrl_setShape(): data error");
				return false;
			}
			ctrl->_vars[11] = kEnvelopeShapeStarts[b >> 1];
			return true;
		}
		case 0xF9: { // the modulation parameters
			const byte b = readByte(p);
			// Only even operands up to 16 pass, so b / 2 + 1 is at most 9, the last entry.
			if ((b & 1) || b > 17) {
				_player->songFault("Indy3MacSnd::MusicChannel::ctrl_modPara(): data error");
				return false;
			}
			ctrl->_vars[14] = kModulationParams[b / 2];
			ctrl->_vars[18] = kModulationParams[b / 2 + 1];
			return true;
		}
		case 0xFA:
			ctrl->clearVars1();
			return true;
		case 0xFB:
			// There is one return address for the whole engine, so a jump made inside a subroutine
			// replaces it.
			p = _player->_subroutineReturn;
			if (p >= resSize) {
				_player->songFault("Indy3MacSnd::MusicChannel::ctrl_returnFromSubroutine(): invalid address");
				return false;
			}
			return true;
		case 0xFC: {
			const uint16 t = readWord(p);
			// Saved after the operand is read: a command at 100 has its target in 101 and 102 and
			// returns to 103.
			_player->_subroutineReturn = (uint16)p;
			if (t >= resSize) {
				_player->songFault("Indy3MacSnd::MusicChannel::ctrl_jumpToSubroutine(): invalid address");
				return false;
			}
			p = t;
			return true;
		}
		case 0xFD: {
			const uint16 v = readWord(p);
			if (v % 50) {
				_player->songFault("Indy3MacSnd::MusicChannel::ctrl_initOther(): data error");
				return false;
			}
			// The operand is 50 times the channel number, so 150 selects channel 3.
			const uint ch = (v / 50) & 0xFF;
			if (ch >= kNumMusicChannels) {
				_player->songFault("Indy3MacSnd::MusicChannel::ctrl_initOther(): invalid channel");
				return false;
			}
			_player->_ctrlChan = _player->_musicChannels[ch].get();
			_player->_ctrlChan->clearVars1();
			return true;
		}
		case 0xFE: {
			const byte b = readByte(p);
			const int16 o = (int16)readWord(p);
			if (!checkVar(b >> 1))
				return false;
			uint16 &x = ctrl->_vars[b >> 1];
			// While the variable is not 0 it is counted down and the song reads on; the jump is
			// taken only at 0. The operand is a byte offset, so 14 means _vars[7].
			if (x) {
				--x;
				return true;
			}
			// Relative to the byte after the operands: for a command at 200, p is 204, and an
			// offset of -20 leads to 184.
			const int64 to = (int64)p + o;
			if (to < 0 || to >= resSize) {
				_player->songFault("Indy3MacSnd::MusicChannel::ctrl_decrJumpIf(): invalid address");
				return false;
			}
			p = (uint32)to;
			return true;
		}
		default: { // 0xFF: write a variable
			const byte b = readByte(p);
			const uint16 x = readWord(p);
			if (!checkVar(b >> 1))
				return false;
			ctrl->_vars[b >> 1] = x;
			// Writing _vars[0] sets the time to the next step and so ends this one; writing 0
			// there ends the channel.
			return b != 0;
		}
	}
}

// Runs one step: commands first, then one or more notes, until something sets the time to wait.
// nextTick calls it when _vars[0] has run down to 0, so a value other than 0 afterwards means the
// step set a new length.
void Indy3MacSnd::MusicChannel::parseNext() {
	if (_resSize && _vars[1] >= _resSize) {
		warning("Indy3MacSnd::MusicChannel::parseNext(): playback error");
		_vars[0] = _vars[1] = 0;
		_player->songFault(nullptr);
		return;
	}
	if (!_vars[1])
		return;
	uint32 p = _vars[1];
	bool chord = false;
	// A step that jumps about without ever ending would hold the audio thread for good.
	for (uint32 reads = 0;; ++reads) {
		if (reads > kMaxStepReads) {
			_player->songFault("Indy3MacSnd::MusicChannel::parseNext(): endless step");
			return;
		}
		// No command or note fits in a single byte; ++p moves past the end so that the code after
		// the loop sees the data as used up.
		if (p + 1 >= _resSize) {
			++p;
			break;
		}
		const byte c = readByte(p);
		if (c >= 0xF8 && !chord) {
			const bool go = runCommand(c, p);
			// A fault has already stopped the song, so nothing more may be stored or counted here.
			if (_player->_songFault)
				return;
			if (!go || p >= _resSize)
				break;
			continue;
		}
		// The top three bits pick the channel and the low five the length. 0x31 is channel 1 with
		// index 17, which is 48 ticks, or 96 when _vars[7] is 2.
		MusicChannel *target = _player->_musicChannels[c >> 5].get();
		const int i = c & 0x1F;
		if (i > 21) {
			warning("Indy3MacSnd::MusicChannel::setFrameLen(): Out of range (val %d, range 0 - %d)", i, 21);
			_player->songFault(nullptr);
			return;
		}
		MusicChannel *ctrl = _player->_ctrlChan;
		const uint16 frameLen = (uint16)(kNoteLengths[i] * (ctrl->_vars[7] ? ctrl->_vars[7] : 1));
		// Set before the note is looked at, so a rest takes up time too.
		ctrl->_vars[0] = frameLen;
		if (p + 1 >= _resSize) {
			++p;
			break;
		}
		const byte n = readByte(p);
		// 0x7F is a rest. The top bit marks the last note of the step; without it the next bytes
		// are read as more notes of the chord, no longer as commands.
		if ((n & 0x7F) != 0x7F)
			target->noteOn(frameLen, n & 0x7F);
		if (n & 0x80)
			break;
		chord = true;
	}
	if (p < _resSize && p <= 0xFFFF) {
		if (_vars[0])
			_vars[1] = (uint16)p;
		else
			ended();
		return;
	}
	// Running out of data is the normal end only when no length was set; otherwise a note would be
	// left with nothing to follow it.
	if (_vars[0]) {
		warning("Indy3MacSnd::MusicChannel::parseNext(): playback error");
		_vars[0] = 0;
		_player->songFault(nullptr);
	}
	ended();
}

// One tick of a channel: pitch and volume slides, modulation, release, the next step when the time
// is up, and last the envelope, so that a note started in this tick gets its first volume at once.
void Indy3MacSnd::MusicChannel::nextTick() {
	if (!_vars[0])
		return;
	_player->_ctrlChan = this;
	_vars[2] = (uint16)(_vars[2] + _vars[3]);
	_vars[5] = (uint16)(_vars[5] + _vars[6]);
	const uint16 m0 = (uint16)(_vars[15] + _vars[16]);
	uint16 out = _vars[2];
	if (m0) {
		uint16 m = m0;
		if (m >= _vars[18])
			m = (uint16)(m - _vars[18]);
		_vars[15] = m;
		const uint32 ix = (((uint32)m >> 4) + _vars[14]) >> 4;
		if (ix >= (uint32)kModShapesSize) {
			_player->songFault("Indy3MacSnd::MusicChannel::nextTick(): modulation out of range");
			return;
		}
		// The shape byte is scaled by the depth in _vars[17]: a byte of 128 and a depth of 256 add
		// 128 * 128 * 256 >> 16 = 64.
		out = (uint16)(_vars[2] + (((uint32)modulationShapes()[ix] * 128 * _vars[17]) >> 16));
	}
	// Must be stored before parseNext, or it would overwrite the pitch of a new note with the old
	// one.
	_vars[4] = out;
	if (_vars[10] && !--_vars[10]) {
		// 16 stands for four entries, the start of the release part. A note that begins in the
		// same tick resets this in noteOn, so the release has to be checked first.
		_vars[12] = 16;
		_vars[13] = 1;
	}
	if (!--_vars[0]) {
		parseNext();
		if (_player->_songFault)
			return;
	}
	if (_vars[13] && !--_vars[13]) {
		uint32 ix = _vars[11] + _vars[12] / 4u;
		for (;;) {
			if (ix >= ARRAYSIZE(kEnvShapes)) {
				_player->songFault("Indy3MacSnd::MusicChannel::nextTick(): envelope out of range");
				return;
			}
			_vars[12] = (uint16)(_vars[12] + 4);
			const uint32 e = kEnvShapes[ix];
			if ((e & 0xFFFF) != 0xFFFF) {
				// A count of 0 leaves _vars[13] at 0, and the envelope rests until a new note or
				// the release sets it to 1.
				_vars[13] = (uint16)(e & 0xFFFF);
				_vars[6] = (uint16)(e >> 16);
				break;
			}
			_vars[5] = (uint16)(e >> 16);
			if (!_vars[5])
				_vars[6] = 0;
			++ix;
		}
	}
}

// ---- The engine ----

Indy3MacSnd::Indy3MacSnd(QuarnEngine *vm, Audio::Mixer *mixer)
    : _vm(vm), _mixer(mixer), _vblFunc(this, &Indy3MacSnd::onVblTick) {
	assert(_vm);
	assert(_mixer);
	for (int i = 0; i < kNumMusicChannels; ++i)
		_musicChannels.emplace_back(new MusicChannel(this));
}

Indy3MacSnd::~Indy3MacSnd() {
	stopThenFree(_mixer, _soundHandle, [&] {
		// The stream goes first because it pulls from the drivers. _drivers only borrows its
		// pointers, so _mdrv has to be deleted by hand.
		_macstr.reset();
		if (_sdrv && _sfxChan)
			_sdrv->disposeChannel(_sfxChan);
		delete _mdrv;
		_mdrv = nullptr;
		_drivers.clear();
		_sdrv.reset();
		_musicChannels.clear();
	});
}

std::shared_ptr<Indy3MacSnd> Indy3MacSnd::open(QuarnEngine *vm, Audio::Mixer *mixer) {
	return openMacSoundEngine(_inst, vm, mixer, "Indy3MacSnd::open");
}

// The caller owns the result and must have deleted the driver before it. _hiQuality records which
// kind is in use, and startSong and updateSong go by it.
LegacyMusicDriver *Indy3MacSnd::makeSynth(bool hq) {
	if (!hq) {
		_hiQuality = false;
		return new SquareWaveSynthDriver(Audio::Mixer::kMusicSoundType, _mixer->mutex(), _16bit);
	}
	LegacyMusicDriver *d = new FourToneSynthDriver(Audio::Mixer::kMusicSoundType, _mixer->mutex(), _16bit);
	for (int i = 0; i < 4; ++i)
		d->send(LegacyMusicDriver::kChannelWaveform, i, kIndy3DefaultWaveform, (uint32)sizeof(kIndy3DefaultWaveform));
	_hiQuality = true;
	return d;
}

bool Indy3MacSnd::startDevices(uint32 outputRate, uint32 pcmDeviceRate, uint32 feedBufferSize, bool enableInterpolation,
                               bool stereo, bool internal16Bit) {
	_16bit = internal16Bit;
	_macstr.reset(new MacPlayerAudioStream(this, outputRate, stereo, enableInterpolation, internal16Bit));
	_sdrv.reset(new MacLowLevelPCMDriver(_mixer->mutex(), pcmDeviceRate, internal16Bit));
	_mdrv = makeSynth(true);
	_sfxChan = _sdrv->createChannel(Audio::Mixer::kSFXSoundType, MacLowLevelPCMDriver::kSampledSynth, 0, nullptr);
	if (!_sfxChan)
		return false;
	// The PCM driver does not serve music.
	_sdrv->setStatusFlags(Audio::Mixer::kMusicSoundType, MacSoundDriver::kStatusDisabled);
	// Both must be listed before the stream is set up, since adding a volume group asks
	// getDriverStatus for the rate and ends the program if nothing serves it.
	_drivers.push_back(_mdrv);
	_drivers.push_back(_sdrv.get());
	playMacEngineStream(_mixer, _macstr.get(), feedBufferSize, &_vblFunc, &_soundHandle);
	return true;
}

bool Indy3MacSnd::isSong(int id) const {
	for (int s : kSongIds)
		if (s == id)
			return true;
	return false;
}

// During the tick this gives the quality in use, so nothing started there asks for another driver.
// Otherwise an explicit setting comes first, then the game's sound card variable, and high quality
// while that is not available.
bool Indy3MacSnd::isHiQuality() const {
	if (_inVbl)
		return _hiQuality;
	if (_qualHi == kQualityHighest)
		return true;
	if (_qualHi == kQualityLowest)
		return false;
	if (_vm->VAR_SOUNDCARD == 0xFF || !_vm->_quarnVars)
		return true;
	return *_vm->roleVar(_vm->VAR_SOUNDCARD, "VAR_SOUNDCARD", __FILE__, __LINE__) == 11;
}

void Indy3MacSnd::setMusicVolume(int vol) {
	setMacEngineVolume(_mixer, _macstr.get(), Audio::Mixer::kMusicSoundType, vol);
}

void Indy3MacSnd::setSfxVolume(int vol) {
	setMacEngineVolume(_mixer, _macstr.get(), Audio::Mixer::kSFXSoundType, vol);
}

void Indy3MacSnd::startSound(int id) {
	if (id < 0 || id >= kNumSoundIds)
		return;
	if (isSong(id)) {
		if (!_mdrv) {
			warning("Indy3MacSnd::startSong(): sound id '%d' out of range (0 - 85)", id);
			return;
		}
		startSong(id);
	} else {
		startSoundEffect(id);
	}
}

void Indy3MacSnd::stopSound(int id) {
	if (id < 0 || id >= kNumSoundIds) {
		warning("Indy3MacSnd::stopSound(): sound id '%d' out of range (0 - 85)", id);
		return;
	}
	Common::StackLock lock(_mixer->mutex());
	// Cleared even when another sound is playing, so that checkRestartSoundEffects does not bring
	// this one back.
	_soundUsage[id] = 0;
	if (id == _curSound)
		stopActiveSound();
}

void Indy3MacSnd::stopAllSounds() {
	Common::StackLock lock(_mixer->mutex());
	memset(_soundUsage, 0, sizeof(_soundUsage));
	stopActiveSound();
}

int Indy3MacSnd::getMusicTimer() {
	return readAudioState(_mixer, [&] { return _songTimer; });
}

int Indy3MacSnd::getSoundStatus(int id) const {
	if (id < 0 || id >= kNumSoundIds) {
		warning("Indy3MacSnd::getSoundStatus(): sound id '%d' out of range (0 - 85)", id);
		return 0;
	}
	return readAudioState(_mixer, [&] { return (int)_soundUsage[id]; });
}

void Indy3MacSnd::setQuality(int qual) {
	if (qual != kQualityAuto && qual != kQualityLowest && qual != kQualityHighest) {
		warning("Indy3MacSnd::setQuality(): Indy 3 supports only the following quality settings: kQualityAuto, "
		        "kQualityLowest and kQualityHighest. Setting is now changed to kQualityAuto");
		qual = kQualityAuto;
	}
	Common::StackLock lock(_mixer->mutex());
	// Replacing the driver here would delete it while the tick is using it. The setting is only
	// stored, and the next startSong outside the tick applies it.
	if (_inVbl) {
		_qualHi = qual;
		return;
	}
	setMusicQuality(qual);
}

void Indy3MacSnd::setMusicQuality(int qual) {
	_qualHi = qual;
	const bool want = isHiQuality();
	if (_mdrv && want == _hiQuality)
		return;
	// Looked up before the delete, so that the new driver can take the same place in the list.
	auto it = std::find(_drivers.begin(), _drivers.end(), (MacSoundDriver *)_mdrv);
	if (it == _drivers.end() && !_drivers.empty() && _mdrv)
		error("Indy3MacSnd::setQuality(): Invalid usage");
	delete _mdrv;
	_mdrv = makeSynth(want);
	if (it != _drivers.end())
		*it = _mdrv;
	else
		_drivers.insert(_drivers.begin(), _mdrv);
	assert(_macstr);
	// The new driver may run at another device rate, so the stream has to work out its steps
	// again.
	_macstr->initDrivers();
}

void Indy3MacSnd::saveLoadWithSerializer(Common::Serializer &ser) {
	ser.syncBytes(_soundUsage, kNumSoundIds, 113);
}

void Indy3MacSnd::restoreAfterLoad() {
	Common::StackLock lock(_mixer->mutex());
	stopActiveSound();
	for (int i = 0; i < kNumSoundIds; ++i) {
		if (_soundUsage[i] && isSong(i)) {
			// startSong counts the song again, so a saved count of 1 goes to 0 and back to 1.
			--_soundUsage[i];
			startSound(i);
		}
	}
	// Effects are left to onVblTick, which restarts the looping ones once no song is playing.
	_soundEffectReschedule = true;
}

void Indy3MacSnd::toggleMusic(bool enable) {
	Common::StackLock lock(_mixer->mutex());
	if (enable == !(_disableFlags & 1) || !_mdrv)
		return;
	if (enable) {
		_mdrv->start();
		_disableFlags &= ~1;
	} else {
		_mdrv->stop();
		_disableFlags |= 1;
	}
}

void Indy3MacSnd::toggleSoundEffects(bool enable) {
	Common::StackLock lock(_mixer->mutex());
	if (enable == !(_disableFlags & 2))
		return;
	if (enable) {
		_soundEffectReschedule = true;
		_disableFlags &= ~2;
	} else {
		stopSoundEffect();
		_disableFlags |= 2;
	}
}

void Indy3MacSnd::generateData(int8 *dst, uint32 len, Audio::Mixer::SoundType type, bool expandStereo) const {
	assert(dst);
	// A type that no driver fills comes out as silence.
	memset(dst, 0, len);
	for (MacSoundDriver *d : _drivers)
		d->feed(dst, len, type, expandStereo);
}

const MacSoundDriver::Status &Indy3MacSnd::getDriverStatus(Audio::Mixer::SoundType type) const {
	const MacSoundDriver::Status *res = nullptr;
	for (MacSoundDriver *d : _drivers) {
		const MacSoundDriver::Status &s = d->getStatus(type);
		if (s.flags & MacSoundDriver::kStatusDisabled)
			continue;
		if (res)
			warning("%s(): Multiple drivers for sound type %d", "getDriverStatus", type);
		res = &s;
	}
	if (!res)
		error("%s(): No sound driver for type %d", "getDriverStatus", type);
	return *res;
}

void Indy3MacSnd::startSong(int id) {
	Common::StackLock lock(_mixer->mutex());
	if (_soundEffectPlaying)
		stopSoundEffect();
	else if (_curSong || _songUnfinished)
		stopSong();
	_songUnfinished = false;

	uint32 size;
	const byte *ptr = soundResource(_vm, id, size);
	if (!ptr) {
		warning("Indy3MacSnd::startSong(): song %d is missing", id);
		return;
	}
	// The channels share this copy, so a song keeps its data whatever happens to the resource.
	auto data = std::make_shared<const std::vector<byte>>(ptr, ptr + size);

	_songTimer = 0;
	++_soundUsage[id];
	if (_curSong > 0 && _soundUsage[_curSong])
		--_soundUsage[_curSong];
	_curSound = _curSong = id;

	if (!_inVbl && isHiQuality() != _hiQuality)
		setMusicQuality(_qualHi);
	// Each quality has its own table of channel offsets. In high quality the word for channel 2 is
	// at 14 + 4 = 18; an offset of 0, or a word beyond the resource, leaves the channel unused.
	const uint32 offs = _hiQuality ? 14 : 6;
	_mdrv->start();
	_songFault = false;
	// Only channels with an offset are counted, because an unused one never reports its end to
	// musicChannelEnded.
	_activeChanCount = 0;
	uint16 starts[kNumSongChannels];
	for (int i = 0; i < kNumSongChannels; ++i) {
		starts[i] = offs + 2 * i + 2 <= size ? READ_LE_UINT16(ptr + offs + 2 * i) : 0;
		if (starts[i])
			++_activeChanCount;
	}
	for (int i = 0; i < kNumSongChannels; ++i)
		_musicChannels[i]->start(data, starts[i], _hiQuality);
}

void Indy3MacSnd::startSoundEffect(int id) {
	if (id < 0 || id >= kNumSoundIds || !_sdrv) {
		warning("Indy3MacSnd::startSoundEffect(): sound id '%d' out of range (0 - 85)", id);
		return;
	}
	Common::StackLock lock(_mixer->mutex());
	uint32 size;
	const byte *ptr = soundResource(_vm, id, size);
	if (!ptr)
		return;
	if (size <= 27 || READ_LE_UINT16(ptr) <= 27) {
		warning("Indy3MacSnd::startSoundEffect(%d): invalid resource", id);
		return;
	}
	// A song is not interrupted by an effect, and the effect is not counted as used.
	if (_curSong)
		return;

	if (_curSound) {
		// A lower priority is refused; an equal one replaces the effect that is playing.
		if (ptr[5] < _lastSoundEffectPrio)
			return;
		uint32 size2;
		const byte *ptr2 = soundResource(_vm, _curSound, size2);
		// A word other than 0 at byte 6 marks a looping effect. Its count stays, so
		// checkRestartSoundEffects can start it again later.
		if (ptr2 && !(size2 >= 8 && READ_BE_UINT16(ptr2 + 6)))
			_soundUsage[_curSound] = 0;
	}
	if (_soundEffectPlaying)
		stopSoundEffect();
	else if (_songUnfinished)
		stopSong();

	_songUnfinished = false;
	_lastSoundEffectPrio = ptr[5];
	_soundEffectNumLoops = (int8)ptr[27];
	// Counted even while effects are switched off, so a looping one can start when they are
	// switched on.
	++_soundUsage[id];

	if (_disableFlags & 2)
		return;

	// The header describes two recordings, and the longer one is played, the second when they are
	// equal. With s at 2 the offset is read at 10, the length at 14 and the divisor at 22.
	const uint32 s = READ_BE_UINT16(ptr + 14) >= READ_BE_UINT16(ptr + 12) ? 2 : 0;
	const uint32 offset = READ_BE_UINT16(ptr + 8 + s);
	const uint32 len = READ_BE_UINT16(ptr + 12 + s);
	const uint32 divisor = READ_BE_UINT16(ptr + 20 + s);
	if (offset <= 20)
		return;
	if (len <= 23 || offset + len > size) {
		warning("Indy3MacSnd::startSoundEffect(%d): sample data outside the resource", id);
		return;
	}
	// Below 128 the shift by 7 would give 0 and the rate a division by 0. A divisor of 128 gives
	// 20000 Hz and 256 gives 10000 Hz, both in 16.16.
	if (divisor < 128) {
		warning("Indy3MacSnd::startSoundEffect(%d): rate divisor %d too small", id, divisor);
		return;
	}
	auto smp = std::make_shared<std::vector<byte>>(len - 22);
	// Unsigned to signed: 128 becomes 0, which is silence, and 0 becomes -128.
	for (uint32 i = 0; i < len - 22; ++i)
		(*smp)[i] = (byte)(ptr[offset + 22 + i] - 128);
	_pcmSnd.data = smp;
	_pcmSnd.rate = (uint32)((20000u << 16) / (divisor >> 7));
	_pcmSnd.len = len - 23;
	_pcmSnd.loopst = len - 2;
	_pcmSnd.loopend = len - 1;
	_pcmSnd.baseFreq = 60;
	_sdrv->playSamples(_sfxChan, false, &_pcmSnd);
	if (READ_BE_UINT16(ptr + 6) || _soundEffectNumLoops == -1) {
		for (int i = 0; i < 3; ++i)
			_sdrv->playSamples(_sfxChan, true, &_pcmSnd);
	}
	_curSound = id;
	_soundEffectPlaying = true;
}

void Indy3MacSnd::stopSong() {
	Common::StackLock lock(_mixer->mutex());
	if (_mdrv)
		_mdrv->stop();
	if (_curSong > 0 && _soundUsage[_curSong])
		--_soundUsage[_curSong];
	_curSound = _curSong = 0;
	// The driver may not be done right after the stop; onVblTick then waits for it and calls
	// stopSong once more.
	_songUnfinished = _mdrv && !(_mdrv->flags() & MacSoundDriver::kStatusDone);
}

// Leaves _soundUsage alone, so a looping effect that was pushed aside can come back.
void Indy3MacSnd::stopSoundEffect() {
	Common::StackLock lock(_mixer->mutex());
	if (_sdrv) {
		_sdrv->quiet(_sfxChan, false);
		_sdrv->flush(_sfxChan, false);
	}
	_soundEffectPlaying = false;
	_lastSoundEffectPrio = 0;
	_curSound = 0;
}

void Indy3MacSnd::stopActiveSound() {
	if (_soundEffectPlaying)
		stopSoundEffect();
	else if (_curSong || _songUnfinished)
		stopSong();
	_songUnfinished = false;
}

// Runs when the channel has played out or a restart was asked for. Both marks are cleared first,
// or the next tick would handle the same end again.
void Indy3MacSnd::soundEffectDone() {
	_sdrv->clearChannelFlags(_sfxChan, MacLowLevelPCMDriver::kChanDone);
	_soundEffectReschedule = false;
	if (_soundEffectPlaying && _curSound) {
		// A count of n plays n more times; -1 for ever.
		if (_soundEffectNumLoops) {
			// A count of 2 gives three plays in all: the first one and two repeats. A count of -1
			// is never lowered.
			if (_soundEffectNumLoops > 0)
				--_soundEffectNumLoops;
			_sdrv->playSamples(_sfxChan, false, &_pcmSnd);
			return;
		}
		if (_soundUsage[_curSound])
			--_soundUsage[_curSound];
	}
	_soundEffectPlaying = false;
	_curSound = 0;
	_lastSoundEffectPrio = 0;
	checkRestartSoundEffects();
}

// Each start passes the priority test in startSoundEffect, so a later id takes over unless its
// priority is lower than that of the effect just started.
void Indy3MacSnd::checkRestartSoundEffects() {
	for (int i = 1; i < kNumSoundIds; ++i) {
		if (!_soundUsage[i] || isSong(i))
			continue;
		uint32 size;
		const byte *ptr = soundResource(_vm, i, size);
		if (!ptr)
			continue;
		if (size >= 8 && READ_BE_UINT16(ptr + 6)) {
			_soundUsage[i] = 1;
			startSoundEffect(i);
		}
	}
}

// Callers that have already printed their own warning pass null. _songFault lets parseNext and
// nextTick return at once, although stopSong has changed the state beneath them.
void Indy3MacSnd::songFault(const char *text) {
	if (text)
		warning("%s", text);
	_songFault = true;
	_activeChanCount = 0;
	if (_curSong)
		stopSong();
}

// The song is over only when the last counted channel has ended.
void Indy3MacSnd::musicChannelEnded() {
	if (--_activeChanCount > 0)
		return;
	_activeChanCount = 0;
	if (_curSong && _soundUsage[_curSong])
		--_soundUsage[_curSong];
	_curSong = 0;
	_songUnfinished = _mdrv && !(_mdrv->flags() & MacSoundDriver::kStatusDone);
}

void Indy3MacSnd::updateSong() {
	// The square wave is computed ahead until its queue is full; one note held for ever never
	// fills it, so a tick computes at most this many frames.
	const int kMaxFramesAhead = 4096;
	for (int frames = 0; _curSong && !(_mdrv->flags() & LegacyMusicDriver::kStatusFed) && frames < kMaxFramesAhead;
	     ++frames) {
		// Four ticks of each channel make one frame of sound. Any tick may end the song, so
		// _curSong is tested before each.
		for (int ch = 0; ch < kNumSongChannels && _curSong; ++ch)
			_musicChannels[ch]->nextTick();
		for (int n = 1; n < 4 && _curSong; ++n)
			for (int ch = 0; ch < kNumSongChannels && _curSong; ++ch)
				_musicChannels[ch]->nextTick();
		if (_disableFlags)
			break;
		if (_hiQuality) {
			// When the song has just ended, rates of 0 go out instead, so no voice hangs on.
			for (int i = 0; i < 4; ++i)
				_mdrv->send(LegacyMusicDriver::kChannelRate, i, _curSong ? (int)_musicChannels[i]->getRate() : 0);
			if (_curSong)
				_mdrv->send(LegacyMusicDriver::kDuration, 10);
		} else {
			int f = 0;
			// The square wave has a single voice, which goes to the lowest-numbered channel with a
			// rate other than 0.
			for (int i = 0; i < kNumSongChannels && !f; ++i)
				f = _musicChannels[i]->getRate();
			_mdrv->send(LegacyMusicDriver::kSquareWaveTriplet, f, 255);
		}
	}
}

void Indy3MacSnd::onVblTick() {
	// Goes up once in 30 ticks, about twice a second, whether or not a song is playing.
	if (++_songTimerInternal == 30) {
		_songTimerInternal = 0;
		++_songTimer;
	}
	_inVbl = true;
	if (_curSong) {
		// The four-tone song advances on every tick; the square wave gets more only when its
		// driver reports that it is done.
		if (_hiQuality || (_mdrv->flags() & MacSoundDriver::kStatusDone)) {
			_mdrv->clearFlags(LegacyMusicDriver::kStatusFed);
			updateSong();
		}
	} else if ((_sdrv->getChannelStatus(_sfxChan) & MacLowLevelPCMDriver::kChanDone) || _soundEffectReschedule) {
		soundEffectDone();
	} else if (_songUnfinished && (_mdrv->flags() & MacSoundDriver::kStatusDone)) {
		stopSong();
		_songUnfinished = false;
	}
	_inVbl = false;
}

} // namespace Quarn
