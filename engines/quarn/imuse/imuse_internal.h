#ifndef ENGINES_QUARN_IMUSE_IMUSE_INTERNAL_H
#define ENGINES_QUARN_IMUSE_IMUSE_INTERNAL_H

// The interactive music engine: eight players that each play one sound, thirty-two parts that
// the players borrow (one per MIDI channel of a sound), the driver channels the parts share by
// priority, and the script commands, the marker queue and the triggers that steer them.
// Every public operation and every tick holds _mutex, the mixer's mutex when there is an engine.

#include "audio/mididrv.h"
#include "audio/midiparser.h"
#include "common/array.h"
#include "common/mutex.h"
#include "engines/quarn/imuse/imuse.h"

#include <functional>

namespace Quarn {

class IMuseInternal;
class Part;
class Player;

// A sound's bytes, held while this lives: the engine frees no sound that is held, so what a
// player reads on the audio thread stays there until the player lets it go.
class SoundData {
public:
	SoundData() {}
	SoundData(const IMuseInternal &se, int sound);
	~SoundData() { release(); }
	SoundData(SoundData &&other) noexcept { take(other); }
	SoundData &operator=(SoundData &&other) noexcept;
	SoundData(const SoundData &) = delete;
	SoundData &operator=(const SoundData &) = delete;

	const byte *bytes() const { return _bytes; }
	uint32 size() const { return _size; }

private:
	void release();
	void take(SoundData &other);

	const IMuseInternal *_se = nullptr;
	const byte *_bytes = nullptr;
	uint32 _size = 0;
};

enum {
	kPropTempoPercent = 0,
	kPropPlayerLimit = 1,
	kPropRecyclePlayers = 2,
	kPropQuality = 3,
	kPropMusicVolume = 4,
	kPropSfxVolume = 5
};

// The music types of the devices that change what the engine does.
enum {
	kIMuseTypePCSpeaker = 1,
	kIMuseTypeAdLib = 8,
	kIMuseTypeAmiga = 32,
	kIMuseTypeTowns = 128,
	kIMuseTypeMacintosh = 0x4000
};

// MT-32 and General MIDI program maps; 128 or more: no equivalent.
byte imuseMt32ToGm(byte program);
byte imuseGmToMt32(byte program);

class InstrumentInternal {
public:
	virtual ~InstrumentInternal() {}
	virtual void send(MidiChannel *mc) = 0;
	virtual void copy_to(class Instrument *dest) = 0;
	virtual bool is_valid() = 0;
};

class Instrument {
public:
	// itOldProgram comes only from old saved games: a program of bank 1 kept as one byte.
	enum { itNone = 0, itProgram = 1, itAdLib = 2, itRoland = 3, itPcSpk = 4, itOldProgram = 5 };

	Instrument() {}
	~Instrument() { clear(); }
	Instrument(const Instrument &) = delete;
	Instrument &operator=(const Instrument &) = delete;

	void clear();
	void program(byte program, byte bank, bool mt32);
	void adlib(const byte *data);
	void pcspk(const byte *data);
	// message: a whole Roland timbre message of length bytes (254 are kept, zero-filled).
	void roland(const byte *message, uint32 length);
	void send(MidiChannel *mc) {
		if (_instrument)
			_instrument->send(mc);
	}
	bool isValid() const { return _instrument && _instrument->is_valid(); }
	void copy_to(Instrument *dest) {
		if (_instrument)
			_instrument->copy_to(dest);
		else
			dest->clear();
	}
	void setNativeMT32(bool native) { _nativeMT32 = native; }
	byte type() const { return _type; }
	// The type and content in a saved game; false when a loaded type is unknown (the load is
	// refused).
	bool saveLoad(Common::Serializer &s);

	byte _type = itNone;
	InstrumentInternal *_instrument = nullptr;
	bool _nativeMT32 = false;
};

class Part {
public:
	Part() {}
	~Part() {}

	void init(bool nativeMT32);
	void setup(Player *player);
	void uninit();
	void off(bool release);
	void setOnOff(bool on);
	void sendAll();
	bool clearToTransmit();

	void noteOn(byte note, byte velocity);
	void noteOff(byte note);
	void programChange(byte program);
	void programChangeWithBank(uint16 value);
	void loadGlobalInstrument(byte slot);
	void setInstrumentData(const byte *data);
	void sendInstrument();

