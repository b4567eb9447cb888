#ifndef AUDIO_SOFTSYNTH_OPL_NUKED_H
#define AUDIO_SOFTSYNTH_OPL_NUKED_H

#include "audio/fmopl.h"
#include "audio/softsynth/opl/resampler.h"
#include "audio/softsynth/opl/ymf262.h"

namespace OPL {
namespace NUKED {

// The whole chip as the Nuked-style wrapper drives it, held inside its owner: a YMF262 at
// its native rate, a queue of pending register writes and the resampler to the output rate.
class ChipState {
public:
	// Pending writes, each due two native samples after the one before.
	static const int kQueueSize = 1024;
	static const int64 kWriteSpacing = 2;
	static const uint32 kNativeRate = 49716;

	ChipState();

	// The power-on state, the queue emptied, resampling to rate ((rate << 10) / 49716 output
	// units a native sample; 0 renders silence).
	void reset(uint32 rate);
	void writeImmediate(uint32 reg, uint8 value) { _chip.writeReg(reg & 0x1FF, value); }
	// Appended to the queue; when the queue is full its oldest write is applied at once.
	void writeQueued(uint32 reg, uint8 value);
	// Output frames of CHA-CHD, each clamped to 16 bits; CHA and CHB are stored, left and
	// right.
	void generateResampled(int16 *stereo, int frames);
	bool ready() const { return _resampler.ready(); }

	const YMF262 &chip() const { return _chip; }
	int pendingWrites() const { return _count; }

private:
	struct PendingWrite {
		uint16 reg;
		uint8 value;
		int64 due; // native sample
	};

	void applyOldest();
	// Native frames, with the writes that fall due among them.
	void renderNative(YMF262::Frame *frames, int count);

	YMF262 _chip;
	LinearResampler _resampler;
	PendingWrite _queue[kQueueSize];
	int _head, _count;
	int64 _samples; // native samples made
	int64 _lastDue;
};

// OPL2, dual OPL2 and OPL3, always stereo; register writes go through the chip's queue.
class OPL : public ::OPL::OPL, public Audio::EmulatedChip {
public:
	explicit OPL(Config::OplType type);
	~OPL() override;

	bool init() override;
	void reset() override;
	void write(int port, int value) override;
	// Queued as given, without latches or the dual-OPL2 rewrites.
	void writeReg(int reg, int value) override;

	bool isStereo() const override { return true; }

protected:
	void generateSamples(int16 *buffer, int numSamples) override;

	const Config::OplType _type;
	int32 _rate;
	ChipState _chip;
	// A register number in the first; for a dual OPL2 the first chip's and the second's.
	uint32 _address[2];

private:
	void chipWrite(int chip, uint8 reg, uint8 value);
};

} // namespace NUKED
} // namespace OPL

#endif
