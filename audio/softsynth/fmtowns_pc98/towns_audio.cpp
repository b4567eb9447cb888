/*
 * Carries out numbered sound commands on one shared instance with six FM and eight PCM channels.
 * Each TownsAudioInterface handle forwards to that instance, where processCommand takes the lock
 * and jumps through kCommands to a handler, which reads its arguments and calls an fm or pcm
 * method. FM values go to the chip through a saved copy of its registers, from which levels,
 * timers and pan are later recomputed; PCM channels are mixed in by nextTickEx. init must succeed
 * before commands have an effect, and it ends with the same full reset as command 0.
 */
#include "audio/softsynth/fmtowns_pc98/towns_audio.h"

#include "audio/audiocd.h"
#include "audio/softsynth/fmtowns_pc98/pcm_common.h"
#include "audio/softsynth/fmtowns_pc98/towns_audio_pcm.h"
#include "audio/softsynth/fmtowns_pc98/towns_pc98_fmsynth.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// F-numbers of the twelve notes of an octave.
const uint16 kFrequency[12] = {652, 692, 732, 778, 824, 872, 924, 980, 1038, 1098, 1164, 1232};
// Total-level registers 0x40, 0x44, 0x48 and 0x4C (bits 7 to 4) that are carriers, by algorithm.
const uint8 kCarrier[8] = {0x10, 0x10, 0x10, 0x10, 0x30, 0x70, 0x70, 0xF0};

// The instrument every FM record holds after a reset: name, then bytes 8 to 33.
const uint8 kDefaultInstrument[34] = {'E',  'L',  'E',  'P',  'I',  'A',  'N',  'O',  // name
                                      0x01, 0x0A, 0x02, 0x01, 0x1E, 0x32, 0x05, 0x00, // detune/multiple, total level
                                      0x9C, 0xDC, 0x9C, 0xDC, 0x07, 0x03, 0x14, 0x08, // key scale/attack, decay
                                      0x00, 0x03, 0x05, 0x05, 0x55, 0x45, 0x27, 0xA7, // sustain rate, level/release
                                      0x04, 0xC0};                                    // feedback/algorithm, sides

const int kFmInstrumentSize = 48;
// Bytes of one PCM record. pcmKeyOn finds eight upper note bounds at the even bytes 16 to 30,
// eight 4-byte wave ids from 32 and eight 8-byte blocks from 64.
const int kPcmInstrumentSize = 128;
const uint32 kWaveMemory = 0x10000;
const uint32 kEffectReserve = 8192;

} // namespace

namespace {

// 64 to 71 are the PCM channels 0 to 7.
int pcmIndex(int chan) {
	return chan >= 0x40 && chan < 0x48 ? chan - 0x40 : -1;
}

bool isFmChannel(int chan) {
	return chan >= 0 && chan < 6;
}

} // namespace

class TownsAudioInterfaceInternal : public TownsPC98_FmSynth {
public:
	TownsAudioInterfaceInternal(Audio::Mixer *mixer, TownsAudioInterface *owner,
	                            TownsAudioInterfacePluginDriver *driver, bool externalMutex);
	~TownsAudioInterfaceInternal() override;

	static TownsAudioInterfaceInternal *addNewRef(Audio::Mixer *mixer, TownsAudioInterface *owner,
	                                              TownsAudioInterfacePluginDriver *driver, bool externalMutex);
	static void releaseRef(TownsAudioInterface *owner);

	bool init() override;
	int processCommand(int command, va_list &args);

	void setMusicVolume(int volume);
	void setSoundEffectVolume(int volume);
	void setSoundEffectChanMask(int mask);

private:
	// A handler returns 0 on success. Otherwise 1 is a wrong channel, 2 a busy one, 3 a bad
	// argument, 4 a command that is not there, 5 too little wave memory, 6 an empty wave, 7 a
	// channel that is not reserved, 8 and 9 no matching note range or wave, 10 a wave id already
	// loaded and 13 a loop that does not fit.
	typedef int (TownsAudioInterfaceInternal::*Command)(va_list &args);
	static const Command kCommands[82];

	void nextTickEx(int32 *buffer, uint32 bufferSize) override;
	void onTimerA() override;
	void onTimerB() override;
	void callDriver(int timer);

	int intf_reset(va_list &args);
	int intf_keyOn(va_list &args);
	int intf_keyOff(va_list &args);
	int intf_setPanPos(va_list &args);
	int intf_setInstrument(va_list &args);
	int intf_loadInstrument(va_list &args);
	int intf_notImpl(va_list &args);
	int intf_setPitch(va_list &args);
	int intf_setLevel(va_list &args);
	int intf_chanOff(va_list &args);
	int intf_writeReg(va_list &args);
	int intf_writeRegBuffer(va_list &args);
	int intf_readRegBuffer(va_list &args);
	int intf_setTimerA(va_list &args);
	int intf_setTimerB(va_list &args);
	int intf_enableTimerA(va_list &args);
	int intf_enableTimerB(va_list &args);
	int intf_loadSamples(va_list &args);
	int intf_reserveEffectChannels(va_list &args);
	int intf_loadWaveTable(va_list &args);
	int intf_unloadWaveTable(va_list &args);
	int intf_pcmPlayEffect(va_list &args);
	int intf_pcmChanOff(va_list &args);
	int intf_pcmEffectPlaying(va_list &args);
	int intf_pcmDeactivateAll(va_list &args);
	int intf_fmKeyOn(va_list &args);
	int intf_fmKeyOff(va_list &args);
	int intf_fmSetPanPos(va_list &args);
	int intf_fmSetInstrument(va_list &args);
	int intf_fmLoadInstrument(va_list &args);
	int intf_fmSetPitch(va_list &args);
	int intf_fmSetLevel(va_list &args);
	int intf_fmReset(va_list &args);
	int intf_setOutputVolume(va_list &args);
	int intf_resetOutputVolume(va_list &args);
	int intf_getOutputVolume(va_list &args);
	int intf_setOutputMute(va_list &args);
	int intf_noEffect(va_list &args);
	int intf_pcmUpdateEnvelopeGenerator(va_list &args);

	// FM channels.
	void fmReset();
	int fmKeyOn(int chan, int note, int velo);
	int fmKeyOff(int chan);
	int fmChanOff(int chan);
	int fmSetPanPos(int chan, int value);
	int fmSetInstrument(int chan, int instrId);
	int fmLoadInstrument(int instrId, const uint8 *data, uint32 size);
	int fmSetPitch(int chan, int pitch);
	int fmSetLevel(int chan, int lvl);
	void bufferedWriteReg(uint8 part, uint8 regAddress, uint8 value);
	void writeFrequency(int chan, uint16 frequency);
	void setCarrierLevels(int chan, int x, int y);

	// PCM channels and waves.
	void pcmReset();
	int pcmKeyOn(int chan, int note, int velo);
	int pcmLoadInstrument(int instrId, const uint8 *data, uint32 size);
	int pcmLoadSamples(uint32 address, uint32 size, const uint8 *data);
	int pcmLoadWave(const uint8 *data, uint32 size);
	int pcmUnloadWave(int id);
	int pcmReserveEffectChannels(int count);
	int pcmPlayEffect(int chan, int note, int velo, const uint8 *data, uint32 size);
	void pcmDeactivateAll();
	void pcmForget(const int8 *data);
	TownsAudio_WaveTable *findWave(int32 id);

	void resetAll();
	void resetOutputVolume();
	void updateOutputVolume();
	void updateEnvelopes();
	// Runs pcm on a PCM channel and fm on an FM channel; any other channel number gives 1.
	template<class Pcm, class Fm>
	int byChannel(int chan, Pcm pcm, Fm fm) {
		const int p = pcmIndex(chan);
		if (p >= 0)
			return pcm(_pcmChan[p]);
		return isFmChannel(chan) ? fm() : 1;
	}