	void setVolume(byte vol);
	void setVolumeSensitivity(byte vol);
	void setPri(int8 pri);
	void setPan(int8 pan);
	void setDetune(int8 detune);
	void setTranspose(int8 transpose, int8 low, int8 high);
	void setPolyphony(byte value);
	void setPedal(bool on);
	void setModWheel(byte value);
	void setChorus(byte value);
	void setEffectLevel(byte value);
	void pitchBend(int16 value);
	void setPitchBendFactor(byte value);
	void allNotesOff();

	// The effective values, from the part's and its player's.
	void updateVolume(int correction = 0);
	void updatePan();
	void updatePri();
	void updateDetune();
	void updateTranspose(int8 low, int8 high);
	void sendVolume(int correction = 0);
	void sendPan();
	void sendDetune();
	// The saved fields; links as 1-based indexes, checked by the engine after loading.
	void saveLoad(Common::Serializer &s, uint16 &next, uint16 &prev, uint16 &player);
	// The effective values and a channel again after loading.
	void fixAfterLoad();

	IMuseInternal *_se = nullptr;
	int _slot = 0;
	Part *_next = nullptr, *_prev = nullptr;
	MidiChannel *_mc = nullptr;
	Player *_player = nullptr;
	int16 _pitchBend = 0;
	byte _pitchBendFactor = 2;
	byte _volumeSensitivity = 127;
	int8 _transpose = 0, _transposeEff = 0;
	byte _vol = 0, _volEff = 0;
	int8 _detune = 0;
	int16 _detuneEff = 0;
	int8 _pan = 0, _panEff = 0;
	byte _polyphony = 1;
	bool _on = false;
	byte _modWheel = 0;
	bool _pedal = false;
	int8 _pri = 0;
	byte _priEff = 0;
	byte _chan = 0;
	byte _effectLevel = 64, _chorus = 0;
	bool _percussion = false;
	byte _bank = 0;
	Instrument _instrument;
	bool _unassignedInstrument = true;
};

struct ParameterFader {
	enum { pfVolume = 1, pfTranspose = 3, pfSpeed = 4 };
	int param = 0;
	int8 dir = 0;
	int16 incr = 0;
	uint16 ifrac = 0, irem = 0, ttime = 0, cntdwn = 0;
	int16 state = 0;
	void init() { param = 0; }
};

struct HookData {
	byte jump[2];
	byte transpose;
	byte partOnOff[16];
	byte partVolume[16];
	byte partProgram[16];
	byte partTranspose[16];
	// class 0..5 with its check on channel; true when the message's id passes.
	bool check(int cls, byte id, byte chan);
};

class Player : public MidiDriver_BASE {
public:
	Player() { _hook = HookData(); }
	~Player() override;
	Player(const Player &) = delete;
	Player &operator=(const Player &) = delete;

	using MidiDriver_BASE::metaEvent;
	using MidiDriver_BASE::send;
	void send(uint32 b) override;
	void sysEx(const byte *msg, uint16 length) override;
	uint16 sysExNoDelay(const byte *msg, uint16 length) override;
	void metaEvent(byte type, const byte *data, uint16 length) override;

	bool startSound(int sound, MidiDriver *midi);
	void clear();
	Part *getPart(byte chan);
	Part *getActivePart(byte chan);
	void removeParts();

	void setPriority(int pri);
	int setVolume(byte vol);
	void setPan(int pan);
	void setDetune(int detune);
	int setTranspose(byte relative, int b);
	void setSpeed(byte speed);
	void setNoteOffset(int offset) { _noteOffset = offset; }
	bool jump(uint track, uint beat, uint tick);
	int scan(uint track, uint beat, uint tick);
	bool setLoop(uint count, uint tobeat, uint totick, uint frombeat, uint fromtick);
	void clearLoop() { _loopCounter = 0; }
	int addParameterFader(int param, int target, int time);
	bool isFadingOut() const;
	int setHook(byte cls, byte value, byte chan);
	int queryHook(byte cls, byte chan) const;
	int getParam(int param, byte chan);
	int getMusicTimer() const;
	void onTimer();
	// The saved fields; the first part as a 1-based index, checked by the engine after loading.
	void saveLoad(Common::Serializer &s, uint16 &parts);
	// The sequence read again and moved to the saved tick; false when it cannot play.
	bool fixAfterLoad();

	bool isActive() const { return _active; }
	int getId() const { return _id; }
	int getPriority() const { return _priority; }
	bool isMIDI() const { return _isMIDI; }
	bool isMT32() const { return _isMT32; }
	MidiDriver *getMidiDriver() const { return _midi; }
	int getBeat() const;
	int getTickInBeat() const;

	// The sixteen-bit compare of sound ids.
	bool hasId(int sound) const { return _active && (uint16)_id == (uint16)sound; }

