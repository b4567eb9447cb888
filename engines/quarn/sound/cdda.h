#ifndef ENGINES_QUARN_SOUND_CDDA_H
#define ENGINES_QUARN_SOUND_CDDA_H

// Loom's CD audio in one file, "CDDA.SOU": an 800-byte header, then one 1177-byte block per CD
// frame, a byte of two shift counts (left in the high nibble) and 588 pairs of signed 8-bit
// samples. It plays as 16-bit stereo at 44100 Hz.

#include "audio/audiostream.h"
#include "audio/timestamp.h"
#include "common/path.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
} // namespace Common

namespace Quarn {

const uint32 kCDDAHeaderSize = 800;
const uint32 kCDDABlockSize = 1177;
const uint32 kCDDAPairsPerBlock = 588;
const int kCDDARate = 44100;

class CDDAStream : public Audio::SeekableAudioStream {
public:
	// The stream owns the file when dispose is YES.
	CDDAStream(Common::SeekableReadStream *file, DisposeAfterUse::Flag dispose);
	~CDDAStream() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return true; }
	int getRate() const override { return kCDDARate; }
	bool endOfData() const override { return _pair >= _numPairs; }
	bool rewind() override { return seek(Audio::Timestamp(0, kCDDARate)); }
	bool seek(const Audio::Timestamp &where) override;
	Audio::Timestamp getLength() const override { return _length; }

	// The sample pairs the file holds whole.
	uint32 numPairs() const { return _numPairs; }

private:
	// Makes block b the one held; false when the file gives less than it held before.
	bool loadBlock(uint32 b);

	Common::SeekableReadStream *_file;
	DisposeAfterUse::Flag _dispose;
	uint8 _leftShift = 0, _rightShift = 0;
	// The next pair to play, counted from the first block.
	uint32 _pair = 0;
	uint32 _numPairs = 0;
	Audio::Timestamp _length;
	// The block held in _block, and how many of its bytes the file gave.
	int64 _heldBlock = -1;
	uint32 _heldBytes = 0;
	byte _block[kCDDABlockSize];
};

// Opens the named file as a track stream that owns it; null when it cannot be opened or holds
// no whole sample pair.
CDDAStream *makeCDDAStream(const Common::Path &name);
// The same over a stream that is already open; the stream is deleted on failure when dispose
// is YES.
CDDAStream *makeCDDAStream(Common::SeekableReadStream *file, DisposeAfterUse::Flag dispose);

} // namespace Quarn

#endif
