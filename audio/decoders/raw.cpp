/*
 * Plays headerless PCM of 8, 16 or 24 bits, signed or unsigned, in either byte order, as signed
 * 16-bit samples. makeRawStream checks rate and size, then makeSized turns the run-time flags into
 * template arguments, so the sample loop works on a format fixed at compile time. readBuffer pulls
 * blocks through readChunk, which notes the end of the source in _atEnd; seek sets that flag anew.
 * Packetized sound takes the same route, with a new raw stream for each packet.
 */
#include "audio/decoders/raw.h"

#include "audio/audiostream.h"
#include "audio/rate.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <cstdlib>

namespace Audio {

namespace {

// Samples read from the source per block.
const int kBlockSamples = 2048;

template<int bytesPerSample, bool isUnsigned, bool isLE>
class RawStream : public SeekableAudioStream {
public:
	// The length counts frames, not samples: 4000 bytes of 16-bit stereo give 4000 / 2 / 2 = 1000.
	// _atEnd starts false even for an empty source, and the first read sets it.
	RawStream(int rate, bool stereo, DisposeAfterUse::Flag disposeStream, Common::SeekableReadStream *stream)
	    : _rate(rate), _stereo(stereo),
	      _length(0, (uint)(stream->size() / (stereo ? 2 : 1) / bytesPerSample), (uint)rate),
	      _stream(stream, disposeStream), _atEnd(false), _buffer((byte *)malloc(kBlockSamples * bytesPerSample)) {
		if (!_buffer)
			error("RawStream: failure to allocate %d bytes", kBlockSamples * bytesPerSample);
	}

	~RawStream() override { free(_buffer); }

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return _stereo; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _atEnd; }
	bool seek(const Timestamp &where) override;
	Timestamp getLength() const override { return _length; }

private:
	int readChunk(byte *dst, int want);

#ifdef VANTREL_LITTLE_ENDIAN
	static constexpr bool kHostLE = true;
#else
	static constexpr bool kHostLE = false;
#endif
	// Signed 16-bit samples in the host's byte order are what the caller's buffer holds: the
	// source is read straight into it, without a copy through the block.
	static constexpr bool kReadInPlace = bytesPerSample == 2 && !isUnsigned && isLE == kHostLE;

	// An 8-bit sample becomes the high byte of the result. Flipping the top bit then moves
	// unsigned data to signed: unsigned 0x80 becomes 0x8000 and then 0, the midpoint.
	static int16 convert(const byte *p) {
		uint16 v;
		if (bytesPerSample == 1)
			v = (uint16)(p[0] << 8);
		else if (bytesPerSample == 2)
			v = isLE ? (uint16)((p[1] << 8) | p[0]) : (uint16)((p[0] << 8) | p[1]);
		else
			// The least significant byte of a 24-bit sample is dropped.
			v = isLE ? (uint16)((p[2] << 8) | p[1]) : (uint16)((p[0] << 8) | p[1]);
		if (isUnsigned)
			v ^= 0x8000;
		return (int16)v;
	}

