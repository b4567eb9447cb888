#ifndef AUDIO_SOFTSYNTH_OPL_DOSBOX_H
#define AUDIO_SOFTSYNTH_OPL_DOSBOX_H

#include "audio/fmopl.h"
#include "audio/softsynth/opl/resampler.h"
#include "audio/softsynth/opl/ymf262.h"

namespace OPL {
namespace DOSBox {

// The emulation core in the form the DOSBox-style wrapper drives: one YMF262 rendered at
// the output rate, with the OPL3 address rule of the second port.
class Emulator {
public:
	Emulator();

	// Renders at rate from now on.
	void setup(uint32 rate);
	// The register an address byte latches: port & 3 = 2 reaches the second set only in
	// OPL3 mode, or for register 0x05 (so OPL3 mode can be switched on).
	uint32 writeAddr(uint32 port, uint8 value) const;
	void writeReg(uint32 reg, uint8 value) { _chip.writeReg(reg, value); }
	bool isOpl3() const { return _chip.isOpl3(); }

	// n samples of the first set's nine channels.
	void generate(int32 *out, int n);
	// n frames of CHA (left) and CHB (right), all eighteen channels.
	void generateStereo(int32 *out, int n);

	const YMF262 &chip() const { return _chip; }

private:
	YMF262 _chip;
	LinearResampler _resampler;
};

// OPL2, dual OPL2 and OPL3 over one YMF262; the two OPL2s of a dual chip are its two register
// sets in OPL3 mode, the first on the left and the second on the right.
class OPL : public ::OPL::OPL, public Audio::EmulatedChip {
public:
	explicit OPL(Config::OplType type);
	~OPL() override;

	// Builds a fresh core and puts it in place under the mixer's lock; a failure keeps the
	// chip as it was.
	bool init() override;
	void reset() override;
	void write(int port, int value) override;
	void writeReg(int reg, int value) override;

	bool isStereo() const override { return _type != Config::kOpl2; }

protected:
	void generateSamples(int16 *buffer, int numSamples) override;

	// Registers 0x02-0x04 of one chip. Nothing reads the status, so they only keep these
	// writes away from the core.
	struct TimerRegisters {
		uint8 counter[2]; // 0x02, 0x03
		uint8 start;      // 0x04 bits 0-1
		uint8 mask;       // 0x04 bits 5-6
		uint8 overflow;
	};

	const Config::OplType _type;
	uint32 _rate;
	Emulator *_emulator;
	// One register number; for a dual OPL2 the first chip's latch in the low byte and the
	// second's in the high byte.
	uint16 _latch;
	TimerRegisters _timers[2];

private:
	void chipWrite(int chip, uint8 reg, uint8 value);
	void timerWrite(int chip, uint8 reg, uint8 value);
};

} // namespace DOSBox
} // namespace OPL

#endif