	// FM state.
	uint8 _fmChanPlaying = 0;
	// Note minus 12, so 0 to 95. It outlasts key off, and fmSetPitch works out the bent frequency
	// from it.
	uint8 _fmChanNote[6] = {};
	// Bend as an F-number offset from -616 to 616, which fmKeyOn adds to the next note.
	int16 _fmChanPitch[6] = {};
	// Last values by part and register. Three ranges serve here as inputs of setCarrierLevels
	// instead of chip registers: 0xC0 to 0xCE the instrument's total levels, 0xD0 to 0xD2 the
	// channel level, 0xE0 to 0xE2 the scaled velocity.
	std::vector<uint8> _fmSaveReg[2];
	std::vector<uint8> _fmInstruments;

	// PCM state.
	TownsAudio_PCMChannel _pcmChan[8];
	std::unique_ptr<PCMDevice_Base> _pcmDev;
	// The reserved channels are the highest ones: with 3 reserved they are 5, 6 and 7.
	uint8 _numReservedChannels = 0;
	std::vector<uint8> _pcmInstruments;
	// Only the first _numWaveTables entries are in use, without gaps; pcmUnloadWave closes the
	// hole it makes.
	std::vector<TownsAudio_WaveTable> _waveTables;
	uint8 _numWaveTables = 0;
	uint32 _waveTablesTotalDataSize = 0;

	// Output mixer.
	uint8 _outputVolumeFlags = 0;
	// Levels run from 0 to 63. Entries 12 and 13 are the left and right CD levels, the only ones
	// updateOutputVolume reads.
	uint8 _outputLevel[16] = {};
	uint8 _outputMute[16] = {};
	bool _updateOutputVol = false;

	uint16 _musicVolume = 256;
	uint16 _sfxVolume = 256;

	TownsAudioInterfacePluginDriver *_drv;
	TownsAudioInterface *_drvOwner;
	const bool _externalMutex;
	bool _interfaceReady = false;

	static TownsAudioInterfaceInternal *_refInstance;
	static int _refCount;
};

TownsAudioInterfaceInternal *TownsAudioInterfaceInternal::_refInstance = nullptr;
int TownsAudioInterfaceInternal::_refCount = 0;

// The commands by number.
const TownsAudioInterfaceInternal::Command TownsAudioInterfaceInternal::kCommands[82] = {
    &TownsAudioInterfaceInternal::intf_reset,                      // 0: FM and PCM reset
    &TownsAudioInterfaceInternal::intf_keyOn,                      // 1: key on (FM or PCM)
    &TownsAudioInterfaceInternal::intf_keyOff,                     // 2: key off
    &TownsAudioInterfaceInternal::intf_setPanPos,                  // 3: pan
    &TownsAudioInterfaceInternal::intf_setInstrument,              // 4: instrument
    &TownsAudioInterfaceInternal::intf_loadInstrument,             // 5: load an instrument
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 6
    &TownsAudioInterfaceInternal::intf_setPitch,                   // 7: pitch, signed
    &TownsAudioInterfaceInternal::intf_setLevel,                   // 8: level
    &TownsAudioInterfaceInternal::intf_chanOff,                    // 9: channel off
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 10
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 11
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 12
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 13
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 14
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 15
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 16
    &TownsAudioInterfaceInternal::intf_writeReg,                   // 17: chip register write
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 18
    &TownsAudioInterfaceInternal::intf_writeRegBuffer,             // 19: saved register write
    &TownsAudioInterfaceInternal::intf_readRegBuffer,              // 20: saved register read
    &TownsAudioInterfaceInternal::intf_setTimerA,                  // 21: timer A
    &TownsAudioInterfaceInternal::intf_setTimerB,                  // 22: timer B
    &TownsAudioInterfaceInternal::intf_enableTimerA,               // 23: timer A on
    &TownsAudioInterfaceInternal::intf_enableTimerB,               // 24: timer B on
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 25
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 26
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 27
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 28
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 29
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 30
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 31
    &TownsAudioInterfaceInternal::intf_loadSamples,                // 32: samples into wave memory
    &TownsAudioInterfaceInternal::intf_reserveEffectChannels,      // 33: reserve effect channels
    &TownsAudioInterfaceInternal::intf_loadWaveTable,              // 34: load a wave
    &TownsAudioInterfaceInternal::intf_unloadWaveTable,            // 35: unload a wave, or all
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 36
    &TownsAudioInterfaceInternal::intf_pcmPlayEffect,              // 37: play an effect
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 38
    &TownsAudioInterfaceInternal::intf_pcmChanOff,                 // 39: stop a PCM channel
    &TownsAudioInterfaceInternal::intf_pcmEffectPlaying,           // 40: effect playing?
    &TownsAudioInterfaceInternal::intf_pcmDeactivateAll,           // 41: all PCM channels off
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 42
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 43
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 44
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 45
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 46
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 47
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 48
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 49
    &TownsAudioInterfaceInternal::intf_fmKeyOn,                    // 50: FM key on
    &TownsAudioInterfaceInternal::intf_fmKeyOff,                   // 51: FM key off
    &TownsAudioInterfaceInternal::intf_fmSetPanPos,                // 52: FM pan
    &TownsAudioInterfaceInternal::intf_fmSetInstrument,            // 53: FM instrument
    &TownsAudioInterfaceInternal::intf_fmLoadInstrument,           // 54: load an FM instrument
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 55
    &TownsAudioInterfaceInternal::intf_fmSetPitch,                 // 56: FM pitch, unsigned
    &TownsAudioInterfaceInternal::intf_fmSetLevel,                 // 57: FM level
    &TownsAudioInterfaceInternal::intf_fmReset,                    // 58: FM reset
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 59
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 60
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 61
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 62
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 63
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 64
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 65
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 66
    &TownsAudioInterfaceInternal::intf_setOutputVolume,            // 67: output levels
    &TownsAudioInterfaceInternal::intf_resetOutputVolume,          // 68: output levels off
    &TownsAudioInterfaceInternal::intf_getOutputVolume,            // 69: read output levels
    &TownsAudioInterfaceInternal::intf_setOutputMute,              // 70: output mutes
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 71
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 72
    &TownsAudioInterfaceInternal::intf_noEffect,                   // 73
    &TownsAudioInterfaceInternal::intf_noEffect,                   // 74
    &TownsAudioInterfaceInternal::intf_noEffect,                   // 75
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 76
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 77
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 78
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 79
    &TownsAudioInterfaceInternal::intf_pcmUpdateEnvelopeGenerator, // 80: PCM envelopes one step
    &TownsAudioInterfaceInternal::intf_notImpl,                    // 81
};

TownsAudioInterfaceInternal::TownsAudioInterfaceInternal(Audio::Mixer *mixer, TownsAudioInterface *owner,
                                                         TownsAudioInterfacePluginDriver *driver, bool externalMutex)
    : TownsPC98_FmSynth(mixer, kTypeTowns), _drv(driver), _drvOwner(owner), _externalMutex(externalMutex) {}

// Playing is stopped before anything the mixing reads is taken down. The channels are reset ahead
// of the waves because they may still point at samples. The CD volume goes back to full and
// centred, undoing what updateOutputVolume set.
TownsAudioInterfaceInternal::~TownsAudioInterfaceInternal() {
	stopPlaying();
	{
		Common::StackLock lock(_mutex);
		_interfaceReady = false;
		for (TownsAudio_PCMChannel &c : _pcmChan)
			c.resetChannel();
		_pcmDev.reset();
		_waveTables.clear();
		_fmInstruments.clear();
		_pcmInstruments.clear();
	}
	if (g_system && g_system->getAudioCDManager()) {
		g_system->getAudioCDManager()->setVolume(255);
		g_system->getAudioCDManager()->setBalance(0);
	}
}

