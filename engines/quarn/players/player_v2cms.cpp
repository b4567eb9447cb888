/*
 * Plays music and effects on two CMS chips from one timer callback. While _musicData is set,
 * onTimer runs the music: processMidiData starts and releases notes on eight voices, and
 * processVoices shapes them into a shadow of the chip registers that sendMusicRegisters writes
 * out. Otherwise it ticks the base class's sequencer, and processChannels translates its four
 * channels for the first chip. The callback and the calls that start or stop sounds share _mutex.
 */
#include "engines/quarn/players/player_v2cms.h"

#include "common/func.h"
#include "common/textconsole.h"
#include "engines/quarn/players/sound_resource.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

// The attack, decay and release tables give the change of level per envelope update, the sustain
// table a level; startMusic indexes them by the nibbles of an instrument record.
const byte kAttackRates[16] = {0, 2, 4, 7, 14, 26, 48, 82, 128, 144, 160, 176, 192, 208, 224, 255};
const byte kDecayRates[16] = {0, 1, 2, 3, 4, 6, 12, 24, 48, 96, 192, 215, 255, 255, 255, 255};
const byte kSustainLevels[16] = {255, 180, 128, 96, 80, 64, 56, 48, 42, 36, 32, 28, 24, 20, 16, 0};
const byte kReleaseRates[16] = {0, 1, 2, 4, 6, 9, 14, 22, 36, 56, 80, 100, 120, 140, 160, 255};
// The frequency bytes of the semitones.
const byte kNoteFrequencies[12] = {3, 31, 58, 83, 107, 130, 151, 172, 191, 209, 226, 242};
// The effects' amplitude by volume >> 12.
const byte kEffectAmplitudes[16] = {0x00, 0x10, 0x10, 0x11, 0x11, 0x21, 0x22, 0x22,
                                    0x33, 0x44, 0x55, 0x66, 0x88, 0xAA, 0xCC, 0xFF};
// (register, value) to each chip at start; the second to eleventh silence it.
const byte kStartup[13][2] = {{0x1C, 2},  {0x00, 0}, {0x01, 0}, {0x02, 0}, {0x03, 0}, {0x04, 0}, {0x05, 0},
                              {0x14, 63}, {0x15, 0}, {0x16, 0}, {0x18, 0}, {0x19, 0}, {0x1C, 1}};

} // namespace

Player_V2CMS::Player_V2CMS(QuarnEngine *vm, CMS::CMS *chip) : Player_V2Base(vm, vm->mixer(), true) {
	memset(_instruments, 0, sizeof(_instruments));
	memset(_voices, 0, sizeof(_voices));
	memset(_shadow, 0, sizeof(_shadow));
	memset(_hasInstrument, 0, sizeof(_hasInstrument));
	for (int &head : _channelVoices)
		head = -1;
	// Each voice points into its chip's 10 shadow bytes: four amplitudes, four frequencies, two
	// octave bytes with two voices in each. Voice 6 gets bytes 12, 16 and 19.
	for (int i = 0; i < 8; ++i) {
		CmsVoice &v = _voices[i];
		byte *chipShadow = _shadow + 10 * (i / 4);
		v.amplitude = chipShadow + (i & 3);
		v.frequency = chipShadow + 4 + (i & 3);
		v.octaveByte = chipShadow + 8 + ((i & 3) >> 1);
		v.maxLevel = 255;
		v.next = -1;
		// 0xFF marks a voice that no channel holds.
		v.channel = 0xFF;
	}
	memset(_sfxFreq, 0xFF, sizeof(_sfxFreq));
	memset(_sfxAmp, 0, sizeof(_sfxAmp));
	_sfxOctave[0] = _sfxOctave[1] = 0x66;

	_cmsEmu = chip ? chip : CMS::Config::create();
	if (!_cmsEmu || !_cmsEmu->init())
		error("Failed to initialise CMS emulator");
	for (int c = 0; c < 2; ++c) {
		for (const auto &w : kStartup)
			writeChip(c, w[0], w[1]);
	}
	// Started last, because onTimer uses everything set up above.
	_cmsEmu->start(new Common::Functor0Mem<void, Player_V2CMS>(this, &Player_V2CMS::onTimer), 236);
}

Player_V2CMS::~Player_V2CMS() {
	// Not under the player's lock: the chip's stream renders under the mixer's, and its
	// callback takes the player's.
	_cmsEmu->stop();
	// A chip handed to the constructor is owned by the player and goes here as well.
	delete _cmsEmu;
}