	const int _rate;
	const bool _stereo;
	const Timestamp _length;
	Common::DisposablePtr<Common::SeekableReadStream> _stream;
	bool _atEnd;
	byte *_buffer;
};

// Returns single samples, both channels counted, and at most kBlockSamples per call, so a request
// for 5000 is met as 2048, 2048 and 904. Short reads are repeated until the block is full or the
// source ends.
template<int bytesPerSample, bool isUnsigned, bool isLE>
int RawStream<bytesPerSample, isUnsigned, isLE>::readChunk(byte *dst, int want) {
	int n = want < kBlockSamples ? want : kBlockSamples;
	int total = 0;
	while (n > 0 && !endOfData()) {
		const uint32 bytesRead = _stream->read(dst, (uint32)(n * bytesPerSample));
		// Comparing position with size marks the end together with the last samples, without
		// waiting for another read to come back empty.
		if (_stream->pos() == _stream->size() || _stream->err() || _stream->eos())
			_atEnd = true;
		const int k = (int)(bytesRead / bytesPerSample);
		total += k;
		n -= k;
		dst += bytesRead;
		// A source that delivers nothing yet reports neither end nor error would otherwise keep
		// this loop running forever.
		if (bytesRead == 0)
			_atEnd = true;
	}
	return total;
}

template<int bytesPerSample, bool isUnsigned, bool isLE>
int RawStream<bytesPerSample, isUnsigned, isLE>::readBuffer(int16 *buffer, const int numSamples) {
	if (numSamples <= 0)
		return 0;
	int left = numSamples;
	if (kReadInPlace) {
		while (left > 0) {
			const int k = readChunk((byte *)(buffer + (numSamples - left)), left);
			if (k == 0)
				break;
			left -= k;
		}
		return numSamples - left;
	}
	while (left > 0) {
		const int k = readChunk(_buffer, left);
		// Nothing more can come, so the caller gets a short count, or 0 once the end has passed.
		if (k == 0)
			break;
		const byte *src = _buffer;
		for (int i = 0; i < k; ++i, src += bytesPerSample)
			*buffer++ = convert(src);
		left -= k;
	}
	return numSamples - left;
}

template<int bytesPerSample, bool isUnsigned, bool isLE>
bool RawStream<bytesPerSample, isUnsigned, isLE>::seek(const Timestamp &where) {
	// Ended until the seek has worked, so a failing return leaves readBuffer giving no samples. A
	// time equal to the length is accepted: the seek succeeds and the stream stays ended.
	_atEnd = true;
	if (where > _length)
		return false;

	// The position serves as a count of single samples, since only the sample width turns it into
	// bytes: at 16 bits, sample 1000 starts at byte 2000.
	const uint32 seekSample = (uint32)convertTimeToStreamPos(where, _rate, _stereo).totalNumberOfFrames();
	const bool sought = _stream->seek((int64)(seekSample * (uint32)bytesPerSample), SEEK_SET);

	// A source that fails the seek leaves the stream ended, and the seek reports it.
	if (!sought || _stream->err() || _stream->eos())
		return false;
	if (_stream->pos() != _stream->size())
		_atEnd = false;
	return true;
}

template<int bytesPerSample>
SeekableAudioStream *makeSized(Common::SeekableReadStream *stream, int rate, byte flags,
                               DisposeAfterUse::Flag disposeAfterUse) {
	const bool isUnsigned = (flags & kRawUnsigned) != 0;
	// Byte order means nothing for single bytes, so the flag is ignored there.
	const bool isLE = bytesPerSample > 1 && (flags & kRawLittleEndian) != 0;
	const bool stereo = (flags & kRawStereo) != 0;
	if (isUnsigned) {
		if (isLE)
			return new RawStream<bytesPerSample, true, true>(rate, stereo, disposeAfterUse, stream);
		return new RawStream<bytesPerSample, true, false>(rate, stereo, disposeAfterUse, stream);
	}
	if (isLE)
		return new RawStream<bytesPerSample, false, true>(rate, stereo, disposeAfterUse, stream);
	return new RawStream<bytesPerSample, false, false>(rate, stereo, disposeAfterUse, stream);
}

} // namespace

SeekableAudioStream *makeRawStream(Common::SeekableReadStream *stream, int rate, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse) {
	// The 24-bit flag wins when both width flags are set; with neither, samples are 8 bits.
	const int bytesPerSample = (flags & kRaw24Bits) ? 3 : (flags & kRaw16Bits) ? 2 : 1;
	const int64 frameSize = bytesPerSample * ((flags & kRawStereo) ? 2 : 1);

	const char *problem = nullptr;
	// The size must divide by the frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, are
	// refused, while an empty source passes.
	if (rate <= 0 || (uint32)rate > kMaxSampleRate)
		problem = "rate out of range";
	else if (stream->size() % frameSize != 0)
		problem = "data is not a whole number of frames";
	if (problem) {
		warning("makeRawStream: %s (rate %d, %d bytes, flags 0x%02x)", problem, rate, (int)stream->size(), flags);
		// With YES the stream is gone even on a null result, so the caller must not touch it
		// again.
		if (disposeAfterUse == DisposeAfterUse::YES)
			delete stream;
		return nullptr;
	}

	if (bytesPerSample == 3)
		return makeSized<3>(stream, rate, flags, disposeAfterUse);
	if (bytesPerSample == 2)
		return makeSized<2>(stream, rate, flags, disposeAfterUse);
	return makeSized<1>(stream, rate, flags, disposeAfterUse);
}

// The caller's disposal flag governs the buffer and goes to the memory stream. That wrapper
// belongs to the raw stream, hence the fixed YES, and is deleted on refusal too.
SeekableAudioStream *makeRawStream(const byte *buffer, uint32 size, int rate, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse) {
	return makeRawStream(new Common::MemoryReadStream(buffer, size, disposeAfterUse), rate, flags,
	                     DisposeAfterUse::YES);
}

namespace {

// Nothing is carried from one packet to the next, so a packet must hold whole frames by itself.
class PacketizedRawStream : public StatelessPacketizedAudioStream {
public:
	PacketizedRawStream(int rate, byte flags)
	    : StatelessPacketizedAudioStream(rate, (flags & kRawStereo) ? 2 : 1), _flags(flags) {}

protected:
	// The rate is checked here, packet by packet, not when the packetized stream is made; a
	// refused packet is deleted and yields null.
	AudioStream *makeAudioStream(Common::SeekableReadStream *data) override {
		return makeRawStream(data, getRate(), _flags, DisposeAfterUse::YES);
	}

private:
	const byte _flags;
};

} // namespace

PacketizedAudioStream *makePacketizedRawStream(int rate, byte flags) {
	return new PacketizedRawStream(rate, flags);
}

} // namespace Audio
