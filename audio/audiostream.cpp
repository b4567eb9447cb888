/*
 * Builds PCM streams out of other streams: loops, windows, length limits, silence and a queue, and
 * opens compressed files through the matching decoder. A wrapper answers readBuffer by asking its
 * parent for no more samples than its own bounds allow, then advances its own count by what really
 * arrived. Loop and window bounds are kept at the rate times the channel count, so they can be
 * compared directly with those sample counts. Wrappers nest: looping a section puts a window
 * around the stream and a loop around the window. The queue guards its list with a mutex, while
 * the other classes keep their state without a lock.
 */
#include "audio/audiostream.h"

#include "audio/decoders/quicktime.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/wave.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/list.h"
#include "common/mutex.h"
#include "common/textconsole.h"

#include <cstring>

namespace Audio {

// Scales the rate by the channel count so that one step of the result is one int16 sample. At
// 44100 Hz stereo, one second becomes position 88200; a time that converts to 88201 is pulled back
// to 88200, a left sample.
Timestamp convertTimeToStreamPos(const Timestamp &where, int rate, bool isStereo) {
	Timestamp result(where.convertToFramerate(rate * (isStereo ? 2 : 1)));

	// A stereo position counts samples: never leave it between the left and the right one.
	if (isStereo && (result.totalNumberOfFrames() & 1))
		result = result.addFrames(-1);

	// Drop the fraction of a frame the conversion may have left.
	return Timestamp(result.secs(), result.numberOfFrames(), result.framerate());
}

// --- Compressed audio files ---

namespace {

// The order of the rows is the search order, so an .m4a file wins over a .wav file of the same
// base name.
const struct {
	const char *description;
	const char *extension;
	SeekableAudioStream *(*open)(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse);
} kStreamFileFormats[] = {
    {"MPEG-4 Audio", ".m4a", makeQuickTimeStream},
    {"WAV", ".wav", makeWAVStream},
};

} // namespace

bool SeekableAudioStream::hasStreamFile(const Common::Path &basename) {
	for (const auto &format : kStreamFileFormats) {
		if (Common::File::exists(basename.append(format.extension)))
			return true;
	}
	return false;
}

// One File object is tried under each extension in turn; a failed open leaves it with this
// function for the next try.
SeekableAudioStream *SeekableAudioStream::openStreamFile(const Common::Path &basename) {
	Common::File *file = new Common::File();
	for (const auto &format : kStreamFileFormats) {
		if (!file->open(basename.append(format.extension)))
			continue;
		// The decoder owns the file from here on, also when it refuses it; a refused file
		// ends the search.
		SeekableAudioStream *stream = format.open(file, DisposeAfterUse::YES);
		file = nullptr;
		if (stream)
			return stream;
		break;
	}
	// Frees the file when no extension could be opened. After a decoder's refusal the pointer is
	// null, and the delete does nothing.
	delete file;
	debug(1, "SeekableAudioStream::openStreamFile: Could not open compressed AudioFile %s",
	      basename.toString('/').c_str());
	return nullptr;
}

// --- LoopingAudioStream ---

LoopingAudioStream::LoopingAudioStream(Common::DisposablePtr<RewindableAudioStream> &&stream, uint loops, bool rewind)
    : LoopingAudioStreamBase(std::move(stream), loops) {
	init(rewind);
}

LoopingAudioStream::LoopingAudioStream(RewindableAudioStream *stream, uint loops, DisposeAfterUse::Flag disposeAfterUse,
                                       bool rewind)
    : LoopingAudioStreamBase(Common::DisposablePtr<RewindableAudioStream>(stream, disposeAfterUse), loops) {
	init(rewind);
}

// With rewind false the parent stays where it stands, so the first pass plays only what is left of
// it. A parent that cannot rewind or is already at its end makes the loop finished from the start.
void LoopingAudioStream::init(bool rewind) {
	assert(_parent);
	if ((rewind && !_parent->rewind()) || _parent->endOfStream())
		playedOut();
}

// Fills the request across as many passes as it takes. With a 100-sample stream, 2 loops and a
// request for 250, it reads 100, rewinds, reads 100 more and returns 200, with loopDone now true.
int LoopingAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	// Iterative rather than recursive, so that a tiny stream looped into a large request
	// cannot exhaust the stack.
	int total = 0;
	// Samples delivered since the last rewind: a pass that yields nothing ends the loop,
	// since looping it again would yield nothing forever.
	int sinceRewind = -1;
	while (!loopDone() && total < numSamples) {
		const int read = _parent->readBuffer(buffer + total, numSamples - total);
		if (read > 0) {
			total += read;
			if (sinceRewind >= 0)
				sinceRewind += read;
		}
		// Either the request is full or the parent has no data for now. Neither completes a pass,
		// so the count stays and the next call goes on from here.
		if (!_parent->endOfStream())
			break;

		// A pass is counted as soon as the parent reports its end, even if that also fills the
		// request, so endOfStream is already true after the last sample.
		++_completeIterations;
		if (_completeIterations == _loops)
			break;
		if (sinceRewind == 0 || !_parent->rewind()) {
			// Ends the loop through loopDone, for an endless one too. The count is at least 1
			// after the increment above, so _loops does not become 0, which would mean endless.
			_loops = _completeIterations;
			break;
		}
		sinceRewind = 0;
		// An empty stream: the next pass would deliver nothing.
		if (_parent->endOfStream())
			_loops = _completeIterations;
	}
	return total;
}