	MidiDriver *_midi = nullptr;
	MidiParser *_parser = nullptr;
	int _parserType = 0;
	Part *_parts = nullptr;
	bool _active = false, _scanning = false;
	int _id = 0;
	byte _priority = 0, _volume = 0;
	int8 _pan = 0, _transpose = 0;
	int16 _detune = 0;
	int _noteOffset = 0;
	byte _volumeEff = 0;
	int _trackIndex = 0;
	int _loopToBeat = 0, _loopFromBeat = 0, _loopCounter = 0, _loopToTick = 0, _loopFromTick = 0;
	byte _speed = 128;
	int _faderTimer = 0;
	int _musicTick = 0;
	HookData _hook;
	ParameterFader _faders[4];
	bool _isMIDI = false, _isMT32 = false, _hasPercussion = false;
	IMuseInternal *_se = nullptr;
	uint _volChan = 0xFFFF;
	// The bytes the parser reads, held from the start of the sound to its end.
	SoundData _data;

	static uint16 _activeNotes[128];

private:
	int startSeqSound(int sound, bool resetVars);
	void uninitParts();
	void transitionParameters();
	void turnOffParts();
	void playActiveNotes();
	void sendChannelMessage(byte status, byte a, byte b);
	void maybeSetTranspose(const byte *data);
	void maybePartOnOff(const byte *data);
	void maybeSetVolume(const byte *data);
	void maybeSetProgram(const byte *data);
	void maybeSetTransposePart(const byte *data);
	friend class IMuseInternal;
	friend void sysexHandlerGeneric(Player *, const byte *, uint16);
	friend void sysexHandlerSamnmax(Player *, const byte *, uint16);
};

struct ImTrigger {
	int sound = 0;
	byte id = 0;
	uint16 expire = 0;
	int command[8] = {};
};

struct CommandQueue {
	uint16 array[8] = {};
};

struct DeferredCommand {
	uint32 timeLeft = 0;
	int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

struct TimerCallbackInfo {
	IMuseInternal *imuse = nullptr;
	MidiDriver *driver = nullptr;
};

class IMuseInternal : public IMuse {
public:
	// Where the sequencer finds a sound's bytes: null when the sound is missing or not loaded.
	// Never loads anything (it runs on the timer or audio thread).
	typedef std::function<const byte *(int sound, uint32 &size)> SoundLookup;
	// Lets go of what a lookup answered; none: the bytes outlive the sequencer.
	typedef std::function<void(const byte *bytes)> SoundRelease;

	// vm may be null: then gameId and speechPlaying say what the engine would.
	IMuseInternal(QuarnEngine *vm, int soundType, bool nativeMT32, int gameId = -1);
	~IMuseInternal() override;

	// Opens the drivers (either may be null) and makes the engine ready.
	void initialize(MidiDriver *nativeDriver, MidiDriver *adlibDriver);
	static IMuseInternal *create(QuarnEngine *vm, MidiDriver *nativeDriver, MidiDriver *adlibDriver, int soundType,
	                             bool nativeMT32);

	const char *name() const override { return "IMuseInternal"; }
	void setMusicVolume(int vol) override;
	void setSfxVolume(int vol) override;
	void startSound(int sound) override;
	void stopSound(int sound) override;
	void stopAllSounds() override;
	int getSoundStatus(int sound) const override;
	int getMusicTimer() override;
	void setQuality(int quality) override { property(kPropQuality, quality); }
	void onTimer(MidiDriver *midi) override;
	void pause(bool paused) override;
	bool isSoundActive(int sound) const override;
	int32 doCommand(int numargs, int args[]) override;
	int32 doCommand(int a, int b, int c, int d, int e, int f, int g, int h);
	void clearQueue() override;
	void property(int prop, uint32 value) override;
	void setSysexHandler(int id, SysexHandler handler) override;
	int startSoundWithNoteOffset(int sound, int offset) override;
	void saveLoadIMuse(Common::Serializer &s, QuarnEngine *vm, bool fixAfterLoad = true) override;