void Player_V2CMS::writeChip(int chip, int reg, int value) {
	// The odd port selects the register that the even port then writes, so the order is fixed.
	_cmsEmu->write(0x221 + 2 * chip, reg);
	_cmsEmu->write(0x220 + 2 * chip, value);
}

void Player_V2CMS::silence() {
	for (int c = 0; c < 2; ++c) {
		for (int i = 1; i <= 10; ++i)
			writeChip(c, kStartup[i][0], kStartup[i][1]);
	}
}

void Player_V2CMS::startSound(int sound) {
	// Fetching may load the sound and expire others, which asks the mixer what plays: the
	// mixer's lock comes before the player's, so not under it.
	uint32 size;
	const byte *data = soundResource(_vm, sound, size);
	if (!data)
		return;
	Common::StackLock lock(_mutex);
	if (size > 6 && data[6] == 0x80) {
		if (size < kMusicEvents) {
			warning("Player_V2CMS: music %d is too short for its header", sound);
			return;
		}
		_cmsMusicTimer = _cmsMusicTimerDivider = 0;
		// The current effect is neither stopped nor forgotten: its ticks pause and go on when the
		// music ends.
		startMusic(sound, data, size);
		return;
	}
	if (!holdsHeader(size)) {
		warning("Player_V2CMS: sound %d is too short", sound);
		return;
	}
	// During music this settles which effect is current and which is queued, but nothing is heard
	// until the music is over.
	startEffect(sound, data, size);
}

void Player_V2CMS::stopSound(int sound) {
	Common::StackLock lock(_mutex);
	stopEffect(sound);
	if (sound == _musicNr)
		stopMusic();
}

// Both effect slots are emptied directly, since stopEffect would let the queued one follow.
// stopMusic also silences the chips, whether or not music was playing.
void Player_V2CMS::stopAllSounds() {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < 4; ++i)
		clearChannel(i);
	forgetCurrent();
	forgetNext();
	stopMusic();
	_cmsMusicTimer = _cmsMusicTimerDivider = 0;
}

int Player_V2CMS::getSoundStatus(int sound) const {
	// Sounds end on the audio thread.
	return readAudioState(_mixer,
	                      [&] { return sound && (_currentNr == sound || _nextNr == sound || _musicNr == sound); });
}

int Player_V2CMS::getMusicTimer() {
	return readAudioState(_mixer, [&] { return _musicData ? _cmsMusicTimer : musicTimerLocked(); });
}

void Player_V2CMS::stopMusic() {
	_musicNr = 0;
	_eventDelay = 0;
	// The null pointer is what sends onTimer back to the effects and ends the loop in
	// processMidiData.
	_musicData = nullptr;
	_musicSize = _musicPos = _loopPos = 0;
	silence();
}

void Player_V2CMS::startMusic(int sound, const byte *data, uint32 size) {
	for (int &head : _channelVoices)
		head = -1;
	memset(_hasInstrument, 0, sizeof(_hasInstrument));
	_tempo = data[7];
	_noLoop = data[8];
	// Eight channel bytes at 15 to 22 precede the 16-byte records at 23, so a higher count would
	// read records as channels.
	const int instruments = MIN<int>(data[14], 8);
	for (int j = 0; j < instruments; ++j) {
		// Channels count from 1 in the data and from 0 in the events, hence the - 1 below.
		const int channel = data[15 + j];
		if (channel < 1 || channel > 16)
			continue;
		const byte *record = data + 23 + 16 * j;
		CmsInstrument &in = _instruments[channel - 1];
		_hasInstrument[channel - 1] = true;
		// Two envelope values share a byte: 0x95 gives attack 144 and decay 6, and 0x24 in the
		// next byte gives sustain 128 and release 6.
		in.attack = kAttackRates[record[10] >> 4];
		in.decay = kDecayRates[record[10] & 0x0F];
		in.sustain = kSustainLevels[record[11] >> 4];
		in.release = kReleaseRates[record[11] & 0x0F];
		in.vibratoOn = (record[3] & 0x40) ? 1 : 0;
		in.vibratoPeriod = in.vibratoOn ? ((record[13] & 0x40) ? 6 : 3) : 0;
		in.tremoloStep = (record[8] & 0x80) ? ((record[13] & 0x80) ? 12 : 6) : 0;
		in.tremoloPeriod = in.tremoloStep ? 5 : 0;
		in.octaveAdd = (record[8] & 0x0E) ? 1 : 0;
	}
	// Level 0 keeps notes of the previous music from fading on into this one.
	for (CmsVoice &v : _voices) {
		v.channel = 0xFF;
		v.level = 0;
		v.next = -1;
	}
	_eventDelay = 0;
	_musicData = data;
	_musicSize = size;
	_musicPos = kMusicEvents;
	_loopPos = kMusicEvents + data[9];
	_musicNr = sound;
}

