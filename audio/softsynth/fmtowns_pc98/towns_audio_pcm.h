#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_AUDIO_PCM_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_AUDIO_PCM_H

#include "audio/softsynth/fmtowns_pc98/pcm_common.h"

#include <vector>

// A wave of the chip's wave memory, or of a sound effect handed in directly.
struct TownsAudio_WaveTable {
	// Bytes of the header that precedes a wave's samples.
	static const uint32 kHeaderSize = 32;

	void clear();
	// The header fields of a wave block (at least kHeaderSize bytes).
	void readHeader(const uint8 *buffer);
	// Sign-magnitude sample bytes to signed samples.
	void readData(const uint8 *buffer, uint32 size);
	// The loop lies within the samples.
	bool loopFits() const { return loopStart <= size && loopLen <= size - loopStart; }

	char name[9] = {};
	int32 id = -1;
	uint32 size = 0;
	uint32 loopStart = 0;
	uint32 loopLen = 0;
	uint16 rate = 0;
	uint16 rateOffs = 0;
	uint16 baseNote = 0;
	std::vector<int8> data;
};

// One of the FM-Towns chip's eight PCM channels: notes through a PCM instrument with a
// software envelope that timer B advances, or sound effects on the reserved top channels.
class TownsAudio_PCMChannel : public PCMChannel_Base {
public:
	TownsAudio_PCMChannel() { resetChannel(); }

	void resetChannel() override;
	bool isSounding() const override { return _keyActive || _effectActive; }
	void stopSample() override { _keyActive = _effectActive = false; }

	// A note on a wave of the instrument: the split's envelope record (bytes 64 + 8k) and
	// the wave.
	void keyOn(uint8 note, uint8 velo, const uint8 *envelope, const TownsAudio_WaveTable &wave);
	void keyOff() { envRelease(); }
	// A sound effect: its wave, whose samples the channel keeps.
	void playEffect(uint8 note, uint8 velo, TownsAudio_WaveTable &&wave);
	void stop();

	void updateEnvelopeGenerator();
	void setLevel(uint8 level);
	void setPitch(int32 pitch);
	void setBalance(uint8 pan);
	// Entering the reserve ends a note; leaving it ends an effect.
	void enterReserve() { _keyPressed = _keyActive = false; }
	void leaveReserve() { _effectActive = false; }
	void setReserved(bool reserved) { _reserved = reserved; }
	void setInstrument(const uint8 *instrument) { _instrument = instrument; }
	// Drops samples that are about to go away.
	void forgetData(const int8 *data);

	bool reserved() const { return _reserved; }
	bool keyPressed() const { return _keyPressed; }
	bool effectActive() const { return _effectActive; }
	const uint8 *instrument() const { return _instrument; }
	int envelopeState() const { return _envState; }
	int16 envelopeLevel() const { return _envCurrentLevel; }

	static uint16 noteStep(uint8 note, const TownsAudio_WaveTable &wave);

private:
	enum EnvState { kEnvReady = 0, kEnvAttacking = 1, kEnvDecaying = 2, kEnvSustaining = 3, kEnvReleasing = 4 };

	void setupSample(const TownsAudio_WaveTable &wave, uint8 note, bool stepLimit);
	void setVelocity(uint8 velo);
	void envAttack();
	void envDecay();
	void envSustain();
	void envRelease();
	void applyStep(bool stepLimit);

	bool _keyPressed = false;
	bool _reserved = false;
	bool _keyActive = false;
	bool _effectActive = false;
	const uint8 *_instrument = nullptr;
	TownsAudio_WaveTable _effect;

	uint8 _note = 0;
	uint8 _velo = 0;
	uint8 _level = 0;
	uint16 _stepNote = 0x4000;
	uint16 _stepPitch = 0x4000;

	uint8 _envTotalLevel = 0, _envAttackRate = 0, _envDecayRate = 0, _envSustainLevel = 0, _envSustainRate = 0,
	      _envReleaseRate = 0;
	int16 _envStep = 0;
	int16 _envCurrentLevel = 0;
	int _envState = kEnvReady;
};

#endif
