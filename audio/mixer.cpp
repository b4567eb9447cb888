/*
 * Plays up to kNumChannels sounds at once by adding their streams into one output buffer.
 * playStream wraps a stream in a Channel, puts it in a free slot and hands back a handle that
 * encodes the slot; control methods find the channel again by that handle or by id. mixCallback
 * walks the slots, has running channels convert and add their samples, and deletes finished ones.
 * Control calls and the callback share the slots and per-type settings under _mutex. Channel gains
 * are cached, so a change of volume, balance, fader or type setting must recompute them.
 */
#include "audio/mixer.h"

#include "audio/audiostream.h"
#include "audio/rate.h"
#include "common/ptr.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cstring>

// The sound-type assertions compare an int with ARRAYSIZE, exactly as their text reads.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wsign-compare"
#endif

namespace Audio {

// One playing stream with its converter and volumes. Used only under the mixer's mutex.
class Channel {
public:
	Channel(Mixer *mixer, Common::MillisClock clock, RateTrace *trace, Mixer::SoundType type, AudioStream *stream,
	        DisposeAfterUse::Flag autofreeStream, bool reverseStereo, int id, bool permanent);
	~Channel();

	// False when no converter could be made for the stream's rate.
	bool isValid() const { return _converter != nullptr; }

	int mix(byte *data, uint frames);

	bool isPermanent() const { return _permanent; }
	int getId() const { return _id; }
	Mixer::SoundType getType() const { return _type; }
	void setHandle(const SoundHandle handle) { _handle = handle; }
	const SoundHandle &getHandle() const { return _handle; }

	void pause(bool paused);
	bool isPaused() const { return _pauseLevel != 0; }
	// A stream that has merely run out of data for now is not finished, and neither is one whose
	// converter still holds samples. Once this returns true, the next mixCallback deletes the
	// channel.
	bool isFinished() const { return _stream->endOfStream() && !_converter->needsDraining(); }

	void setVolume(byte volume);
	byte getVolume() const { return _volume; }
	void setBalance(int8 balance);
	int8 getBalance() const { return _balance; }
	void setFaderL(byte scale);
	byte getFaderL() const { return _faderL; }
	void setFaderR(byte scale);
	byte getFaderR() const { return _faderR; }

	// Alters the converter's input rate, not the stream's own rate, which is why resetRate can
	// restore the original from the stream.
	void setRate(uint32 rate) { _converter->setInputRate(rate); }
	uint32 getRate() const { return _converter->getInputRate(); }
	void resetRate() { _converter->setInputRate((st_rate_t)_stream->getRate()); }

	uint16 getVolL() const { return _volL; }
	uint16 getVolR() const { return _volR; }

