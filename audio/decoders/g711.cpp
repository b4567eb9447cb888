#include "audio/decoders/g711.h"

#include "audio/audiostream.h"
#include "audio/rate.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"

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

namespace {

// Both expansions over all 256 bytes, built once from the functions above.
struct ExpansionTable {
	int16 value[256];
	explicit ExpansionTable(int16 (*f)(byte)) {
		for (int i = 0; i < 256; ++i)
			value[i] = f((byte)i);
	}
};

template<int16 (*Decode)(byte)>
class G711AudioStream : public SeekableAudioStream {
public:
	G711AudioStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate, int channels)
	    : _stream(stream, disposeAfterUse), _rate(rate), _channels(channels) {}

	int readBuffer(int16 *buffer, const int numSamples) override {
		if (numSamples <= 0)
			return 0;
		static const ExpansionTable table(Decode);
		// The bytes land in the upper half of the caller's buffer and expand forward in place:
		// sample i is written over bytes already expanded, never over ones still to come.
		byte *bytes = (byte *)buffer + numSamples;
		const int got = (int)_stream->read(bytes, (uint32)numSamples);
		for (int i = 0; i < got; ++i)
			buffer[i] = table.value[bytes[i]];
		return got;
	}
	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _stream->eos(); }
	bool seek(const Timestamp &where) override {
		const int pos = convertTimeToStreamPos(where, _rate, isStereo()).totalNumberOfFrames();
		return _stream->seek(pos, SEEK_SET);
	}
	Timestamp getLength() const override { return Timestamp(0, (uint)(_stream->size() / _channels), (uint)_rate); }

private:
	Common::DisposablePtr<Common::SeekableReadStream> _stream;
	const int _rate;
	const int _channels;
};

template<int16 (*Decode)(byte)>
SeekableAudioStream *makeG711(const char *name, Common::SeekableReadStream *stream,
                              DisposeAfterUse::Flag disposeAfterUse, int rate, int channels) {
	if (rate <= 0 || (uint32)rate > kMaxSampleRate || channels <= 0) {
		warning("%s: unsupported rate %d or channel count %d", name, rate, channels);
		if (disposeAfterUse == DisposeAfterUse::YES)
			delete stream;
		return nullptr;
	}
	return new G711AudioStream<Decode>(stream, disposeAfterUse, rate, channels);
}

} // namespace

SeekableAudioStream *makeALawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate,
                                    int channels) {
	return makeG711<decodeALaw>("makeALawStream", stream, disposeAfterUse, rate, channels);
}

SeekableAudioStream *makeMuLawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                     int rate, int channels) {
	return makeG711<decodeMuLaw>("makeMuLawStream", stream, disposeAfterUse, rate, channels);
}

} // namespace Audio
