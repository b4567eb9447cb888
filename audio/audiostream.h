#ifndef AUDIO_AUDIOSTREAM_H
#define AUDIO_AUDIOSTREAM_H

#include "audio/timestamp.h"
#include "common/ptr.h"
#include "common/types.h"

#include <utility>

namespace Common {
class Path;
class SeekableReadStream;
} // namespace Common

namespace Audio {

// A source of signed 16-bit samples, mono or stereo (interleaved left, right), at a fixed rate.
// Sample counts count int16 values, not frames; callers ask for whole frames.
class AudioStream {
public:
	virtual ~AudioStream() {}

	// Writes up to numSamples samples and returns how many it wrote; fewer means the data ran
	// out for now.
	virtual int readBuffer(int16 *buffer, const int numSamples) = 0;
	virtual bool isStereo() const = 0;
	// Frames per second.
	virtual int getRate() const = 0;
	// Nothing can be delivered now; more may come later.
	virtual bool endOfData() const = 0;
	// Nothing will ever come again.
	virtual bool endOfStream() const { return endOfData(); }
};

class RewindableAudioStream : public virtual AudioStream {
public:
	// Back to the first sample; false when that fails.
	virtual bool rewind() = 0;
};

class SeekableAudioStream : public virtual RewindableAudioStream {
public:
	bool rewind() override { return seek(Timestamp(0, getRate())); }
	virtual bool seek(const Timestamp &where) = 0;
	virtual Timestamp getLength() const = 0;

	// The first file of basename + ".m4a" or ".wav" (tried in that order) that the search
	// path holds, opened by its decoder; null when there is none or its decoder refuses it
	// (a refused file ends the search). The caller owns the result.
	static SeekableAudioStream *openStreamFile(const Common::Path &basename);
	// Whether the search path holds a file openStreamFile would try, not yet decoded.
	static bool hasStreamFile(const Common::Path &basename);
};

class LoopableAudioStream : public virtual AudioStream {
public:
	virtual uint getCompleteIterations() const = 0;
	// The loop ends after n more passes; 0 before any pass has completed means endless.
	virtual void setRemainingIterations(uint n) = 0;
};

// The position of a time inside a stream of that rate and channel count: for stereo the frame
// count counts samples and always falls on a whole frame.
Timestamp convertTimeToStreamPos(const Timestamp &where, int rate, bool isStereo);

// What the two looping forms share: the stream they loop and the count of passes.
template<class Parent>
class LoopingAudioStreamBase : public LoopableAudioStream {
public:
	bool endOfData() const override { return loopDone() || _parent->endOfData(); }
	bool endOfStream() const override { return loopDone(); }
	bool isStereo() const override { return _parent->isStereo(); }
	int getRate() const override { return _parent->getRate(); }

	uint getCompleteIterations() const override { return _completeIterations; }
	void setRemainingIterations(uint n) override { _loops = _completeIterations + n; }

protected:
	LoopingAudioStreamBase(Common::DisposablePtr<Parent> &&parent, uint loops)
	    : _parent(std::move(parent)), _loops(loops), _completeIterations(0) {}

	bool loopDone() const { return _loops != 0 && _completeIterations == _loops; }
	// Nothing more will play, counted as one pass of one.
	void playedOut() { _loops = _completeIterations = 1; }

	Common::DisposablePtr<Parent> _parent;
	uint _loops;              // passes to play, 0 for endless
	uint _completeIterations; // passes completed
};

// Plays a whole stream loops times (0: endlessly).
class LoopingAudioStream : public LoopingAudioStreamBase<RewindableAudioStream> {
public:
	LoopingAudioStream(Common::DisposablePtr<RewindableAudioStream> &&stream, uint loops, bool rewind = true);
	LoopingAudioStream(RewindableAudioStream *stream, uint loops,
	                   DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES, bool rewind = true);

	int readBuffer(int16 *buffer, const int numSamples) override;

private:
	void init(bool rewind);
};

// Plays a seekable stream from its start, then loops the section [loopStart, loopEnd).
class SubLoopingAudioStream : public LoopingAudioStreamBase<SeekableAudioStream> {
public:
	SubLoopingAudioStream(SeekableAudioStream *stream, uint loops, const Timestamp loopStart, const Timestamp loopEnd,
	                      DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);

