#ifndef AUDIO_TIMESTAMP_H
#define AUDIO_TIMESTAMP_H

#include "common/types.h"

namespace Audio {

// An exact point in time, counted in frames at a rate. Internally the rate is scaled so that
// whole milliseconds are whole internal frames; a value can thus hold fractions of a frame
// after a conversion between rates. Seconds and frames are kept normalized:
// 0 <= frames < internal rate. The internal rate is up to 1000 times the nominal one, so
// frames and rate are 64-bit: every nominal rate a uint holds stays exact.
class Timestamp {
public:
	// ms milliseconds at the given rate (frames per second, > 0).
	Timestamp(uint ms = 0, uint framerate = 1);
	// secs seconds plus frames frames at the given rate (> 0).
	Timestamp(uint secs, uint frames, uint framerate);

	// The same instant at another nominal rate, rounded to the nearest internal frame.
	Timestamp convertToFramerate(uint newFramerate) const;

	bool operator==(const Timestamp &ts) const { return cmp(*this, ts) == 0; }
	bool operator!=(const Timestamp &ts) const { return cmp(*this, ts) != 0; }
	bool operator<(const Timestamp &ts) const { return cmp(*this, ts) < 0; }
	bool operator<=(const Timestamp &ts) const { return cmp(*this, ts) <= 0; }
	bool operator>(const Timestamp &ts) const { return cmp(*this, ts) > 0; }
	bool operator>=(const Timestamp &ts) const { return cmp(*this, ts) >= 0; }

	Timestamp addFrames(int frames) const;
	Timestamp addMsecs(int ms) const;

	Timestamp operator-() const;
	// Both operands must have the same internal rate.
	Timestamp operator+(const Timestamp &ts) const;
	Timestamp operator-(const Timestamp &ts) const;

	// Frames from ts to this, counted at this value's nominal rate.
	int frameDiff(const Timestamp &ts) const;
	int msecsDiff(const Timestamp &ts) const;

	int secs() const { return _secs; }
	// Whole nominal frames within the second.
	int numberOfFrames() const { return (int)(_numFrames / _framerateFactor); }
	uint framerate() const { return (uint)(_framerate / (uint)_framerateFactor); }
	int totalNumberOfFrames() const;
	// Truncated milliseconds.
	uint32 msecs() const;

	// Sign of the difference a - b (negative, 0 or positive); exact across rates.
	static int cmp(const Timestamp &a, const Timestamp &b);

protected:
	void normalize();
	void addIntern(const Timestamp &ts);
	// Stores secs and frames (at the internal rate) with the frames carried into the seconds.
	void setNormalized(int64 secs, int64 frames);

	int32 _secs;
	int64 _numFrames;
	uint64 _framerate;
	int32 _framerateFactor;
};

} // namespace Audio

#endif
