#ifndef ENGINES_QUARN_PLAYERS_PLAYER_NES_H
#define ENGINES_QUARN_PLAYERS_PLAYER_NES_H

// The NES Maniac Mansion's effects and music on an emulation of the console's sound unit. Two
// effect slots and one song are sequenced in frames of a sixtieth of a second counted in output
// samples; the song drives the four channels through a small table of note states.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "engines/quarn/players/nes_sound_unit.h"
#include "engines/quarn/sound/sound.h"

#include <vector>

namespace Quarn {

class QuarnEngine;

struct NesSoundSlot {
	int framesLeft = 0; // 0: idle, not advanced
	int id = -1;        // -1: free
	int priority = 0;
	// The slot's own copy of the stream, so the audio thread never reaches the resources.
	std::vector<byte> bytes;
	int dataStart = 0; // where the stream's offsets count from
	int offset = 0;
};

struct NesMusicChannel {
	int state = 255; // 0..27; anything else is idle
	int frameDelay = 0;
	int note = 0;
	int volume = 0;
	int volumeStep = 0;
	int flags = 0; // written with the volume into register 0
	int restartState = 0;
};

class Player_NES : public Audio::AudioStream, public MusicEngine {
public:
	static const int kChirpRecords = 4, kChirpRecordSize = 6;
	static const int kNotePeriods[64];

	Player_NES(QuarnEngine *vm, Audio::Mixer *mixer);
	~Player_NES() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return false; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return false; }

	const char *name() const override { return "Player_NES"; }
	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;

	// A title-screen chirp: four records of a register group's command byte, its four values
	// and the frames to wait after it. The last values keep sounding after the chirp.
	void startTitleChirp(const byte *records);

	int samplesPerFrame() const { return _samplesPerFrame; }
	// For tests, read on the thread that renders or with it stopped.
	const NesSoundUnit &soundUnit() const { return _unit; }
	const NesSoundSlot &slot(int k) const { return _slots[k]; }
	const NesMusicChannel &musicChannel(int k) const { return _channels[k]; }

private:
	void silence() { _unit.write(21, 0); }
	void enableChannel(int c) { _unit.write(21, _unit.status() | (1 << c)); }
	void freeSlot(NesSoundSlot &s);
	bool lowerSlotBusy(int k) const;
	void runFrame();
	void effectFrame(int k);
	void musicFrame();
	void readMusicStream();
	void runState(int c, NesMusicChannel &ch);
	void writePeriod(int c, int note);
	// Locks the resources the slots play and lets go of those they no longer do.
	void holdResources() const;

	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	Audio::SoundHandle _handle;
	int _rate;
	int _samplesPerFrame;
	int _sampleCount = 0;
	int _volume = 255;
	NesSoundUnit _unit;
	NesSoundSlot _slots[3];
	bool _chirpHold = false;
	bool _effectOutput = false;
	bool _effectOutputBefore = false;
	NesMusicChannel _channels[4];
	// The current song's tables, offsets into the music slot's bytes.
	int _entries = 0;
	int _instrumentList = 0, _noteList = 0;
	// Engine thread only: the sound each slot holds locked, 0 for none.
	mutable int _held[3] = {0, 0, 0};
};

} // namespace Quarn

#endif
