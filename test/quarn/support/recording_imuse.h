#ifndef TEST_QUARN_SUPPORT_RECORDING_IMUSE_H
#define TEST_QUARN_SUPPORT_RECORDING_IMUSE_H

// A music system that plays nothing: it writes what the engine asks of it into a call recorder
// ("imuse.startSound(3)", "imuse.doCommand(271,8,1)"), its own or the one it is given, keeps the driver choices and
// settings the music set-up gave it, and answers what the test sets. An engine gets one in place of the sequencer when
// the test sets its factory before the set-up:
//   vm._imuseFactory = QuarnTest::RecordingIMuse::create;
//   vm.init();

#include "call_recorder.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/quarn.h"
#include "started_sounds.h"

namespace QuarnTest {

class RecordingIMuse : public Quarn::IMuse {
public:
	enum { kNumProperties = 3 };

	explicit RecordingIMuse(CallRecorder *log = nullptr) : _log(log ? log : &_ownLog) {}
	~RecordingIMuse() override {
		delete _native.driver;
		delete _adlib.driver;
	}

	// An IMuseFactory: takes the drivers of the choices.
	static Quarn::IMuse *create(Quarn::QuarnEngine * /*vm*/, Quarn::IMuseDriverChoice &native,
	                            Quarn::IMuseDriverChoice &adlib, int soundType, bool nativeMT32) {
		RecordingIMuse *r = new RecordingIMuse();
		r->_native = native;
		r->_adlib = adlib;
		native.driver = adlib.driver = nullptr;
		r->_soundType = soundType;
		r->_nativeMT32 = nativeMT32;
		return r;
	}

	const char *name() const override { return "RecordingIMuse"; }
	// What the engine asked of it, in order.
	CallRecorder &log() { return *_log; }
	int32 doCommand(int numargs, int args[]) override {
		if (_log)
			_log->calledWith("imuse.doCommand", args, numargs);
		return _commandResult;
	}
	void onTimer(MidiDriver *) override {}
	void pause(bool paused) override { _paused = paused; }
	void startSound(int sound) override { start(sound); }
	int startSoundWithNoteOffset(int sound, int) override {
		start(sound);
		return 1;
	}
	void stopSound(int sound) override {
		if (_log)
			_log->record("imuse.stopSound", {sound});
		_started.stop(sound);
	}
	void stopAllSounds() override {
		if (_log)
			_log->record("imuse.stopAllSounds", {});
		_started.stopAll();
	}
	int getSoundStatus(int sound) const override { return _started.has(sound) ? 1 : 0; }
	bool isSoundActive(int sound) const override { return _started.has(sound); }
	int getMusicTimer() override { return _musicTimer; }
	void clearQueue() override {}
	void property(int prop, uint32 value) override {
		if (prop >= 0 && prop < kNumProperties)
			_properties[prop] = value;
	}
	void setMusicVolume(int vol) override { _musicVolume = vol; }
	void setSfxVolume(int vol) override { _sfxVolume = vol; }
	void setSysexHandler(int id, Quarn::SysexHandler handler) override {
		_sysexId = id;
		_sysexHandler = handler;
	}

	Quarn::IMuseDriverChoice _native, _adlib;
	int _soundType = -1;
	bool _nativeMT32 = false;
	uint32 _properties[kNumProperties] = {};
	int _musicVolume = -1, _sfxVolume = -1;
	int _sysexId = -1;
	Quarn::SysexHandler _sysexHandler = nullptr;
	// What it answers.
	int32 _commandResult = 0;
	int _musicTimer = 0;
	bool _paused = false;

private:
	void start(int sound) {
		if (_log)
			_log->record("imuse.startSound", {sound});
		_started.start(sound);
	}

	CallRecorder _ownLog;
	CallRecorder *_log;
	StartedSounds _started;
};

// The engine's music system as the recording one.
inline RecordingIMuse &recordingIMuse(Quarn::QuarnEngine &vm) {
	return *static_cast<RecordingIMuse *>(vm._imuse);
}

} // namespace QuarnTest

#endif
