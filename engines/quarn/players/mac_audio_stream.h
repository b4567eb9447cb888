#ifndef ENGINES_QUARN_PLAYERS_MAC_AUDIO_STREAM_H
#define ENGINES_QUARN_PLAYERS_MAC_AUDIO_STREAM_H

// The one audio stream of a Macintosh sound engine: it calls the engine's vertical-blank task at
// the Macintosh tick rate (about 60.15 Hz, counted in output frames), pulls the engine's samples
// for each volume group (music, effects) at the driver's device rate, converts them to the
// output rate with optional linear interpolation and mixes the groups into 16-bit output.

#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/func.h"
#include "common/textconsole.h"
#include "engines/quarn/players/mac_sound_driver.h"

#include <memory>
#include <vector>

namespace Quarn {

class QuarnEngine;

// What a Macintosh sound engine offers its output stream.
class VblTaskClientDriver {
public:
	virtual ~VblTaskClientDriver() {}
	virtual void onVblTick() = 0;
	// Fills exactly byteCount bytes with the type's samples at the driver's rate and size.
	virtual void generateData(int8 *dst, uint32 byteCount, Audio::Mixer::SoundType type, bool expandStereo) const = 0;
	virtual const MacSoundDriver::Status &getDriverStatus(Audio::Mixer::SoundType type) const = 0;
};

class MacPlayerAudioStream : public Audio::AudioStream {
public:
	typedef Common::Functor0<void> CallbackProc;
	// The vertical-blank rate 60.1474 Hz, 16.16.
	static constexpr uint32 kVblRate = 0x3C25BD;

	MacPlayerAudioStream(VblTaskClientDriver *drv, uint32 outputRate, bool stereo, bool interpolate,
	                     bool internal16Bit);
	~MacPlayerAudioStream() override;

	void initBuffers(uint32 feedSize);
	void initDrivers();
	void addVolumeGroup(Audio::Mixer::SoundType type);
	void setMasterVolume(Audio::Mixer::SoundType type, uint16 volume);
	// The procedure must outlive the stream's playing.
	void setVblCallback(const CallbackProc *proc) { _vblCallback = proc; }
	void setShifts(uint16 volumeShift, uint16 outputShift) {
		_volumeShift = volumeShift;
		_outputShift = outputShift;
		for (SmpBuffer &b : _buffers)
			b.cachedVolume = -1;
	}

	// For tests.
	int numGroups() const { return _numGroups; }
	int32 groupVolume(int i) const { return _buffers[i].volume; }

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return _isStereo; }
	int getRate() const override { return (int)_outputRate; }
	bool endOfData() const override { return false; }

private:
	enum { kReserve = 64 };
	struct SmpBuffer {
		std::vector<int16> block;
		int8 *start = nullptr, *pos = nullptr, *end = nullptr;
		int32 volume = 0;
		int32 last[2] = {0, 0};
		uint32 size = 0;
		uint32 rateInt = 0, rateFrac = 0;
		int32 rateAcc = -1;
		Audio::Mixer::SoundType group = Audio::Mixer::kPlainSoundType;
		int32 cachedVolume = -1, cachedDivisor = 0, cachedFactor = 0;
	};
	void clearBuffers();
	// The group's volume over the divisor (not 0), in the stream's volume shift.
	int32 groupFactor(SmpBuffer &b, int32 divisor);
	// Counts a frame towards the next vertical blank, calling its task there.
	void countDownVbl();
	// readBuffer's common case: mono 16-bit samples without interpolation.
	int readMono16(int16 *buffer, const int numSamples);
	// Frames of readMono16 in which no buffer ends and no vertical blank falls.
	template<int kGroups>
	void mixRun(int16 *buffer, uint32 frames, const MacSoundDriver::Status *const *status);
	int32 sampleAt(const int8 *p, int ch) const {
		return _sampleSize == 2 ? (int32)((const int16 *)p)[ch] : (int32)p[ch];
	}

	VblTaskClientDriver *_drv;
	int _numGroups = 1;
	uint16 _volumeShift = 0, _outputShift = 0;
	uint32 _vblSamples, _vblSamplesRem, _vblCountDown, _vblCountDownRem = 0;
	const CallbackProc *_vblCallback = nullptr;
	SmpBuffer _buffers[2];
	const uint32 _outputRate;
	const uint8 _frameSize;
	const bool _interpolate;
	const int _sampleSize;
	const bool _isStereo;
};

// The Indiana Jones and the Loom and Monkey Island engines play one stream each, with a music
// and an effects group; these are what they share of its set-up.

// Gives the stream its groups and vertical-blank task and plays it, kept when stopped.
void playMacEngineStream(Audio::Mixer *mixer, MacPlayerAudioStream *stream, uint32 feedBufferSize,
                         const MacPlayerAudioStream::CallbackProc *vbl, Audio::SoundHandle *handle);
// A group's master volume, clamped to 16 bits, under the mixer's lock.
void setMacEngineVolume(Audio::Mixer *mixer, MacPlayerAudioStream *stream, Audio::Mixer::SoundType type, int vol);

// The engine of type T still alive, or a new one whose devices started at the mixer's rate; a
// failure ends the program with "<who>(): Failed to start player". T befriends this.
template<class T>
std::shared_ptr<T> openMacSoundEngine(std::weak_ptr<T> &inst, QuarnEngine *vm, Audio::Mixer *mixer, const char *who) {
	std::shared_ptr<T> res = inst.lock();
	if (res)
		return res;
	if (!vm || !mixer)
		error("%s(): Failed to start player", who);
	res.reset(new T(vm, mixer));
	const uint32 rate = mixer->getOutputRate();
	if (!rate || !res->startDevices(rate, rate << 16, 1024, true, false, true))
		error("%s(): Failed to start player", who);
	inst = res;
	return res;
}

} // namespace Quarn

#endif
