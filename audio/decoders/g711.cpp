#include "audio/decoders/g711.h"

#include "audio/rate.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <algorithm>
#include <cstring>

namespace Audio {

int16 decodeALaw(byte b) {
	const int x = b ^ 0x55;
	const int s = (x >> 4) & 7, m = x & 15;
	const int mag = s == 0 ? 16 * m + 8 : (16 * m + 264) << (s - 1);
	return (int16)((x & 0x80) ? mag : -mag);
}

int16 decodeMuLaw(byte b) {
	const int x = (byte)~b;
	const int s = (x >> 4) & 7, m = x & 15;
	const int t = (8 * m + 132) << s;
	return (int16)((x & 0x80) ? 132 - t : t - 132);
}

G711AudioStream::G711AudioStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate,
                                 int channels)
    : _stream(stream, disposeAfterUse), _rate(rate), _channels(channels) {}

namespace {

// The source is read a block at a time: a read call a byte cost more than the expansion.
constexpr uint32 kReadBlock = 1024;

// The 256 expansions of a law, each computed by its formula once.
struct ExpansionTable {
	explicit ExpansionTable(int16 (*expand)(byte)) {
		for (int b = 0; b < 256; ++b)
			value[b] = expand((byte)b);
	}
	int16 operator()(byte b) const { return value[b]; }
	int16 value[256];
};

template<typename Expand>
int readExpanded(Common::SeekableReadStream &source, int16 *buffer, const int numSamples, const Expand &expand) {
	int samples = 0;
	byte block[kReadBlock];
	while (samples < numSamples) {
		const uint32 want = std::min<uint32>(kReadBlock, (uint32)(numSamples - samples));
		const uint32 got = source.read(block, want);
		int16 *out = buffer + samples;
		uint32 i = 0;
		// Eight expansions are taken before any is stored: the buffer might alias the table, so
		// a store after each would hold back the next loads, and the compiler could not merge
		// the stores.
		for (; i + 8 <= got; i += 8) {
			int16 eight[8];
			for (int k = 0; k < 8; ++k)
				eight[k] = expand(block[i + k]);
			memcpy(out + i, eight, sizeof(eight));
		}
		for (; i < got; ++i)
			out[i] = expand(block[i]);
		samples += (int)got;
		// A short read is the end; the source's end flag says so from then on.
		if (got < want || source.eos())
			break;
	}
	return samples;
}

} // namespace

int G711AudioStream::readBuffer(int16 *buffer, const int numSamples) {
	return readExpanded(*_stream, buffer, numSamples, [this](byte b) { return decodeSample(b); });
}

bool G711AudioStream::endOfData() const {
	return _stream->eos();
}

bool G711AudioStream::seek(const Timestamp &where) {
	const int pos = convertTimeToStreamPos(where, _rate, isStereo()).totalNumberOfFrames();
	return _stream->seek(pos, SEEK_SET);
}

Timestamp G711AudioStream::getLength() const {
	return Timestamp(0, (uint)(_stream->size() / _channels), (uint)_rate);
}

int16 G711ALawStream::decodeSample(uint8 val) {
	return decodeALaw(val);
}

int G711ALawStream::readBuffer(int16 *buffer, const int numSamples) {
	static const ExpansionTable table(decodeALaw);
	return readExpanded(*_stream, buffer, numSamples, table);
}

int16 G711MuLawStream::decodeSample(uint8 val) {
	return decodeMuLaw(val);
}

int G711MuLawStream::readBuffer(int16 *buffer, const int numSamples) {
	static const ExpansionTable table(decodeMuLaw);
	return readExpanded(*_stream, buffer, numSamples, table);
}

namespace {

// A stream without channels has no length, and the mixer plays no rate outside its range.
bool playable(const char *name, Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate,
              int channels) {
	if (rate > 0 && (uint32)rate <= kMaxSampleRate && channels > 0)
		return true;
	warning("%s: unsupported rate %d or channel count %d", name, rate, channels);
	if (disposeAfterUse == DisposeAfterUse::YES)
		delete stream;
	return false;
}

} // namespace

SeekableAudioStream *makeALawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate,
                                    int channels) {
	if (!playable("makeALawStream", stream, disposeAfterUse, rate, channels))
		return nullptr;
	return new G711ALawStream(stream, disposeAfterUse, rate, channels);
}

SeekableAudioStream *makeMuLawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                     int rate, int channels) {
	if (!playable("makeMuLawStream", stream, disposeAfterUse, rate, channels))
		return nullptr;
	return new G711MuLawStream(stream, disposeAfterUse, rate, channels);
}

} // namespace Audio