void Player_V2CMS::onTimer() {
	Common::StackLock lock(_mutex);
	if (_musicData) {
		if ((--_tickCounter & 1) == 0)
			processVoices();
		// The carry out of an 8-bit sum sets the pace: a tempo of 128 reads the music every second
		// call, 64 every fourth.
		const int sum = _tempoSum + _tempo;
		_tempoSum = (byte)sum;
		if (sum > 255)
			processMidiData();
		return;
	}
	// Effects wait while music plays.
	nextTick();
	processChannels();
}

void Player_V2CMS::processMidiData() {
	// Counts calls before the delay is looked at, so the timer moves every 61 calls even while no
	// event is due.
	if (++_cmsMusicTimerDivider > 60) {
		_cmsMusicTimerDivider = 0;
		++_cmsMusicTimer;
	}
	// A delay of 3 lets three calls pass; the fourth reads the next event.
	if (_eventDelay) {
		--_eventDelay;
		return;
	}
	bool looped = false;
	while (_musicData) {
		if (!musicHas(1)) {
			warning("Player_V2CMS: music %d runs past its data", _musicNr);
			stopMusic();
			return;
		}
		const byte command = _musicData[_musicPos];
		if (command == 0xFF) {
			if (!musicHas(2)) {
				warning("Player_V2CMS: music %d runs past its data", _musicNr);
				stopMusic();
				return;
			}
			const byte type = _musicData[_musicPos + 1];
			if (type == 0x2F) {
				// Meeting the end twice in one call means that the loop holds no delay, and
				// following it would never return.
				if (_noLoop || looped) {
					if (looped)
						warning("Player_V2CMS: music %d loops without a delay", _musicNr);
					stopMusic();
					return;
				}
				looped = true;
				_musicPos = _loopPos;
				// The end marker has no delay after it, so the delay code below is skipped.
				continue;
			}
			_musicPos += type == 0x58 ? 8 : 2;
		} else {
			if (!musicHas(3)) {
				warning("Player_V2CMS: music %d runs past its data", _musicNr);
				stopMusic();
				return;
			}
			const int channel = command & 0x0F;
			const int8 note = (int8)_musicData[_musicPos + 1];
			// Commands from 0x90 up start a note, lower ones release it. The third byte is
			// skipped, so it has no effect on loudness.
			if (command >= 0x90)
				playNote(channel, note);
			else
				releaseNote(channel, note);
			_musicPos += 3;
		}
		if (!musicHas(1)) {
			warning("Player_V2CMS: music %d runs past its data", _musicNr);
			stopMusic();
			return;
		}
		// A delay follows the event in one or two bytes of 7 bits: 0x81 0x10 is 128 + 16 = 144.
		uint value = _musicData[_musicPos++];
		if (value & 0x80) {
			if (!musicHas(1)) {
				warning("Player_V2CMS: music %d runs past its data", _musicNr);
				stopMusic();
				return;
			}
			value = ((value & 0x7F) << 7) | _musicData[_musicPos++];
		}
		// Divides by four and rounds to the nearest: 144 gives 36, 5 gives 1, 6 gives 2. A result
		// of 0 reads the next event in the same call.
		const uint wait = (value >> 2) + ((value >> 1) & 1);
		if (wait) {
			_eventDelay = (uint16)wait;
			return;
		}
	}
}

// Prefers a free voice that is silent, then the quietest that is still fading. Voices held by a
// channel are not taken, so with all eight held it returns -1 and the new note is dropped.
int Player_V2CMS::freeVoice() {
	int quietest = -1;
	for (int i = 0; i < 8; ++i) {
		if (_voices[i].channel != 0xFF)
			continue;
		if (_voices[i].level == 0)
			return i;
		if (quietest == -1 || _voices[i].level < _voices[quietest].level)
			quietest = i;
	}
	return quietest;
}