// Creates the instance for the first handle and shares it with later ones, whose mixer and
// externalMutex arguments are then ignored. An instance without a driver takes over the newcomer's
// driver and owner. If it has one, a null or identical driver is accepted and a different one is a
// fatal error.
TownsAudioInterfaceInternal *TownsAudioInterfaceInternal::addNewRef(Audio::Mixer *mixer, TownsAudioInterface *owner,
                                                                    TownsAudioInterfacePluginDriver *driver,
                                                                    bool externalMutex) {
	++_refCount;
	if (_refCount == 1) {
		if (_refInstance)
			error("TownsAudioInterfaceInternal::addNewRef(): Internal reference management failure");
		_refInstance = new TownsAudioInterfaceInternal(mixer, owner, driver, externalMutex);
		return _refInstance;
	}
	if (_refCount > 1 && _refInstance) {
		Common::StackLock lock(_refInstance->_mutex);
		if (!_refInstance->_drv) {
			_refInstance->_drv = driver;
			_refInstance->_drvOwner = owner;
		} else if (driver && driver != _refInstance->_drv) {
			error("TownsAudioInterfaceInternal::addNewRef(): Plugin driver conflict");
		}
		return _refInstance;
	}
	error("TownsAudioInterfaceInternal::addNewRef(): Internal reference management failure");
}

// The last release deletes the instance. An earlier one by the driver's owner clears _drv under
// the lock, so the timers no longer call that driver; a release by another handle changes only the
// count.
void TownsAudioInterfaceInternal::releaseRef(TownsAudioInterface *owner) {
	if (!_refCount)
		return;
	if (--_refCount == 0) {
		delete _refInstance;
		_refInstance = nullptr;
		return;
	}
	Common::StackLock lock(_refInstance->_mutex);
	if (_refInstance->_drvOwner == owner) {
		_refInstance->_drv = nullptr;
		_refInstance->_drvOwner = nullptr;
	}
}

// Repeat calls return true at once. Storage and channels are set up before the base synthesizer
// starts, as its hooks use them, and the hooks do nothing until _interfaceReady is set. After a
// failed start the flag is still false, so init can be called again.
bool TownsAudioInterfaceInternal::init() {
	if (_interfaceReady)
		return true;
	{
		Common::StackLock lock(_mutex);
		_fmSaveReg[0].assign(256, 0);
		_fmSaveReg[1].assign(256, 0);
		_fmInstruments.assign(128 * kFmInstrumentSize, 0);
		_pcmInstruments.assign(32 * kPcmInstrumentSize, 0);
		_waveTables.assign(128, TownsAudio_WaveTable());
		// An output level of 128 is unity gain, since the device shifts its mix right by 7.
		_pcmDev.reset(new PCMDevice_Base(19300, 128, 8));
		for (int i = 0; i < 8; ++i) {
			_pcmChan[i].resetChannel();
			_pcmDev->assignChannel((uint8)i, &_pcmChan[i]);
		}
	}
	if (!TownsPC98_FmSynth::init())
		return false;
	setVolumeChannelMasks(-1, 0);
	Common::StackLock lock(_mutex);
	_interfaceReady = true;
	resetAll();
	return true;
}

// Runs one command under the lock and returns the handler's answer, or 1 before init has succeeded
// and 4 for a number outside 0 to 81. The va_list goes by reference, and each handler has to take
// its arguments in the order the caller passed them.
int TownsAudioInterfaceInternal::processCommand(int command, va_list &args) {
	Common::StackLock lock(_mutex);
	if (!_interfaceReady)
		return 1;
	if (command < 0 || command > 81)
		return 4;
	return (this->*kCommands[command])(args);
}

void TownsAudioInterfaceInternal::setMusicVolume(int volume) {
	Common::StackLock lock(_mutex);
	_musicVolume = (uint16)std::min(std::max(volume, 0), 256);
	if (_interfaceReady) {
		_pcmDev->setMusicVolume(_musicVolume);
		setVolumeIntern(_musicVolume, _sfxVolume);
	}
}

void TownsAudioInterfaceInternal::setSoundEffectVolume(int volume) {
	Common::StackLock lock(_mutex);
	_sfxVolume = (uint16)std::min(std::max(volume, 0), 256);
	if (_interfaceReady) {
		_pcmDev->setEffectVolume(_sfxVolume);
		setVolumeIntern(_musicVolume, _sfxVolume);
	}
}

void TownsAudioInterfaceInternal::setSoundEffectChanMask(int mask) {
	Common::StackLock lock(_mutex);
	if (!_interfaceReady)
		return;
	// Bits 0 to 5 name FM channels, the bits from 6 on PCM channels. For 0xC1 the PCM mask is 3
	// (channels 0 and 1), the FM effect mask 0x01 and the FM music mask 0x3E.
	_pcmDev->setEffectChannelMask((uint32)(mask >> 6));
	setVolumeChannelMasks(~mask & 0x3F, mask & 0x3F);
}

// Adds the PCM channels to the synthesizer's block; bufferSize counts stereo frames. Level and
// mute commands only set _updateOutputVol, so however many arrive between two blocks, the CD
// volume is set once, here.
void TownsAudioInterfaceInternal::nextTickEx(int32 *buffer, uint32 bufferSize) {
	if (!_interfaceReady)
		return;
	if (_updateOutputVol)
		updateOutputVolume();
	_pcmDev->mixBlock(buffer, bufferSize);
}

void TownsAudioInterfaceInternal::onTimerA() {
	if (_interfaceReady && _drv)
		callDriver(0);
}

void TownsAudioInterfaceInternal::onTimerB() {
	if (!_interfaceReady)
		return;
	if (_drv)
		callDriver(1);
	// The PCM envelopes step at timer B's rate, with or without a driver.
	updateEnvelopes();
}

void TownsAudioInterfaceInternal::callDriver(int timer) {
	if (!_externalMutex || _mixerThreadLockCounter <= 0) {
		_drv->timerCallback(timer);
		return;
	}
	// The driver takes a lock of its own and may wait for a thread that waits for ours.
	const int holds = _mixerThreadLockCounter;
	for (int i = 0; i < holds; ++i)
		_mutex.unlock();
	_drv->timerCallback(timer);
	for (int i = 0; i < holds; ++i)
		_mutex.lock();
}

// The louder side sets the CD volume, the difference the balance. Left 63 and right 32 give volume
// 255 and balance (32 - 63) * 127 / 63, which is -62. With both at 32 the volume is 92, because
// the curve follows the power 1.5. Two silent sides give 0 and skip the division.
void TownsAudioInterfaceInternal::updateOutputVolume() {
	const int left = _outputMute[12] ? 0 : _outputLevel[12];
	const int right = _outputMute[13] ? 0 : _outputLevel[13];
	const int most = std::max(left, right);
	// Full volume at the top level 63: its own power, where a rounded 500.047 truncates to 254.
	const int volume = (int)(std::pow((double)most, 1.5) * 255.0 / std::pow(63.0, 1.5));
	const int balance = most ? (right - left) * 127 / most : 0;
	_updateOutputVol = false;
	if (g_system && g_system->getAudioCDManager()) {
		g_system->getAudioCDManager()->setVolume((byte)std::min(volume, 255));
		g_system->getAudioCDManager()->setBalance((int8)balance);
	}
}

// ---------------------------------------------------------------------------------------
// Commands

void TownsAudioInterfaceInternal::resetAll() {
	fmReset();
	pcmReset();
	resetOutputVolume();
}

int TownsAudioInterfaceInternal::intf_reset(va_list &) {
	resetAll();
	return 0;
}

// Bit 6 of the channel number selects PCM, and pcmKeyOn refuses numbers past 71. FM takes the 96
// notes from 12 to 107, which fmKeyOn can place in blocks 0 to 7.
int TownsAudioInterfaceInternal::intf_keyOn(va_list &args) {
	const int chan = va_arg(args, int);
	const int note = va_arg(args, int);
	const int velo = va_arg(args, int);
	if (chan & 0x40)
		return pcmKeyOn(chan, note, velo);
	if (!isFmChannel(chan))
		return 1;
	if (note < 12 || note > 107 || (velo & 0x80))
		return 3;
	return fmKeyOn(chan, note, velo);
}

