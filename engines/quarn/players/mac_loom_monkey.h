#ifndef ENGINES_QUARN_PLAYERS_MAC_LOOM_MONKEY_H
#define ENGINES_QUARN_PLAYERS_MAC_LOOM_MONKEY_H

// The whole sound of the Macintosh Loom and Monkey Island: every sound is a note score of one or
// four channels, queued at once into channels of the low-level driver as square-wave, wave-table
// or sampled notes. A loader per game reads the application's instruments and the game's score
// format; one sound plays at a time.

#include "audio/mixer.h"
#include "common/func.h"
#include "common/serializer.h"
#include "engines/quarn/players/mac_audio_stream.h"
#include "engines/quarn/players/mac_sound_driver.h"
#include "engines/quarn/sound/audio_thread.h"

#include <memory>
#include <vector>

namespace Quarn {

class QuarnEngine;

class MacSndLoader {
public:
	enum { kNumSlots = 5 };
	// The synthesizer kinds of a channel setup.
	enum : uint8 { kKindSquareWave = 1, kKindWaveTable = 2, kKindSampled = 4 };

	virtual ~MacSndLoader() {}
	virtual bool init() = 0;
	virtual bool checkResource(const byte *data, uint32 size) const = 0;
	virtual bool isBlocked(const byte *data, uint32 size) const = 0;
	// The note records stay in data, which must outlive the sound.
	virtual bool parseResource(const byte *data, uint32 size) = 0;
	virtual void unblockEffects() {}
	// A channel is in use when it holds an instrument other than the placeholder.
	virtual bool isChannelUsed(uint8 slot) const;
	virtual bool nextNote(uint8 slot, uint16 &duration, uint8 &note, bool &skip, bool &instrumentChanged) = 0;
	virtual uint16 getMode() const = 0;
	virtual bool isMusic() const = 0;
	virtual bool isResumable() const = 0;
	virtual bool ignoresQualityGroup() const = 0;

	// Null when the slot holds no playable instrument.
	const MacLowLevelPCMDriver::PCMSound *getInstrumentData(uint8 slot) const;
	uint16 timbre() const { return _timbre; }
	bool loopFlag() const { return _loop; }
	void setSynthKind(uint8 kind) { _kind = kind; }

	// For tests.
	size_t numInstruments() const { return _instruments.size(); }
	uint32 instrumentId(uint8 slot) const;

protected:
	struct Slot {
		const byte *records = nullptr;
		uint32 count = 0;
		uint32 pos = 0;
		// Held here too, so that an embedded instrument replaced in the list keeps sounding.
		std::shared_ptr<MacSndResource> instrument;
		std::shared_ptr<MacSndResource> setAside;
	};

	MacSndLoader(bool useNameTags, uint32 placeholderId) : _useNameTags(useNameTags), _placeholderId(placeholderId) {}
	// The game application's 'snd ' resources, by the first name whose fork opens.
	bool loadInstruments(const char *const *names, int numNames, int numInstruments);
	void clearSlots();
	// The slot's next record of the size, or null when all were taken.
	const byte *takeRecord(uint8 slot, uint32 recordSize);

	std::vector<std::shared_ptr<MacSndResource>> _instruments;
	Slot _slots[kNumSlots];
	uint16 _mode = 0, _timbre = 0;
	bool _loop = false;
	uint8 _musicFlag = 0;
	uint8 _kind = 0;
	const bool _useNameTags;
	const uint32 _placeholderId;
};

class LoomMacSndLoader : public MacSndLoader {
public:
	enum : uint32 { kPlaceholderId = 11548 };
	LoomMacSndLoader() : MacSndLoader(false, kPlaceholderId) {}
	bool init() override;
	bool checkResource(const byte *data, uint32 size) const override;
	bool isBlocked(const byte *, uint32) const override { return false; }
	bool parseResource(const byte *data, uint32 size) override;
	bool nextNote(uint8 slot, uint16 &duration, uint8 &note, bool &skip, bool &instrumentChanged) override;
	uint16 getMode() const override { return _mode; }
	bool isMusic() const override { return _mode == 0; }
	bool isResumable() const override { return _mode == 0; }
	bool ignoresQualityGroup() const override { return false; }

private:
	std::shared_ptr<MacSndResource> findInstrument(uint32 id) const;
};

class MonkeyMacSndLoader : public MacSndLoader {
public:
	enum : uint32 { kPlaceholderId = 0x73696C65, kMaxInstruments = 17 };
	MonkeyMacSndLoader() : MacSndLoader(true, kPlaceholderId) {}
	bool init() override;
	bool checkResource(const byte *data, uint32 size) const override;
	bool isBlocked(const byte *data, uint32 size) const override;
	bool parseResource(const byte *data, uint32 size) override;
	void unblockEffects() override { _blockSfx = false; }
	bool nextNote(uint8 slot, uint16 &duration, uint8 &note, bool &skip, bool &instrumentChanged) override;
	uint16 getMode() const override { return _musicFlag ? _mode : 7; }
	bool isMusic() const override { return _musicFlag != 0; }
	bool isResumable() const override { return _musicFlag && _loop; }
	bool ignoresQualityGroup() const override { return true; }

private:
	// Null when there is none; *fault set when an embedded instrument reaches past the sound.
	std::shared_ptr<MacSndResource> findOrLoadInstrument(const byte *data, uint32 size, uint32 tag, bool *fault);

