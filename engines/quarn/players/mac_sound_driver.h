#ifndef ENGINES_QUARN_PLAYERS_MAC_SOUND_DRIVER_H
#define ENGINES_QUARN_PLAYERS_MAC_SOUND_DRIVER_H

// The Macintosh Sound Manager in software: sound channels of a synth type, each with a queue of
// sound commands, fed with sampled sounds, wave tables, square-wave notes and double buffers,
// mixed by feed into blocks of 8-bit or 16-bit samples at the driver's device rate. Shared by
// every Macintosh sound engine; the engines post commands from the main thread under the
// mixer's lock, and the output stream pulls feed on the audio thread with that lock held.
// Durations count half milliseconds, pitches are note numbers (69 is 440 Hz), rates 16.16.

#include "audio/mixer.h"
#include "common/func.h"
#include "common/mutex.h"
#include "common/str.h"
#include "common/types.h"

#include <memory>
#include <vector>

namespace Common {
class SeekableReadStream;
} // namespace Common

namespace Quarn {

// The base of every Macintosh sound driver: one Status per mixer sound type.
class MacSoundDriver {
public:
	struct Status {
		uint32 deviceRate = 0;
		// What the output stream divides the type's group volume by; 0 leaves the group out.
		int32 streamDivisor = 0;
		bool interpolationAllowed = true;
		// Bit 3 (plain type's record): done; bit 7: the driver does not serve this type.
		uint8 flags = 0;
	};
	enum : uint8 { kStatusDone = 8, kStatusDisabled = 0x80 };
	// The Macintosh's own sample rate, 22254.5454 Hz, in 16.16.
	static constexpr uint32 kMacRate = 0x56EE8BA3;

	MacSoundDriver(Common::Mutex &mutex, bool internal16Bit);
	virtual ~MacSoundDriver() {}
	// Adds this driver's samples of the type into dst.
	virtual void feed(int8 *dst, uint32 byteSize, Audio::Mixer::SoundType type, bool expandStereo) = 0;
	const Status &getStatus(Audio::Mixer::SoundType type) const { return _status[type & 3]; }
	void setStatusFlags(Audio::Mixer::SoundType type, uint8 bits) { _status[type & 3].flags |= bits; }

protected:
	Common::Mutex &_mixerLock;
	const int _smpSize;
	const int16 _smpMin, _smpMax;
	Status _status[4];
};

namespace MacSoundMath {
// (a * b + d / 2) / d, 0xFFFFFFFF when it does not fit.
uint32 fixedMulDiv(uint32 d, uint32 a, uint32 b);
// 2^(n/12) in 16.16, n limited to -127..127.
uint32 semitoneRatio(int n);
// The 16.16 step of a source at srcRate played at deviceRate times mul; 0 when there is none
// (a zero multiplier or rate, or a step that snaps to 0).
uint32 setupRateConv(uint32 deviceRate, uint32 mul, uint32 srcRate, bool snap);
// The square-wave channel's wave of a timbre: 256 signed bytes.
void makeSquareWave(uint16 timbre, byte out[256]);
} // namespace MacSoundMath

class MacSndChannel;
struct DoubleBufferIntern;

class MacLowLevelPCMDriver : public MacSoundDriver {
public:
	typedef uint32 ChanHandle;
	enum SynthType : uint8 { kSquareWaveSynth = 1, kWaveTableSynth = 3, kSampledSynth = 5, kAnySynth = 255 };
	enum : uint8 { kChanBusy = 1, kChanDone = 8 };

	// A sampled sound: unsigned 8-bit bytes (128 is silence).
	struct PCMSound {
		std::shared_ptr<const std::vector<byte>> data;
		uint32 len = 0;
		uint32 rate = 0;
		uint32 loopst = 0, loopend = 0;
		uint8 baseFreq = 0;
		uint8 enc = 0;
		uint8 stereo = 0;
	};

	// What a double buffer's refill callback sees; flags bit 0: the client filled data, bit 2:
	// this is the last buffer.
	struct DoubleBuffer {
		enum : uint32 { kBufferReady = 1, kLastBufferLast = 4 };
		uint32 numFrames = 0;
		ChanHandle chan = 0;
		uint32 flags = 0;
		byte *data = nullptr;
	};