AudioStream *makeLoopingAudioStream(RewindableAudioStream *stream, uint loops) {
	// Here the stream plays from its current position, whereas the LoopingAudioStream made below
	// rewinds it first.
	if (loops == 1)
		return stream;
	return new LoopingAudioStream(stream, loops);
}

AudioStream *makeLoopingAudioStream(SeekableAudioStream *stream, Timestamp start, Timestamp end, uint loops) {
	// Looping the whole stream needs no window, so this hands over to the overload for rewindable
	// streams.
	if (!start.totalNumberOfFrames() && (!end.totalNumberOfFrames() || end == stream->getLength()))
		return makeLoopingAudioStream(stream, loops);

	if (!end.totalNumberOfFrames())
		end = stream->getLength();

	if (start >= end) {
		warning("makeLoopingAudioStream: start (%d) >= end (%d)", (int)start.msecs(), (int)end.msecs());
		delete stream;
		return nullptr;
	}

	// The window owns the stream and the loop owns the window, so deleting the result frees the
	// whole chain. With loops at 1 the window itself is returned.
	return makeLoopingAudioStream(new SubSeekableAudioStream(stream, start, end), loops);
}

// --- SubLoopingAudioStream ---

SubLoopingAudioStream::SubLoopingAudioStream(SeekableAudioStream *stream, uint loops, const Timestamp loopStart,
                                             const Timestamp loopEnd, DisposeAfterUse::Flag disposeAfterUse)
    : LoopingAudioStreamBase(Common::DisposablePtr<SeekableAudioStream>(stream, disposeAfterUse), loops),
      _pos(0, stream->getRate() * (stream->isStereo() ? 2 : 1)),
      _loopStart(convertTimeToStreamPos(loopStart, stream->getRate(), stream->isStereo())),
      _loopEnd(convertTimeToStreamPos(loopEnd, stream->getRate(), stream->isStereo())) {
	// Compares the times as given. Two different times can still convert to the same sample
	// position, which the check below catches.
	assert(loopStart < loopEnd);

	// Both points on one sample leave nothing to loop: an endless loop would never return.
	if (!_parent->rewind() || _loopStart == _loopEnd)
		playedOut();
}

// The first pass runs from the start of the stream to _loopEnd, later ones from _loopStart. In
// mono, with a section from 100 to 300, 2 loops and a request for 1000, it reads 300, seeks back
// to 100, reads 200 and returns 500.
int SubLoopingAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	if (loopDone() || numSamples <= 0)
		return 0;

	int left = numSamples;
	int total = 0;
	while (true) {
		// Stops each read at the loop's end, so that the parent never delivers samples beyond it.
		const int untilEnd = _loopEnd.frameDiff(_pos);
		const int n = untilEnd < left ? (untilEnd > 0 ? untilEnd : 0) : left;
		const int read = _parent->readBuffer(buffer, n);
		const int got = read > 0 ? read : 0;
		_pos = _pos.addFrames(got);

		if (got < n && _parent->endOfStream()) {
			// The parent ended inside the section: the loop ends, counted as at least one pass.
			if (!_completeIterations)
				_completeIterations = 1;
			// The count was raised to at least 1 first, because 0 in _loops would turn the ended
			// loop into an endless one.
			_loops = _completeIterations;
			return total + got;
		}

		// Short of the loop's end, either the request is full or the parent has run dry for now;
		// _pos keeps the place for the next call.
		if (_pos != _loopEnd)
			return total + got;

		++_completeIterations;
		if (_completeIterations == _loops)
			return total + got;

		if (!_parent->seek(_loopStart)) {
			_loops = _completeIterations;
			return total + got;
		}

		_pos = _loopStart;
		// Reaching _loopEnd takes a full read, so n and got are equal here.
		left -= n;
		buffer += got;
		total += got;

		if (loopDone() || left <= 0)
			return total;
	}
}

