#ifndef ENGINES_QUARN_IMUSE_DRIVERS_MACINTOSH_H
#define ENGINES_QUARN_IMUSE_DRIVERS_MACINTOSH_H

// The interactive music of the Macintosh releases: 32 part channels whose notes take note slots
// (with stealing by priority), synthesised from sampled instruments by one of two software
// sound systems on the Macintosh sound core. The older one (Monkey Island 2, the 68k Fate of
// Atlantis) has 8 voices bound to the slots, 'snd ' instruments from "iMUSE Setups", separate
// music and effects channels and ticks on the vertical blank; the newer one (Day of the
// Tentacle, Sam & Max, the PowerPC Fate of Atlantis) has 12 voices given on demand, samples from
// "Instruments" mapped to note ranges by the application's 'INST' resources, and ticks once per
// buffer.

#include "audio/mididrv.h"
#include "audio/mixer.h"
#include "common/func.h"
#include "common/path.h"
#include "common/platform.h"
#include "engines/quarn/players/mac_audio_stream.h"
#include "engines/quarn/players/mac_sound_driver.h"
#include "engines/quarn/sound/audio_thread.h"

#include <memory>
#include <vector>

namespace Common {
class MacResManager;
} // namespace Common

namespace Quarn {

class QuarnEngine;
class IMuseDriver_Macintosh;

namespace IMSMacintosh {

class IMuseChannel_Macintosh;

// One note slot of the driver.
struct ChanControlNode {
	explicit ChanControlNode(uint8 num) : number(num) {}
	IMuseChannel_Macintosh *owner = nullptr;
	uint8 number;
	bool sustained = false;
	bool rhythm = false;
	uint8 prio = 127;
	uint8 note = 0;
	uint8 volume = 127;
	uint8 pan = 64;
	uint8 velocity = 0;
	int16 pitchBend = 0;
	uint16 instrument = 0;
	ChanControlNode *prev = nullptr;
	ChanControlNode *next = nullptr;
};

// One voice of a sound system. Positions are offsets into the sample's bytes.
struct DeviceChannel {
	uint32 frequency = 0;
	uint16 frac = 0;
	bool playing = false; // false: the sample has ended (the voice adds silence)
	uint32 pos = 0, sampleEnd = 0, loopStart = 0, end = 0;
	bool looping = false;
	uint16 note = 0;
	uint8 baseFreq = 0;
	uint8 volume = 0, left = 0, right = 0;
	uint32 rate = 0;
	uint16 instrumentId = 0;
	uint8 chosenNote = 0;
	bool rhythm = false;
	bool done = true;
	bool release = false;
	ChanControlNode *node = nullptr;
	std::shared_ptr<MacSndResource> sample;
};

class IMSMacSoundSystem : public VblTaskClientDriver,
                          public MacLowLevelPCMDriver::CallbackClient,
                          protected AudioThreadUser {
public:
	IMSMacSoundSystem(Audio::Mixer *mixer, byte version);
	~IMSMacSoundSystem() override;

	bool init(const char *const *fileNames, int numFileNames, bool stereo, bool internal16Bit);
	void deinit();
	virtual bool start() = 0;
	void stop();
	virtual void setQuality(int value) { (void)value; }
	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) {
		_timerParam = param;
		_timerProc = proc;
	}

	void noteOn(ChanControlNode *node);
	void noteOff(ChanControlNode *node);
	void stopNode(ChanControlNode *node);
	void updateVolume(ChanControlNode *node);
	void updatePitch(ChanControlNode *node);

	void onVblTick() override;
	void generateData(int8 *dst, uint32 byteCount, Audio::Mixer::SoundType type, bool expandStereo) const override;
	const MacSoundDriver::Status &getDriverStatus(Audio::Mixer::SoundType type) const override;
	void channelCallback(uint16, const void *) override {}
	void doubleBufferCallback(MacLowLevelPCMDriver::DoubleBuffer *buffer) override { fillBuffer(buffer); }

	// The first sample of the id; else the last of the default id; else none, with a warning.
	std::shared_ptr<MacSndResource> getSndResource(uint16 id) const;

	// For the driver and the tests.
	MacPlayerAudioStream *stream() const { return _stream.get(); }
	uint8 quality() const { return _quality; }
	uint16 mixBufferSize() const { return _mixBufferSize; }
	uint32 pitchTableEntry(int i) const { return _pitchTable[i]; }
	int16 mixTableEntry(int i) const { return _mixTable[i]; }
	uint8 ampTableEntry(int row, int col) const { return _ampTable[row * 256 + col]; }
	const DeviceChannel &voice(int i) const { return _channels[i]; }
	int numVoices() const { return (int)_channels.size(); }
	const std::vector<std::shared_ptr<MacSndResource>> &samples() const { return _smplResources; }
	void fillBuffer(MacLowLevelPCMDriver::DoubleBuffer *buffer);

