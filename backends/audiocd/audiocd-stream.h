#ifndef BACKENDS_AUDIOCD_AUDIOCD_STREAM_H
#define BACKENDS_AUDIOCD_AUDIOCD_STREAM_H

// A track of a disc in a drive as a seekable stream: stereo, 44100 Hz, read ahead by up to
// one second of raw frames on the timer thread, so the audio thread never touches the drive.

#include "audio/audiostream.h"
#include "common/timer.h"

namespace AudioCD {

enum {
	kFramesPerSecond = 75,
	kBytesPerFrame = 2352,
	kSamplesPerFrame = 1176, // 16-bit, left and right interleaved
	kQueueFrames = 75,
	kReadIntervalMicros = 10000
};

// One track of a disc: where it lies and how to read its frames. The read-ahead may use it
// a little after its stream is gone, so it owns whatever it reads through.
class TrackSource {
public:
	virtual ~TrackSource() {}
	// Absolute frames of the disc: the first of the track and the one after its last.
	virtual int firstFrame() const = 0;
	virtual int endFrame() const = 0;
	// One frame of kSamplesPerFrame samples; false when the drive fails.
	virtual bool readRawFrame(int frame, int16 *buffer) = 0;
};

struct ReadAhead;

} // namespace AudioCD

class AudioCDStream : public Audio::SeekableAudioStream {
public:
	// Owns the source. The first second is read at once, on the calling thread; the rest on
	// the timer's. Without a timer manager, the system object's.
	explicit AudioCDStream(AudioCD::TrackSource *source, Common::TimerManager *timer = nullptr);
	// Never waits for the drive or calls the timer manager, so the mixer may delete the
	// stream on the audio thread: the read-ahead is stopped and left for
	// reapStoppedReaders.
	~AudioCDStream() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return true; }
	int getRate() const override { return 44100; }
	// Also true once the queue ran dry after a read failure, so a failed stream ends.
	bool endOfData() const override;
	// Safe on the audio thread (looping rewinds there): it only empties the queue and moves
	// the read position; the next timer tick reads from there.
	bool seek(const Audio::Timestamp &where) override;
	Audio::Timestamp getLength() const override;

	int firstFrame() const;
	int endFrame() const;

	// Removes from the timer manager the read-ahead of every stream destroyed since the last
	// call, and frees it. Call with no lock held that a timer procedure or the mixer takes:
	// from the main thread, never from the audio thread.
	static void reapStoppedReaders();

private:
	bool takeQueuedFrame();

	int16 _currentFrame[AudioCD::kSamplesPerFrame];
	int _framesTaken;
	int _samplePos;
	AudioCD::ReadAhead *_reader;
};

#endif