	int readBuffer(int16 *buffer, const int numSamples) override;

private:
	Timestamp _pos;
	Timestamp _loopStart, _loopEnd;
};

// The window [start, end) of a seekable stream as a stream of its own.
class SubSeekableAudioStream : public SeekableAudioStream {
public:
	SubSeekableAudioStream(SeekableAudioStream *parent, const Timestamp start, const Timestamp end,
	                       DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return _parent->isStereo(); }
	int getRate() const override { return _parent->getRate(); }
	bool endOfData() const override;
	bool endOfStream() const override;
	bool seek(const Timestamp &where) override;
	Timestamp getLength() const override { return _length; }

private:
	Common::DisposablePtr<SeekableAudioStream> _parent;
	const Timestamp _start;
	const Timestamp _length;
	Timestamp _pos;
};

// Ends another stream after a number of samples.
class LimitingAudioStream : public AudioStream {
public:
	LimitingAudioStream(AudioStream *parent, const Timestamp &length, DisposeAfterUse::Flag disposeAfterUse);
	~LimitingAudioStream() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool endOfData() const override;
	bool endOfStream() const override;
	bool isStereo() const override { return _parent->isStereo(); }
	int getRate() const override { return _parent->getRate(); }

private:
	AudioStream *_parent;
	DisposeAfterUse::Flag _disposeAfterUse;
	uint32 _totalSamples;
	uint32 _samplesRead;
};

// Endless silence.
class SilentAudioStream : public AudioStream {
public:
	SilentAudioStream(int rate, bool stereo) : _rate(rate), _isStereo(stereo) {}

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return _isStereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return false; }
	bool endOfStream() const override { return false; }

private:
	int _rate;
	bool _isStereo;
};

// A stream that ends at once, at the output rate of the system's mixer.
class NullAudioStream : public AudioStream {
public:
	int readBuffer(int16 *, const int) override { return 0; }
	bool isStereo() const override { return false; }
	int getRate() const override;
	bool endOfData() const override { return true; }
	bool endOfStream() const override { return true; }
};

// loops == 1 returns the stream itself; otherwise a loop (0: endless) that owns it.
AudioStream *makeLoopingAudioStream(RewindableAudioStream *stream, uint loops);
// Loops the section [start, end) of the stream (end 0: its length); the result owns the stream.
// Null, with a warning and the stream deleted, when start is not before end.
AudioStream *makeLoopingAudioStream(SeekableAudioStream *stream, Timestamp start, Timestamp end, uint loops);
AudioStream *makeLimitingAudioStream(AudioStream *parent, const Timestamp &length,
                                     DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);
AudioStream *makeSilentAudioStream(int rate, bool stereo);
AudioStream *makeNullAudioStream();

// Plays the streams queued into it one after another. A producer thread may queue while the
// audio thread reads: the queue has a lock of its own, taken after the mixer's.
class QueuingAudioStream : public AudioStream {
public:
	// The stream must have the queue's rate and channel mode; queuing after finish is an error.
	virtual void queueAudioStream(AudioStream *audStream,
	                              DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES) = 0;

	// Queues a raw PCM buffer; flags are raw-stream flags that must give the queue's channel mode.
	void queueBuffer(byte *data, uint32 size, DisposeAfterUse::Flag disposeAfterUse, byte flags);

	// No more streams will come: the queue ends once it has played everything.
	virtual void finish() = 0;
	// Streams still to play, the one playing included.
	virtual uint32 numQueuedStreams() const = 0;
};

QueuingAudioStream *makeQueuingAudioStream(int rate, bool stereo);

// A stream fed with packets of encoded data.
class PacketizedAudioStream : public virtual AudioStream {
public:
	// Takes over the packet.
	virtual void queuePacket(Common::SeekableReadStream *data) = 0;
	virtual void finish() = 0;
};

// A packetized stream whose packets decode independently, each into a stream of its own.
class StatelessPacketizedAudioStream : public PacketizedAudioStream {
public:
	StatelessPacketizedAudioStream(int rate, int channels);
	~StatelessPacketizedAudioStream() override;

	int readBuffer(int16 *data, const int numSamples) override { return _stream->readBuffer(data, numSamples); }
	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _stream->endOfData(); }
	bool endOfStream() const override { return _stream->endOfStream(); }

	void queuePacket(Common::SeekableReadStream *data) override;
	void finish() override { _stream->finish(); }

protected:
	// The stream of one packet; it takes over the packet.
	virtual AudioStream *makeAudioStream(Common::SeekableReadStream *data) = 0;

private:
	int _rate;
	int _channels;
	QueuingAudioStream *_stream;
};

} // namespace Audio

#endif
