#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V2A_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V2A_H

// The Amiga sound of the version-2 games (Maniac Mansion, Zak McKracken). Their sound resources
// hold Amiga samples whose use the data does not describe: each known resource is recognised
// by the CRC-32 of its payload and played by a sound object of the kind and with the
// parameters its row gives. Up to eight sounds play at once, all mixed by one Player_MOD whose
// update callback is the player's clock.

#include "engines/quarn/sound/sound.h"

namespace Audio {
class Mixer;
}

namespace Quarn {

class Player_MOD;
class QuarnEngine;

// One playing sound resource.
class V2A_Sound {
public:
	virtual ~V2A_Sound() {}
	// data holds size bytes, which the player has checked to hold every sample of the row.
	virtual void start(Player_MOD *mod, int id, const byte *data, uint32 size) = 0;
	// Once a tick; false when the sound has ended.
	virtual bool update() = 0;
	virtual void stop() = 0;
};

class Player_V2A : public MusicEngine {
public:
	enum { V2A_MAXSLOTS = 8 };

	Player_V2A(QuarnEngine *vm, Audio::Mixer *mixer);
	~Player_V2A() override;

	const char *name() const override { return "Player_V2A"; }

	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override { return 0; }

	// The CRC-32 of zlib over len bytes.
	uint32 crc(const byte *data, uint32 len) const;
	Player_MOD *mod() { return _mod; }

private:
	struct Slot {
		int id;
		V2A_Sound *sound;
	};
	static void updateProc(void *param);
	void updateSound();
	// Both with the mixer object's lock held.
	void stopSlotsOf(int sound);
	void freeSlot(Slot &slot);

	QuarnEngine *_vm;
	Player_MOD *_mod;
	Slot _slot[V2A_MAXSLOTS];
	uint32 _crcTable[256];
};

// The recognition table: the kind and parameters of each known resource, and the bytes from the
// resource's start that the row's samples need; null for an unknown key.
V2A_Sound *makeV2ASound(uint32 crc, uint32 &extent);

} // namespace Quarn

#endif
