#include "audio/timestamp.h"

// The arithmetic is that of 32-bit fields, but products and sums are formed in 64 bits so that
// long sounds at uncommon rates neither overflow nor lose exactness; where the 32-bit forms
// would not overflow, the results are the same.

namespace Audio {

namespace {

uint32 gcd(uint32 a, uint32 b) {
	while (b != 0) {
		const uint32 t = a % b;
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

} // namespace

Timestamp::Timestamp(uint ms, uint fr) {
	assert(fr > 0);
	_secs = (int32)(ms / 1000);
	_framerateFactor = (int32)(1000 / gcd(fr, 1000));
	_framerate = fr * (uint32)_framerateFactor;
	_numFrames = (int32)((ms % 1000) * (_framerate / 1000));
}

Timestamp::Timestamp(uint s, uint frames, uint fr) {
	assert(fr > 0);
	_secs = narrow((int64)s + frames / fr);
	_framerateFactor = (int32)(1000 / gcd(fr, 1000));
	_framerate = fr * (uint32)_framerateFactor;
	_numFrames = (int32)((frames % fr) * (uint32)_framerateFactor);
}

void Timestamp::setNormalized(int64 s, int64 frames) {
	const int64 carry = floorDiv(frames, _framerate);
	_secs = narrow(s + carry);
	_numFrames = (int32)(frames - carry * _framerate);
}

void Timestamp::normalize() {
	setNormalized(_secs, _numFrames);
}

Timestamp Timestamp::convertToFramerate(uint newFramerate) const {
	if (framerate() == newFramerate)
		return *this;

	Timestamp ts(*this);
	const uint32 newFactor = 1000 / gcd(newFramerate, 1000);
	const uint32 newRate = newFramerate * newFactor;
	const uint32 g = gcd(newRate, _framerate);
	const uint64 q = newRate / g;
	const uint64 p = _framerate / g;

	// Round to the nearest internal frame, halves up.
	const uint64 frames = ((uint64)(uint32)_numFrames * q + p / 2) / p;
	ts._framerate = newRate;
	ts._framerateFactor = (int32)newFactor;
	ts.setNormalized(_secs, (int64)frames);
	return ts;
}

int Timestamp::cmp(const Timestamp &a, const Timestamp &b) {
	int64 delta = (int64)a._secs - b._secs;
	if (delta == 0) {
		const uint32 g = gcd(a._framerate, b._framerate);
		delta = (int64)a._numFrames * (b._framerate / g) - (int64)b._numFrames * (a._framerate / g);
	}
	return (delta > 0) - (delta < 0);
}

Timestamp Timestamp::addFrames(int frames) const {
	Timestamp ts(*this);
	ts.setNormalized(_secs, (int64)_numFrames + (int64)frames * _framerateFactor);
	return ts;
}

Timestamp Timestamp::addMsecs(int ms) const {
	Timestamp ts(*this);
	const int64 wholeSecs = ms / 1000;
	const int64 restMs = (int64)ms - 1000 * wholeSecs;
	ts.setNormalized((int64)_secs + wholeSecs, (int64)_numFrames + restMs * (_framerate / 1000));
	return ts;
}

void Timestamp::addIntern(const Timestamp &ts) {
	assert(_framerate == ts._framerate);
	setNormalized((int64)_secs + ts._secs, (int64)_numFrames + ts._numFrames);
}

Timestamp Timestamp::operator-() const {
	Timestamp result(*this);
	result.setNormalized(-(int64)_secs, -(int64)_numFrames);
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
	int64 delta = ((int64)_secs - ts._secs) * _framerate + _numFrames;
	if (_framerate == ts._framerate) {
		delta -= ts._numFrames;
	} else {
		// ts's frames rounded to this value's internal rate.
		const uint32 g = gcd(_framerate, ts._framerate);
		const int64 p = ts._framerate / g;
		delta -= ((int64)ts._numFrames * (_framerate / g) + p / 2) / p;
	}
	return narrow(delta / _framerateFactor);
}

int Timestamp::msecsDiff(const Timestamp &ts) const {
	return (int)(msecs() - ts.msecs());
}

int Timestamp::totalNumberOfFrames() const {
	return narrow((int64)_secs * framerate() + numberOfFrames());
}

uint32 Timestamp::msecs() const {
	return (uint32)_secs * 1000u + (uint32)_numFrames / (_framerate / 1000);
}

} // namespace Audio