void Player_V2CMS::playNote(int channel, int8 note) {
	if (!_hasInstrument[channel])
		return;
	const int i = freeVoice();
	if (i < 0)
		return;
	CmsVoice &v = _voices[i];
	// Pushes the voice onto the front of its channel's list, so releaseNote finds the newest note
	// first.
	v.next = _channelVoices[channel];
	_channelVoices[channel] = i;
	v.channel = (byte)channel;

	const CmsInstrument &in = _instruments[channel];
	v.attack = in.attack;
	v.decay = in.decay;
	v.sustain = in.sustain;
	v.release = in.release;
	v.octaveAdd = in.octaveAdd;
	v.vibratoOn = in.vibratoOn;
	v.vibratoPeriod = in.vibratoPeriod;
	v.vibratoStep = in.vibratoOn ? 1 : 0;
	v.vibratoCounter = in.vibratoPeriod;
	v.tremoloOn = in.tremoloStep;
	v.tremoloPeriod = in.tremoloPeriod;
	v.tremoloStep = (int8)in.tremoloStep;
	v.tremoloCounter = in.tremoloPeriod;
	v.maxLevel = 255;
	v.note = note;

	// Note 60 becomes 63: entry 3, frequency 83, and octave part 5, which without an octave bonus
	// gives octave 5 - 3 = 2.
	const int n = note + 3;
	int octavePart;
	if (n < 0) {
		warning("Player_V2CMS::playNote: Note %d out of bounds", n);
		*v.frequency = 3;
		octavePart = 0;
	} else {
		*v.frequency = kNoteFrequencies[n % 12];
		octavePart = n / 12;
	}
	v.octave = CLIP(octavePart + v.octaveAdd - 3, 1, 7);
	v.level = 0;
	v.state = 0;
	// The two nibbles of an amplitude byte are the two stereo sides, so odd and even channels
	// sound on opposite ones.
	v.amplitudeMask = (channel & 1) ? 0x0F : 0xF0;
}

void Player_V2CMS::releaseNote(int channel, int8 note) {
	// Following the address of the link, not the voice, lets one assignment unhook the head and
	// later voices alike.
	int *link = &_channelVoices[channel];
	while (*link != -1) {
		CmsVoice &v = _voices[*link];
		if (v.note == note) {
			*link = v.next;
			v.next = -1;
			// The voice is free from here on but keeps its level, which processVoices fades out by
			// the release rate.
			v.channel = 0xFF;
			v.state = 3;
			return;
		}
		link = &v.next;
	}
}

void Player_V2CMS::processVoices() {
	// Sends what the previous call computed, so the chips run one update behind the envelopes.
	if (_updateCount) {
		sendMusicRegisters();
		_updateCount = 0;
	}
	for (int i = 0; i < 8; ++i) {
		CmsVoice &v = _voices[i];
		const byte octaveMask = (i & 1) ? 0xF0 : 0x0F;
		if (v.channel != 0xFF) {
			processEnvelope(v, octaveMask);
			continue;
		}
		if (!v.level)
			*v.amplitude = 0;
		// Stops at 0 instead of wrapping round to a loud level.
		v.level = v.level > v.release ? v.level - v.release : 0;
		*v.amplitude = ((v.level & 0xF0) | (v.level >> 4)) & v.amplitudeMask;
		++_updateCount;
	}
}

// With attack 144 the level goes 144, then 255 as 288 is over the maximum. Decay 6 towards sustain
// 128 steps down to 129 and then lands on 128 exactly, where it stays unless tremolo moves it.
void Player_V2CMS::processEnvelope(CmsVoice &v, byte octaveMask) {
	++_updateCount;
	switch (v.state) {
		case 0:
			if (v.level + v.attack > v.maxLevel) {
				v.level = v.maxLevel;
				v.state = 1;
			} else {
				v.level += v.attack;
			}
			break;
		case 1:
			if (v.level - v.decay > v.sustain) {
				v.level -= v.decay;
			} else {
				v.level = v.sustain;
				v.state = 2;
			}
			break;
		case 2:
			if (v.tremoloOn) {
				const int16 level = (int16)(v.level + v.tremoloStep);
				v.level = level > 255 ? 255 : level < 0 ? 1 : (byte)level;
				if (--v.tremoloCounter == 0) {
					v.tremoloStep = (int8)-v.tremoloStep;
					// The first swing lasts one period and later ones two, so the level moves
					// evenly to both sides of the sustain level.
					v.tremoloCounter = (v.tremoloPeriod * 2) & 0x1E;
				}
			}
			break;
		default:
			v.level = v.level > v.release ? v.level - v.release : 0;
			break;
	}
	updateVoiceRegisters(v, octaveMask);
}

