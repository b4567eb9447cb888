/*
 * Turns the 8-bit mono sound blocks of a VOC file into a stream of 16-bit samples. Building a
 * VocStream walks the whole block chain once and records where each sound block's samples lie;
 * playback then moves through that table, seeking the source to one sound block after another. The
 * current block and its count of samples left form the play cursor and must match the source's
 * position, so nothing else may move the source meanwhile. Sound blocks that differ in rate make
 * the whole file unplayable.
 */
#include "audio/decoders/voc.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/rate.h"
#include "common/array.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <cstring>

namespace Audio {

// The division gives 8000 for 131, as 1000000 / 125. The two pairs would give 10989 or 11111 and
// 21739 or 22222, so they are mapped to the usual rates. The argument must stay below 256, as a
// byte from the file does.
int getSampleRateFromVOCRate(int vocSR) {
	if (vocSR == 0xa5 || vocSR == 0xa6)
		return 11025;
	if (vocSR == 0xd2 || vocSR == 0xd3)
		return 22050;
	return 1000000 / (256 - vocSR);
}

bool isValidVocHeader(Common::ReadStream &stream) {
	static const char kSignature[] = "Creative Voice File";
	byte header[26];
	if (stream.read(header, 8) != 8)
		return false;
	// After the prefix a full header is read over the buffer; otherwise the 8 bytes already read
	// are its start and only 18 more are needed.
	if (memcmp(header, "VTLK", 4) == 0) {
		if (stream.read(header, 26) != 26)
			return false;
	} else {
		if (memcmp(header, kSignature, 8) != 0 || stream.read(header + 8, 18) != 18)
			return false;
	}
	if (memcmp(header, kSignature, 19) != 0)
		return false;
	const uint16 size = READ_LE_UINT16(header + 20);
	const uint16 version = READ_LE_UINT16(header + 22);
	const uint16 check = READ_LE_UINT16(header + 24);
	if (size != 26)
		return false;
	if (version != 0x0100 && version != 0x010A && version != 0x0114)
		return false;
	// The check word depends on the version: 0x010A needs 0x1129.
	return check == (uint16)(0x1233 - version);
}

namespace {

const int kSampleBufferSize = 2048;

class VocStream : public SeekableAudioStream {
public:
	VocStream(Common::SeekableReadStream *stream, bool isUnsigned, DisposeAfterUse::Flag disposeAfterUse)
	    : _stream(stream), _dispose(disposeAfterUse), _isUnsigned(isUnsigned), _rate(0), _length(), _currentBlock(0),
	      _samplesLeftInBlock(0) {
		memset(_buffer, 0, sizeof(_buffer));
		preProcess();
		// An index equal to the table's size with no samples left makes endOfData() true, so a
		// refused parse looks finished. The rewind comes last because seeking needs the table,
		// _rate and _length.
		_currentBlock = _blocks.size();
		if (_rate > 0)
			rewind();
	}
	~VocStream() override {
		if (_dispose == DisposeAfterUse::YES)
			delete _stream;
	}

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return false; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _currentBlock == _blocks.size() && _samplesLeftInBlock == 0; }
	bool seek(const Timestamp &where) override;
	Timestamp getLength() const override { return _length; }

	// The parse found something to play.
	bool playable() const { return _rate > 0; }

private:
	struct Block {
		byte code;
		uint32 length;
		uint32 offset; // sound blocks: source position of the first sample byte
		int count;     // repeat-start blocks
		int rate;
		// sound blocks: one per byte, cut to what the file holds; silence: the stored value plus
		// one
		uint32 samples;
	};

