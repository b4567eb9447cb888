#ifndef TEST_QUARN_SUPPORT_TOWNS_PLAYER_DOUBLE_H
#define TEST_QUARN_SUPPORT_TOWNS_PLAYER_DOUBLE_H

// An FM-Towns music player without a chip: it keeps what the engine set on it, plays nothing
// and answers what the test sets.
//   vm._musicEngine = vm._townsPlayer = new QuarnTest::TownsPlayerDouble("Player_Towns_v1");

#include "engines/quarn/players/player_towns.h"
#include "started_sounds.h"

namespace QuarnTest {

class TownsPlayerDouble : public Quarn::Player_Towns {
public:
	explicit TownsPlayerDouble(const char *name) : _name(name) {}

	const char *name() const override { return _name; }
	int getCdaVolume() override { return (_cdVolumeLeft + _cdVolumeRight + 1) >> 1; }
	void setVolumeCD(int left, int right) override {
		_cdVolumeLeft = left;
		_cdVolumeRight = right;
	}
	void setSoundVolume(int sound, int left, int right) override {
		if (sound > 0 && sound < kNumSoundOverrides) {
			_soundOverride[sound][0] = (byte)left;
			_soundOverride[sound][1] = (byte)right;
		}
	}
	void setSoundNote(int sound, int note) override {
		if (sound > 0 && sound < kNumSoundOverrides)
			_soundOverride[sound][2] = (byte)note;
	}
	void setMusicVolume(int vol) override { _musicVolume = vol; }
	void setSfxVolume(int vol) override { _sfxVolume = vol; }
	void startSound(int sound) override { _started.start(sound); }
	void stopSound(int sound) override { _started.stop(sound); }
	void stopAllSounds() override { _started.stopAll(); }
	int getSoundStatus(int sound) const override { return _started.has(sound) ? 1 : 0; }
	int getMusicTimer() override { return _musicTimer; }
	int getCurrentCdaSound() override { return _currentCdaSound; }
	int32 doCommand(int, int[]) override { return _commandResult; }

	// What the engine set; -1 until it sets it.
	int _musicVolume = -1, _sfxVolume = -1;
	// The CD volume pair, and each sound's volume pair and note.
	enum { kNumSoundOverrides = 256 };
	int _cdVolumeLeft = 0, _cdVolumeRight = 0;
	byte _soundOverride[kNumSoundOverrides][3] = {};
	// What the double answers.
	int _musicTimer = 0, _currentCdaSound = 0;
	int32 _commandResult = 0;

private:
	StartedSounds _started;
	const char *_name;
};

} // namespace QuarnTest

#endif
