#ifndef ENGINES_QUARN_PLAYERS_MAC_INDY3_H
#define ENGINES_QUARN_PLAYERS_MAC_INDY3_H

// The whole sound of the Macintosh Indiana Jones and the Last Crusade: sampled effects on one
// channel of the low-level driver, and songs, byte-code programs of four channels, through one
// of two synthesizers chosen by the quality setting. At most one song or one effect is active:
// a song stops an effect, and effects are refused while a song plays.

#include "audio/mixer.h"
#include "common/func.h"
#include "common/serializer.h"
#include "engines/quarn/players/mac_audio_stream.h"
#include "engines/quarn/players/mac_indy3_synth.h"
#include "engines/quarn/players/mac_sound_driver.h"
#include "engines/quarn/sound/audio_thread.h"

#include <memory>
#include <vector>

namespace Quarn {

class QuarnEngine;

class Indy3MacSnd : public VblTaskClientDriver, protected AudioThreadUser {
public:
	enum { kNumSoundIds = 86, kNumMusicChannels = 8, kNumSongChannels = 4 };
	enum { kQualityAuto = 0, kQualityLowest = 1, kQualityHighest = 9 };

	// The one engine of the process, made when none exists.
	static std::shared_ptr<Indy3MacSnd> open(QuarnEngine *vm, Audio::Mixer *mixer);
	~Indy3MacSnd() override;

	void setMusicVolume(int vol);
	void setSfxVolume(int vol);
	void startSound(int id);
	void stopSound(int id);
	void stopAllSounds();
	int getMusicTimer();
	int getSoundStatus(int id) const;
	void setQuality(int qual);
	void saveLoadWithSerializer(Common::Serializer &ser);
	void restoreAfterLoad();
	void toggleMusic(bool enable);
	void toggleSoundEffects(bool enable);

	void onVblTick() override;
	void generateData(int8 *dst, uint32 len, Audio::Mixer::SoundType type, bool expandStereo) const override;
	const MacSoundDriver::Status &getDriverStatus(Audio::Mixer::SoundType type) const override;

	// One of the eight byte-code channels of a song.
	class MusicChannel {
	public:
		explicit MusicChannel(Indy3MacSnd *player) : _player(player) { clear(); }
		void start(const std::shared_ptr<const std::vector<byte>> &data, uint16 offset, bool hq);
		void clear();
		void nextTick();
		uint16 getRate() const { return (_vars[0] && _vars[5]) ? _vars[4] : 0; }
		uint16 var(int n) const { return _vars[n]; }

	private:
		void parseNext();
		void noteOn(uint16 duration, uint8 note);
		void ended();
		bool checkVar(int n);
		void clearVars();
		// What the clear command empties: all but the countdown, the tempo, the release
		// countdown and the unused variables.
		void clearVars1();
		byte readByte(uint32 &p) const;
		uint16 readWord(uint32 &p) const;
		// The song's control commands; false ends the step.
		bool runCommand(byte c, uint32 &p);

		Indy3MacSnd *_player;
		uint16 _vars[24];
		std::shared_ptr<const std::vector<byte>> _data;
		uint16 _resSize = 0;
		bool _hq = false;
	};

	// For tests.
	bool isHiQualityInUse() const { return _hiQuality; }
	int currentSong() const { return _curSong; }
	const MusicChannel &musicChannel(int i) const { return *_musicChannels[i]; }
	LegacyMusicDriver *synth() const { return _mdrv; }
	MacPlayerAudioStream *stream() const { return _macstr.get(); }

private:
	friend std::shared_ptr<Indy3MacSnd> openMacSoundEngine<Indy3MacSnd>(std::weak_ptr<Indy3MacSnd> &, QuarnEngine *,
	                                                                    Audio::Mixer *, const char *);
	Indy3MacSnd(QuarnEngine *vm, Audio::Mixer *mixer);
	bool startDevices(uint32 outputRate, uint32 pcmDeviceRate, uint32 feedBufferSize, bool enableInterpolation,
	                  bool stereo, bool internal16Bit);
	void setMusicQuality(int qual);
	LegacyMusicDriver *makeSynth(bool hq);
	bool isSong(int id) const;
	bool isHiQuality() const;
	void startSong(int id);
	void startSoundEffect(int id);
	void stopSong();
	void stopSoundEffect();
	void stopActiveSound();
	void soundEffectDone();
	void checkRestartSoundEffects();
	void updateSong();
	void musicChannelEnded();
	// A damaged song: the text as a warning, and the song stops.
	void songFault(const char *text);

	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	std::unique_ptr<MacPlayerAudioStream> _macstr;
	Audio::SoundHandle _soundHandle;
	LegacyMusicDriver *_mdrv = nullptr;
	std::unique_ptr<MacLowLevelPCMDriver> _sdrv;
	MacLowLevelPCMDriver::ChanHandle _sfxChan = 0;
	std::vector<MacSoundDriver *> _drivers;
	std::vector<std::unique_ptr<MusicChannel>> _musicChannels;
	// Shared by the channels of the song; only the vertical-blank task touches them.
	MusicChannel *_ctrlChan = nullptr;
	uint16 _subroutineReturn = 0;
	bool _songFault = false;

	byte _soundUsage[kNumSoundIds] = {};
	int _curSound = 0, _curSong = 0, _lastSoundEffectPrio = 0, _soundEffectNumLoops = -1;
	int _songTimer = 0;
	byte _songTimerInternal = 0;
	int _activeChanCount = 0;
	bool _songUnfinished = false;
	byte _disableFlags = 0;
	bool _soundEffectPlaying = false, _soundEffectReschedule = false;
	int _qualHi = kQualityAuto;
	bool _16bit = true, _hiQuality = false, _inVbl = false;
	MacLowLevelPCMDriver::PCMSound _pcmSnd;
	Common::Functor0Mem<void, Indy3MacSnd> _vblFunc;

	static std::weak_ptr<Indy3MacSnd> _inst;
};

} // namespace Quarn

#endif
