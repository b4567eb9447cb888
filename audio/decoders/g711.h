#ifndef AUDIO_DECODERS_G711_H
#define AUDIO_DECODERS_G711_H

#include "audio/audiostream.h"
#include "common/ptr.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

// 8-bit G.711 samples, one byte a sample, channels interleaved; byte 0 of the source is the
// first sample. Each sample expands on its own, so a seek is a plain byte seek.
class G711AudioStream : public SeekableAudioStream {
public:
	G711AudioStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate, int channels);

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	bool endOfData() const override;
	bool seek(const Timestamp &where) override;
	Timestamp getLength() const override;

protected:
	virtual int16 decodeSample(uint8 val) = 0;

	Common::DisposablePtr<Common::SeekableReadStream> _stream;
	const int _rate;
	const int _channels;
};

class G711ALawStream : public G711AudioStream {
public:
	using G711AudioStream::G711AudioStream;
	int readBuffer(int16 *buffer, const int numSamples) override;

protected:
	int16 decodeSample(uint8 val) override;
};

class G711MuLawStream : public G711AudioStream {
public:
	using G711AudioStream::G711AudioStream;
	int readBuffer(int16 *buffer, const int numSamples) override;

protected:
	int16 decodeSample(uint8 val) override;
};

// Null, with a warning, for a rate out of range or no channels; an owned source is then deleted.
SeekableAudioStream *makeALawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate,
                                    int channels);
SeekableAudioStream *makeMuLawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                     int rate, int channels);

// The 16-bit linear value of one companded byte.
int16 decodeALaw(byte b);
int16 decodeMuLaw(byte b);

} // namespace Audio

#endif
