#include "engines/quarn/sound/cdda.h"

#include "common/file.h"
#include "common/stream.h"

namespace Quarn {

namespace {

// A block's bytes after its shift byte hold whole pairs only.
uint32 pairsIn(uint32 bytes) {
	return bytes > 1 ? (bytes - 1) / 2 : 0;
}

int16 widen(byte sample, uint8 shift) {
	// Shifted as unsigned so that negative samples shift too; the result keeps its low 16 bits.
	return (int16)(uint16)((uint32)(int32)(int8)sample << shift);
}

} // namespace

CDDAStream::CDDAStream(Common::SeekableReadStream *file, DisposeAfterUse::Flag dispose)
    : _file(file), _dispose(dispose), _length(0, kCDDARate) {
	const int64 size = file ? file->size() : 0;
	if (size > kCDDAHeaderSize) {
		const uint64 data = (uint64)(size - kCDDAHeaderSize);
		const uint64 pairs = data / kCDDABlockSize * kCDDAPairsPerBlock + pairsIn((uint32)(data % kCDDABlockSize));
		// Past 2^31 pairs the stream's timestamps overflow; no CD holds that much.
		_numPairs = pairs > 0x7FFFFFFF ? 0x7FFFFFFF : (uint32)pairs;
	}
	_length = Audio::Timestamp(0, _numPairs, kCDDARate);
}

CDDAStream::~CDDAStream() {
	if (_dispose == DisposeAfterUse::YES)
		delete _file;
}

bool CDDAStream::loadBlock(uint32 b) {
	if (_heldBlock == (int64)b)
		return true;
	const uint32 first = b * kCDDAPairsPerBlock;
	const uint32 wanted = _numPairs - first < kCDDAPairsPerBlock ? _numPairs - first : kCDDAPairsPerBlock;
	const uint32 bytes = 1 + 2 * wanted;
	_heldBlock = -1;
	if (!_file->seek(kCDDAHeaderSize + (int64)b * kCDDABlockSize))
		return false;
	_heldBytes = _file->read(_block, bytes);
	if (_heldBytes < bytes) {
		// The file shrank under us: what it still gives ends the stream.
		_numPairs = first + pairsIn(_heldBytes);
		if (_heldBytes == 0)
			return false;
	}
	_heldBlock = b;
	_leftShift = _block[0] >> 4;
	_rightShift = _block[0] & 0x0F;
	return true;
}

int CDDAStream::readBuffer(int16 *buffer, const int numSamples) {
	int written = 0;
	while (numSamples - written >= 2 && _pair < _numPairs) {
		if (!loadBlock(_pair / kCDDAPairsPerBlock) || _pair >= _numPairs)
			break;
		const uint32 in = _pair % kCDDAPairsPerBlock;
		const uint32 held = pairsIn(_heldBytes);
		if (in >= held)
			break;
		// As many pairs as the block, the buffer and the stream all hold.
		uint32 n = held - in;
		if (n > (uint32)(numSamples - written) / 2)
			n = (uint32)(numSamples - written) / 2;
		if (n > _numPairs - _pair)
			n = _numPairs - _pair;
		const byte *src = _block + 1 + 2 * in;
		int16 *dst = buffer + written;
		const uint8 left = _leftShift, right = _rightShift;
		for (uint32 k = 0; k < n; ++k) {
			dst[2 * k] = widen(src[2 * k], left);
			dst[2 * k + 1] = widen(src[2 * k + 1], right);
		}
		written += (int)(2 * n);
		_pair += n;
	}
	return written;
}

bool CDDAStream::seek(const Audio::Timestamp &where) {
	// Samples of both channels: twice the pairs.
	const int64 h = Audio::convertTimeToStreamPos(where, kCDDARate, true).totalNumberOfFrames();
	const uint64 pair = h > 0 ? (uint64)h / 2 : 0;
	if (pair > _numPairs) {
		_pair = _numPairs;
		return false;
	}
	_pair = (uint32)pair;
	if (_pair == _numPairs)
		return true;
	// The counts of the block sought to hold from its first pair on.
	return loadBlock(_pair / kCDDAPairsPerBlock);
}

CDDAStream *makeCDDAStream(Common::SeekableReadStream *file, DisposeAfterUse::Flag dispose) {
	if (!file)
		return nullptr;
	CDDAStream *s = new CDDAStream(file, dispose);
	if (s->endOfData()) {
		delete s;
		return nullptr;
	}
	return s;
}

CDDAStream *makeCDDAStream(const Common::Path &name) {
	Common::File *file = new Common::File();
	if (!file->open(name)) {
		delete file;
		return nullptr;
	}
	return makeCDDAStream(file, DisposeAfterUse::YES);
}

} // namespace Quarn
