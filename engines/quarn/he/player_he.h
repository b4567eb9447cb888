#ifndef ENGINES_QUARN_HE_PLAYER_HE_H
#define ENGINES_QUARN_HE_PLAYER_HE_H

// The AdLib music of the DOS HE games: each music sound holds an XMIDI file, which an XMIDI
// parser plays into this player; the player scales channel volumes by the music volume and
// passes every message on to a Miles-style AdLib driver, whose instruments come from the bank
// inside the game's "drv" container.

#include "audio/mididrv.h"
#include "common/mutex.h"
#include "engines/quarn/sound/sound.h"

class MidiParser;

namespace Quarn {

class QuarnEngine;

class Player_HE : public MusicEngine, public MidiDriver {
public:
	// midi: the driver to play into instead of the AdLib one (owned); the bank is read either way.
	explicit Player_HE(QuarnEngine *vm, MidiDriver *midi = nullptr);
	~Player_HE() override;

	const char *name() const override { return "Player_HE"; }
	void setMusicVolume(int vol) override;
	void startSound(int sound) override { startSoundWithTrackID(sound, 0); }
	void startSoundWithTrackID(int sound, int track) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override;

	int open() override;
	bool isOpen() const override;
	void close() override;
	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override;
	uint32 getBaseTempo() override;
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }
	void send(uint32 b) override;

	// The bank's bytes, as read from the container.
	const byte *bank() const { return _bank; }
	uint32 bankSize() const { return _bankSize; }

private:
	void loadAdLibBank();
	static void onTimer(void *data);
	// Stops and destroys the parser; under the mutex.
	void dropParser();

	QuarnEngine *_vm;
	MidiParser *_parser = nullptr;
	MidiDriver *_midi = nullptr;
	mutable Common::Mutex _mutex;
	byte *_bank = nullptr;
	uint32 _bankSize = 0;
	int _currentSound = -1;
	// The parser plays from the pinned resource, so that no expiry frees it under the audio thread.
	const byte *_pinned = nullptr;
	int _musicVolume = 256;
	byte _channelVolume[16];
};

} // namespace Quarn

#endif