int TownsAudioInterfaceInternal::intf_keyOff(va_list &args) {
	const int chan = va_arg(args, int);
	return byChannel(
	    chan,
	    [](TownsAudio_PCMChannel &c) {
		    c.keyOff();
		    return 0;
	    },
	    [&] { return fmKeyOff(chan); });
}

// PCM refuses a pan with bit 7 set; FM takes any value and reduces it to left, both or right.
int TownsAudioInterfaceInternal::intf_setPanPos(va_list &args) {
	const int chan = va_arg(args, int);
	const int pan = va_arg(args, int);
	return byChannel(
	    chan,
	    [&](TownsAudio_PCMChannel &c) {
		    if (pan & 0x80)
			    return 3;
		    c.setBalance((uint8)pan);
		    return 0;
	    },
	    [&] { return fmSetPanPos(chan, pan); });
}

int TownsAudioInterfaceInternal::intf_setInstrument(va_list &args) {
	const int chan = va_arg(args, int);
	const int instrId = va_arg(args, int);
	return byChannel(
	    chan,
	    [&](TownsAudio_PCMChannel &c) {
		    if (instrId < 0 || instrId > 31)
			    return 3;
		    c.setInstrument(&_pcmInstruments[(size_t)instrId * kPcmInstrumentSize]);
		    return 0;
	    },
	    [&] { return fmSetInstrument(chan, instrId); });
}

int TownsAudioInterfaceInternal::intf_loadInstrument(va_list &args) {
	const int chan = va_arg(args, int);
	const int instrId = va_arg(args, int);
	const uint8 *data = va_arg(args, const uint8 *);
	const uint32 size = va_arg(args, uint32);
	return (chan & 0x40) ? pcmLoadInstrument(instrId, data, size) : fmLoadInstrument(instrId, data, size);
}

int TownsAudioInterfaceInternal::intf_notImpl(va_list &) {
	return 4;
}

// The pitch is read as signed 16 bits, so 0xFFFF is -1 and bends down, where command 56 reads
// 65535. PCM accepts -8192 to 8191, while FM clamps in fmSetPitch.
int TownsAudioInterfaceInternal::intf_setPitch(va_list &args) {
	const int chan = va_arg(args, int);
	const int16 pitch = (int16)(va_arg(args, int) & 0xFFFF);
	return byChannel(
	    chan,
	    [&](TownsAudio_PCMChannel &c) {
		    if (pitch < -8192 || pitch > 8191)
			    return 3;
		    c.setPitch(pitch);
		    return 0;
	    },
	    [&] { return fmSetPitch(chan, pitch); });
}

int TownsAudioInterfaceInternal::intf_setLevel(va_list &args) {
	const int chan = va_arg(args, int);
	const int lvl = va_arg(args, int);
	return byChannel(
	    chan,
	    [&](TownsAudio_PCMChannel &c) {
		    if (lvl < 0 || lvl > 127)
			    return 3;
		    c.setLevel((uint8)lvl);
		    return 0;
	    },
	    [&] { return fmSetLevel(chan, lvl); });
}

int TownsAudioInterfaceInternal::intf_chanOff(va_list &args) {
	const int chan = va_arg(args, int);
	return byChannel(
	    chan,
	    [](TownsAudio_PCMChannel &c) {
		    c.stop();
		    return 0;
	    },
	    [&] { return fmChanOff(chan); });
}

namespace {

// Registers that commands 17, 19 and 20 reach: the second part has no timer registers.
bool savedRegisterInRange(int part, int reg, int last) {
	// The upper bound is the caller's: 182 for writes that reach the chip, 239 where only the
	// saved copy is touched, which takes in the level bytes kept above the registers.
	return reg >= (part ? 48 : 32) && reg <= last;
}

} // namespace

int TownsAudioInterfaceInternal::intf_writeReg(va_list &args) {
	const int part = va_arg(args, int) ? 1 : 0;
	const int reg = va_arg(args, int);
	const int val = va_arg(args, int);
	if (!savedRegisterInRange(part, reg, 182))
		return 3;
	bufferedWriteReg((uint8)part, (uint8)reg, (uint8)val);
	return 0;
}

// Changes the saved copy without touching the chip. The value counts once something reads it, for
// example setCarrierLevels for 0xD0 or a timer command for 0x27.
int TownsAudioInterfaceInternal::intf_writeRegBuffer(va_list &args) {
	const int part = va_arg(args, int) ? 1 : 0;
	const int reg = va_arg(args, int);
	const int val = va_arg(args, int);
	if (!savedRegisterInRange(part, reg, 239))
		return 3;
	_fmSaveReg[part][(size_t)reg] = (uint8)val;
	return 0;
}

int TownsAudioInterfaceInternal::intf_readRegBuffer(va_list &args) {
	const int part = va_arg(args, int) ? 1 : 0;
	const int reg = va_arg(args, int);
	// A null destination gives 3. Any other is zeroed before the range check, so a caller that
	// ignores the answer still reads a defined value.
	uint8 *dst = va_arg(args, uint8 *);
	if (!dst)
		return 3;
	*dst = 0;
	if (!savedRegisterInRange(part, reg, 239))
		return 3;
	*dst = _fmSaveReg[part][(size_t)reg];
	return 0;
}

// The 10-bit tempo is split into its low 2 bits for 0x25 and upper 8 for 0x24: 679 becomes 3 and
// 169. Register 0x27 is shared with timer B, so the saved value is changed bit by bit. 0x05 starts
// timer A and enables its flag; switching off clears those bits and sets 0x10, which resets the
// flag.
int TownsAudioInterfaceInternal::intf_setTimerA(va_list &args) {
	const int enable = va_arg(args, int);
	const int tempo = va_arg(args, int);
	if (enable) {
		bufferedWriteReg(0, 0x25, (uint8)(tempo & 3));
		bufferedWriteReg(0, 0x24, (uint8)((tempo >> 2) & 0xFF));
		bufferedWriteReg(0, 0x27, (uint8)(_fmSaveReg[0][0x27] | 0x05));
	} else {
		bufferedWriteReg(0, 0x27, (uint8)((_fmSaveReg[0][0x27] & 0xEA) | 0x10));
	}
	return 0;
}

// The same scheme with an 8-bit tempo. Timer B's bits in 0x27 are 0x02, 0x08 and 0x20, each one
// place above timer A's, and the mask 0xD5 leaves timer A's alone.
int TownsAudioInterfaceInternal::intf_setTimerB(va_list &args) {
	const int enable = va_arg(args, int);
	const int tempo = va_arg(args, int);
	if (enable) {
		bufferedWriteReg(0, 0x26, (uint8)(tempo & 0xFF));
		bufferedWriteReg(0, 0x27, (uint8)(_fmSaveReg[0][0x27] | 0x0A));
	} else {
		bufferedWriteReg(0, 0x27, (uint8)((_fmSaveReg[0][0x27] & 0xD5) | 0x20));
	}
	return 0;
}

int TownsAudioInterfaceInternal::intf_enableTimerA(va_list &) {
	bufferedWriteReg(0, 0x27, (uint8)(_fmSaveReg[0][0x27] | 0x15));
	return 0;
}

int TownsAudioInterfaceInternal::intf_enableTimerB(va_list &) {
	bufferedWriteReg(0, 0x27, (uint8)(_fmSaveReg[0][0x27] | 0x2A));
	return 0;
}

int TownsAudioInterfaceInternal::intf_loadSamples(va_list &args) {
	const uint32 address = va_arg(args, uint32);
	const uint32 size = va_arg(args, uint32);
	const uint8 *data = va_arg(args, const uint8 *);
	if (address > 0xFFFF || size == 0 || size > kWaveMemory || !data)
		return 3;
	return pcmLoadSamples(address, size, data);
}