	// Opens the first of the names (a null name ends the list) that has a resource fork; false
	// with a warning when none has.
	static bool setupResourceFork(Common::MacResManager &rm, const char *const *fileNames, int numFileNames);

protected:
	virtual bool loadInstruments(const char *const *fileNames, int numFileNames) = 0;
	// False when the voice gets no sample.
	virtual bool setInstrument(DeviceChannel &voice) = 0;
	virtual void recalcFrequency(DeviceChannel &voice) = 0;
	virtual void recalcVolume(DeviceChannel &voice) = 0;
	virtual void noteOffIntern(DeviceChannel &voice) = 0;
	virtual DeviceChannel *allocateChannel(ChanControlNode *node) = 0;

	void initPitchTable();
	// The pitch-table step of the voice's note over its base note; 0xFFFFFFFF when below the table
	// or past its end.
	uint32 pitchStep(const DeviceChannel &voice) const;
	void startVoice(DeviceChannel &voice, bool loop, uint32 loopStart, uint32 loopEnd);
	// Adds size samples of the voice to mix.
	void mixVoice(DeviceChannel &voice, int16 *mix, uint16 size);

	Audio::Mixer *_mixer;
	std::vector<std::shared_ptr<MacSndResource>> _smplResources;
	uint16 _defaultInstrId;
	MacLowLevelPCMDriver::ChanHandle _sndChannel = 0, _sndChannel2 = 0;
	std::unique_ptr<MacLowLevelPCMDriver> _pcmDrv;
	std::unique_ptr<MacPlayerAudioStream> _stream;
	Audio::SoundHandle _soundHandle;
	bool _soundHandleSet = false;
	bool _internal16Bit = true, _stereo = false;
	uint16 _mixBufferSize = 1024;
	uint8 _quality = 22;
	std::vector<DeviceChannel> _channels;
	uint32 _pitchTable[128];
	std::vector<uint8> _ampTable;
	std::vector<int16> _mixTable;
	std::vector<int16> _mixBuffer16Bit;
	Common::Functor0Mem<void, IMSMacSoundSystem> _vblTskProc;
	Common::Functor1Mem<MacLowLevelPCMDriver::DoubleBuffer *, void, IMSMacSoundSystem> _dbCbProc;
	void *_timerParam = nullptr;
	Common::TimerManager::TimerProc _timerProc = nullptr;
	const byte _version;
};

class DJMSoundSystem : public IMSMacSoundSystem {
public:
	explicit DJMSoundSystem(Audio::Mixer *mixer);
	bool start() override;
	void setQuality(int value) override;

protected:
	bool loadInstruments(const char *const *fileNames, int numFileNames) override;
	bool setInstrument(DeviceChannel &voice) override;
	void recalcFrequency(DeviceChannel &voice) override;
	void recalcVolume(DeviceChannel &voice) override;
	void noteOffIntern(DeviceChannel &voice) override;
	DeviceChannel *allocateChannel(ChanControlNode *node) override;
};

class NewMacSoundSystem : public IMSMacSoundSystem {
public:
	struct Instrument {
		uint16 id = 0;
		uint8 noteRange[128];
		std::vector<std::shared_ptr<MacSndResource>> _smplResources;
	};

	// containerFile: the container the game's files lie in, or empty.
	NewMacSoundSystem(Audio::Mixer *mixer, Common::Platform platform, const Common::Path &containerFile);
	bool start() override;

	// Null when no instrument has the id.
	std::shared_ptr<MacSndResource> getNoteRangeSndResource(uint16 instrumentId, uint8 note) const;
	const std::vector<std::shared_ptr<Instrument>> &instruments() const { return _instruments; }
	// Reads one 'INST' resource; false (with a warning) when it is too short for its ranges or
	// names a sample that is missing with no default.
	bool addInstrument(uint16 id, const byte *data, uint32 size);
	// Takes the samples of an "Instruments" file's block; false when there is none.
	bool addSamples(const byte *block, uint32 size, uint32 count);

protected:
	bool loadInstruments(const char *const *fileNames, int numFileNames) override;
	bool setInstrument(DeviceChannel &voice) override;
	void recalcFrequency(DeviceChannel &voice) override;
	void recalcVolume(DeviceChannel &voice) override;
	void noteOffIntern(DeviceChannel &voice) override;
	DeviceChannel *allocateChannel(ChanControlNode *node) override;

private:
	std::vector<std::shared_ptr<Instrument>> _instruments;
	Common::Platform _platform;
	Common::Path _containerFile;
};

class IMuseChannel_Macintosh : public MidiChannel {
public:
	IMuseChannel_Macintosh(IMuseDriver_Macintosh *drv, int number);