	static bool isSound(byte code) { return code == 1 || code == 2 || code == 9; }
	// Reads the block chain once; a parse that stops leaves nothing to play (_rate 0).
	void preProcess();
	// The blocks after the header, into _blocks; false when the parse stops.
	bool readChain();
	// The payload of one block after its type and length: what the record holds, the bytes
	// to pass over after it and whether it is recorded at all; false when the parse stops.
	// rate is that of the sound data so far, for the continuation blocks.
	bool readPayload(Block &block, int &rate, uint32 &skip, bool &record);
	bool readSoundData(Block &block, int &rate, uint32 &skip);    // type 1
	bool readNewSoundData(Block &block, int &rate, uint32 &skip); // type 9
	bool readExtended(Block &block);                              // type 8
	// A sound block's rate becomes the stream's when it is the largest so far.
	bool takeRate(int rate);
	// Moves past the block and records it; false when the source failed.
	bool endBlock(Block &block, uint32 skip, bool record);
	// One rate for every sound block, and their length at it; false (with the warning) when
	// the blocks disagree or an extended block was left unused.
	bool measureLength();
	// Ends the parse with nothing to play.
	void refuse() { _rate = 0; }
	void advanceBlock();
	void enterBlock(uint32 index);
	int readChunk(int want);
	bool readFailed() const { return _stream->eos() || _stream->err(); }