int TownsAudioInterfaceInternal::intf_reserveEffectChannels(va_list &args) {
	return pcmReserveEffectChannels(va_arg(args, int));
}

int TownsAudioInterfaceInternal::intf_loadWaveTable(va_list &args) {
	const uint8 *data = va_arg(args, const uint8 *);
	const uint32 size = va_arg(args, uint32);
	return pcmLoadWave(data, size);
}

int TownsAudioInterfaceInternal::intf_unloadWaveTable(va_list &args) {
	return pcmUnloadWave(va_arg(args, int));
}

int TownsAudioInterfaceInternal::intf_pcmPlayEffect(va_list &args) {
	const int chan = va_arg(args, int);
	const int note = va_arg(args, int);
	const int velo = va_arg(args, int);
	const uint8 *data = va_arg(args, const uint8 *);
	const uint32 size = va_arg(args, uint32);
	return pcmPlayEffect(chan, note, velo, data, size);
}

int TownsAudioInterfaceInternal::intf_pcmChanOff(va_list &args) {
	const int p = pcmIndex(va_arg(args, int));
	if (p >= 0)
		_pcmChan[p].stop();
	return 0;
}

int TownsAudioInterfaceInternal::intf_pcmEffectPlaying(va_list &args) {
	const int p = pcmIndex(va_arg(args, int));
	// A number that is no PCM channel counts as playing, so a caller looking for a free channel
	// passes over it.
	return p >= 0 ? (_pcmChan[p].effectActive() ? 1 : 0) : 1;
}

int TownsAudioInterfaceInternal::intf_pcmDeactivateAll(va_list &) {
	pcmDeactivateAll();
	return 0;
}

int TownsAudioInterfaceInternal::intf_fmKeyOn(va_list &args) {
	const int chan = va_arg(args, int);
	const int note = va_arg(args, int);
	const int velo = va_arg(args, int);
	if (!isFmChannel(chan))
		return 1;
	if (note < 12 || note > 107 || (velo & 0x80))
		return 3;
	return fmKeyOn(chan, note, velo);
}

int TownsAudioInterfaceInternal::intf_fmKeyOff(va_list &args) {
	const int chan = va_arg(args, int);
	return isFmChannel(chan) ? fmKeyOff(chan) : 1;
}

int TownsAudioInterfaceInternal::intf_fmSetPanPos(va_list &args) {
	const int chan = va_arg(args, int);
	const int pan = va_arg(args, int);
	return isFmChannel(chan) ? fmSetPanPos(chan, pan) : 1;
}

int TownsAudioInterfaceInternal::intf_fmSetInstrument(va_list &args) {
	const int chan = va_arg(args, int);
	const int instrId = va_arg(args, int);
	return isFmChannel(chan) ? fmSetInstrument(chan, instrId) : 1;
}

int TownsAudioInterfaceInternal::intf_fmLoadInstrument(va_list &args) {
	const int instrId = va_arg(args, int);
	const uint8 *data = va_arg(args, const uint8 *);
	const uint32 size = va_arg(args, uint32);
	return fmLoadInstrument(instrId, data, size);
}

int TownsAudioInterfaceInternal::intf_fmSetPitch(va_list &args) {
	const int chan = va_arg(args, int);
	// Kept unsigned, so this command never bends down; fmSetPitch clamps anything above 8008.
	const int pitch = va_arg(args, int) & 0xFFFF;
	return isFmChannel(chan) ? fmSetPitch(chan, pitch) : 1;
}

int TownsAudioInterfaceInternal::intf_fmSetLevel(va_list &args) {
	const int chan = va_arg(args, int);
	const int lvl = va_arg(args, int);
	return isFmChannel(chan) ? fmSetLevel(chan, lvl) : 1;
}

int TownsAudioInterfaceInternal::intf_fmReset(va_list &) {
	fmReset();
	return 0;
}

// Sets an input's level, halved from 0 to 127 to 0 to 63, and lifts its mute. Bit 6 of input picks
// the bank and the low two bits the place in it: 0 and 1 are stereo pairs, 2 and 3 single outputs
// that use only left. Input 1 sets entries 12 and 13, input 0 entries 4 and 5, input 0x42 entry
// 10.
int TownsAudioInterfaceInternal::intf_setOutputVolume(va_list &args) {
	const int input = va_arg(args, int);
	const int left = va_arg(args, int);
	const int right = va_arg(args, int);
	if ((left & 0xFF80) || (right & 0xFF80))
		return 3;
	static const uint8 kFlags[4] = {0x0C, 0x30, 0x40, 0x80};
	const int base = (input & 0x40) ? 8 : 12;
	const int sel = input & 3;
	if (input & 0x40)
		_outputVolumeFlags &= (uint8)~kFlags[sel];
	else
		_outputVolumeFlags |= kFlags[sel];
	if (input & 2) {
		_outputLevel[base + sel] = (uint8)((left >> 1) & 0x3F);
		_outputMute[base + sel] = 0;
	} else {
		const int i = sel ? base : base - 8;
		_outputLevel[i] = (uint8)((left >> 1) & 0x3F);
		_outputLevel[i + 1] = (uint8)((right >> 1) & 0x3F);
		_outputMute[i] = _outputMute[i + 1] = 0;
	}
	_updateOutputVol = true;
	return 0;
}

// The levels drop to 0 but the mutes stay. The next block therefore turns the CD volume to 0, also
// after init, until command 67 raises entry 12 or 13.
void TownsAudioInterfaceInternal::resetOutputVolume() {
	_outputVolumeFlags = 0;
	std::memset(_outputLevel, 0, sizeof(_outputLevel));
	_updateOutputVol = true;
}

int TownsAudioInterfaceInternal::intf_resetOutputVolume(va_list &) {
	resetOutputVolume();
	return 0;
}

// Uses the entry layout of intf_setOutputVolume. Levels come back halved, 127 as 63. A null
// pointer skips its side, and a single output leaves right untouched.
int TownsAudioInterfaceInternal::intf_getOutputVolume(va_list &args) {
	const int input = va_arg(args, int);
	int *left = va_arg(args, int *);
	int *right = va_arg(args, int *);
	const int base = (input & 0x40) ? 8 : 12;
	const int sel = input & 3;
	if (input & 2) {
		if (left)
			*left = _outputLevel[base + sel] & 0x3F;
	} else {
		const int i = sel ? base : base - 8;
		if (left)
			*left = _outputLevel[i] & 0x3F;
		if (right)
			*right = _outputLevel[i + 1] & 0x3F;
	}
	return 0;
}

// Entries 0 to 7 are muted in any case, 8 to 11 only with bit 0 and 12 to 15 only with bit 1. Then
// each of the six upper bits opens one of two entries. With flags 0x22, entries 12 to 15 are
// muted, bit 5 opens 12 and the clear bit 4 opens 9 instead of 13, so the CD is heard on the left
// alone.
int TownsAudioInterfaceInternal::intf_setOutputMute(va_list &args) {
	const int flags = va_arg(args, int);
	std::memset(_outputMute, 1, 8);
	_outputVolumeFlags = (uint8)flags;
	if (flags & 2)
		std::memset(_outputMute + 12, 1, 4);
	if (flags & 1)
		std::memset(_outputMute + 8, 1, 4);
	_outputMute[(flags & 0x80) ? 15 : 11] = 0;
	_outputMute[(flags & 0x40) ? 14 : 10] = 0;
	_outputMute[(flags & 0x20) ? 12 : 8] = 0;
	_outputMute[(flags & 0x10) ? 13 : 9] = 0;
	_outputMute[(flags & 0x08) ? 4 : 0] = 0;
	_outputMute[(flags & 0x04) ? 5 : 1] = 0;
	_updateOutputVol = true;
	return 0;
}

int TownsAudioInterfaceInternal::intf_noEffect(va_list &) {
	return 0;
}