	void updateChannelVolumes();
	Timestamp getElapsedTime();
	void loop();

private:
	const Mixer::SoundType _type;
	SoundHandle _handle;
	// Spares the channel from stopAll; stopID and stopHandle still remove it.
	const bool _permanent;
	// Nesting depth of pauses; the channel runs at 0.
	int32 _pauseLevel;
	const int _id;
	byte _volume;
	int8 _balance;
	byte _faderL;
	byte _faderR;
	// Cached gains handed to the converter. They stay 0 until the first updateChannelVolumes,
	// which playStream triggers through setVolume.
	uint16 _volL;
	uint16 _volR;
	Mixer *_mixer;
	const Common::MillisClock _clock;
	// Output frames produced before the latest mix; _samplesDecoded includes that mix as well.
	uint32 _samplesConsumed;
	uint32 _samplesDecoded;
	// Clock value at the start of the latest mix, where 0 means nothing has been mixed yet.
	uint32 _mixerTimeStamp;
	uint32 _pauseStartTime;
	// Length of a pause ended since the latest mix, subtracted from the elapsed time.
	uint32 _pauseTime;
	RateConverter *_converter;
	Common::DisposablePtr<AudioStream> _stream;
};

// Leaves _converter null when the stream's rate is not positive, so the caller must check isValid
// before using the channel. Gains are not computed here because this runs outside the mixer's
// lock, while the type settings they depend on are guarded by it.
Channel::Channel(Mixer *mixer, Common::MillisClock clock, RateTrace *trace, Mixer::SoundType type, AudioStream *stream,
                 DisposeAfterUse::Flag autofreeStream, bool reverseStereo, int id, bool permanent)
    : _type(type), _permanent(permanent), _pauseLevel(0), _id(id), _volume(Mixer::kMaxChannelVolume), _balance(0),
      _faderL(255), _faderR(255), _volL(0), _volR(0), _mixer(mixer), _clock(clock), _samplesConsumed(0),
      _samplesDecoded(0), _mixerTimeStamp(0), _pauseStartTime(0), _pauseTime(0), _converter(nullptr),
      _stream(stream, autofreeStream) {
	assert(mixer);
	assert(stream);
	const int rate = stream->getRate();
	if (rate > 0)
		_converter = makeRateConverter((st_rate_t)rate, mixer->getOutputRate(), stream->isStereo(),
		                               mixer->getOutputStereo(), reverseStereo, trace);
	else
		warning("Channel: stream rate %d Hz out of range", rate);
}

Channel::~Channel() {
	delete _converter;
}

void Channel::setVolume(byte volume) {
	_volume = volume;
	updateChannelVolumes();
}

void Channel::setBalance(int8 balance) {
	// -128 has no mirror on the right side.
	if (balance == -128) {
		// Letting it through would make the factor 127 + balance equal -1, and the negative gain
		// would wrap to a huge value in uint16. The previous balance stays in force.
		warning("Channel: balance -128 out of range");
		return;
	}
	_balance = balance;
	updateChannelVolumes();
}

void Channel::setFaderL(byte scale) {
	_faderL = scale;
	updateChannelVolumes();
}

void Channel::setFaderR(byte scale) {
	_faderR = scale;
	updateChannelVolumes();
}

// Combines channel volume, type volume, balance and faders into the two gains. With the channel at
// kMaxChannelVolume, type volume 200 and balance 64, right stays 200 and left becomes 200 * 63 /
// 127 = 99. A right fader of 51 then gives 51 * 200 / 255 = 40. The caller must hold the mixer's
// lock.
void Channel::updateChannelVolumes() {
	if (_mixer->isSoundTypeMuted(_type)) {
		_volL = _volR = 0;
		return;
	}

	const int32 vol = _volume * _mixer->getVolumeForSoundType(_type);
	const int32 base = vol / Mixer::kMaxChannelVolume;
	int32 left = base, right = base;
	// Balance only lowers the opposite side; at 127 or -127 that side is silent. Multiplying
	// before the single division avoids rounding twice.
	if (_balance > 0)
		left = vol * (127 - _balance) / (127 * Mixer::kMaxChannelVolume);
	else if (_balance < 0)
		right = vol * (127 + _balance) / (127 * Mixer::kMaxChannelVolume);

	_volL = (uint16)((uint32)_faderL * (uint16)left / 255);
	_volR = (uint16)((uint32)_faderR * (uint16)right / 255);
}

// Pauses nest, so a channel paused by both pauseAll and pauseHandle needs two resumes. Only the
// outermost pause and resume touch the clock, and a surplus resume is ignored.
void Channel::pause(bool paused) {
	if (paused) {
		if (++_pauseLevel == 1)
			_pauseStartTime = _clock();
	} else if (_pauseLevel > 0) {
		if (--_pauseLevel == 0) {
			_pauseTime = _clock() - _pauseStartTime;
			_pauseStartTime = 0;
		}
	}
}

// Adds the clock time since the latest mix to the frames counted before it, so the position
// advances between callbacks. At 44100 Hz, 4410 consumed frames and a delta of 20 ms give 120 ms.
Timestamp Channel::getElapsedTime() {
	const Timestamp start(0, _mixer->getOutputRate());
	if (_mixerTimeStamp == 0)
		return start;

	uint32 delta;
	// Time stands still during a pause. Mixed at 1000 and paused at 1010, the delta stays 10;
	// resumed at 1500, _pauseTime is 490, so at 1505 the delta is 1505 - 490 - 1000 = 15.
	if (isPaused())
		delta = _pauseStartTime - _mixerTimeStamp;
	else
		delta = _clock() - _pauseTime - _mixerTimeStamp;

	return start.addFrames((int)_samplesConsumed).addMsecs((int)delta);
}

// Wraps the playing stream in a looping one while keeping the same converter. A stream that cannot
// be rewound is left as it is.
void Channel::loop() {
	assert(_stream);
	RewindableAudioStream *rewindable = dynamic_cast<RewindableAudioStream *>(_stream.get());
	if (!rewindable)
		return;
	// The flag is read and ownership given up before reset, since reset would otherwise delete the
	// stream the new wrapper is about to use. The wrapper inherits the original dispose choice.
	const DisposeAfterUse::Flag dispose = _stream.getDispose();
	_stream.disownPtr();
	_stream.reset(new LoopingAudioStream(rewindable, 0, dispose, false), DisposeAfterUse::YES);
}

int Channel::mix(byte *data, uint frames) {
	assert(_stream);
	assert(_converter);

	// Nothing to play for now, yet the channel keeps its slot because more data may follow. The
	// time bookkeeping is left alone too.
	if (_stream->endOfData() && !_converter->needsDraining())
		return 0;

	// Must precede the conversion: the consumed count excludes the batch about to be made, whose
	// playing time is measured by the clock instead. A fresh timestamp also makes any earlier
	// pause irrelevant.
	_samplesConsumed = _samplesDecoded;
	_mixerTimeStamp = _clock();
	_pauseTime = 0;

	const int res = _converter->flow(*_stream, data, _mixer->getBytesPerSample(), frames, _volL, _volR,
	                                 _mixer->getSaturateOutput() ? MIX_CLAMPED_ADD : MIX_ADD);
	_samplesDecoded += (uint32)res;
	return res;
}

// --- MixerImpl ---

namespace {

// Stands in when the constructor is given a null clock.
uint32 systemMillis() {
	return g_system->getMillis(true);
}

} // namespace

MixerImpl::MixerImpl(uint sampleRate, bool stereo, uint outBufSize, uint bytesPerSample, bool saturate,
                     Common::MillisClock clock)
    : _clock(clock ? clock : systemMillis), _sampleRate(sampleRate), _stereo(stereo), _outBufSize(outBufSize),
      _bytesPerSample(bytesPerSample), _saturate(saturate), _mixerReady(false), _handleSeed(0) {
	assert(sampleRate > 0);
	for (SoundTypeSettings &settings : _soundTypeSettings) {
		settings.mute = false;
		settings.volume = kMaxMixerVolume;
	}
	for (Channel *&channel : _channels)
		channel = nullptr;
}

MixerImpl::~MixerImpl() {
	for (Channel *channel : _channels)
		delete channel;
}

bool MixerImpl::isReady() const {
	Common::StackLock lock(_mutex);
	return _mixerReady;
}

void MixerImpl::setReady(bool ready) {
	Common::StackLock lock(_mutex);
	_mixerReady = ready;
}

// The remainder picks the slot, and comparing the full value rejects handles of earlier sounds
// there. With 32 channels, slot 3 and seed 5 give 163; a later sound in slot 3 has another value,
// so 163 finds nothing. Needs the lock held.
Channel *MixerImpl::channelFor(SoundHandle handle) const {
	Channel *channel = _channels[handle._val % kNumChannels];
	if (channel && channel->getHandle()._val == handle._val)
		return channel;
	return nullptr;
}

// Runs op under the lock, so the channel cannot be deleted meanwhile. A stale handle is silently
// ignored.
template<typename Op>
void MixerImpl::onChannel(SoundHandle handle, Op op) {
	Common::StackLock lock(_mutex);
	if (Channel *channel = channelFor(handle))
		op(*channel);
}

// Like onChannel, but returns op's result, or def for a stale handle.
template<typename R, typename Op>
R MixerImpl::fromChannel(SoundHandle handle, R def, Op op) {
	Common::StackLock lock(_mutex);
	if (Channel *channel = channelFor(handle))
		return op(*channel);
	return def;
}

void MixerImpl::removeChannel(int index) {
	delete detachChannel(index);
}

// Empties the slot and passes ownership to the caller. The stop methods detach under the lock and
// delete after releasing it, so mixing does not wait for destructors.
Channel *MixerImpl::detachChannel(int index) {
	Channel *channel = _channels[index];
	_channels[index] = nullptr;
	return channel;
}

void MixerImpl::deleteChannels(Channel *const *channels, int count) {
	for (int i = 0; i < count; ++i)
		delete channels[i];
}

// Takes ownership of the stream if autofreeStream says so, even when the sound is refused for a
// bad rate, a duplicate id or a lack of slots. On refusal *handle is not written.
void MixerImpl::playStream(SoundType type, SoundHandle *handle, AudioStream *stream, int id, byte volume, int8 balance,
                           DisposeAfterUse::Flag autofreeStream, bool permanent, bool reverseStereo) {
	if (stream == nullptr) {
		warning("stream is 0");
		return;
	}

	// The channel and its converter are made before the lock is taken, so the audio thread
	// never waits for their allocation; the rate and the channel layout never change.
	Channel *chan = new Channel(this, _clock, &_rateTrace, type, stream, autofreeStream, reverseStereo, id, permanent);
	if (!chan->isValid()) {
		delete chan;
		return;
	}

	{
		Common::StackLock lock(_mutex);
		assert(_mixerReady);

		// The sound already playing under this id wins.
		bool taken = false;
		// An id of -1 means no id, so any number of such sounds may play together.
		if (id != -1) {
			for (Channel *channel : _channels) {
				if (channel && channel->getId() == id) {
					taken = true;
					break;
				}
			}
		}

		if (!taken) {
			// Set under the lock because computing the gains reads the type settings.
			chan->setVolume(volume);
			chan->setBalance(balance);
			for (int i = 0; i != kNumChannels; ++i) {
				if (_channels[i] == nullptr) {
					_channels[i] = chan;
					SoundHandle chanHandle;
					// Slot plus a multiple of kNumChannels, so channelFor can recover the slot.
					// The seed grows with each placed sound, in unsigned arithmetic to avoid
					// signed overflow.
					chanHandle._val = (uint32)i + (uint32)_handleSeed * kNumChannels;
					chan->setHandle(chanHandle);
					_handleSeed = (int32)((uint32)_handleSeed + 1);
					if (handle)
						*handle = chanHandle;
					return;
				}
			}
			warning("MixerImpl::out of mixer slots");
		}
	}
	// Refused: deleting the channel frees the stream when it was handed over.
	delete chan;
}

// Returns the largest frame count any channel delivered, not the sum: 512 and 300 give 512. len
// must be whole frames; 4096 bytes of 16-bit stereo are 1024 frames.
int MixerImpl::mixCallback(byte *samples, uint len) {
	assert(samples);

	Common::StackLock lock(_mutex);
	_mixerReady = true;

	const uint bytesPerFrame = (_stereo ? 2 : 1) * _bytesPerSample;
	assert(len % bytesPerFrame == 0);
	const uint frames = len / bytesPerFrame;

	bool cleared = false;
	int result = 0;
	for (int i = 0; i != kNumChannels; ++i) {
		Channel *channel = _channels[i];
		if (!channel)
			continue;
		if (channel->isFinished()) {
			removeChannel(i);
			continue;
		}
		if (channel->isPaused())
			continue;
		// Cleared once, just before the first audible channel, because channels add to what is
		// there. Clearing later would erase sounds already mixed. Silent channels still go through
		// mix, so their streams keep advancing.
		if (!cleared && (channel->getVolL() || channel->getVolR())) {
			memset(samples, 0, len);
			cleared = true;
		}
		const int res = channel->mix(samples, frames);
		if (res > result)
			result = res;
	}

	// No channel was audible. Without saturation the result is 0 and the buffer is not cleared;
	// with it, the caller gets zeroed samples and the real frame count.
	if (!cleared) {
		if (!_saturate)
			return 0;
		memset(samples, 0, len);
	}
	return result;
}

void MixerImpl::stopAll() {
	Channel *stopped[kNumChannels];
	int count = 0;
	{
		Common::StackLock lock(_mutex);
		for (int i = 0; i != kNumChannels; ++i) {
			if (_channels[i] && !_channels[i]->isPermanent())
				stopped[count++] = detachChannel(i);
		}
	}
	deleteChannels(stopped, count);
}

// Checks every slot, so -1 stops all sounds that have no id.
void MixerImpl::stopID(int id) {
	Channel *stopped[kNumChannels];
	int count = 0;
	{
		Common::StackLock lock(_mutex);
		for (int i = 0; i != kNumChannels; ++i) {
			if (_channels[i] && _channels[i]->getId() == id)
				stopped[count++] = detachChannel(i);
		}
	}
	deleteChannels(stopped, count);
}

void MixerImpl::stopHandle(SoundHandle handle) {
	Channel *stopped = nullptr;
	{
		Common::StackLock lock(_mutex);
		if (channelFor(handle))
			stopped = detachChannel((int)(handle._val % kNumChannels));
	}
	delete stopped;
}

void MixerImpl::pauseAll(bool paused) {
	Common::StackLock lock(_mutex);
	for (Channel *channel : _channels) {
		if (channel)
			channel->pause(paused);
	}
}

void MixerImpl::pauseID(int id, bool paused) {
	Common::StackLock lock(_mutex);
	for (Channel *channel : _channels) {
		// playStream keeps ids other than -1 unique, so the first match is enough.
		if (channel && channel->getId() == id) {
			channel->pause(paused);
			return;
		}
	}
}

void MixerImpl::pauseHandle(SoundHandle handle, bool paused) {
	onChannel(handle, [&](Channel &channel) { channel.pause(paused); });
}

// A sound that has ended still counts as active until mixCallback removes it.
bool MixerImpl::isSoundIDActive(int id) {
	Common::StackLock lock(_mutex);
	for (Channel *channel : _channels) {
		if (channel && channel->getId() == id)
			return true;
	}
	return false;
}

// Returns 0 for a stale handle, which a sound whose id is 0 returns as well.
int MixerImpl::getSoundID(SoundHandle handle) {
	return fromChannel(handle, (int)0, [](Channel &channel) { return channel.getId(); });
}

bool MixerImpl::isSoundHandleActive(SoundHandle handle) {
	return fromChannel(handle, false, [](Channel &) { return true; });
}

void MixerImpl::muteSoundType(SoundType type, bool mute) {
	assert(0 <= (int)type && (int)type < ARRAYSIZE(_soundTypeSettings));
	Common::StackLock lock(_mutex);
	// Stored before the loop, since updateChannelVolumes reads it back through isSoundTypeMuted.
	_soundTypeSettings[type].mute = mute;
	for (Channel *channel : _channels) {
		if (channel && channel->getType() == type)
			channel->updateChannelVolumes();
	}
}

// Takes no lock itself; updateChannelVolumes calls it with the lock already held.
bool MixerImpl::isSoundTypeMuted(SoundType type) const {
	assert(0 <= (int)type && (int)type < ARRAYSIZE(_soundTypeSettings));
	return _soundTypeSettings[type].mute;
}

void MixerImpl::setVolumeForSoundType(SoundType type, int volume) {
	assert(0 <= (int)type && (int)type < ARRAYSIZE(_soundTypeSettings));
	// Out-of-range values are clamped, not refused: -5 becomes 0.
	if (volume > kMaxMixerVolume)
		volume = kMaxMixerVolume;
	else if (volume < 0)
		volume = 0;

	Common::StackLock lock(_mutex);
	_soundTypeSettings[type].volume = volume;
	for (Channel *channel : _channels) {
		if (channel && channel->getType() == type)
			channel->updateChannelVolumes();
	}
}

int MixerImpl::getVolumeForSoundType(SoundType type) const {
	assert(0 <= (int)type && (int)type < ARRAYSIZE(_soundTypeSettings));
	return _soundTypeSettings[type].volume;
}

void MixerImpl::setChannelVolume(SoundHandle handle, byte volume) {
	onChannel(handle, [&](Channel &channel) { channel.setVolume(volume); });
}

byte MixerImpl::getChannelVolume(SoundHandle handle) {
	return fromChannel(handle, (byte)0, [](Channel &channel) { return channel.getVolume(); });
}

void MixerImpl::setChannelBalance(SoundHandle handle, int8 balance) {
	onChannel(handle, [&](Channel &channel) { channel.setBalance(balance); });
}

int8 MixerImpl::getChannelBalance(SoundHandle handle) {
	return fromChannel(handle, (int8)0, [](Channel &channel) { return channel.getBalance(); });
}

void MixerImpl::setChannelFaderL(SoundHandle handle, byte scaleL) {
	onChannel(handle, [&](Channel &channel) { channel.setFaderL(scaleL); });
}

byte MixerImpl::getChannelFaderL(SoundHandle handle) {
	return fromChannel(handle, (byte)0, [](Channel &channel) { return channel.getFaderL(); });
}

void MixerImpl::setChannelFaderR(SoundHandle handle, byte scaleR) {
	onChannel(handle, [&](Channel &channel) { channel.setFaderR(scaleR); });
}

byte MixerImpl::getChannelFaderR(SoundHandle handle) {
	return fromChannel(handle, (byte)0, [](Channel &channel) { return channel.getFaderR(); });
}

void MixerImpl::setChannelRate(SoundHandle handle, uint32 rate) {
	onChannel(handle, [&](Channel &channel) { channel.setRate(rate); });
}

uint32 MixerImpl::getChannelRate(SoundHandle handle) {
	return fromChannel(handle, (uint32)0, [](Channel &channel) { return channel.getRate(); });
}

void MixerImpl::resetChannelRate(SoundHandle handle) {
	onChannel(handle, [&](Channel &channel) { channel.resetRate(); });
}

uint32 MixerImpl::getSoundElapsedTime(SoundHandle handle) {
	return getElapsedTime(handle).msecs();
}

// A stale handle yields time zero at the output rate, the same as a channel not yet mixed.
Timestamp MixerImpl::getElapsedTime(SoundHandle handle) {
	return fromChannel(handle, Timestamp(0, _sampleRate), [](Channel &channel) { return channel.getElapsedTime(); });
}

void MixerImpl::loopChannel(SoundHandle handle) {
	onChannel(handle, [&](Channel &channel) { channel.loop(); });
}

bool MixerImpl::hasActiveChannelOfType(SoundType type) {
	Common::StackLock lock(_mutex);
	for (Channel *channel : _channels) {
		if (channel && channel->getType() == type)
			return true;
	}
	return false;
}

} // namespace Audio