	// Internal operations, all with the lock held.
	int startSoundInternal(int sound, int offset = 0);
	int stopSoundInternal(int sound);
	int stopAllSoundsInternal();
	int soundStatus(int sound, bool ignoreFadeouts) const;
	// Where the music of sound's bytes starts; the answer lives as long as data holds them.
	const byte *findStartOfSound(const SoundData &data, int sound, int kinds, uint32 *left = nullptr) const;
	bool soundIsMidi(int sound) const;
	bool soundIsMT32(int sound) const;
	bool soundHasPercussion(int sound) const;
	MidiDriver *chooseDriver(int sound) const;
	int setMasterVolume(uint vol);
	int setChannelVolume(uint chan, uint vol);
	uint16 channelVolume(uint index) const;
	int setVolumeChannel(int sound, int channel);
	int32 doCommand_internal(int numargs, int args[]);
	int32 doCommand_internal(int a, int b, int c, int d, int e, int f, int g, int h);
	// The commands of the system (code 0x00xx) and of a sound's player (0x01xx).
	int32 doSystemCommand(byte cmd, const int *args);
	int32 doSoundCommand(byte cmd, const int *args);
	void unsupportedCommand(const int *args) const;
	Part *allocatePart(byte pri, MidiDriver *midi);
	void reassignChannels(MidiDriver *midi);
	MidiChannel *allocateChannel(MidiDriver *midi, byte prio);
	bool handOverChannel(MidiChannel *mc);
	void suspendPart(Part *part);
	void removeSuspendedPart(Part *part);
	void copyGlobalInstrument(byte slot, Instrument *dest);
	void setGlobalInstrument(byte slot, const byte *data);
	int enqueueTrigger(int sound, int marker);
	int enqueueCommand(int a, int b, int c, int d, int e, int f, int g);
	int queryQueue(int param);
	void handleMarker(uint id, byte data);
	int setTrigger(int sound, int id, int a, int b, int c, int d, int e, int f, int g, int h);
	int clearTrigger(int sound, int id);
	int processTriggers(int sound);
	int getVolumeChannelEntry(int index) const { return index >= 0 && index < 8 ? _volchanTable[index] : -1; }
	Player *findActivePlayer(int id);
	void handleDeferredCommands(MidiDriver *midi);
	void updateVolumes();

	bool isNativeMT32() const { return _nativeMT32; }
	int gameId() const { return _gameId; }
	int soundType() const { return _soundType; }
	bool samnmaxRules() const { return _samnmaxRules; }
	bool dynamicChannels() const { return _dynamicChannels; }
	int tempoPercent() const { return _tempoPercent; }
	Common::Mutex &mutex() const { return _mutex; }

	// Tests and engines without a resource manager give their sounds here.
	SoundLookup _soundLookup;
	SoundRelease _soundRelease;
	// Whether the engine's speech sound plays (the Sam & Max ducking).
	std::function<bool()> _speechPlaying;
	bool _floppyVariant = false;

	QuarnEngine *_vm;
	bool _nativeMT32;
	bool _samnmaxRules;
	bool _dynamicChannels;
	int _soundType;
	MidiDriver *_adlibDriver = nullptr, *_nativeDriver = nullptr;
	TimerCallbackInfo _adlibTimerInfo, _nativeTimerInfo;
	int _gameId;
	SysexHandler _sysexHandler = nullptr;
	Common::Mutex _ownMutex;
	Common::Mutex &_mutex;
	bool _paused = false, _initialized = false;
	int _tempoPercent = 0;
	int _playerLimit = 8;
	bool _recyclePlayers = false;
	int _duckTimer = 0;
	int _queueEnd = 0, _queuePos = 0, _queueSound = 0;
	bool _queueAdding = false;
	byte _queueMarker = 0;
	bool _queueCleared = false;
	byte _masterVolume = 0, _musicVolume = 0, _musicVolumeEff = 0;
	uint16 _triggerCount = 0;
	ImTrigger _triggers[16];
	uint16 _triggerSerial = 0;
	uint16 _channelVolume[8] = {}, _channelVolumeEff[8] = {}, _volchanTable[8] = {};
	Player _players[8];
	Part _parts[32];
	Instrument _globalInstruments[32];
	CommandQueue _cmdQueue[64];
	DeferredCommand _deferredCommands[4];
	byte _percVolume = 127, _percPolyphony = 1, _percPriority = 0;
	Common::Array<Part *> _waitingParts;
	bool _lowLevelVolume;

private:
	friend class SoundData;
	Player *allocatePlayer(byte priority);
	void initMidiDriver(TimerCallbackInfo *info);
	static void midiTimerCallback(void *param);
	void speechDucking(MidiDriver *midi);
	void recomputeChannelVolumes();
	void syncHeader(Common::Serializer &s);
	// The players, parts and their instruments; false when a loaded index or type is refused.
	bool syncTables(Common::Serializer &s);
	bool linkLoaded(Common::Serializer &s, const uint16 *playerParts, const uint16 (*links)[3]);
	void dropForLoad();
	void abandonLoad();
	void fixAfterLoad();
};

} // namespace Quarn

#endif