	class CallbackClient {
	public:
		virtual ~CallbackClient() {}
		virtual void channelCallback(uint16 value, const void *ptr) = 0;
		virtual void doubleBufferCallback(DoubleBuffer *buffer) = 0;
	};
	typedef Common::Functor2<uint16, const void *, void> ChanCallback;
	typedef Common::Functor1<DoubleBuffer *, void> DoubleBufferProc;

	// deviceRate: 16.16.
	MacLowLevelPCMDriver(Common::Mutex &mutex, uint32 deviceRate, bool internal16Bit);
	~MacLowLevelPCMDriver() override;

	void feed(int8 *dst, uint32 byteSize, Audio::Mixer::SoundType type, bool expandStereo) override;

	// attributes: the Sound Manager's init options. The callback (may be null) must outlive the
	// channel.
	ChanHandle createChannel(Audio::Mixer::SoundType type, SynthType synth, uint8 attributes,
	                         const ChanCallback *callback);
	void disposeChannel(ChanHandle handle);

	// enqueue false: the command acts at once, or goes ahead of the queued ones.
	void playSamples(ChanHandle handle, bool enqueue, const PCMSound *sound);
	void loadInstrument(ChanHandle handle, bool enqueue, const PCMSound *sound);
	void loadWaveTable(ChanHandle handle, bool enqueue, const byte *data, uint16 size);
	void playNote(ChanHandle handle, bool enqueue, uint8 note, uint16 duration);
	void quiet(ChanHandle handle, bool enqueue);
	void flush(ChanHandle handle, bool enqueue);
	void wait(ChanHandle handle, bool enqueue, uint16 duration);
	void setTimbre(ChanHandle handle, bool enqueue, uint16 timbre);
	// ptr is handed back as it is.
	void callback(ChanHandle handle, bool enqueue, uint16 value, const void *ptr);
	// rate: 16.16. The procedure must outlive the buffer.
	bool playDoubleBuffer(ChanHandle handle, uint8 numChannels, uint8 bitsPerSample, uint32 rate,
	                      const DoubleBufferProc *proc, uint8 numMixVoices = 1);

	// The channel's busy and done bits; 0 when there is no such channel. Without the lock.
	uint8 getChannelStatus(ChanHandle handle) const;
	void clearChannelFlags(ChanHandle handle, uint8 mask);

	struct SoundCommand;

private:
	friend class MacSndChannel;
	MacSndChannel *findAndCheck(ChanHandle handle, const char *caller, SynthType required) const;
	void postCommand(MacSndChannel *chan, bool enqueue, SoundCommand &cmd);
	// Under the lock: the command to the channel, when it is there and of the synth type.
	void post(ChanHandle handle, const char *caller, SynthType required, bool enqueue, SoundCommand &cmd);
	void updateStatus(Audio::Mixer::SoundType type);

	std::vector<std::unique_ptr<MacSndChannel>> _channels;
	int32 _internalDivisor[4] = {1, 1, 1, 1};
	std::vector<int32> _mixBuffer;
	ChanHandle _nextHandle = 1;
};

// A sampled sound read from a 'snd ' resource, or from a bare 22-byte sound header followed by
// its samples. Damaged counts leave it without data (with a warning); a short sample block is
// played as far as it goes.
class MacSndResource {
public:
	MacSndResource(uint32 id, Common::SeekableReadStream &in, const Common::String &name);
	MacSndResource(uint32 id, const byte *in, uint32 size);

	// Null when the resource holds no playable sound.
	const MacLowLevelPCMDriver::PCMSound *data() const { return _snd.data ? &_snd : nullptr; }
	uint32 id() const { return _id; }
	const Common::String &name() const { return _name; }

private:
	bool readHeader(const byte *header, uint32 available);

	uint32 _id;
	Common::String _name;
	MacLowLevelPCMDriver::PCMSound _snd;
};

} // namespace Quarn

#endif