void TownsAudioInterfaceInternal::updateEnvelopes() {
	for (TownsAudio_PCMChannel &c : _pcmChan)
		c.updateEnvelopeGenerator();
}

int TownsAudioInterfaceInternal::intf_pcmUpdateEnvelopeGenerator(va_list &) {
	updateEnvelopes();
	return 0;
}

// ---------------------------------------------------------------------------------------
// FM channels

namespace {

// Register part, index within it and the key byte of register 0x28.
struct FmChannel {
	// Channel 4 gives part 1, index 1 and key 5: register 0x28 numbers the second group 4 to 6 and
	// leaves out 3. index is computed from part, so part must stay declared before it.
	explicit FmChannel(int chan) : part(chan > 2 ? 1 : 0), index(chan - 3 * part), key(chan > 2 ? chan + 1 : chan) {}
	const uint8 part;
	const uint8 index;
	const uint8 key;
};

} // namespace

// Writes that later code must find again go through here; a bare writeReg passes a value that must
// not replace the saved one. Register 0x28 serves both parts but belongs to part 0, so it is
// redirected there.
void TownsAudioInterfaceInternal::bufferedWriteReg(uint8 part, uint8 regAddress, uint8 value) {
	_fmSaveReg[regAddress == 0x28 ? 0 : part][regAddress] = value;
	writeReg(regAddress == 0x28 ? 0 : part, regAddress, value);
}

void TownsAudioInterfaceInternal::writeFrequency(int chan, uint16 frequency) {
	const FmChannel c(chan);
	// The high byte with the block goes first: OPN-type chips hold it back until the low byte
	// arrives, so the pitch changes in one step.
	bufferedWriteReg(c.part, (uint8)(0xA4 + c.index), (uint8)(frequency >> 8));
	bufferedWriteReg(c.part, (uint8)(0xA0 + c.index), (uint8)(frequency & 0xFF));
}

// Scales the carriers by x and y, the channel level and the velocity in either order. Only
// carriers are heard directly; changing a modulator would alter the timbre. The start value is the
// instrument's level at r + 0x80, not the register being written, so repeated changes do not add
// up.
void TownsAudioInterfaceInternal::setCarrierLevels(int chan, int x, int y) {
	const FmChannel c(chan);
	std::vector<uint8> &saved = _fmSaveReg[c.part];
	const uint8 carriers = kCarrier[saved[0xB0 + c.index] & 7];
	for (int k = 0; k < 4; ++k) {
		if (!(carriers & (0x80 >> k)))
			continue;
		const uint8 r = (uint8)(0x40 + 4 * k + c.index);
		// Total level is attenuation, so it is flipped to loudness, scaled twice and flipped back,
		// and each + 1 makes up for truncation. Level 5 with x and y at 127 is flipped to 122,
		// scaled to 121 and again to 121, then 122 flips back to 5. With x at 112 the result is
		// 20.
		const int u = ((saved[r + 0x80] ^ 0x7F) * x) >> 7;
		const int w = ((u + 1) * y) >> 7;
		bufferedWriteReg(c.part, r, (uint8)((w + 1) ^ 0x7F));
	}
}

// Answers 2 while the channel counts as playing, so a key off has to come first. Frequency and
// carrier levels are written before the key bits, so the note starts with them.
int TownsAudioInterfaceInternal::fmKeyOn(int chan, int note, int velo) {
	if (_fmChanPlaying & (1 << chan))
		return 2;
	_fmChanPlaying |= (uint8)(1 << chan);
	_fmChanNote[chan] = (uint8)(note - 12);

	const int offset = _fmChanPitch[chan];
	uint16 frequency;
	if (note == 12) {
		const int x = offset + 616;
		frequency = offset < 0 ? 0x0268 : x <= 1232 ? (uint16)x : (uint16)(0x0800 | offset);
	} else {
		const int n = note - 13, b = n / 12, f = kFrequency[n % 12] + offset;
		// An F-number below 616 moves one block down with 616 added, one above 1232 a block up
		// with 616 taken off. Note 60 is block 3 with 1232; an offset of 10 makes 1242, written as
		// block 4 with 626 (0x2272). At the bottom 0x0268 is the limit, and past block 7 it is
		// 0x3C8C, the frequency of note 107.
		if (f <= 615)
			frequency = b == 0 ? 0x0268 : (uint16)(((b - 1) << 11) | (f + 616));
		else if (f <= 1232)
			frequency = (uint16)((b << 11) | f);
		else
			frequency = b == 7 ? 0x3C8C : (uint16)(((b + 1) << 11) | (f - 616));
	}
	writeFrequency(chan, frequency);

	const FmChannel c(chan);
	std::vector<uint8> &saved = _fmSaveReg[c.part];
	// Velocities 0 to 127 are squeezed into 96 to 127, so a soft note keeps most of its level.
	saved[0xE0 + c.index] = (uint8)((velo >> 2) + 96);
	setCarrierLevels(chan, saved[0xE0 + c.index], saved[0xD0 + c.index]);

	// The fastest release first, so the new note starts from silence.
	for (int r = 0x80 + c.index; r < 0x90; r += 4)
		writeReg(c.part, (uint8)r, (uint8)(saved[(size_t)r] | 0x0F));
	// Key off takes place while the release is at its fastest; then the instrument's own rates
	// come back from the saved copy and all four operators are keyed on. The fast rates are
	// written with writeReg so that the saved copy never holds them.
	writeReg(0, 0x28, c.key);
	for (int r = 0x80 + c.index; r < 0x90; r += 4)
		writeReg(c.part, (uint8)r, saved[(size_t)r]);
	bufferedWriteReg(0, 0x28, (uint8)(c.key | 0xF0));
	return 0;
}

int TownsAudioInterfaceInternal::fmKeyOff(int chan) {
	// The channel is free at once, though its release may still be heard; the next fmKeyOn cuts
	// that short.
	_fmChanPlaying &= (uint8) ~(1 << chan);
	bufferedWriteReg(0, 0x28, FmChannel(chan).key);
	return 0;
}

// Cuts the sound instead of letting it fade, by setting the fastest release before key off. The
// chip keeps those rates until fmKeyOn or fmSetInstrument writes the instrument's own again.
int TownsAudioInterfaceInternal::fmChanOff(int chan) {
	_fmChanPlaying &= (uint8) ~(1 << chan);
	const FmChannel c(chan);
	for (int r = 0x80 + c.index; r < 0x90; r += 4)
		writeReg(c.part, (uint8)r, (uint8)(_fmSaveReg[c.part][(size_t)r] | 0x0F));
	writeReg(0, 0x28, c.key);
	return 0;
}

int TownsAudioInterfaceInternal::fmSetPanPos(int chan, int value) {
	const FmChannel c(chan);
	// Below 64 is left, 64 both sides, above 64 right. The other six bits of the register come
	// from the instrument and are kept.
	const uint8 sides = value < 64 ? 0x80 : value == 64 ? 0xC0 : 0x40;
	bufferedWriteReg(c.part, (uint8)(0xB4 + c.index), (uint8)((_fmSaveReg[c.part][0xB4 + c.index] & 0x3F) | sides));
	return 0;
}

