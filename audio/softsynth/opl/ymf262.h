#ifndef AUDIO_SOFTSYNTH_OPL_YMF262_H
#define AUDIO_SOFTSYNTH_OPL_YMF262_H

#include "common/types.h"

namespace OPL {

// The Yamaha YMF262 (OPL3), stepped one sample of its native rate at a time (14.31818 MHz /
// 288, about 49716 Hz). Until bit 0 of register 0x105 (NEW) is set it behaves as a YM3812
// (OPL2): waves 0-3 only with WSE, no 4-operator voices, every channel on both sides.
// Register numbers 0x000-0x0FF are the first set, 0x100-0x1FF the second; anything else
// written is ignored, so no register sequence reaches outside the chip's state.
class YMF262 {
public:
	static const uint32 kMasterClock = 14318180;
	static const uint32 kClockDivider = 288;
	static const int kNumChannels = 18;
	static const int kNumSlots = 36;
	// Entries of the envelope curve: attenuations at and beyond it are silent. The table
	// holds silence up to the most a slot can reach (the loudest wave entry 0xFFF plus 537
	// envelope units of eight), so the renderer never clamps.
	static const int kCurveEntries = 4096;
	static const int kCurveSize = 8448;
	// The samples render works on at once.
	static const int kMaxBlock = 256;

	// The rhythm section's noise; the chip's own is a 23-bit shift register.
	class NoiseSource {
	public:
		virtual ~NoiseSource() {}
		virtual uint32 nextBit() = 0;
	};

	// The chip's ROMs: the quarter-wave log-sine (256 entries, attenuation in 1/256 of a
	// factor 2) and the envelope curve (kCurveEntries entries: log attenuation to 12-bit
	// amplitude, kCurveSize with its silence); and the eight waves read from the log-sine, a whole cycle of 1024 phases
	// each (kWaveEntries in all): the log attenuation in bits 0-11 (0xFFF where the wave is
	// silent) and the sign in bit 15.
	static const int kWaveEntries = 8 * 1024;
	struct Tables {
		const uint16 *logSin;
		const uint16 *waves;
		const uint16 *envelopeCurve;
	};
	static void fillLogSin(uint16 *table);
	static void fillWaves(uint16 *table, const uint16 *logSin);
	static void fillEnvelopeCurve(uint16 *table);
	// Built once for the process on the first call; every later call returns at once.
	static const Tables &sharedTables();

	// One native sample: the first register set's nine channels unrouted (an OPL2's DAC),
	// and the four outputs CHA-CHD of all eighteen. Not clamped.
	struct Frame {
		int32 mono;
		int32 out[4];
	};

	// The noise source, when given, is borrowed and outlives the chip.
	explicit YMF262(const Tables &tables, NoiseSource *noise = nullptr);

	// The power-on state: every register 0, every operator silent.
	void reset();
	void writeReg(uint32 reg, uint8 value);
	// The last value written to a register (0 for numbers outside the chip).
	uint8 readShadow(uint32 reg) const { return reg < 0x200 ? _regs[reg] : 0; }
	bool isOpl3() const { return _new; }

	void clock(Frame &frame);
	// n samples at once, the same as n clocks.
	void render(Frame *frames, int n);

	// The channels clock renders: the first set's nine until anything reaches the second.
	int channelsInUse() const { return _channelsInUse; }

private:
	enum EnvelopeState : uint8 { kAttack, kDecay, kSustain, kRelease };

	struct Slot {
		// 0x20: AM, VIB, EGT, KSR, MULT
		bool am, vib, egt, ksr;
		uint8 multx2; // the multiple times two (MULT 0 is a half)
		// 0x40: KSL, TL
		uint8 ksl, tl;
		// 0x60, 0x80: attack, decay, sustain level, release
		uint8 ar, dr, sl, rr;
		uint8 waveSelect; // 0xE0, as written

		uint8 channel; // the channel whose frequency and key drive the slot
		uint8 keys;    // bit 0: the channel's KEY-ON, bit 1: the rhythm register's
		EnvelopeState state;
		uint8 rate;         // the effective rate of the state, 0-63
		uint16 level;       // envelope attenuation, 0 (loud) to 511 (silent), 0.1875 dB each
		uint16 baseAtten;   // TL and KSL in envelope units
		uint16 atten;       // level and baseAtten, at most 511
		uint16 sustain;     // SL in envelope units
		uint32 phase;       // 2^21 a cycle
		uint32 step;        // phase increment without vibrato
		int32 out[2];       // the last two outputs, for feedback
		const uint16 *wave; // the cycle of the wave that sounds
		uint32 amMask;      // all ones with AM, else 0

		// The envelope steps on the samples whose count has none of egMask's bits, by
		// the rate pattern's step shifted left by egIncShift.
		uint32 egMask;
		uint8 egShift, egIncShift;
	};

	// How clock renders a channel.
	enum ChannelKind : uint8 { kTwoOp, kFourOp, kPartner, kBassDrum, kHatSnare, kTomCymbal };

