#ifndef ENGINES_QUARN_PLAYERS_PLAYER_TOWNS_H
#define ENGINES_QUARN_PLAYERS_PLAYER_TOWNS_H

// The FM-Towns releases' sound: PCM effects on the chip's eight PCM channels, Euphony music on
// its FM part and CD tracks (Player_Towns_v1, the games without interactive music), or the
// interactive music system with "TOWS" and "SBL " effects beside it (Player_Towns_v2). The
// engine reaches them through _townsPlayer, which is also its music engine; the sound pass
// hands them the script's music commands.

#include "engines/quarn/sound/sound.h"

#include <memory>
#include <vector>

namespace Audio {
class Mixer;
} // namespace Audio

class TownsAudioInterface;
class EuphonyPlayer;

namespace Quarn {

class QuarnEngine;
class IMuse;

class Player_Towns : public MusicEngine {
public:
	struct PcmSlot {
		uint16 index = 0; // the sound; 0 free, 0xFFFF a converted "SBL " sample
		uint16 chunk = 0;
		byte note = 0, velocity = 0, pan = 0, paused = 0, looping = 0;
		uint32 priority = 0;
	};

	~Player_Towns() override;
	Player_Towns(const Player_Towns &) = delete;
	Player_Towns &operator=(const Player_Towns &) = delete;

	void setSfxVolume(int vol) override;
	void restoreAfterLoad() override;

	// The chip must start: the engine ends the run when it does not.
	virtual bool init() { return true; }
	virtual int32 doCommand(int /*numargs*/, int /*args*/[]) { return 0; }
	virtual int getCurrentCdaSound() { return 0; }
	// The rounded-up average of the CD volume pair.
	virtual int getCdaVolume() { return 0; }
	virtual void setVolumeCD(int /*left*/, int /*right*/) {}
	// A sound's volume pair and note for its next start; sounds outside the table are ignored.
	virtual void setSoundVolume(int /*sound*/, int /*left*/, int /*right*/) {}
	virtual void setSoundNote(int /*sound*/, int /*note*/) {}

	// Slots 1 to 8 drive PCM channels 64 to 71.
	const PcmSlot &pcmSlot(int n) const { return _pcmCurrentSound[n]; }
	// A sound's three override bytes; null outside the table.
	const byte *soundOverride(int sound) const;

protected:
	// No chip: a player that only keeps what it is told.
	Player_Towns();
	Player_Towns(QuarnEngine *vm, Audio::Mixer *mixer, bool v2, int numOverrides);

	// One sound resource with its header H at hOffset; every read is checked against size.
	struct TownsSound {
		const byte *ptr = nullptr;
		uint32 size = 0, h = 0;
		bool has(uint32 offset, uint32 length) const {
			return h <= size && offset <= size - h && length <= size - h - offset;
		}
		byte at(uint32 offset) const { return has(offset, 1) ? ptr[h + offset] : 0; }
	};
	// The resource of the sound, its header at hOffset; false (nothing set) when it is missing
	// or too short for its header.
	bool soundOf(int sound, uint32 hOffset, uint32 headerLength, TownsSound &out) const;
	// Each chunk's offset from the header, false with a warning when one lies past the end.
	bool pcmChunks(int sound, const TownsSound &snd, int count, std::vector<uint32> &offsets) const;
	void damaged(int sound, const char *what) const;

	int allocatePcmChannel(int sound, int chunk, uint32 priority);
	void playPcmTrack(int sound, const TownsSound &snd, int velocity, int pan, int note, uint32 priority);
	// Stops and frees every slot of the sound; 0 stops them all.
	void stopPcmTrack(int sound);
	int getSoundStatusPcm(int sound) const;
	// Frees the slots whose effect has ended, then syncs the nine records.
	void syncPcmSlots(Common::Serializer &s);
	// Stops a slot's sound the way a new effect that needs its slot does.
	void stopSlotSound(int slot);

	PcmSlot _pcmCurrentSound[9];
	byte _unkFlags = 0x33; // the chip's output routing for effects
	std::unique_ptr<TownsAudioInterface> _intf;
	QuarnEngine *_vm = nullptr;
	int _numSoundMax = 0;
	bool _v2 = false;
	std::vector<byte> _soundOverride; // 3 bytes a sound
};

class Player_Towns_v1 : public Player_Towns {
public:
	Player_Towns_v1(QuarnEngine *vm, Audio::Mixer *mixer);
	~Player_Towns_v1() override;

	const char *name() const override { return "Player_Towns_v1"; }
	bool init() override;
	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int32 doCommand(int numargs, int args[]) override;
	int getCurrentCdaSound() override { return _cdaCurrentSound; }
	int getCdaVolume() override { return (_cdaVolLeft + _cdaVolRight + 1) >> 1; }
	void setVolumeCD(int left, int right) override;
	void setSoundVolume(int sound, int left, int right) override;
	void setSoundNote(int sound, int note) override;
	void saveLoadWithSerializer(Common::Serializer &s) override;
	void restoreAfterLoad() override;

	int euphonySound() const { return _eupCurrentSound; }
	EuphonyPlayer *euphony() { return _player.get(); }

private:
	uint32 headerOffset() const;
	void playEuphonyTrack(int sound, const TownsSound &snd);
	void playCdaTrack(int sound, const TownsSound &snd, bool skipTrackVelo);
	void setSoundParams(int sound, int velo, int pan, int note);
	void stopLoopingSound(int sound);
	void restartLoopingSounds();
	bool euphonyPlays() const;

	byte _cdaVolLeft = 0, _cdaVolRight = 0;
	byte _eupCurrentSound = 0, _eupLooping = 0, _eupVolLeft = 0, _eupVolRight = 0;
	byte _cdaCurrentSound = 0, _cdaNumLoops = 0, _cdaForceRestart = 0;
	byte _cdaCurrentSoundTemp = 0, _cdaNumLoopsTemp = 0;
	// The Euphony player reads the track while it plays: it keeps its own copy.
	std::vector<byte> _eupTrack;
	std::unique_ptr<EuphonyPlayer> _player;
};

class Player_Towns_v2 : public Player_Towns {
public:
	// imuse: the music engine behind the player; deleted with it when disposeIMuse is set.
	Player_Towns_v2(QuarnEngine *vm, Audio::Mixer *mixer, IMuse *imuse, bool disposeIMuse);
	~Player_Towns_v2() override;

	const char *name() const override { return "Player_Towns_v2"; }
	bool init() override;
	void setMusicVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int32 doCommand(int numargs, int args[]) override;
	void saveLoadWithSerializer(Common::Serializer &s) override;

	IMuse *imuse() const { return _imuse; }

private:
	// The kind byte of the sound's record; 0 outside the table.
	byte kindOf(int sound) const;
	// Whether the sound is a "TOWS" effect, marking it so on first sight.
	bool isTowsSound(int sound);
	void playVocTrack(int sound, const byte *ptr, uint32 size);

	std::vector<byte> _sblData;
	IMuse *_imuse;
	bool _imuseDispose;
};

} // namespace Quarn

#endif
