#ifndef AUDIO_MIXER_H
#define AUDIO_MIXER_H

#include "audio/rate.h"
#include "audio/timestamp.h"
#include "common/mutex.h"
#include "common/noncopyable.h"
#include "common/timer.h"
#include "common/types.h"

namespace Audio {

class AudioStream;
class Channel;

// The handle of one playing channel; callers keep it by value.
class SoundHandle {
	friend class Channel;
	friend class MixerImpl;
	uint32 _val;

public:
	SoundHandle() : _val(0xFFFFFFFF) {}
};

// The one software mixer: streams play on its channels and are added, converted to the output
// rate and scaled by their volumes, into every device buffer.
class Mixer : Common::NonCopyable {
public:
	enum SoundType { kPlainSoundType = 0, kMusicSoundType = 1, kSFXSoundType = 2, kSpeechSoundType = 3 };

	enum { kMaxChannelVolume = 255, kMaxMixerVolume = 256 };

	virtual ~Mixer() {}

	virtual bool isReady() const = 0;
	// For callers that change a playing stream while the audio thread may read it.
	virtual Common::Mutex &mutex() = 0;

	// Starts the stream on a free channel. A stream with the id of a playing one (-1 is no id)
	// is dropped, as is one when all channels are busy; dropped owned streams are deleted and
	// the handle is then not written.
	virtual void playStream(SoundType type, SoundHandle *handle, AudioStream *stream, int id = -1,
	                        byte volume = kMaxChannelVolume, int8 balance = 0,
	                        DisposeAfterUse::Flag autofreeStream = DisposeAfterUse::YES, bool permanent = false,
	                        bool reverseStereo = false) = 0;

	// Every channel but the permanent ones.
	virtual void stopAll() = 0;
	virtual void stopID(int id) = 0;
	virtual void stopHandle(SoundHandle handle) = 0;

	// Pauses nest: each pause needs its resume.
	virtual void pauseAll(bool paused) = 0;
	// The first channel with that id only.
	virtual void pauseID(int id, bool paused) = 0;
	virtual void pauseHandle(SoundHandle handle, bool paused) = 0;

	virtual bool isSoundIDActive(int id) = 0;
	virtual int getSoundID(SoundHandle handle) = 0;
	virtual bool isSoundHandleActive(SoundHandle handle) = 0;

	virtual void muteSoundType(SoundType type, bool mute) = 0;
	virtual bool isSoundTypeMuted(SoundType type) const = 0;

	virtual void setChannelVolume(SoundHandle handle, byte volume) = 0;
	virtual byte getChannelVolume(SoundHandle handle) = 0;
	// -127 (left only) .. 0 (centre) .. 127 (right only).
	virtual void setChannelBalance(SoundHandle handle, int8 balance) = 0;
	virtual int8 getChannelBalance(SoundHandle handle) = 0;
	virtual void setChannelFaderL(SoundHandle handle, byte scaleL) = 0;
	virtual byte getChannelFaderL(SoundHandle handle) = 0;
	virtual void setChannelFaderR(SoundHandle handle, byte scaleR) = 0;
	virtual byte getChannelFaderR(SoundHandle handle) = 0;

	// The rate the channel's stream is read at (faster or slower playback).
	virtual void setChannelRate(SoundHandle handle, uint32 rate) = 0;
	virtual uint32 getChannelRate(SoundHandle handle) = 0;
	virtual void resetChannelRate(SoundHandle handle) = 0;

	virtual uint32 getSoundElapsedTime(SoundHandle handle) = 0;
	virtual Timestamp getElapsedTime(SoundHandle handle) = 0;

	// Makes the channel's stream loop endlessly, when it can be rewound.
	virtual void loopChannel(SoundHandle handle) = 0;

	virtual bool hasActiveChannelOfType(SoundType type) = 0;

	// Clamped to 0..256.
	virtual void setVolumeForSoundType(SoundType type, int volume) = 0;
	virtual int getVolumeForSoundType(SoundType type) const = 0;

	virtual uint getOutputRate() const = 0;
	virtual bool getOutputStereo() const = 0;
	virtual uint getOutputBufSize() const = 0;
	virtual uint getBytesPerSample() const = 0;
	virtual bool getSaturateOutput() const = 0;
};

// The mixer's implementation, driven by the backend's audio callback.
class MixerImpl : public Mixer {
public:
	enum { kNumChannels = 32 };