// Copies the 26 values after the name into the channel's registers. The carriers reach the chip
// fully attenuated while the saved copy gets their true level, so the channel is silent until
// fmKeyOn or fmSetLevel has scaled them.
int TownsAudioInterfaceInternal::fmSetInstrument(int chan, int instrId) {
	if (instrId < 0 || instrId > 127)
		return 3;
	const FmChannel c(chan);
	const uint8 *d = &_fmInstruments[(size_t)instrId * kFmInstrumentSize + 8];
	std::vector<uint8> &saved = _fmSaveReg[c.part];
	for (int k = 0; k < 4; ++k)
		bufferedWriteReg(c.part, (uint8)(0x30 + 4 * k + c.index), d[k]);
	// The algorithm is read from the new record, as the saved register 0xB0 still holds the
	// previous instrument's.
	const uint8 carriers = kCarrier[d[24] & 7];
	for (int k = 0; k < 4; ++k) {
		const uint8 r = (uint8)(0x40 + 4 * k + c.index);
		saved[r] = saved[r + 0x80] = d[4 + k];
		writeReg(c.part, r, (carriers & (0x80 >> k)) ? 0x7F : d[4 + k]);
	}
	for (int k = 0; k < 16; ++k)
		bufferedWriteReg(c.part, (uint8)(0x50 + 4 * k + c.index), d[8 + k]);
	bufferedWriteReg(c.part, (uint8)(0xB0 + c.index), d[24]);
	// An instrument without output sides keeps the channel's pan.
	uint8 sides = d[25];
	if (sides <= 0x3F)
		sides |= saved[0xB4 + c.index] & 0xC0;
	bufferedWriteReg(c.part, (uint8)(0xB4 + c.index), sides);
	return 0;
}

int TownsAudioInterfaceInternal::fmLoadInstrument(int instrId, const uint8 *data, uint32 size) {
	if (instrId < 0 || instrId > 127 || !data || size < (uint32)kFmInstrumentSize)
		return 3;
	std::memcpy(&_fmInstruments[(size_t)instrId * kFmInstrumentSize], data, kFmInstrumentSize);
	return 0;
}

// Bends the channel's note right away; 13 pitch steps make one F-number unit, and 8008 steps or
// 616 units are the limit. For note 60 a pitch of 1300 is 100 units: 1332 is past 1232, so block 4
// with 716 is written.
int TownsAudioInterfaceInternal::fmSetPitch(int chan, int pitch) {
	const int m = _fmChanNote[chan];
	uint16 frequency = 0x0268;
	if (pitch < 0) {
		if (m != 0) {
			const int n = m - 1, b = n / 12, t = kFrequency[n % 12];
			// Going down works the same way: note 25 at -1300 is 652 - 100 = 552, too low for
			// block 1, so it becomes block 0 with 1168.
			const int d = std::min(-pitch, 8008) / 13;
			_fmChanPitch[chan] = (int16)-d;
			const int f = t - d;
			if (f > 615)
				frequency = (uint16)((b << 11) | f);
			else if (b != 0)
				frequency = (uint16)(((b - 1) << 11) | (f + 616));
		}
	} else if (pitch == 0) {
		_fmChanPitch[chan] = 0;
		if (m != 0) {
			const int n = m - 1;
			frequency = (uint16)(((n / 12) << 11) | kFrequency[n % 12]);
		}
	} else if (m > 95) {
		frequency = 0x3C8C;
	} else {
		const int d = std::min(pitch, 8008) / 13;
		_fmChanPitch[chan] = (int16)d;
		if (m != 0) {
			const int n = m - 1, b = n / 12, f = kFrequency[n % 12] + d;
			if (f <= 1232)
				frequency = (b > 6 && f > 1164) ? 0x3C8C : (uint16)((b << 11) | f);
			else
				frequency = b == 7 ? 0x3C8C : (uint16)(((b + 1) << 11) | (f - 616));
		}
	}
	writeFrequency(chan, frequency);
	return 0;
}

// The level is stored so that a later fmKeyOn can combine it with a new velocity, and applied at
// once with the last one.
int TownsAudioInterfaceInternal::fmSetLevel(int chan, int lvl) {
	if (lvl < 0 || lvl > 127)
		return 3;
	const FmChannel c(chan);
	_fmSaveReg[c.part][0xD0 + c.index] = (uint8)lvl;
	setCarrierLevels(chan, lvl, _fmSaveReg[c.part][0xE0 + c.index]);
	return 0;
}

void TownsAudioInterfaceInternal::fmReset() {
	TownsPC98_FmSynth::reset();
	_fmChanPlaying = 0;
	std::memset(_fmChanNote, 0, sizeof(_fmChanNote));
	std::memset(_fmChanPitch, 0, sizeof(_fmChanPitch));
	_fmSaveReg[0].assign(256, 0);
	_fmSaveReg[1].assign(256, 0);
	for (int i = 0; i < 128; ++i) {
		uint8 *d = &_fmInstruments[(size_t)i * kFmInstrumentSize];
		std::memset(d, 0, kFmInstrumentSize);
		std::memcpy(d, kDefaultInstrument, sizeof(kDefaultInstrument));
	}
	bufferedWriteReg(0, 0x21, 0);
	bufferedWriteReg(0, 0x2C, 0x80);
	bufferedWriteReg(0, 0x2B, 0);
	// Stops both timers and resets their flags, so they have to be started again after a reset.
	bufferedWriteReg(0, 0x27, 0x30);
	for (int chan = 0; chan < 6; ++chan) {
		fmKeyOff(chan);
		fmSetInstrument(chan, 0);
		// The saved velocity is still 0 here, which leaves the carriers at attenuation 126 until
		// the first key on.
		fmSetLevel(chan, 127);
	}
}

// ---------------------------------------------------------------------------------------
// PCM channels and waves

void TownsAudioInterfaceInternal::pcmReset() {
	// The channels are reset before the waves are cleared, since they may be playing from them.
	_numReservedChannels = 0;
	for (TownsAudio_PCMChannel &c : _pcmChan)
		c.resetChannel();
	// With its note bounds all 0, an empty record makes pcmKeyOn answer 8 for any note from 1 on.
	std::fill(_pcmInstruments.begin(), _pcmInstruments.end(), 0);
	for (int i = 0; i < 32; ++i)
		std::memcpy(&_pcmInstruments[(size_t)i * kPcmInstrumentSize], "No Data!", 8);
	for (TownsAudio_WaveTable &w : _waveTables)
		w.clear();
	_numWaveTables = 0;
	_waveTablesTotalDataSize = 0;
	for (TownsAudio_PCMChannel &c : _pcmChan) {
		c.setInstrument(&_pcmInstruments[0]);
		c.setLevel(127);
	}
}

TownsAudio_WaveTable *TownsAudioInterfaceInternal::findWave(int32 id) {
	for (int i = 0; i < _numWaveTables; ++i)
		if (_waveTables[(size_t)i].id == id)
			return &_waveTables[(size_t)i];
	return nullptr;
}

// Plays a note on a music channel. Reserved channels are kept for effects and answer 2, as does a
// channel whose key is still held.
int TownsAudioInterfaceInternal::pcmKeyOn(int chan, int note, int velo) {
	const int p = pcmIndex(chan);
	if (p < 0)
		return 1;
	if ((note & 0x80) || (velo & 0x80))
		return 3;
	TownsAudio_PCMChannel &c = _pcmChan[p];
	if (c.reserved() || c.keyPressed())
		return 2;
	const uint8 *instrument = c.instrument();
	int split = -1;
	// The first bound at or above the note wins, so bounds have to rise. With bounds 59 and 127,
	// note 60 takes split 1: its wave id is in bytes 36 to 39, lowest byte first, and its 8-byte
	// block starts at 72. A note above all eight bounds gives 8.
	for (int k = 0; k < 8 && instrument; ++k) {
		if (instrument[16 + 2 * k] >= note) {
			split = k;
			break;
		}
	}
	if (split < 0)
		return 8;
	const uint8 *id = instrument + 32 + 4 * split;
	TownsAudio_WaveTable *wave =
	    findWave((int32)((uint32)id[0] | (uint32)id[1] << 8 | (uint32)id[2] << 16 | (uint32)id[3] << 24));
	if (!wave)
		return 9;
	c.keyOn((uint8)note, (uint8)velo, instrument + 64 + 8 * split, *wave);
	return 0;
}

int TownsAudioInterfaceInternal::pcmLoadInstrument(int instrId, const uint8 *data, uint32 size) {
	if (instrId < 0 || instrId > 31 || !data || size < (uint32)kPcmInstrumentSize)
		return 3;
	std::memcpy(&_pcmInstruments[(size_t)instrId * kPcmInstrumentSize], data, kPcmInstrumentSize);
	return 0;
}