	bool _blockSfx = false;
};

class LoomMonkeyMacSnd : public VblTaskClientDriver,
                         public MacLowLevelPCMDriver::CallbackClient,
                         protected AudioThreadUser {
public:
	enum { kNumSoundIds = 200, kNumChannels = 5 };

	// The one engine of the process, made when none exists.
	static std::shared_ptr<LoomMonkeyMacSnd> open(QuarnEngine *vm, Audio::Mixer *mixer);
	~LoomMonkeyMacSnd() override;

	void setMusicVolume(int vol);
	void setSfxVolume(int vol);
	void startSound(int id, int offset = 0);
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
	void channelCallback(uint16 value, const void *ptr) override;
	void doubleBufferCallback(MacLowLevelPCMDriver::DoubleBuffer *) override {}

	// For tests.
	int currentSound() const { return _curSound; }
	int resumeSound() const { return _curSoundSaveVar; }
	int qualityMode() const { return _qualityMode; }
	byte disableFlags() const { return _disableFlags; }
	int setupMode() const { return _setupMode; }
	byte pendingChannels() const { return _pending; }
	MacLowLevelPCMDriver::ChanHandle channel(int i) const { return _sndChannel[i]; }
	MacLowLevelPCMDriver *driver() const { return _sdrv.get(); }
	MacSndLoader *loader() const { return _loader.get(); }
	MacPlayerAudioStream *stream() const { return _macstr.get(); }

private:
	friend std::shared_ptr<LoomMonkeyMacSnd> openMacSoundEngine<LoomMonkeyMacSnd>(std::weak_ptr<LoomMonkeyMacSnd> &,
	                                                                              QuarnEngine *, Audio::Mixer *,
	                                                                              const char *);
	LoomMonkeyMacSnd(QuarnEngine *vm, Audio::Mixer *mixer);
	bool startDevices(uint32 outputRate, uint32 pcmDeviceRate, uint32 feedBufferSize, bool enableInterpolation,
	                  bool stereo, bool internal16Bit);
	void selectMode();
	void setupChannels();
	void disposeChannels();
	void queueSong(int offset);
	void stopActiveSound();
	// bit: 1 music, 2 effects.
	void toggle(byte bit, bool enable);
	void playRecord(MacLowLevelPCMDriver::ChanHandle h, uint8 note, uint16 duration, bool waitOnRest);

	QuarnEngine *_vm;
	Audio::Mixer *_mixer;
	std::unique_ptr<MacPlayerAudioStream> _macstr;
	std::unique_ptr<MacSndLoader> _loader;
	std::unique_ptr<MacLowLevelPCMDriver> _sdrv;
	Audio::SoundHandle _soundHandle;

	int _curSound = 0, _restartSound = 0, _curSoundSaveVar = 0;
	int _songTimer = 0;
	byte _songTimerInternal = 0;
	// Quality group 0 is automatic; the index picks a column of the group's row.
	int _qualityGroup = 0, _qualityIndex = 2, _requestedMode = 0, _qualityMode = 0;
	bool _16bit = true;
	// Bit 0: music off, bit 1: effects off.
	byte _disableFlags = 0;
	// The channels as they were set up: mode (0: none), count and kind.
	byte _setupMode = 0, _setupCount = 0, _setupKind = 0;
	Audio::Mixer::SoundType _setupType = Audio::Mixer::kPlainSoundType, _wantedType = Audio::Mixer::kPlainSoundType;
	// One bit per channel whose score has not ended.
	byte _pending = 0;
	MacLowLevelPCMDriver::ChanHandle _sndChannel[kNumChannels] = {};
	byte _modeTable[12];
	int _firstCurrentSaveVersion = 115, _oldSaveRecords = 5;
	// Loom answers the status of the resume sound, Monkey Island that of the current one.
	bool _statusOfResume = true;

	Common::Functor0Mem<void, LoomMonkeyMacSnd> _vblFunc;
	Common::Functor2Mem<uint16, const void *, void, LoomMonkeyMacSnd> _chanCbFunc;

	static std::weak_ptr<LoomMonkeyMacSnd> _inst;
};

} // namespace Quarn

#endif