	MidiDriver *device() override;
	byte getNumber() override { return (byte)_number; }
	void release() override { _allocated = false; }
	void send(uint32 b) override;
	void noteOff(byte note) override;
	void noteOn(byte note, byte velocity) override;
	void programChange(byte program) override;
	void pitchBend(int16 bend) override;
	void controlChange(byte control, byte value) override;
	void pitchBendFactor(byte value) override;
	void transpose(int8 value) override;
	void detune(int16 value) override;
	void priority(byte value) override { _prio = value; }
	void sustain(bool value) override;
	void selectBank(byte bank) override { _bank = bank; }
	void allNotesOff() override;
	void sysEx_customInstrument(uint32, const byte *, uint32) override {}

	bool allocate();

	// For the tests.
	uint16 program() const { return _program; }
	int16 effectivePitchBend() const { return _pbEff; }
	uint16 pitchBendRange() const { return _pbEffRange; }
	bool overLimit() const { return _overLimit; }
	uint8 numNotes() const { return _numNotes; }
	const ChanControlNode *firstNode() const { return _out; }

private:
	friend class Quarn::IMuseDriver_Macintosh;
	ChanControlNode *allocateNode(uint8 prio);
	void unlink(ChanControlNode *node);
	void releaseNode(ChanControlNode *node, bool stop);
	void releaseSustained();
	void updateVolumes();
	void dataEntry(byte value);
	uint8 partVolume() const;
	bool isRhythmPart() const { return _number == 9 && _version > 0; }

	bool _allocated = false;
	uint8 _prio = 128;
	uint8 _bank = 0;
	uint8 _volume = 127;
	uint8 _pan = 64;
	int16 _detune = 0;
	int8 _transpose = 0;
	uint8 _polyLimit = 1;
	uint8 _numNotes = 0;
	bool _overLimit = false;
	int16 _pitchBend = 0;
	uint8 _pbRange = 2;
	int16 _pbEff = 0;
	uint16 _pbEffRange = 2 * 128;
	uint8 _rpn = 0;
	bool _sustain = false;
	uint16 _program = 0;
	const int _number;
	IMuseDriver_Macintosh *_drv;
	ChanControlNode *_rhythmNode = nullptr;
	ChanControlNode *_out = nullptr;
	int _version;

	static uint8 _allocCurPos;
};

} // namespace IMSMacintosh

class IMuseDriver_Macintosh : public MidiDriver {
public:
	enum { kNumParts = 32 };

	// A game the driver does not serve is fatal.
	IMuseDriver_Macintosh(QuarnEngine *vm, Audio::Mixer *mixer, byte gameID);
	~IMuseDriver_Macintosh() override;

	int open() override;
	bool isOpen() const override { return _isOpen; }
	void close() override;
	void send(uint32 b) override;
	uint32 property(int prop, uint32 param) override;
	void setTimerCallback(void *param, Common::TimerManager::TimerProc proc) override;
	uint32 getBaseTempo() override { return _baseTempo; }
	MidiChannel *allocateChannel() override;
	MidiChannel *getPercussionChannel() override;

	// For the tests.
	int version() const { return _version; }
	int numNodes() const { return (int)_channels.size(); }
	const IMSMacintosh::ChanControlNode &node(int i) const { return *_channels[i]; }
	IMSMacintosh::IMuseChannel_Macintosh *part(int i) { return _imsParts[i].get(); }
	IMSMacintosh::IMSMacSoundSystem *device() { return _device.get(); }
	int quality() const { return _quality; }

private:
	friend class IMSMacintosh::IMuseChannel_Macintosh;
	void createChannels();
	void releaseChannels();

	Audio::Mixer *_mixer;
	bool _isOpen = false;
	// The sound system starts at its highest quality, which is what 9 asks for: a first request
	// for the lowest must not count as already met.
	int _quality = 9;
	int _musicVolume = -1, _sfxVolume = -1;
	std::unique_ptr<IMSMacintosh::IMSMacSoundSystem> _device;
	std::vector<std::unique_ptr<IMSMacintosh::IMuseChannel_Macintosh>> _imsParts;
	std::vector<std::unique_ptr<IMSMacintosh::ChanControlNode>> _channels;
	int _numChannels = 0;
	uint32 _baseTempo = 0;
	int8 _version = -1;
};

} // namespace Quarn

#endif
