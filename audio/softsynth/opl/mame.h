#ifndef AUDIO_SOFTSYNTH_OPL_MAME_H
#define AUDIO_SOFTSYNTH_OPL_MAME_H

#include "audio/fmopl.h"
#include "audio/softsynth/opl/resampler.h"
#include "audio/softsynth/opl/ymf262.h"
#include "common/random.h"

#include <cstddef>

namespace OPL {
namespace MAME {

// The resolution of the envelope tables, set before every creation: the envelope curve has
// that many entries of that many bits.
void setTableParameters(int envelopeBits, int envelopeEntries);
// The tables every chip shares, counted: the first chip allocates them, the last frees them.
int tableUsers();
// Where the tables' memory comes from (malloc by default); a test makes it fail.
void setTableAllocator(void *(*allocate)(size_t));

// The rhythm section's noise, from the program's random source.
class RandomNoise : public YMF262::NoiseSource {
public:
	RandomNoise() : _random("mame") {}
	uint32 nextBit() override { return _random.getRandomBit(); }

private:
	Common::RandomSource _random;
};

// One emulated YM3812 at an input clock, rendered at the output rate: a YMF262 that never
// leaves OPL2 mode, on the shared tables.
class YM3812 {
public:
	// Null when the chip or one of the tables can not be allocated.
	static YM3812 *create(uint32 clock, uint32 rate);
	static void destroy(YM3812 *chip);

	void writePort(int port, uint8 value);
	// Only the low eight bits of the number count.
	void writeReg(uint32 reg, uint8 value) { _chip.writeReg(reg & 0xFF, value); }
	void reset();
	// n mono samples, clamped.
	void update(int16 *buffer, int n);

	const YMF262 &chip() const { return _chip; }

private:
	YM3812(const YMF262::Tables &tables, uint32 clock, uint32 rate);

	RandomNoise _noise;
	YMF262 _chip;
	LinearResampler _resampler;
	uint8 _address;
};

// A single OPL2, mono.
class OPL : public ::OPL::OPL, public Audio::EmulatedChip {
public:
	OPL();
	~OPL() override;

	// A second call stops the chip's mixer channel first: start it again after.
	bool init() override;
	// Clears the core's registers and operators; the stream and the callbacks go on.
	void reset() override;
	// Port bits 1 and 3 are ignored: one chip, one register set.
	void write(int port, int value) override;
	void writeReg(int reg, int value) override;

	bool isStereo() const override { return false; }

protected:
	void generateSamples(int16 *buffer, int numSamples) override;

	YM3812 *_core;
};

} // namespace MAME
} // namespace OPL

#endif