// --- SubSeekableAudioStream ---

SubSeekableAudioStream::SubSeekableAudioStream(SeekableAudioStream *parent, const Timestamp start, const Timestamp end,
                                               DisposeAfterUse::Flag disposeAfterUse)
    : _parent(parent, disposeAfterUse), _start(convertTimeToStreamPos(start, getRate(), isStereo())),
      _length(convertTimeToStreamPos(end, getRate(), isStereo()) - _start), _pos(0, getRate() * (isStereo() ? 2 : 1)) {
	// Both bounds were converted to whole frames, so their difference is even in stereo. The
	// initialisers call getRate and isStereo, which use _parent, so _parent must stay declared
	// before the positions.
	assert(_length.totalNumberOfFrames() % (isStereo() ? 2 : 1) == 0);
	_parent->seek(_start);
}

int SubSeekableAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	if (numSamples <= 0)
		return 0;
	// _pos counts from the window's start, not the parent's, so this is what remains of the
	// window.
	const int left = _length.frameDiff(_pos);
	const int n = numSamples < left ? numSamples : (left > 0 ? left : 0);
	const int read = _parent->readBuffer(buffer, n);
	if (read <= 0)
		return 0;
	_pos = _pos.addFrames(read);
	return read;
}

bool SubSeekableAudioStream::endOfData() const {
	return _pos >= _length || _parent->endOfData();
}

bool SubSeekableAudioStream::endOfStream() const {
	return _pos >= _length || _parent->endOfStream();
}

// Takes a time relative to the window: for a window starting at 10 s, seeking to 3 s moves the
// parent to 13 s. Seeking to exactly _length is allowed and leaves the stream at its end.
bool SubSeekableAudioStream::seek(const Timestamp &where) {
	_pos = convertTimeToStreamPos(where, getRate(), isStereo());
	if (_pos > _length) {
		_pos = _length;
		return false;
	}

	if (_parent->seek(_pos + _start))
		return true;
	// After a failed seek the parent's place is unknown, so the window counts as ended and reads
	// nothing more.
	_pos = _length;
	return false;
}

// --- LimitingAudioStream ---

LimitingAudioStream::LimitingAudioStream(AudioStream *parent, const Timestamp &length,
                                         DisposeAfterUse::Flag disposeAfterUse)
    : _parent(parent), _disposeAfterUse(disposeAfterUse),
      _totalSamples((uint32)length.convertToFramerate(parent->getRate()).totalNumberOfFrames() *
                    (parent->isStereo() ? 2 : 1)),
      _samplesRead(0) {}

LimitingAudioStream::~LimitingAudioStream() {
	if (_disposeAfterUse == DisposeAfterUse::YES)
		delete _parent;
}

// The limit counts samples delivered through this wrapper, from wherever the parent stood when it
// was wrapped. Two seconds at 22050 Hz stereo give 88200 samples.
int LimitingAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	if (numSamples <= 0 || _samplesRead >= _totalSamples)
		return 0;
	const uint32 left = _totalSamples - _samplesRead;
	// numSamples is positive here, so the unsigned comparison holds, and left is cast to int only
	// when it is no larger than numSamples.
	const int n = (uint32)numSamples < left ? numSamples : (int)left;
	const int read = _parent->readBuffer(buffer, n);
	if (read <= 0)
		return 0;
	_samplesRead += (uint32)read;
	return read;
}

bool LimitingAudioStream::endOfData() const {
	return _parent->endOfData() || _samplesRead >= _totalSamples;
}

bool LimitingAudioStream::endOfStream() const {
	return _parent->endOfStream() || _samplesRead >= _totalSamples;
}

AudioStream *makeLimitingAudioStream(AudioStream *parent, const Timestamp &length,
                                     DisposeAfterUse::Flag disposeAfterUse) {
	return new LimitingAudioStream(parent, length, disposeAfterUse);
}

// --- SilentAudioStream ---

int SilentAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	if (numSamples <= 0)
		return 0;
	memset(buffer, 0, sizeof(int16) * (size_t)numSamples);
	return numSamples;
}

AudioStream *makeSilentAudioStream(int rate, bool stereo) {
	return new SilentAudioStream(rate, stereo);
}

// --- QueuingAudioStream ---

