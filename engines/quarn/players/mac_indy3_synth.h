#ifndef ENGINES_QUARN_PLAYERS_MAC_INDY3_SYNTH_H
#define ENGINES_QUARN_PLAYERS_MAC_INDY3_SYNTH_H

// The two music synthesizers of the Macintosh Indiana Jones and the Last Crusade: four
// wave-table voices (high quality) and one square-wave voice fed from a queue of notes (low
// quality). Both produce 22254.5454 Hz samples and count time in frames of 370 samples, the
// Macintosh vertical-blank period.

#include "engines/quarn/players/mac_sound_driver.h"

#include <vector>

namespace Quarn {

class LegacyMusicDriver : public MacSoundDriver {
public:
	enum : uint8 { kStatusAccepting = 1, kStatusFed = 2, kStatusSkip = 4 };
	enum DataType { kDuration = 0, kChannelRate = 1, kChannelWaveform = 2, kSquareWaveTriplet = 3 };

	LegacyMusicDriver(Audio::Mixer::SoundType type, Common::Mutex &mutex, bool internal16Bit, int32 streamDivisor);
	virtual void start() = 0;
	virtual void stop() = 0;
	// kDuration (frames), kChannelRate (voice, period), kChannelWaveform (voice, bytes, length),
	// kSquareWaveTriplet (frequency value, amplitude).
	virtual void send(int dataType, ...) = 0;

	uint8 flags() const { return _status[0].flags; }
	void clearFlags(uint8 mask) { _status[0].flags &= (uint8)~mask; }

protected:
	const Audio::Mixer::SoundType _type;
};

class FourToneSynthDriver : public LegacyMusicDriver {
public:
	FourToneSynthDriver(Audio::Mixer::SoundType type, Common::Mutex &mutex, bool internal16Bit);
	void feed(int8 *dst, uint32 byteSize, Audio::Mixer::SoundType type, bool expandStereo) override;
	void start() override;
	void stop() override;
	void send(int dataType, ...) override;

	uint32 voiceRate(int v) const { return _voices[v].rate; }

private:
	void setWaveForm(uint8 chan, const byte *data, uint32 length);
	void setRate(uint8 chan, uint16 period);

	enum { kNumChan = 4 };
	struct Voice {
		uint32 rate = 0, phase = 0;
		std::vector<int8> wave;
	};
	Voice _voices[kNumChan];
	int _frameCount = 0;
	uint16 _duration = 0;
};

class SquareWaveSynthDriver : public LegacyMusicDriver {
public:
	struct Triplet {
		uint16 freq, amp, frames;
	};
	SquareWaveSynthDriver(Audio::Mixer::SoundType type, Common::Mutex &mutex, bool internal16Bit);
	void feed(int8 *dst, uint32 byteSize, Audio::Mixer::SoundType type, bool expandStereo) override;
	void start() override;
	void stop() override;
	void send(int dataType, ...) override;

	const std::vector<Triplet> &queue() const { return _tripletsQueue; }

private:
	void addTriplet(uint16 freq, uint16 amp);
	void takeTriplet();

	std::vector<Triplet> _tripletsQueue;
	uint16 _lastFreq = 0xFFFF, _lastAmp = 0xFFFF, _count = 1;
	uint16 _frameCount = 0;
	uint32 _inc = 0xFFFF;
	uint16 _framesLeft = 0;
	uint8 _amp = 0;
	uint32 _phase = 0;
};

// The wave every four-tone voice starts with.
extern const byte kIndy3DefaultWaveform[256];

} // namespace Quarn

#endif
