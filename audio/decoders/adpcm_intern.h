#ifndef AUDIO_DECODERS_ADPCM_INTERN_H
#define AUDIO_DECODERS_ADPCM_INTERN_H

// The ADPCM decoder classes behind makeADPCMStream. Every per-channel array has two entries:
// the factory refuses other channel counts.

#include "audio/audiostream.h"
#include "audio/decoders/readahead.h"
#include "common/ptr.h"
#include "common/stream.h"

#include <vector>

namespace Audio {

class ADPCMStream : public SeekableAudioStream {
public:
	ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, uint32 size, int rate,
	            int channels, uint32 blockAlign);

	bool isStereo() const override { return _channels == 2; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return sourceDone() && pendingSamples() == 0; }
	bool rewind() override;
	bool seek(const Timestamp &) override { return false; }
	Timestamp getLength() const override { return Timestamp(0, 1); }

protected:
	// The data is used up: a read went past the source's end (or failed, which the read-ahead
	// reports the same way) or the position reached the end of the data.
	bool sourceDone() const { return _in.eos() || _in.pos() >= _endpos; }
	// Decoded samples that readBuffer has not returned yet.
	virtual int pendingSamples() const { return 0; }
	virtual void reset();

	Common::DisposablePtr<Common::SeekableReadStream> _stream;
	ReadAhead _in;
	const int64 _startpos;
	const int64 _endpos;
	const int _channels;
	const uint32 _blockAlign;
	uint32 _blockPos[2];
	const int _rate;

	struct ImaChannel {
		int32 last;
		int32 stepIndex;
		int16 sample[2]; // XA filter history, newest first
	};
	struct {
		ImaChannel ima_ch[2];
	} _status;
};

class Oki_ADPCMStream : public ADPCMStream {
public:
	using ADPCMStream::ADPCMStream;
	int readBuffer(int16 *buffer, const int numSamples) override;

protected:
	int pendingSamples() const override { return _decodedSampleCount; }
	void reset() override;

private:
	int16 decodeOKI(byte code);

	uint8 _decodedSampleCount = 0;
	int16 _decodedSamples[2] = {0, 0};
};

class XA_ADPCMStream : public ADPCMStream {
public:
	using ADPCMStream::ADPCMStream;
	int readBuffer(int16 *buffer, const int numSamples) override;
	bool endOfData() const override { return (_ended || sourceDone()) && _decodedSampleCount == 0; }

protected:
	int pendingSamples() const override { return _decodedSampleCount; }
	void reset() override;

private:
	void decodeXA(const byte *group);

	uint8 _decodedSampleCount = 0;
	uint8 _decodedSampleIndex = 0;
	bool _ended = false; // a short last group was passed over: nothing comes any more
	int16 _decodedSamples[224] = {};
};

class MS_ADPCMStream : public ADPCMStream {
public:
	MS_ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, uint32 size, int rate,
	               int channels, uint32 blockAlign);
	int readBuffer(int16 *buffer, const int numSamples) override;
	// Goes to the start of the block that holds the time and decodes up to it, so that what
	// follows is what a decode from the start gives there.
	bool seek(const Timestamp &where) override;
	Timestamp getLength() const override;

	struct ChannelStatus {
		uint8 predictor;
		int16 delta;
		int16 coeff1;
		int16 coeff2;
		int16 sample1;
		int16 sample2;
	};
	static int16 decodeMS(ChannelStatus &c, byte code);

protected:
	int pendingSamples() const override { return _decodedSampleCount; }
	void reset() override;

private:
	// Samples (both channels counted) that a whole block holds, and that the data holds.
	int64 samplesPerBlock() const;
	int64 totalSamples() const;

	ChannelStatus _channelStatus[2];
	uint8 _decodedSampleCount;
	uint8 _decodedSampleIndex;
	int16 _decodedSamples[4];
};

class Ima_ADPCMStream : public ADPCMStream {
public:
	using ADPCMStream::ADPCMStream;

protected:
	static int16 imaStep(ImaChannel &st, byte code, int shift);
	int16 decodeIMA(byte code, int channel, int shift = 3);
	// Lowers a step index from the data into the table; warns once per stream.
	int32 checkedStepIndex(int32 index);

private:
	bool _warnedStepIndex = false;
};

class DVI_ADPCMStream : public Ima_ADPCMStream {
public:
	using Ima_ADPCMStream::Ima_ADPCMStream;
	int readBuffer(int16 *buffer, const int numSamples) override;

protected:
	int pendingSamples() const override { return _decodedSampleCount; }
	void reset() override;

private:
	uint8 _decodedSampleCount = 0;
	int16 _decodedSamples[2] = {0, 0};
};

class Apple_ADPCMStream : public Ima_ADPCMStream {
public:
	Apple_ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, uint32 size, int rate,
	                  int channels, uint32 blockAlign);
	int readBuffer(int16 *buffer, const int numSamples) override;
	// Both channels have played out: the shared source position says nothing of the channel
	// that did not read last.
	bool endOfData() const override { return _chanEnded[0] && _chanEnded[1]; }

protected:
	void reset() override;

private:
	bool _chanEnded[2];
	int32 _streamPos[2];
	int16 _buffer[2][2];
	uint8 _chunkPos[2];
};

class MSIma_ADPCMStream : public Ima_ADPCMStream {
public:
	MSIma_ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, uint32 size, int rate,
	                  int channels, uint32 blockAlign);
	int readBuffer(int16 *buffer, const int numSamples) override;

protected:
	int pendingSamples() const override { return _samplesLeft[0] + _samplesLeft[1]; }
	void reset() override;

private:
	int16 _buffer[2][8];
	int _samplesLeft[2];
};

class DK3_ADPCMStream : public Ima_ADPCMStream {
public:
	using Ima_ADPCMStream::Ima_ADPCMStream;
	int readBuffer(int16 *buffer, const int numSamples) override;
	bool endOfData() const override { return (_truncated || sourceDone()) && _pendingCount == 0; }

protected:
	int pendingSamples() const override { return _pendingCount; }
	void reset() override;

private:
	void queueFrame();

	uint8 _lastByte = 0;
	bool _topNibble = false;
	bool _truncated = false; // a block header did not fit: the rest of the data is not played
	// Frames of the last nibble group that did not fit into the caller's buffer.
	int16 _pending[4] = {0, 0, 0, 0};
	int _pendingCount = 0;
	int _pendingIndex = 0;
};

class FOURXM_ADPCMStream : public Ima_ADPCMStream {
public:
	FOURXM_ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, uint32 size, int rate,
	                   int channels, uint32 blockAlign);
	int readBuffer(int16 *buffer, const int numSamples) override;
	bool endOfData() const override;
	bool rewind() override;

protected:
	void reset() override;

private:
	void decode();

	uint32 _decodedSampleIndex = 0;
	std::vector<int16> _decodedSamples[2];
	bool _decoded = false; // false also when the data was refused
};

} // namespace Audio

#endif
