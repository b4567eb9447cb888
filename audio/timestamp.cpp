#include "audio/timestamp.h"

#include <cstdint>

// The arithmetic is that of the fields' own widths, but a product of two internal rates or
// frame counts (up to 2^42 each) is formed in 128 bits, so that no rate a uint can name
// overflows or loses exactness; where narrower forms would not overflow, the results are the
// same.

namespace Audio {

namespace {

__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

uint64 gcd(uint64 a, uint64 b) {
	while (b != 0) {
		const uint64 t = a % b;
		a = b;
		b = t;
	}
	return a;
}

int64 floorDiv(int64 a, int64 b) {
	int64 q = a / b;
	if ((a % b) != 0 && a < 0)
		--q;
	return q;
}

int32 narrow(int64 v) {
	return (int32)(uint32)(uint64)v;
}

// The factor that makes whole milliseconds whole internal frames.
uint32 factorFor(uint framerate) {
	return (uint32)(1000 / gcd(framerate, 1000));
}

} // namespace

Timestamp::Timestamp(uint ms, uint fr) {
	assert(fr > 0);
	_secs = (int32)(ms / 1000);
	_framerateFactor = (int32)factorFor(fr);
	_framerate = (uint64)fr * (uint32)_framerateFactor;
	_numFrames = (int64)((ms % 1000) * (_framerate / 1000));
}

Timestamp::Timestamp(uint s, uint frames, uint fr) {
	assert(fr > 0);
	_secs = narrow((int64)s + frames / fr);
	_framerateFactor = (int32)factorFor(fr);
	_framerate = (uint64)fr * (uint32)_framerateFactor;
	_numFrames = (int64)(frames % fr) * _framerateFactor;
}

void Timestamp::setNormalized(int64 s, int64 frames) {
	const int64 carry = floorDiv(frames, (int64)_framerate);
	_secs = narrow(s + carry);
	_numFrames = frames - carry * (int64)_framerate;
}

void Timestamp::normalize() {
	setNormalized(_secs, _numFrames);
}

Timestamp Timestamp::convertToFramerate(uint newFramerate) const {
	if (framerate() == newFramerate)
		return *this;

	Timestamp ts(*this);
	const uint32 newFactor = factorFor(newFramerate);
	const uint64 newRate = (uint64)newFramerate * newFactor;
	const uint64 g = gcd(newRate, _framerate);
	const uint64 q = newRate / g;
	const uint64 p = _framerate / g;

	// Round to the nearest internal frame, halves up; the result is below newRate + 1.
	const int64 frames = (int64)(((uint128)(uint64)_numFrames * q + p / 2) / p);
	ts._framerate = newRate;
	ts._framerateFactor = (int32)newFactor;
	ts.setNormalized(_secs, frames);
	return ts;
}

int Timestamp::cmp(const Timestamp &a, const Timestamp &b) {
	int128 delta = (int128)a._secs - b._secs;
	// The looping streams compare points of one rate at every pass: no common divisor then.
	if (delta == 0 && a._framerate == b._framerate)
		return (a._numFrames > b._numFrames) - (a._numFrames < b._numFrames);
	if (delta == 0) {
		const uint64 g = gcd(a._framerate, b._framerate);
		delta = (int128)a._numFrames * (int128)(b._framerate / g) - (int128)b._numFrames * (int128)(a._framerate / g);
	}
	return (delta > 0) - (delta < 0);
}

Timestamp Timestamp::addFrames(int frames) const {
	Timestamp ts(*this);
	ts.setNormalized(_secs, _numFrames + (int64)frames * _framerateFactor);
	return ts;
}

Timestamp Timestamp::addMsecs(int ms) const {
	Timestamp ts(*this);
	const int64 wholeSecs = ms / 1000;
	const int64 restMs = (int64)ms - 1000 * wholeSecs;
	ts.setNormalized((int64)_secs + wholeSecs, _numFrames + restMs * (int64)(_framerate / 1000));
	return ts;
}

void Timestamp::addIntern(const Timestamp &ts) {
	assert(_framerate == ts._framerate);
	setNormalized((int64)_secs + ts._secs, _numFrames + ts._numFrames);
}

Timestamp Timestamp::operator-() const {
	Timestamp result(*this);
	result.setNormalized(-(int64)_secs, -_numFrames);
	return result;
}

Timestamp Timestamp::operator+(const Timestamp &ts) const {
	Timestamp result(*this);
	result.addIntern(ts);
	return result;
}

Timestamp Timestamp::operator-(const Timestamp &ts) const {
	Timestamp result(*this);
	result.addIntern(-ts);
	return result;
}

int Timestamp::frameDiff(const Timestamp &ts) const {
	int128 delta = ((int128)_secs - ts._secs) * (int128)_framerate + _numFrames;
	if (_framerate == ts._framerate) {
		delta -= ts._numFrames;
	} else {
		// ts's frames rounded to this value's internal rate.
		const uint64 g = gcd(_framerate, ts._framerate);
		const int128 p = (int128)(ts._framerate / g);
		delta -= ((int128)ts._numFrames * (int128)(_framerate / g) + p / 2) / p;
	}
	// A 64-bit quotient where it fits: the 128-bit one is a library call.
	if (delta >= INT64_MIN && delta <= INT64_MAX)
		return (int32)(uint32)(uint64)((int64)delta / _framerateFactor);
	return (int32)(uint32)(uint64)(delta / _framerateFactor);
}

int Timestamp::msecsDiff(const Timestamp &ts) const {
	return (int)(msecs() - ts.msecs());
}

int Timestamp::totalNumberOfFrames() const {
	return narrow((int64)_secs * framerate() + numberOfFrames());
}

uint32 Timestamp::msecs() const {
	return (uint32)_secs * 1000u + (uint32)(_numFrames / (int64)(_framerate / 1000));
}

} // namespace Audio