void Player_V2CMS::updateVoiceRegisters(CmsVoice &v, byte octaveMask) {
	if (v.vibratoOn) {
		const int16 f = (int16)(*v.frequency + v.vibratoStep);
		// Carries between frequency and octave: 255 + 1 becomes 0 an octave up, 0 - 1 becomes 255
		// an octave down.
		v.octave += f >> 8;
		*v.frequency = (byte)(f & 0xFF);
		if (--v.vibratoCounter == 0) {
			v.vibratoStep = (int8)-v.vibratoStep;
			// Period 3 goes 3 steps up, then 6 down and 6 up, centred on the note.
			v.vibratoCounter = (v.vibratoPeriod * 2) & 0x1E;
		}
	}
	*v.amplitude = ((v.level & 0xF0) | (v.level >> 4)) & v.amplitudeMask;
	// Two voices share the octave byte, so the neighbour's nibble is kept.
	const byte octave = (byte)(v.octave & 7);
	if (octaveMask == 0x0F)
		*v.octaveByte = (byte)((*v.octaveByte & 0xF0) | octave);
	else
		*v.octaveByte = (byte)((*v.octaveByte & 0x0F) | (octave << 4));
}

void Player_V2CMS::sendMusicRegisters() {
	for (int c = 0; c < 2; ++c) {
		const byte *s = _shadow + 10 * c;
		for (int i = 0; i < 4; ++i)
			writeChip(c, i, s[i]);
		for (int i = 0; i < 4; ++i)
			writeChip(c, 8 + i, s[4 + i]);
		writeChip(c, 16, s[8]);
		writeChip(c, 17, s[9]);
		// Tones on and noise off for all voices, as effects leave other values in these two
		// registers of the first chip.
		writeChip(c, 20, 63);
		writeChip(c, 21, 0);
	}
}

// Channels 0 to 2 use voices 1 to 3, which leaves voice 0 to the noise of channel 3.
void Player_V2CMS::processChannels() {
	for (int i = 0; i < 3; ++i) {
		const SequencerChannel &ch = _channels[i];
		const int voice = i + 1;
		if (!ch.w[kTimeLeft]) {
			_sfxAmp[voice] = 0;
			continue;
		}
		// A period of 0 is played as a very long one, the lowest pitch.
		const uint f = ch.w[kOutputFrequency] ? ch.w[kOutputFrequency] : 0xFFC0;
		int octave = 7;
		byte frequency = 0xFF;
		for (int j = 2; j <= 7; ++j) {
			// Finds the octave by the highest set bit, which the shift brings to bit 8 and the
			// mask drops. The rest is inverted, as a longer period means a lower tone: 49024 falls
			// in octave 2, 49024 >> 7 = 383, low byte 127, frequency 128.
			if (f >= (0x8000u >> (j - 2))) {
				octave = j;
				frequency = (byte)(~(f >> (9 - j)) & 0xFF);
				break;
			}
		}
		_sfxFreq[voice] = frequency;
		if (voice == 1)
			_sfxOctave[0] = (byte)((_sfxOctave[0] & 0x0F) | (octave << 4));
		else if (voice == 2)
			_sfxOctave[1] = (byte)((_sfxOctave[1] & 0xF0) | octave);
		else
			_sfxOctave[1] = (byte)((_sfxOctave[1] & 0x0F) | (octave << 4));
		_sfxAmp[voice] = kEffectAmplitudes[ch.w[kVolume] >> 12];
	}
	byte noise = 3;
	const SequencerChannel &noiseChannel = _channels[3];
	if (noiseChannel.w[kTimeLeft]) {
		_sfxAmp[0] = kEffectAmplitudes[noiseChannel.w[kVolume] >> 12];
		if (noiseChannel.w[kOutputFrequency] & 0x4000) {
			noise = (byte)(noiseChannel.w[kOutputFrequency] & 0xFF);
		} else {
			// Noise setting 3 takes its clock from voice 0's tone generator, so that voice copies
			// the pitch of voice 3. This needs the loop above to have run first.
			_sfxFreq[0] = _sfxFreq[3];
			_sfxOctave[0] = (byte)((_sfxOctave[0] & 0xF0) | (_sfxOctave[1] >> 4));
		}
	} else {
		_sfxAmp[0] = 0;
	}
	for (int i = 0; i < 4; ++i)
		writeChip(0, i, _sfxAmp[i]);
	for (int i = 0; i < 4; ++i)
		writeChip(0, 8 + i, _sfxFreq[i]);
	writeChip(0, 0x10, _sfxOctave[0]);
	writeChip(0, 0x11, _sfxOctave[1]);
	// Voice 0 has its tone off and its noise on, the other voices the reverse.
	writeChip(0, 0x14, 0x3E);
	writeChip(0, 0x15, 0x01);
	writeChip(0, 0x16, noise);
}

} // namespace Quarn