	// The clock times the channels from the audio thread. The backends pass the platform's;
	// without one the mixer asks the system object, which must then outlive every mix.
	MixerImpl(uint sampleRate, bool stereo = true, uint outBufSize = 0, uint bytesPerSample = 2, bool saturate = true,
	          Common::MillisClock clock = nullptr);
	~MixerImpl() override;

	bool isReady() const override;
	Common::Mutex &mutex() override { return _mutex; }

	void playStream(SoundType type, SoundHandle *handle, AudioStream *input, int id, byte volume, int8 balance,
	                DisposeAfterUse::Flag autofreeStream, bool permanent, bool reverseStereo) override;

	void stopAll() override;
	void stopID(int id) override;
	void stopHandle(SoundHandle handle) override;

	void pauseAll(bool paused) override;
	void pauseID(int id, bool paused) override;
	void pauseHandle(SoundHandle handle, bool paused) override;

	bool isSoundIDActive(int id) override;
	int getSoundID(SoundHandle handle) override;
	bool isSoundHandleActive(SoundHandle handle) override;

	void muteSoundType(SoundType type, bool mute) override;
	bool isSoundTypeMuted(SoundType type) const override;

	void setChannelVolume(SoundHandle handle, byte volume) override;
	byte getChannelVolume(SoundHandle handle) override;
	void setChannelBalance(SoundHandle handle, int8 balance) override;
	int8 getChannelBalance(SoundHandle handle) override;
	void setChannelFaderL(SoundHandle handle, byte scaleL) override;
	byte getChannelFaderL(SoundHandle handle) override;
	void setChannelFaderR(SoundHandle handle, byte scaleR) override;
	byte getChannelFaderR(SoundHandle handle) override;

	void setChannelRate(SoundHandle handle, uint32 rate) override;
	uint32 getChannelRate(SoundHandle handle) override;
	void resetChannelRate(SoundHandle handle) override;

	uint32 getSoundElapsedTime(SoundHandle handle) override;
	Timestamp getElapsedTime(SoundHandle handle) override;

	void loopChannel(SoundHandle handle) override;

	bool hasActiveChannelOfType(SoundType type) override;

	void setVolumeForSoundType(SoundType type, int volume) override;
	int getVolumeForSoundType(SoundType type) const override;

	uint getOutputRate() const override { return _sampleRate; }
	bool getOutputStereo() const override { return _stereo; }
	uint getOutputBufSize() const override { return _outBufSize; }
	uint getBytesPerSample() const override { return _bytesPerSample; }
	bool getSaturateOutput() const override { return _saturate; }

	void setReady(bool ready);

	// Fills the device buffer of len bytes with every unpaused channel; returns the most
	// frames any channel produced.
	int mixCallback(byte *samples, uint len);

private:
	// The channel the handle names, or null when it has ended. Under the mutex.
	Channel *channelFor(SoundHandle handle) const;
	// Runs op on the handle's channel under the mutex; a getter answers def for a sound that
	// has ended.
	template<typename Op>
	void onChannel(SoundHandle handle, Op op);
	template<typename R, typename Op>
	R fromChannel(SoundHandle handle, R def, Op op);
	void removeChannel(int index);
	// Takes the channel out of its slot under the lock, to be deleted after the lock is
	// released: a stream's destructor may take its time, and the audio thread waits for
	// nobody's clean-up.
	Channel *detachChannel(int index);
	static void deleteChannels(Channel *const *channels, int count);

	struct SoundTypeSettings {
		bool mute;
		int32 volume;
	};

	mutable Common::Mutex _mutex;
	const Common::MillisClock _clock;
	const uint _sampleRate;
	const bool _stereo;
	const uint _outBufSize;
	const uint _bytesPerSample;
	const bool _saturate;
	bool _mixerReady;
	int32 _handleSeed;
	SoundTypeSettings _soundTypeSettings[4];
	Channel *_channels[kNumChannels];
	RateTrace _rateTrace; // what the channels' converters last reported
};

} // namespace Audio

#endif