	Common::SeekableReadStream *_stream;
	DisposeAfterUse::Flag _dispose;
	bool _isUnsigned;
	// While parsing, the largest sound rate so far; afterwards the rate of every sound block, or
	// 0.
	int _rate;
	Timestamp _length;
	Common::Array<Block> _blocks;
	uint32 _currentBlock; // index into _blocks; its size when none
	// Samples of the current block not yet read; the source stands at the first of them.
	uint32 _samplesLeftInBlock;
	byte _buffer[kSampleBufferSize];
};

void VocStream::preProcess() {
	if (!readChain() || _rate == 0 || !measureLength())
		refuse();
}

// The local rate carries over from a sound block to the continuation blocks after it. The end of
// the file, a zero code or a code above 9 ends the chain normally and keeps the blocks read so
// far; a failed read or a refused block returns false.
bool VocStream::readChain() {
	int rate = 0;
	while (true) {
		const byte code = _stream->readByte();
		if (_stream->eos() || code == 0)
			return true;
		if (code > 9) {
			warning("VocStream::preProcess: Caught %d as terminator", code);
			return true;
		}
		// The length has 24 bits, low byte first: 0x02 0x10 0x00 is 4098.
		uint32 length = _stream->readByte();
		length |= (uint32)_stream->readByte() << 8;
		length |= (uint32)_stream->readByte() << 16;
		if (readFailed()) {
			warning("VocStream::preProcess: Reading failed");
			return false;
		}

		Block block = {code, length, 0, 0, 0, 0};
		uint32 skip = 0;
		bool record = true;
		if (!readPayload(block, rate, skip, record) || !endBlock(block, skip, record))
			return false;
	}
}

bool VocStream::readPayload(Block &block, int &rate, uint32 &skip, bool &record) {
	const uint32 length = block.length;
	switch (block.code) {
		case 1:
			return readSoundData(block, rate, skip);
		case 9:
			return readNewSoundData(block, rate, skip);
		case 2:
			if (rate == 0) {
				warning("VOC file contains continuation block before sound data");
				record = false;
			} else {
				block.offset = (uint32)_stream->pos();
				block.samples = length;
				block.rate = rate;
			}
			skip = length;
			return true;
		case 3:
			if (length != 3) {
				warning("Invalid silence block length %d in VOC file", (int)length);
				return false;
			}
			// The stored value is one less than the duration, so 0 means one sample. This rate
			// stays in the silence record and does not reach later continuation blocks.
			block.samples = (uint32)_stream->readUint16LE() + 1;
			block.rate = getSampleRateFromVOCRate(_stream->readByte());
			return true;
		case 6:
			if (length != 2) {
				warning("Invalid repeat start block length %d in VOC file", (int)length);
				return false;
			}
			block.count = (int)_stream->readUint16LE() + 1;
			return true;
		case 7:
			return true;
		case 8:
			return readExtended(block);
		default: // 4 and 5
			warning("Unhandled code %d in VOC file (len %d)", block.code, (int)length);
			skip = length;
			return true;
	}
}

bool VocStream::readSoundData(Block &block, int &rate, uint32 &skip) {
	if (block.length < 2) {
		warning("Invalid sound data block length %d in VOC file", (int)block.length);
		return false;
	}
	// This rate is provisional. It must not reach takeRate before an extended block has had its
	// chance to replace it, or it could remain as the largest.
	rate = getSampleRateFromVOCRate(_stream->readByte());
	const byte codec = _stream->readByte();
	if (codec != 0) {
		warning("Unhandled codec %d in VOC file", codec);
		return false;
	}
	// The length includes the rate and codec bytes, so 100 means 98 samples.
	block.samples = skip = block.length - 2;
	block.offset = (uint32)_stream->pos();
	// An extended block just before gives the rate, and is used up by it.
	if (!_blocks.empty() && _blocks.back().code == 8) {
		rate = _blocks.back().rate;
		_blocks.pop_back();
	}
	block.rate = rate;
	return takeRate(rate);
}

// The 12 bytes before the samples are rate (4), bits (1), channels (1), codec (2) and reserved
// (4). An extended block just before is not used up here, so measureLength refuses such a file.
bool VocStream::readNewSoundData(Block &block, int &rate, uint32 &skip) {
	if (block.length < 12) {
		warning("Invalid sound data (wew format) block length %d in VOC file", (int)block.length);
		return false;
	}
	const uint32 hz = _stream->readUint32LE();
	const byte bits = _stream->readByte();
	if (bits != 8) {
		warning("Unhandled bits per sample %d in VOC file", bits);
		return false;
	}
	const byte channels = _stream->readByte();
	if (channels != 1) {
		warning("Unhandled channel count %d in VOC file", channels);
		return false;
	}
	const uint16 codec = _stream->readUint16LE();
	if (codec != 0) {
		warning("Unhandled codec %d in VOC file", codec);
		return false;
	}
	_stream->readUint32LE(); // reserved
	if (hz == 0 || hz > kMaxSampleRate) {
		warning("Unhandled sample rate %u in VOC file", (uint)hz);
		return false;
	}
	rate = (int)hz;
	block.offset = (uint32)_stream->pos();
	block.samples = skip = block.length - 12;
	block.rate = rate;
	return takeRate(rate);
}

bool VocStream::readExtended(Block &block) {
	if (block.length != 4)
		return false;
	const uint32 tc = _stream->readUint16LE();
	const byte codec = _stream->readByte();
	if (codec != 0) {
		warning("Unhandled codec %d in VOC file", codec);
		return false;
	}
	const byte mode = _stream->readByte();
	if (mode != 0) {
		warning("Unhandled channel count %d in VOC file", mode + 1);
		return false;
	}
	// Works like the one-byte form with a finer divisor: 33536 gives 256000000 / 32000 = 8000. A
	// 16-bit value keeps the divisor at 1 or more.
	block.rate = (int)(256000000 / (65536 - tc));
	return true;
}

bool VocStream::takeRate(int rate) {
	// An extended block's rate can lie past what the mixer converts.
	if ((uint32)rate > kMaxSampleRate) {
		warning("Unhandled sample rate %d in VOC file", rate);
		return false;
	}
	if (rate > _rate)
		_rate = rate;
	return true;
}

bool VocStream::endBlock(Block &block, uint32 skip, bool record) {
	// This test must precede the seek below, which would clear the end flag and hide a cut-off
	// payload.
	if (readFailed()) {
		warning("VocStream::preProcess: Reading failed");
		return false;
	}
	const int64 fileSize = _stream->size();
	// A cut-off file still plays what it holds: with 1000 bytes in the file, an offset of 900 and
	// 200 samples, the block shrinks to 100.
	if (record && isSound(block.code) && (int64)block.offset + block.samples > fileSize) {
		warning("VOC block %d claims %u bytes past the end of the file", block.code,
		        (uint)((int64)block.offset + block.samples - fileSize));
		block.samples = (uint32)(fileSize - block.offset);
	}
	if (skip) {
		// A block that claims more than the file holds ends the chain at the file's end.
		int64 target = _stream->pos() + skip;
		if (target > fileSize)
			target = fileSize;
		_stream->seek(target, SEEK_SET);
	}
	if (record)
		_blocks.push_back(block);
	return true;
}

bool VocStream::measureLength() {
	_length = Timestamp(0, (uint)_rate);
	for (const Block &b : _blocks) {
		if (b.code == 8) {
			warning("VOC file contains unused block 8");
			return false;
		}
		if (!isSound(b.code))
			continue;
		if (b.rate != _rate) {
			warning("VOC file contains chunks with different sample rates (%d != %d)", _rate, b.rate);
			return false;
		}
		_length = _length.addFrames((int)b.samples);
	}
	return true;
}

void VocStream::enterBlock(uint32 index) {
	_currentBlock = index;
	_samplesLeftInBlock = 0;
	if (!_stream->seek(_blocks[index].offset, SEEK_SET) || _stream->err()) {
		_currentBlock = _blocks.size();
		return;
	}
	_samplesLeftInBlock = _blocks[index].samples;
}

// Call this only once the current block is used up: when no sound block follows,
// _samplesLeftInBlock is left as it is.
void VocStream::advanceBlock() {
	if (_currentBlock == _blocks.size())
		return;
	uint32 i = _currentBlock + 1;
	while (i < _blocks.size() && !isSound(_blocks[i].code))
		++i;
	if (i == _blocks.size()) {
		_currentBlock = i;
		return;
	}
	enterBlock(i);
}

// Fills _buffer, across block borders if need be, and returns the count. A request for 3000
// samples is met by a chunk of 2048 and then one of 952.
int VocStream::readChunk(int want) {
	int n = want < kSampleBufferSize ? want : kSampleBufferSize;
	int total = 0;
	byte *dst = _buffer;
	while (n > 0 && !endOfData()) {
		const uint32 ask = (uint32)n < _samplesLeftInBlock ? (uint32)n : _samplesLeftInBlock;
		const uint32 got = _stream->read(dst, ask);
		_samplesLeftInBlock -= got;
		n -= (int)got;
		total += (int)got;
		dst += got;
		if (readFailed()) {
			_currentBlock = _blocks.size();
			_samplesLeftInBlock = 0;
			return total;
		}
		// Moving on at once makes endOfData() true together with the last sample. An empty block
		// is passed in the next turn, which asks for zero bytes.
		if (_samplesLeftInBlock == 0)
			advanceBlock();
	}
	return total;
}

int VocStream::readBuffer(int16 *buffer, const int numSamples) {
	if (numSamples <= 0)
		return 0;
	// Each byte becomes the high half of a sample, and the flip recentres unsigned data: 0x80
	// becomes 0, 0x00 becomes -32768 and 0xFF becomes 32512.
	const uint16 flip = _isUnsigned ? 0x8000 : 0;
	int done = 0;
	while (done < numSamples) {
		const int k = readChunk(numSamples - done);
		if (k == 0)
			break;
		for (int i = 0; i < k; ++i)
			buffer[done + i] = (int16)((uint16)(_buffer[i] << 8) ^ flip);
		done += k;
	}
	return done;
}

bool VocStream::seek(const Timestamp &where) {
	_currentBlock = _blocks.size();
	_samplesLeftInBlock = 0;
	if (where > _length)
		return false;
	const uint32 target = (uint32)convertTimeToStreamPos(where, _rate, false).totalNumberOfFrames();
	uint32 t = 0;
	for (uint32 i = 0; i < _blocks.size(); ++i) {
		const Block &b = _blocks[i];
		if (!isSound(b.code))
			continue;
		// Here t counts the frames before block i. With blocks of 100 and 50 and a target of 120,
		// the second is entered 20 bytes in with 30 samples left. An empty block never passes this
		// test.
		if (t + b.samples > target) {
			if (!_stream->seek((int64)b.offset + (target - t), SEEK_SET) || _stream->err())
				return true;
			_currentBlock = i;
			_samplesLeftInBlock = t + b.samples - target;
			return true;
		}
		t += b.samples;
	}
	// A target at the very end is a valid position with nothing left to play.
	return target == t;
}

} // namespace

SeekableAudioStream *makeVOCStream(Common::SeekableReadStream *stream, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse) {
	if (!isValidVocHeader(*stream)) {
		if (disposeAfterUse == DisposeAfterUse::YES)
			delete stream;
		return nullptr;
	}
	VocStream *voc = new VocStream(stream, (flags & kRawUnsigned) != 0, disposeAfterUse);
	// A file whose sound blocks are all empty has a rate but already stands at its end.
	if (!voc->playable() || voc->endOfData()) {
		delete voc;
		return nullptr;
	}
	return voc;
}

} // namespace Audio