	struct Channel {
		uint16 fnum;    // 10 bits
		uint8 block;    // 3 bits
		bool keyOn;     // KEY-ON of 0xB0
		uint8 fb;       // feedback, 0-7
		bool cnt;       // connection: additive when set
		uint8 route;    // CHA-CHD in bits 0-3
		uint8 outRoute; // where the channel sounds: route in OPL3 mode, else CHA and CHB
		uint8 slot[2];
	};

	void writeSlotReg(int slot, uint8 base, uint8 value);
	void writeChannelReg(int channel, uint8 base, uint8 value);
	void writeRhythm(uint8 value);
	void updateSlotFrequency(Slot &slot);
	void updateEnvelopeRate(Slot &slot);
	void updateWaves();
	void updateKinds();
	void updateRoutes();
	static void setLevel(Slot &slot, uint32 level);
	static void setRate(Slot &slot, uint32 rate);
	void setKeys(Slot &slot, uint8 keys);
	void setChannelKey(int channel);
	void updatePairs();
	void stepEnvelope(Slot &slot, uint32 counter);
	void stepEnvelopeDue(Slot &slot, uint32 counter);
	static int32 slotOutput(const Slot &slot, uint32 phase10, uint32 tremolo, const uint16 *curve);
	// The slot's phase for this sample (with vibrato), advancing it.
	uint32 advancePhase(Slot &slot, uint32 vibratoPos);
	uint32 vibratoStep(const Slot &slot, uint32 vibratoPos) const;

	// Where a channel's output goes, as masks of all ones or none.
	struct Route {
		int32 mono, out[4];
		void add(Frame &f, int32 sample) const {
			f.mono += sample & mono;
			for (int k = 0; k < 4; ++k)
				f.out[k] += sample & out[k];
		}
	};
	Route routeOf(int channel) const;

	// What every channel of a block shares, sample by sample.
	struct Modulation {
		uint8 tremolo[kMaxBlock], vibrato[kMaxBlock], noise[kMaxBlock];
		const uint16 *curve; // the envelope curve every slot's output reads
		uint32 counter0;     // the envelope counter at the block's first sample
	};
	struct TwoOp;
	// The tremolo, vibrato and noise of the next n samples, advancing them.
	void stepModulation(Modulation &m, int n);
	static int32 feedbackOf(const Slot &s, const Channel &ch);
	// Each adds a channel's (or the rhythm's) n samples to frames.
	void renderFourOp(int c, Frame *frames, int n, const Modulation &m);
	void renderBassDrum(int c, Frame *frames, int n, const Modulation &m);
	void renderHatSnare(int c, Frame *frames, int n, const Modulation &m);
	void renderTwoOps(const int *channels, int count, Frame *frames, int n, const Modulation &m);
	int effectiveWave(const Slot &slot) const;
	bool isPairFirst(int channel) const;
	bool isPairSecond(int channel) const;

	const Tables &_tables;
	NoiseSource *_noise;
	uint32 _lfsr; // the chip's own noise, when no source is given

	uint8 _regs[0x200];
	Slot _slots[kNumSlots];
	Channel _channels[kNumChannels];

	bool _new;       // 0x105 bit 0: OPL3 mode
	bool _wse;       // 0x01 bit 5: waves 1-3 on an OPL2
	bool _nts;       // 0x08 bit 6: key scale from F-number bit 8 instead of 9
	bool _dam, _dvb; // 0xBD: deep tremolo, deep vibrato
	bool _rhythm;    // 0xBD bit 5
	uint8 _connect4; // 0x104: the six 4-operator pairs
	ChannelKind _kind[kNumChannels];
	int _channelsInUse;
	uint32 _tremoloTick, _tremoloPos; // 64 samples a position, 210 positions
	uint32 _egCounter;                // counts samples for the envelope rates
	uint32 _lfoCounter;
};

// A write to one of the two OPL2s (chip 0 or 1) that a YMF262 in OPL3 mode plays as its two
// register sets: false when it is dropped (register 0x05: OPL3 mode stays on), else the value
// as the YMF262 takes it: the four OPL2 waves in 0xE0-0xE8, and the connection registers
// routed to the chip's side (chip 0 to CHA and CHC, the left; chip 1 to CHB and CHD).
inline bool dualOpl2Value(int chip, uint8 reg, uint8 &value) {
	if (reg == 0x05)
		return false;
	if (reg >= 0xE0 && reg <= 0xE8)
		value &= 3;
	if (reg >= 0xC0 && reg <= 0xC8)
		value = (uint8)((value & 0x0F) | (chip ? 0xA0 : 0x50));
	return true;
}

// An output sample narrowed to 16 bits, saturating.
inline int16 clampSample(int32 sample) {
	return (int16)(sample > 32767 ? 32767 : sample < -32768 ? -32768 : sample);
}

} // namespace OPL

#endif
