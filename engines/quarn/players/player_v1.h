#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V1_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V1_H

// The PC speaker and PCjr sound of Maniac Mansion's first version: the square-wave stream of
// the version-2 player driven by a chunk interpreter in place of its sequencer. A sound is a
// list of 16-bit chunks, each a small program run at a tick rate the sound sets itself
// ("mplex": 1.193 MHz timer periods per tick).

#include "engines/quarn/players/player_v2.h"

namespace Quarn {

class Player_V1 : public Player_V2 {
public:
	enum { kMaxWordsPerChunk = 256 };

	struct VoiceV1 {
		int freq, volume;
		int cmdPtr; // offset of the track's next word; -1 none
		int timeLeft, envState, attack, decay, level, releaseStep, releasePeriod, releaseCounter;
	};

	Player_V1(QuarnEngine *vm, Audio::Mixer *mixer, bool pcjr);
	// The mixer's thread calls this player's overrides until the stream stops.
	~Player_V1() override { stopStream(); }

	const char *name() const override { return "Player_V1"; }
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getMusicTimer() override { return 0; }

	void nextTick() override;
	void clearChannel(int channel) override;
	void chainSound(int sound, const byte *data, uint32 size) override;

	const VoiceV1 &voice(int i) const { return _voices[i]; }
	int mplex() const { return _mplex; }
	int forcedLevel() const { return _forcedLevel; }

protected:
	void generateSpkSamples(int16 *data, uint len) override;
	void generatePCjrSamples(int16 *data, uint len) override;

private:
	// The offset of the priority byte; -1 when the sound is too short to have one.
	int priorityOffset(const byte *data, uint32 size) const;
	// The next word of the chunk stream; false (the sound ends) past the data.
	bool word(int &pos, int &value);
	void setMplex(int mplex);
	void parseChunk();
	void endSound();
	// The chunk breaks a rule of the data: the sound ends with a warning.
	void brokenChunk(const char *what);
	void nextSpeakerCmd();
	void nextPCjrCmd();
	void pcjrTrack(int channel);
	void fillForced(int16 *data, uint len);

	VoiceV1 _voices[4];
	int _chunkPtr = -1, _repeatPtr = -1;
	int _base = 0; // the priority byte: PCjr offsets count from it
	int _chunkType = 0;
	int _mplexStep;
	int _mplex = 3000;
	int _repeatCtr = 0;
	int _forcedLevel = 0;
	uint16 _randomState = 0;
	int *_valuePtr = nullptr;
	int _timeLeft = 0, _start = 0, _end = 0, _delta = 0;
	int *_valuePtr2 = nullptr;
	int _timeLeft2 = 0, _start2 = 0, _delta2 = 0, _track2 = -1;
};

} // namespace Quarn

#endif