void TownsAudioInterfaceInternal::pcmDeactivateAll() {
	for (TownsAudio_PCMChannel &c : _pcmChan)
		c.deactivate();
}

// Has to run before a wave's samples are freed or replaced.
void TownsAudioInterfaceInternal::pcmForget(const int8 *data) {
	for (TownsAudio_PCMChannel &c : _pcmChan)
		c.forgetData(data);
}

// The address is not a place to copy to: it picks the loaded wave whose samples are replaced, by
// adding up the sizes in order. With sizes 1000, 500 and 300, address 1500 picks the second wave
// and a lower one the first.
int TownsAudioInterfaceInternal::pcmLoadSamples(uint32 address, uint32 size, const uint8 *data) {
	if (address + size > kWaveMemory)
		debug(9, "FM-TOWNS AUDIO: exceeding wave memory size by %d bytes", (int)(address + size - kWaveMemory));
	// The last wave that ends at or before the address.
	int target = 0;
	uint32 end = 0;
	for (int i = 0; i < _numWaveTables; ++i) {
		end += _waveTables[(size_t)i].size;
		if (end > address)
			break;
		target = i;
	}
	TownsAudio_WaveTable &w = _waveTables[(size_t)target];
	// A channel still playing the old samples must not read them once they are gone.
	if (!w.data.empty())
		pcmForget(w.data.data());
	// The old size leaves the total before the new one enters. For a wave just added by
	// pcmLoadWave both are equal and the total stays as it was.
	_waveTablesTotalDataSize -= w.size;
	w.readData(data, size);
	_waveTablesTotalDataSize += size;
	return 0;
}

// Appends a wave to the tables. A refusal before pcmDeactivateAll leaves everything as it was;
// after it the PCM channels are off, even when the id turns out to be loaded already.
int TownsAudioInterfaceInternal::pcmLoadWave(const uint8 *data, uint32 size) {
	if (!data || size < TownsAudio_WaveTable::kHeaderSize)
		return 3;
	if (_numWaveTables >= 128)
		return 3;
	TownsAudio_WaveTable header;
	header.readHeader(data);
	if (header.size == 0)
		return 6;
	if (header.size > size - TownsAudio_WaveTable::kHeaderSize)
		return 3;
	if (!header.loopFits())
		return 13;
	if (header.size + _waveTablesTotalDataSize > 0xFFE0)
		return 5;
	pcmDeactivateAll();
	if (findWave(header.id))
		return 10;

	const uint8 count = _numWaveTables;
	const uint32 inUse = _waveTablesTotalDataSize;
	_waveTables[count] = header;
	++_numWaveTables;
	_waveTablesTotalDataSize += header.size;
	// The total already counts the new wave, so as an address it makes pcmLoadSamples settle on
	// the last entry: 1000 and 500 plus a new 300 give 1800, just where the third wave ends.
	const int res = pcmLoadSamples(_waveTablesTotalDataSize, header.size, data + TownsAudio_WaveTable::kHeaderSize);
	if (res) {
		_numWaveTables = count;
		_waveTablesTotalDataSize = inUse;
	}
	return res;
}

// An id of -1 unloads all waves. An unknown id gives 9, with the channels already off.
int TownsAudioInterfaceInternal::pcmUnloadWave(int id) {
	pcmDeactivateAll();
	if (id == -1) {
		for (TownsAudio_WaveTable &w : _waveTables) {
			if (!w.data.empty())
				pcmForget(w.data.data());
			w.clear();
		}
		_numWaveTables = 0;
		_waveTablesTotalDataSize = 0;
		return 0;
	}
	for (int i = 0; i < _numWaveTables; ++i) {
		if (_waveTables[(size_t)i].id != id)
			continue;
		if (!_waveTables[(size_t)i].data.empty())
			pcmForget(_waveTables[(size_t)i].data.data());
		// Taken off before the shift below overwrites this entry. The later entries move down one
		// place and the last is cleared, so the used ones stay without gaps.
		_waveTablesTotalDataSize -= _waveTables[(size_t)i].size;
		for (int k = i; k < _numWaveTables - 1; ++k)
			_waveTables[(size_t)k] = std::move(_waveTables[(size_t)k + 1]);
		--_numWaveTables;
		_waveTables[_numWaveTables].clear();
		return 0;
	}
	return 9;
}

// Sets aside the highest count channels at 8192 bytes of wave memory each. With 20000 bytes of
// waves loaded, 5 channels fit (60960 of 65536), while 6 are refused with answer 5.
int TownsAudioInterfaceInternal::pcmReserveEffectChannels(int count) {
	if (count < 0 || count > 8)
		return 3;
	if ((uint32)count * kEffectReserve + _waveTablesTotalDataSize > kWaveMemory)
		return 5;
	const int old = _numReservedChannels;
	if (count == old)
		return 0;
	if (count > old) {
		// Only the channels that change sides are told: 5 and 4 when going from 2 reserved to 4,
		// the same two on the way back.
		for (int i = 7 - old; i >= 8 - count; --i)
			_pcmChan[i].enterReserve();
	} else {
		for (int i = 8 - old; i <= 7 - count; ++i)
			_pcmChan[i].leaveReserve();
	}
	for (int i = 0; i < 8; ++i)
		_pcmChan[i].setReserved(i >= 8 - count);
	_numReservedChannels = (uint8)count;
	return 0;
}

// Plays a wave straight from the caller's data on a reserved channel, without entering it in the
// wave tables or their total. The channel is left alone unless every check passes.
int TownsAudioInterfaceInternal::pcmPlayEffect(int chan, int note, int velo, const uint8 *data, uint32 size) {
	const int p = pcmIndex(chan);
	if (p < 0)
		return 1;
	if ((note & 0x80) || (velo & 0x80))
		return 3;
	TownsAudio_PCMChannel &c = _pcmChan[p];
	if (!c.reserved())
		return 7;
	if (c.effectActive())
		return 2;
	if (!data || size < TownsAudio_WaveTable::kHeaderSize)
		return 3;
	TownsAudio_WaveTable wave;
	wave.readHeader(data);
	if (!wave.loopFits())
		return 13;
	if (wave.size == 0)
		return 6;
	// Positions count 1/2048 samples in 32 bits.
	if (wave.size > size - TownsAudio_WaveTable::kHeaderSize || wave.size > 0x1FFFFF)
		return 3;
	wave.readData(data + TownsAudio_WaveTable::kHeaderSize, wave.size);
	c.playEffect((uint8)note, (uint8)velo, std::move(wave));
	return 0;
}

// ---------------------------------------------------------------------------------------
// Handles

TownsAudioInterface::TownsAudioInterface(Audio::Mixer *mixer, TownsAudioInterfacePluginDriver *driver,
                                         bool externalMutex)
    : _intf(TownsAudioInterfaceInternal::addNewRef(mixer, this, driver, externalMutex)) {}

TownsAudioInterface::~TownsAudioInterface() {
	TownsAudioInterfaceInternal::releaseRef(this);
}

bool TownsAudioInterface::init() {
	return _intf->init();
}

// The arguments after command must match in number, order and type what the handler reads with
// va_arg; nothing checks them, and a mismatch is undefined behaviour.
int TownsAudioInterface::callback(int command, ...) {
	va_list args;
	va_start(args, command);
	const int res = _intf->processCommand(command, args);
	va_end(args);
	return res;
}

void TownsAudioInterface::setMusicVolume(int volume) {
	_intf->setMusicVolume(volume);
}

void TownsAudioInterface::setSoundEffectVolume(int volume) {
	_intf->setSoundEffectVolume(volume);
}

void TownsAudioInterface::setSoundEffectChanMask(int mask) {
	_intf->setSoundEffectChanMask(mask);
}
