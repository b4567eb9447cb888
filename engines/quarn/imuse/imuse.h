#ifndef ENGINES_QUARN_IMUSE_IMUSE_H
#define ENGINES_QUARN_IMUSE_IMUSE_H

// The interactive music system's face to the engine. The sequencer itself is IMuseInternal
// (imuse_internal.h); this base still stands in for it where the music set-up has no driver to
// give it yet: it plays nothing and keeps what the set-up gave it.

#include "audio/mididrv.h"
#include "common/serializer.h"
#include "engines/quarn/sound/music_stand_in.h"
#include "engines/quarn/sound/sound.h"

namespace Quarn {

class QuarnEngine;

// An output driver of the system, until the drivers exist: its kind and what it was told.
struct IMuseDriverChoice {
	const char *name = nullptr;   // none
	bool enableGS = false;        // General MIDI with the GS extensions
	bool towns = false;           // the game is an FM-Towns release
	bool oldAdLibFormat = false;  // the AdLib driver's property 2
	bool samnmax = false;         // the AdLib driver's property 4
	uint32 device = 0;            // the device handle it plays on; 0 none
	MidiDriver *driver = nullptr; // the MIDI driver made for the device, owned by the system
};

class IMuse : public MusicEngine {
public:
	enum { kNumProperties = 3 };

	// log: where the stand-in records what it is asked; may be null.
	static IMuse *create(CallLog *log, const IMuseDriverChoice &native, const IMuseDriverChoice &adlib,
	                     bool nativeMT32) {
		IMuse *imuse = new IMuse();
		imuse->_started._log = log;
		imuse->_native = native;
		imuse->_adlib = adlib;
		imuse->_nativeMT32 = nativeMT32;
		return imuse;
	}

	~IMuse() override {
		delete _native.driver;
		delete _adlib.driver;
	}

	const char *name() const override { return "IMuse"; }
	virtual int32 doCommand(int numargs, int args[]) {
		if (_started._log)
			_started._log->record("imuse.doCommand", args, numargs);
		return _commandResult;
	}
	virtual void pause(bool paused) { _paused = paused; }
	void startSound(int sound) override { _started.start(sound); }
	void stopSound(int sound) override { _started.stop(sound); }
	void stopAllSounds() override { _started.stopAll(); }
	int getSoundStatus(int sound) const override { return _started.has(sound) ? 1 : 0; }
	virtual bool isSoundActive(int sound) const { return _started.has(sound); }
	// The whole state in a saved game; fixAfterLoad lets the parts take their channels again.
	virtual void saveLoadIMuse(Common::Serializer & /*s*/, QuarnEngine * /*vm*/, bool /*fixAfterLoad*/ = true) {}
	int getMusicTimer() override { return _musicTimer; }
	// 0 the tempo; 1 and 2 the HE options.
	virtual void property(int prop, uint32 value) {
		if (prop >= 0 && prop < kNumProperties)
			_properties[prop] = value;
	}
	void setMusicVolume(int vol) override { _musicVolume = vol; }
	void setSfxVolume(int vol) override { _sfxVolume = vol; }
	// The handler of a game's own SysEx messages, by name until the handlers exist.
	void setSysexHandler(int id, const char *handler) {
		_sysexId = id;
		_sysexHandler = handler;
	}

	IMuseDriverChoice _native, _adlib;
	bool _nativeMT32 = false;
	uint32 _properties[kNumProperties] = {};
	int _musicVolume = -1, _sfxVolume = -1;
	int _sysexId = -1;
	const char *_sysexHandler = nullptr;
	// What the stand-in answers, for tests.
	int32 _commandResult = 0;
	int _musicTimer = 0;
	bool _paused = false;

private:
	StartedSounds _started{"imuse.startSound", "imuse.stopSound", "imuse.stopAllSounds"};
};

} // namespace Quarn

#endif
