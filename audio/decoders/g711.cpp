#include "audio/decoders/g711.h"

#include "audio/rate.h"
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

G711AudioStream::G711AudioStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate,
                                 int channels)
    : _stream(stream, disposeAfterUse), _rate(rate), _channels(channels) {}

int G711AudioStream::readBuffer(int16 *buffer, const int numSamples) {
	int samples = 0;
	for (; samples < numSamples; ++samples) {
		byte val = 0;
		_stream->read(&val, 1);
		// The failed read itself marks the end.
		if (endOfData())
			break;
		buffer[samples] = decodeSample(val);
	}
	return samples;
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

int16 G711MuLawStream::decodeSample(uint8 val) {
	return decodeMuLaw(val);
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