namespace {

// A list of streams played front to back. Methods that touch the list take _mutex, so a call to
// queue a stream waits while readBuffer is decoding.
class QueuingAudioStreamImpl : public QueuingAudioStream {
public:
	QueuingAudioStreamImpl(int rate, bool stereo) : _rate(rate), _stereo(stereo), _finished(false) {}
	~QueuingAudioStreamImpl() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }

	// Only the front stream matters, since readBuffer removes ended ones. An empty queue has no
	// data now, but may get more until finish is called.
	bool endOfData() const override {
		Common::StackLock lock(_mutex);
		return _queue.empty() || _queue.front()._stream->endOfData();
	}

	bool endOfStream() const override {
		Common::StackLock lock(_mutex);
		return _finished && _queue.empty();
	}

	void queueAudioStream(AudioStream *stream, DisposeAfterUse::Flag disposeAfterUse) override;

	// Streams already queued still play; endOfStream turns true only once the list is empty as
	// well.
	void finish() override {
		Common::StackLock lock(_mutex);
		_finished = true;
	}

	uint32 numQueuedStreams() const override {
		Common::StackLock lock(_mutex);
		return _queue.size();
	}

private:
	struct StreamHolder {
		AudioStream *_stream;
		DisposeAfterUse::Flag _disposeAfterUse;
		StreamHolder(AudioStream *stream, DisposeAfterUse::Flag disposeAfterUse)
		    : _stream(stream), _disposeAfterUse(disposeAfterUse) {}
	};

	// Needs a non-empty queue, and the lock held except during destruction. The stream is deleted
	// before pop_front, which ends the life of the holder referred to.
	void popFront() {
		const StreamHolder &holder = _queue.front();
		if (holder._disposeAfterUse == DisposeAfterUse::YES)
			delete holder._stream;
		_queue.pop_front();
	}

	const int _rate;
	const bool _stereo;
	bool _finished;
	mutable Common::Mutex _mutex;
	Common::List<StreamHolder> _queue;
};

QueuingAudioStreamImpl::~QueuingAudioStreamImpl() {
	while (!_queue.empty())
		popFront();
}

void QueuingAudioStreamImpl::queueAudioStream(AudioStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	assert(!_finished);
	// Asked before the lock: the new stream is not shared yet.
	if (stream->getRate() != getRate() || stream->isStereo() != isStereo())
		error("QueuingAudioStreamImpl::queueAudioStream: stream has mismatched parameters");

	Common::StackLock lock(_mutex);
	_queue.push_back(StreamHolder(stream, disposeAfterUse));
}

// Joins streams without a gap: for a request of 1000, an ending stream of 300 followed by one of
// 500 gives 800 samples in one call.
int QueuingAudioStreamImpl::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	int decoded = 0;

	while (decoded < numSamples && !_queue.empty()) {
		AudioStream *stream = _queue.front()._stream;
		const int read = stream->readBuffer(buffer + decoded, numSamples - decoded);
		if (read > 0)
			decoded += read;

		// Checked even after a read of nothing, so an empty stream is dropped and the next one
		// starts within the same call.
		if (stream->endOfStream())
			popFront();
		else if (stream->endOfData() || read <= 0)
			// Waits for data of its own; a stream that gives nothing without saying it ended
			// is not asked again in this call either.
			break;
	}

	return decoded;
}

} // namespace

// disposeAfterUse governs the data buffer alone; the raw stream made around it belongs to the
// queue.
void QueuingAudioStream::queueBuffer(byte *data, uint32 size, DisposeAfterUse::Flag disposeAfterUse, byte flags) {
	AudioStream *stream = makeRawStream(data, size, getRate(), flags, disposeAfterUse);
	if (stream)
		queueAudioStream(stream, DisposeAfterUse::YES);
}

QueuingAudioStream *makeQueuingAudioStream(int rate, bool stereo) {
	return new QueuingAudioStreamImpl(rate, stereo);
}

// --- StatelessPacketizedAudioStream ---

StatelessPacketizedAudioStream::StatelessPacketizedAudioStream(int rate, int channels)
    : _rate(rate), _channels(channels), _stream(makeQueuingAudioStream(rate, channels == 2)) {}

StatelessPacketizedAudioStream::~StatelessPacketizedAudioStream() {
	delete _stream;
}

// makeAudioStream takes over the packet, so it is not deleted here. When it returns null, nothing
// is queued and playback goes on with the next packet.
void StatelessPacketizedAudioStream::queuePacket(Common::SeekableReadStream *data) {
	AudioStream *stream = makeAudioStream(data);
	if (stream)
		_stream->queueAudioStream(stream, DisposeAfterUse::YES);
}

} // namespace Audio
