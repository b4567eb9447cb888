/*
 * Turns several kinds of ADPCM data into 16-bit PCM samples, pulled by the caller through
 * readBuffer. makeADPCMStream checks the parameters and picks a decoder. Most decoders read bytes
 * on demand, feed each nibble through per-channel predictor state, and queue samples that do not
 * fit the request for the next call, so nibbles must be decoded strictly in order. In the
 * block-based decoders that track _blockPos, a value equal to _blockAlign means that a header is
 * due, which is how reset makes the first read begin with one. The 4X decoder instead decodes its
 * whole input up front and only copies afterwards. The packetized variant builds a fresh decoder
 * for each packet.
 */
#include "audio/decoders/adpcm.h"

#include "audio/decoders/adpcm_intern.h"
#include "audio/rate.h"
#include "common/debug.h"
#include "common/textconsole.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace Audio {

namespace {

// The step sizes of IMA ADPCM, by step index.
const int16 kImaTable[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                             25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                             88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                             307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                             1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                             3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                             12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step-index changes by code, shared by IMA and Oki.
const int8 kStepAdjustTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The step sizes of Dialogic/OKI ADPCM, by step index.
const int16 kOkiStepSize[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
                                80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
                                408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};

// Microsoft ADPCM prediction coefficients by coefficient set, and step adaptation by code.
const int16 kMsCoeff1Table[7] = {256, 512, 0, 192, 240, 460, 392};
// Used with kMsCoeff1Table at the same index, both in units of 1/256. Set 1 (512, -256) predicts 2
// * previous - the one before, a straight-line continuation.
const int16 kMsCoeff2Table[7] = {0, -256, 0, 64, 0, -208, -232};
// Factors in units of 1/256, indexed by the raw nibble: 230 shrinks the step to about 0.9 of
// itself, 768 triples it. Codes 8 to 15 stand for -8 to -1, so the largest factor belongs to -8.
const int16 kMsAdaptationTable[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// CD-ROM XA prediction filters (K0, K1).
const int16 kXaFilterTable[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

int32 clip(int32 v, int32 lo, int32 hi) {
	return v < lo ? lo : v > hi ? hi : v;
}

// An arithmetic right shift written out, so that negative values do not lean on the compiler.
inline int32 shiftRight(int32 v, int n) {
	// Rounds toward minus infinity: for -5 shifted by 1, ~(-5) is 4, 4 >> 1 is 2 and ~2 is -3.
	return v >= 0 ? v >> n : ~(~v >> n);
}

} // namespace

// --- ADPCMStream ---

ADPCMStream::ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, uint32 size,
                         int rate, int channels, uint32 blockAlign)
    : _stream(stream, disposeAfterUse), _in(stream), _startpos(stream->pos()), _endpos(_startpos + size),
      _channels(channels), _blockAlign(blockAlign), _rate(rate) {
	// Only the base part can be reset here, because a derived class's members are not constructed
	// yet. A class with state of its own has to set it up itself, as the MS_ADPCMStream
	// constructor does.
	ADPCMStream::reset();
}

void ADPCMStream::reset() {
	memset(&_status, 0, sizeof(_status));
	// Equal to _blockAlign means "at a block boundary", so the next read of a format with block
	// headers starts by parsing one.
	_blockPos[0] = _blockPos[1] = _blockAlign;
}

bool ADPCMStream::rewind() {
	// The virtual call also drops samples a derived decoder has queued; otherwise they would be
	// played before the first sample of the restarted data.
	reset();
	_in.seek(_startpos);
	return true;
}

// --- Oki ---

void Oki_ADPCMStream::reset() {
	ADPCMStream::reset();
	_decodedSampleCount = 0;
}

// Works in 12 bits. From last 0 and step index 0, code 7 gives 15 * 16 / 8 = 30, so last becomes
// 30, the step index 8, and 480 is returned. The code must be 0 to 15, since it indexes the
// adjustment table.
int16 Oki_ADPCMStream::decodeOKI(byte code) {
	ImaChannel &st = _status.ima_ch[0];
	int32 diff = ((code & 7) * 2 + 1) * kOkiStepSize[st.stepIndex] / 8;
	if (code & 8)
		diff = -diff;
	st.last = clip(st.last + diff, -2048, 2047);
	st.stepIndex = clip(st.stepIndex + kStepAdjustTable[code], 0, 48);
	// Scales the 12-bit range to 16 bits: -2048 becomes -32768.
	return (int16)(st.last * 16);
}

int Oki_ADPCMStream::readBuffer(int16 *buffer, const int numSamples) {
	int n = 0;
	while (n < numSamples && !endOfData()) {
		if (_decodedSampleCount == 0) {
			const byte b = _in.readByte();
			// The high nibble is the earlier sample. Both go through the same predictor, so
			// swapping the two calls would change the values as well as the order.
			_decodedSamples[0] = decodeOKI(b >> 4);
			_decodedSamples[1] = decodeOKI(b & 15);
			_decodedSampleCount = 2;
		}
		// A count of 2 picks entry 0 and a count of 1 picks entry 1. After an odd request the
		// second entry waits for the next call.
		buffer[n++] = _decodedSamples[2 - _decodedSampleCount--];
	}
	return n;
}

// --- XA ---

void XA_ADPCMStream::reset() {
	ADPCMStream::reset();
	_decodedSampleCount = 0;
	_decodedSampleIndex = 0;
	_ended = false;
}

// Decodes one 128-byte group into 224 samples: 16 header bytes, of which 4 to 11 hold one
// parameter per unit, then 28 rows of 4 bytes. Each byte column i carries two units, the even one
// in the low nibbles and the odd one in the high nibbles.
void XA_ADPCMStream::decodeXA(const byte *group) {
	const bool stereo = _channels == 2;
	for (int i = 0; i < 4; ++i) {
		for (int odd = 0; odd < 2; ++odd) {
			const int unit = 2 * i + odd;
			const byte param = group[4 + unit];
			const int filter = param >> 4;
			// Filters past the table and shifts above 12 do not occur in valid data.
			const int32 k0 = filter < 5 ? kXaFilterTable[filter][0] : 0;
			const int32 k1 = filter < 5 ? kXaFilterTable[filter][1] : 0;
			const int shift = (param & 15) > 12 ? 12 : (param & 15);
			// In stereo, even units feed channel 0 and odd units channel 1. In mono all eight
			// units run through channel 0, so each continues from the last two samples of the unit
			// before.
			ImaChannel &ch = _status.ima_ch[stereo ? odd : 0];
			int32 s1 = ch.sample[0], s2 = ch.sample[1];
			for (int j = 0; j < 28; ++j) {
				const byte b = group[16 + 4 * j + i];
				const int32 nibble = odd ? (b >> 4) : (b & 15);
				const int32 d = nibble >= 8 ? nibble - 16 : nibble;
				// The filter works in 1/64 units, with 32 added for rounding. With filter 1 (60,
				// 0), s1 = 1000, shift 12 and nibble 3, the prediction is (60000 + 32) >> 6 = 938
				// and the sample is 941.
				int32 s = d * (1 << (12 - shift)) + shiftRight(s1 * k0 + s2 * k1 + 32, 6);
				s = clip(s, -32768, 32767);
				s2 = s1;
				s1 = s;
				// Stereo output is interleaved, with column i covering frames 28 * i to 28 * i +
				// 27. Mono units simply follow one another.
				if (stereo)
					_decodedSamples[2 * (28 * i + j) + odd] = (int16)s;
				else
					_decodedSamples[28 * unit + j] = (int16)s;
			}
			ch.sample[0] = (int16)s1;
			ch.sample[1] = (int16)s2;
		}
	}
}

int XA_ADPCMStream::readBuffer(int16 *buffer, const int numSamples) {
	int n = 0;
	while (n < numSamples && !endOfData()) {
		if (_decodedSampleCount == 0) {
			const int64 left = _in.size() - _in.pos();
			if (left < 128) {
				// A short last group is not played: the request is served with silence.
				_in.seek(_in.size());
				_ended = true;
				for (; n < numSamples; ++n)
					buffer[n] = 0;
				return n;
			}
			byte group[128];
			for (byte &b : group)
				b = _in.readByte();
			decodeXA(group);
			// Counts samples of both channels together: 8 units of 28. A request may end anywhere
			// inside the group and the next call resumes from the index.
			_decodedSampleCount = 224;
			_decodedSampleIndex = 0;
		}
		buffer[n++] = _decodedSamples[_decodedSampleIndex++];
		--_decodedSampleCount;
	}
	return n;
}

// --- Microsoft ADPCM ---

MS_ADPCMStream::MS_ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, uint32 size,
                               int rate, int channels, uint32 blockAlign)
    : ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign) {
	MS_ADPCMStream::reset();
}

void MS_ADPCMStream::reset() {
	ADPCMStream::reset();
	memset(_channelStatus, 0, sizeof(_channelStatus));
	_decodedSampleCount = 0;
	_decodedSampleIndex = 0;
}

// Predicts from the last two samples, then adds the signed nibble times the step. With samples 100
// and 50, coefficients 512 and -256, step 16 and code 2, the prediction is 150 and the result 182.
// The step becomes 230 * 16 >> 8 = 14, which is raised to 16.
int16 MS_ADPCMStream::decodeMS(ChannelStatus &c, byte code) {
	int32 prediction = ((int32)c.sample1 * c.coeff1 + (int32)c.sample2 * c.coeff2) / 256;
	prediction += ((code & 8) ? (int32)code - 16 : (int32)code) * c.delta;
	prediction = clip(prediction, -32768, 32767);
	c.sample2 = c.sample1;
	c.sample1 = (int16)prediction;
	// The product is cut to 16 bits: a large step wraps, as the format's decoders do.
	c.delta = (int16)(uint16)(uint32)shiftRight(kMsAdaptationTable[code] * (int32)c.delta, 8);
	// The step is only ever scaled, so a step of 0 would stay 0 and the nibbles would lose their
	// effect. The floor also replaces a product that wrapped to a negative value.
	if (c.delta < 16)
		c.delta = 16;
	return (int16)prediction;
}

// Data is served in three ways: a bulk run whose length is worked out beforehand, a byte loop that
// tests for the end each time, and the queue for headers and for a single remaining sample. The
// first two run only while the queue is empty, otherwise samples would overtake the queued ones.
int MS_ADPCMStream::readBuffer(int16 *buffer, const int numSamples) {
	int n = 0;
	while (n < numSamples && !endOfData()) {
		if (_decodedSampleCount == 0 && _blockPos[0] != _blockAlign) {
			// Whole data bytes go straight to the caller; only a byte split by the end of the
			// request passes through the queue.
			ChannelStatus &first = _channelStatus[0], &last = _channelStatus[_channels - 1];
			// Bytes that surely lie inside the block, the data and the source: no end test needed.
			int64 run = (numSamples - n) / 2;
			// One byte yields two samples, so 7 free places allow at most 3 bytes and the seventh
			// sample comes through the queue. The run must also stop at the block's end, where the
			// next bytes are a header and not nibbles.
			if (_blockPos[0] < _blockAlign)
				run = std::min<int64>(run, _blockAlign - _blockPos[0]);
			run = std::min(run, std::min(_endpos, _in.size()) - _in.pos());
			if (run > 0 && !_in.eos()) {
				// In mono, first and last name the same channel. Only a advances there, so b is a
				// stale copy and must not be written back; in stereo both are stored.
				ChannelStatus a = first, b = last;
				int16 *out = buffer + n;
				if (_channels == 2) {
					for (int64 i = 0; i < run; ++i) {
						const byte v = _in.readByte();
						out[2 * i] = decodeMS(a, v >> 4);
						out[2 * i + 1] = decodeMS(b, v & 15);
					}
					last = b;
				} else {
					for (int64 i = 0; i < run; ++i) {
						const byte v = _in.readByte();
						out[2 * i] = decodeMS(a, v >> 4);
						out[2 * i + 1] = decodeMS(a, v & 15);
					}
				}
				first = a;
				_blockPos[0] += (uint32)run;
				n += (int)(2 * run);
			}
			while (numSamples - n >= 2 && _blockPos[0] != _blockAlign && !sourceDone()) {
				const byte b = _in.readByte();
				++_blockPos[0];
				buffer[n++] = decodeMS(first, b >> 4);
				buffer[n++] = decodeMS(last, b & 15);
			}
			// Falling through from here leaves two cases for the queue: one free place that needs
			// half a byte, or a block boundary with a header due.
			if (n == numSamples || sourceDone())
				continue;
		}
		if (_decodedSampleCount == 0) {
			_decodedSampleIndex = 0;
			if (_blockPos[0] == _blockAlign) {
				// The header is grouped by field, not by channel: all predictor numbers, then all
				// steps, then all sample1 values, then all sample2 values.
				for (int i = 0; i < _channels; ++i) {
					uint8 p = _in.readByte();
					// The coefficient tables have 7 entries, so larger numbers from the data are
					// held at the last one.
					if (p > 6)
						p = 6;
					_channelStatus[i].predictor = p;
					_channelStatus[i].coeff1 = kMsCoeff1Table[p];
					_channelStatus[i].coeff2 = kMsCoeff2Table[p];
				}
				for (int i = 0; i < _channels; ++i)
					_channelStatus[i].delta = _in.readSint16LE();
				for (int i = 0; i < _channels; ++i)
					_channelStatus[i].sample1 = _in.readSint16LE();
				for (int i = 0; i < _channels; ++i)
					_channelStatus[i].sample2 = _in.readSint16LE();
				// sample2 is the older of the two, so it is played first. Mono queues 2 samples
				// here and stereo 4.
				for (int i = 0; i < _channels; ++i)
					_decodedSamples[_decodedSampleCount++] = _channelStatus[i].sample2;
				for (int i = 0; i < _channels; ++i)
					_decodedSamples[_decodedSampleCount++] = _channelStatus[i].sample1;
				_blockPos[0] = 7 * (uint32)_channels;
			} else {
				const byte b = _in.readByte();
				++_blockPos[0];
				// In mono both indices are 0, so the nibbles are consecutive samples of one
				// channel; in stereo they are one frame.
				_decodedSamples[0] = decodeMS(_channelStatus[0], b >> 4);
				_decodedSamples[1] = decodeMS(_channelStatus[_channels - 1], b & 15);
				_decodedSampleCount = 2;
			}
		}
		buffer[n++] = _decodedSamples[_decodedSampleIndex++];
		--_decodedSampleCount;
	}
	return n;
}

int64 MS_ADPCMStream::samplesPerBlock() const {
	// The header holds two samples of each channel, every later byte two nibbles.
	const int64 header = 7 * (int64)_channels;
	// Counts samples over all channels. A mono block of 256 bytes gives 2 + 2 * 249 = 500. A block
	// too small for its header gives 0, which seek tests before dividing by it.
	return _blockAlign < header ? 0 : 2 * _channels + 2 * ((int64)_blockAlign - header);
}

int64 MS_ADPCMStream::totalSamples() const {
	// The declared size may exceed what the source holds, so the smaller end counts. For 600 mono
	// bytes in blocks of 256, two full blocks give 1000 samples and the 88 bytes left give 2 + 2 *
	// 81 = 164.
	const int64 bytes = std::min(_endpos, _in.size()) - _startpos;
	if (bytes <= 0)
		return 0;
	const int64 header = 7 * (int64)_channels;
	const int64 rest = bytes % _blockAlign;
	// A last block too short for its header plays nothing that can be counted on.
	return bytes / _blockAlign * samplesPerBlock() + (rest < header ? 0 : 2 * _channels + 2 * (rest - header));
}

Timestamp MS_ADPCMStream::getLength() const {
	return Timestamp(0, (uint)(totalSamples() / _channels), (uint)_rate);
}

// Each block header restores the full predictor state, so a seek jumps to the start of the
// target's block and decodes up to the target. With mono blocks of 256 bytes and 500 samples,
// target 1234 goes to block 2 at byte 512 and discards 234 samples.
bool MS_ADPCMStream::seek(const Timestamp &where) {
	const int64 target = convertTimeToStreamPos(where, _rate, _channels == 2).totalNumberOfFrames();
	const int64 perBlock = samplesPerBlock();
	const int64 total = totalSamples();
	// Must come before any decoding at the new place: it empties the queue and marks a header as
	// due, matching the block start that is sought below.
	reset();
	if (target < 0 || perBlock == 0 || target >= total) {
		// Past the data: nothing more plays, and only a seek to the very end succeeds.
		_in.seek(std::min(_endpos, _in.size()));
		return target == total;
	}
	const int64 block = target / perBlock;
	if (!_in.seek(_startpos + block * _blockAlign))
		return false;
	int64 skip = target - block * perBlock;
	int16 scratch[512];
	// Skipping through readBuffer keeps predictors and queue exact even for an odd count. The test
	// for no progress keeps a source that ends early from looping forever.
	while (skip > 0) {
		const int got = readBuffer(scratch, (int)std::min<int64>(skip, 512));
		if (got <= 0)
			return false;
		skip -= got;
	}
	return true;
}

// --- IMA nibbles ---

int16 Ima_ADPCMStream::imaStep(ImaChannel &st, byte code, int shift) {
	// From step index 0, code 7 at shift 3 gives 15 * 7 >> 3 = 13; shift 4 gives 6. The sign is
	// applied after the shift, so positive and negative codes move by equal amounts.
	int32 diff = (((code & 7) * 2 + 1) * (int32)kImaTable[st.stepIndex]) >> shift;
	if (code & 8)
		diff = -diff;
	st.last = clip(st.last + diff, -32768, 32767);
	// Codes with magnitude 0 to 3 lower the index by one and larger ones raise it by up to 8. The
	// clamp keeps it a valid index into the 89 step sizes.
	st.stepIndex = clip(st.stepIndex + kStepAdjustTable[code], 0, 88);
	return (int16)st.last;
}

namespace {

// Every step index's difference for every code at shift 3, computed by imaStep's formula
// once: the block loop then reads an entry a nibble instead of multiplying.
struct ImaDiffs {
	ImaDiffs() {
		for (int i = 0; i < 89; ++i)
			for (int code = 0; code < 16; ++code) {
				// Must stay identical to imaStep, negation after the shift included: shifting -105
				// by 3 would give -14 instead of -13, and output would then depend on how the
				// caller sized its requests.
				const int32 diff = (((code & 7) * 2 + 1) * (int32)kImaTable[i]) >> 3;
				d[i][code] = (code & 8) ? -diff : diff;
			}
	}
	int32 d[89][16];
};

// The state comes in by reference so that a loop can keep it in locals; the caller has to store it
// back. stepIndex must already lie in 0 to 88, and the table holds for shift 3 only.
inline int16 imaStepFrom(const ImaDiffs &diffs, int32 &last, int32 &stepIndex, byte code) {
	last = clip(last + diffs.d[stepIndex][code], -32768, 32767);
	stepIndex = clip(stepIndex + kStepAdjustTable[code], 0, 88);
	return (int16)last;
}

} // namespace

int16 Ima_ADPCMStream::decodeIMA(byte code, int channel, int shift) {
	return imaStep(_status.ima_ch[channel], code, shift);
}

int32 Ima_ADPCMStream::checkedStepIndex(int32 index) {
	if (index >= 0 && index <= 88)
		return index;
	// The flag limits the message to one per stream, since damaged data could otherwise log at
	// every block.
	if (!_warnedStepIndex) {
		warning("ADPCM step index %d out of range, clamped", (int)index);
		_warnedStepIndex = true;
	}
	return clip(index, 0, 88);
}

// --- DVI ---

void DVI_ADPCMStream::reset() {
	ADPCMStream::reset();
	_decodedSampleCount = 0;
}

// There are no headers, so the predictors run on from zero through the whole data. The high nibble
// comes first; in stereo it belongs to channel 0 and the low one to channel 1, while in mono both
// belong to channel 0.
int DVI_ADPCMStream::readBuffer(int16 *buffer, const int numSamples) {
	int n = 0;
	while (n < numSamples && !endOfData()) {
		if (_decodedSampleCount == 0) {
			const byte b = _in.readByte();
			_decodedSamples[0] = decodeIMA(b >> 4, 0);
			_decodedSamples[1] = decodeIMA(b & 15, _channels == 2 ? 1 : 0);
			_decodedSampleCount = 2;
		}
		buffer[n++] = _decodedSamples[2 - _decodedSampleCount--];
	}
	return n;
}

// --- Apple IMA4 ---

Apple_ADPCMStream::Apple_ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                     uint32 size, int rate, int channels, uint32 blockAlign)
    : Ima_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign) {
	Apple_ADPCMStream::reset();
}

void Apple_ADPCMStream::reset() {
	ADPCMStream::reset();
	_streamPos[0] = 0;
	// Packets of the two channels alternate, so channel 1 starts one packet in.
	_streamPos[1] = (int32)_blockAlign;
	_chunkPos[0] = _chunkPos[1] = 0;
	memset(_buffer, 0, sizeof(_buffer));
	_chanEnded[0] = false;
	// A mono stream has no second channel, which therefore counts as ended from the start.
	_chanEnded[1] = _channels < 2;
}

// Decodes one channel completely, then the other, writing every _channels-th place. Each channel
// keeps its own source position, since both share one reader and their packets alternate.
int Apple_ADPCMStream::readBuffer(int16 *buffer, const int numSamples) {
	assert(numSamples % _channels == 0);
	const int chanSamples = numSamples / _channels;
	int count[2] = {0, 0};
	for (int ch = 0; ch < _channels; ++ch) {
		_in.seek(_streamPos[ch]);
		// When the source is done, a second nibble may still wait in _buffer; the loop goes on
		// until that has been delivered too.
		while (count[ch] < chanSamples && !(sourceDone() && _chunkPos[ch] == 0)) {
			if (_blockPos[ch] == _blockAlign) {
				const uint16 h = _in.readUint16BE();
				// The header packs the predictor into the upper 9 bits and the step index into the
				// lower 7: 0x1234 gives predictor 0x1200 and index 52. Seven bits reach 127, hence
				// the limit of 88.
				_status.ima_ch[ch].last = (int16)(h & 0xFF80);
				_status.ima_ch[ch].stepIndex = (h & 0x7F) > 88 ? 88 : (h & 0x7F);
				_blockPos[ch] = 2;
			}
			if (_chunkPos[ch] == 0) {
				const byte b = _in.readByte();
				_buffer[ch][0] = decodeIMA(b & 15, ch);
				_buffer[ch][1] = decodeIMA(b >> 4, ch);
			}
			buffer[_channels * count[ch] + ch] = _buffer[ch][_chunkPos[ch]];
			if (++_chunkPos[ch] > 1) {
				_chunkPos[ch] = 0;
				// A byte counts as consumed only after both of its samples are out, so the packet
				// boundary cannot be reached with a sample still waiting.
				++_blockPos[ch];
			}
			++count[ch];
			if (_channels == 2 && _blockPos[ch] == _blockAlign) {
				// The other channel's packet comes next in the source.
				int64 skip = _endpos - _in.pos();
				if (skip > (int64)_blockAlign)
					skip = _blockAlign;
				if (skip > 0)
					_in.skip(skip);
			}
			// Saved after every sample, and after the skip, because the other channel or the next
			// call will move the reader.
			_streamPos[ch] = (int32)_in.pos();
		}
		_chanEnded[ch] = sourceDone() && _chunkPos[ch] == 0;
	}
	if (_channels == 2 && count[0] != count[1]) {
		// One channel ran out first: pad it with silence so that only whole frames are returned.
		const int longer = count[0] > count[1] ? 0 : 1;
		for (int i = count[1 - longer]; i < count[longer]; ++i)
			buffer[2 * i + (1 - longer)] = 0;
		return 2 * count[longer];
	}
	return count[0] + count[1];
}

// --- Microsoft IMA ---

MSIma_ADPCMStream::MSIma_ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                     uint32 size, int rate, int channels, uint32 blockAlign)
    : Ima_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign) {
	MSIma_ADPCMStream::reset();
}

void MSIma_ADPCMStream::reset() {
	ADPCMStream::reset();
	_samplesLeft[0] = _samplesLeft[1] = 0;
	memset(_buffer, 0, sizeof(_buffer));
}

// Data comes in groups of 4 bytes, or 8 samples, per channel. Groups that fit the request are
// decoded in place; the last partial one goes through _buffer, and what remains of it opens the
// next call.
int MSIma_ADPCMStream::readBuffer(int16 *buffer, const int numSamples) {
	assert(numSamples % _channels == 0);
	int n = 0;
	while (n < numSamples) {
		// Both channels are filled and drained together, so channel 0's count speaks for both.
		if (_samplesLeft[0] == 0) {
			if (sourceDone())
				break;
			if (_blockPos[0] == _blockAlign) {
				for (int ch = 0; ch < _channels; ++ch) {
					// The header's predictor only seeds the state; unlike in the Microsoft ADPCM
					// decoder it is not output as a sample.
					_status.ima_ch[ch].last = _in.readSint16LE();
					_status.ima_ch[ch].stepIndex = checkedStepIndex(_in.readSint16LE());
				}
				_blockPos[0] = 4 * (uint32)_channels;
			}
			if (numSamples - n >= 8 * _channels) {
				// Whole groups that fit go straight into place, the predictors kept in locals.
				int64 groups = (numSamples - n) / (8 * _channels);
				const uint32 groupBytes = 4 * (uint32)_channels;
				// Stops at the block's end, where a header follows. With stereo blocks of 1024
				// bytes and position 8, that is 1016 / 8 = 127 groups.
				if (_blockPos[0] < _blockAlign)
					groups = std::min<int64>(groups, (_blockAlign - _blockPos[0] + groupBytes - 1) / groupBytes);
				else
					groups = 1;
				static const ImaDiffs diffs;
				int32 last[2] = {_status.ima_ch[0].last, _status.ima_ch[1].last};
				int32 index[2] = {_status.ima_ch[0].stepIndex, _status.ima_ch[1].stepIndex};
				for (int64 g = 0; g < groups; ++g) {
					// The first group is already covered by the sourceDone test above.
					if (g > 0 && sourceDone())
						break;
					if (_channels == 2) {
						// The two channels' chains interleaved, so one's step hides the other's.
						byte b[8];
						for (byte &x : b)
							x = _in.readByte();
						int16 *out = buffer + n;
						// Bytes 0 to 3 belong to channel 0 and 4 to 7 to channel 1, low nibble
						// first. Byte i of each channel fills frames 2 * i and 2 * i + 1.
						for (int i = 0; i < 4; ++i) {
							out[4 * i] = imaStepFrom(diffs, last[0], index[0], b[i] & 15);
							out[4 * i + 1] = imaStepFrom(diffs, last[1], index[1], b[4 + i] & 15);
							out[4 * i + 2] = imaStepFrom(diffs, last[0], index[0], b[i] >> 4);
							out[4 * i + 3] = imaStepFrom(diffs, last[1], index[1], b[4 + i] >> 4);
						}
					} else {
						for (int i = 0; i < 4; ++i) {
							const byte b = _in.readByte();
							buffer[n + 2 * i] = imaStepFrom(diffs, last[0], index[0], b & 15);
							buffer[n + 2 * i + 1] = imaStepFrom(diffs, last[0], index[0], b >> 4);
						}
					}
					_blockPos[0] += groupBytes;
					n += 8 * _channels;
				}
				for (int ch = 0; ch < 2; ++ch) {
					_status.ima_ch[ch].last = last[ch];
					_status.ima_ch[ch].stepIndex = index[ch];
				}
				continue;
			}
			// Fewer than 8 frames are wanted. If 3 are, the loop below delivers them and
			// _samplesLeft stays at 5 for the next call.
			for (int ch = 0; ch < _channels; ++ch) {
				for (int i = 0; i < 4; ++i) {
					const byte b = _in.readByte();
					_buffer[ch][2 * i] = decodeIMA(b & 15, ch);
					_buffer[ch][2 * i + 1] = decodeIMA(b >> 4, ch);
				}
				_blockPos[0] += 4;
				_samplesLeft[ch] = 8;
			}
		}
		for (int ch = 0; ch < _channels; ++ch)
			buffer[n++] = _buffer[ch][8 - _samplesLeft[ch]--];
	}
	return n;
}

// --- DK3 ---

void DK3_ADPCMStream::reset() {
	ADPCMStream::reset();
	_topNibble = false;
	_truncated = false;
	_pendingCount = _pendingIndex = 0;
}

void DK3_ADPCMStream::queueFrame() {
	// The sum and difference are cut to 16 bits without clamping.
	const int32 sum = _status.ima_ch[0].last, diff = _status.ima_ch[1].last;
	// Channel 0 carries the sum and channel 1 the difference: 1000 and 200 give the frame 1200,
	// 800. A sum of 32768 wraps to -32768.
	_pending[_pendingCount++] = (int16)(uint16)(uint32)(sum + diff);
	_pending[_pendingCount++] = (int16)(uint16)(uint32)(sum - diff);
}

// Three nibbles make two frames: a sum, a difference, and a second sum that reuses the difference.
// Two such groups share three bytes, so the middle byte's high nibble is kept in _lastByte, and
// _topNibble tells which half comes next, across calls as well.
int DK3_ADPCMStream::readBuffer(int16 *buffer, const int numSamples) {
	assert(numSamples % 2 == 0);
	int n = 0;
	while (n < numSamples && _pendingCount > _pendingIndex)
		buffer[n++] = _pending[_pendingIndex++];
	if (_pendingIndex == _pendingCount)
		_pendingCount = _pendingIndex = 0;
	if (n == numSamples || _truncated)
		return n;

	const int64 pos = _in.pos();
	int64 dataLeft = _endpos - pos;
	// The place within a block is worked out from the source position, which takes blocks to start
	// at multiples of _blockAlign. With blocks of 32, position 100 leaves 28 bytes, and a multiple
	// of 32 leaves 0, meaning a header is due.
	int64 blockLeft = pos % _blockAlign == 0 ? 0 : _blockAlign - pos % _blockAlign;
	if (blockLeft > dataLeft)
		blockLeft = dataLeft > 0 ? dataLeft : 0;

	while (n < numSamples && dataLeft > 0) {
		if (blockLeft == 0) {
			blockLeft = dataLeft < (int64)_blockAlign ? dataLeft : (int64)_blockAlign;
			// A nibble held over from the previous block is dropped, as groups do not cross
			// blocks.
			_topNibble = false;
			if (blockLeft < 16) {
				warning("Truncated DK3 ADPCM block header");
				_truncated = true;
				return n;
			}
			_in.skip(2);
			_in.readUint16LE(); // the block's rate; the stream's own is used
			_in.skip(6);
			_status.ima_ch[0].last = _in.readSint16LE();
			_status.ima_ch[1].last = _in.readSint16LE();
			_status.ima_ch[0].stepIndex = checkedStepIndex(_in.readByte());
			_status.ima_ch[1].stepIndex = checkedStepIndex(_in.readByte());
			blockLeft -= 16;
			dataLeft -= 16;
			continue;
		}
		if (!_topNibble) {
			if (blockLeft < 2) {
				// One byte cannot hold a nibble group: step over it to the next block.
				_in.skip(blockLeft);
				dataLeft -= blockLeft;
				blockLeft = 0;
				continue;
			}
			byte b = _in.readByte();
			decodeIMA(b & 15, 0);
			decodeIMA(b >> 4, 1);
			queueFrame();
			b = _in.readByte();
			decodeIMA(b & 15, 0);
			queueFrame();
			_lastByte = b;
			_topNibble = true;
			blockLeft -= 2;
			dataLeft -= 2;
		} else {
			decodeIMA(_lastByte >> 4, 0);
			_topNibble = false;
			const byte b = _in.readByte();
			decodeIMA(b & 15, 1);
			queueFrame();
			decodeIMA(b >> 4, 0);
			queueFrame();
			--blockLeft;
			--dataLeft;
			// The next group would need two bytes, so a single leftover byte is passed over to
			// reach the next header.
			if (blockLeft == 1) {
				_in.skip(1);
				--dataLeft;
				blockLeft = 0;
			}
		}
		// The queue is empty whenever a group is decoded, so it never holds more than the two
		// frames queued above; those that do not fit stay for the next call.
		_pendingIndex = 0;
		while (n < numSamples && _pendingIndex < _pendingCount)
			buffer[n++] = _pending[_pendingIndex++];
		if (_pendingIndex == _pendingCount)
			_pendingCount = _pendingIndex = 0;
	}
	return n;
}

// --- 4X ---

FOURXM_ADPCMStream::FOURXM_ADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                       uint32 size, int rate, int channels, uint32 blockAlign)
    : Ima_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign) {
	decode();
}

void FOURXM_ADPCMStream::reset() {
	ADPCMStream::reset();
	_decodedSampleIndex = 0;
	// Swapping with an empty vector releases the memory, which clear() would not promise.
	for (std::vector<int16> &v : _decodedSamples)
		std::vector<int16>().swap(v);
	_decoded = false;
}

bool FOURXM_ADPCMStream::rewind() {
	// The base call reaches this class's reset, which discards the samples and clears _decoded,
	// and then seeks back. Without decoding again the stream would report its end at once.
	ADPCMStream::rewind();
	// The whole data is decoded again, so the stream plays anew.
	decode();
	return true;
}

// Reads all predictors, then all step indices, then each channel's data as one contiguous run. On
// a bad index it returns with _decoded unset, so the stream has no data to play.
void FOURXM_ADPCMStream::decode() {
	for (int ch = 0; ch < _channels; ++ch)
		_status.ima_ch[ch].last = _in.readSint16LE();
	for (int ch = 0; ch < _channels; ++ch) {
		const int16 index = _in.readSint16LE();
		if (index < 0 || index > 88) {
			warning("invalid step index %d", index);
			return;
		}
		_status.ima_ch[ch].stepIndex = index;
	}
	// Bytes the source does not hold are not counted: the arrays grow with the data itself.
	int64 end = _endpos < _in.size() ? _endpos : _in.size();
	const int64 avail = end - _in.pos();
	// Bytes that do not divide evenly are left out: 1001 bytes in stereo give 500 bytes, or 1000
	// samples, per channel. Equal lengths let one index serve both channels.
	const int64 perChannel = avail > 0 ? avail / _channels : 0;
	for (int ch = 0; ch < _channels; ++ch) {
		std::vector<int16> &out = _decodedSamples[ch];
		out.resize((size_t)perChannel * 2);
		for (int64 i = 0; i < perChannel; ++i) {
			const byte b = _in.readByte();
			// Shift 4 halves the usual IMA difference, which is why this decoder cannot use the
			// ImaDiffs table.
			out[(size_t)(2 * i)] = decodeIMA(b & 15, ch, 4);
			out[(size_t)(2 * i + 1)] = decodeIMA(b >> 4, ch, 4);
		}
	}
	_decoded = true;
}

bool FOURXM_ADPCMStream::endOfData() const {
	return !_decoded || _decodedSampleIndex >= _decodedSamples[0].size();
}

int FOURXM_ADPCMStream::readBuffer(int16 *buffer, const int numSamples) {
	assert(numSamples % _channels == 0);
	int n = 0;
	if (!_decoded)
		return 0;
	while (n < numSamples) {
		for (int ch = 0; ch < _channels; ++ch) {
			if (_decodedSampleIndex >= _decodedSamples[ch].size())
				return n;
			buffer[n++] = _decodedSamples[ch][_decodedSampleIndex];
		}
		++_decodedSampleIndex;
	}
	return n;
}

// --- Factories ---

SeekableAudioStream *makeADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                     uint32 size, ADPCMType type, int rate, int channels, uint32 blockAlign) {
	// The first failing check supplies the message; a null pointer afterwards means the request is
	// accepted.
	const char *problem = nullptr;
	if ((int)type < 0 || (int)type > 7)
		problem = "Unsupported ADPCM encoding";
	else if (rate <= 0 || (uint32)rate > kMaxSampleRate)
		problem = "makeADPCMStream: sample rate out of range";
	else if (channels < 1 || channels > 2 || (type == kADPCMDK3 && channels != 2))
		problem = "makeADPCMStream: unsupported number of channels";
	else if (type == kADPCMMSIma && blockAlign == 0)
		problem = "MSIma_ADPCMStream(): blockAlign isn't specified";
	else if (type == kADPCMMSIma && blockAlign % (4 * (uint32)channels) != 0)
		problem = "MSIma_ADPCMStream(): invalid blockAlign";
	else if (type == kADPCMMS && blockAlign == 0)
		problem = "MS_ADPCMStream(): blockAlign isn't specified for MS ADPCM";
	else if (type == kADPCMDK3 && blockAlign == 0)
		problem = "DK3_ADPCMStream(): blockAlign isn't specified";
	if (problem) {
		// The refusal keeps the decoders' own words; what was asked goes to a line of its own.
		warning("%s", problem);
		debug(1, "makeADPCMStream: refused type %d, rate %d, %d channels, blockAlign %u", (int)type, rate, channels,
		      (uint)blockAlign);
		// Ownership is taken even on refusal: with DisposeAfterUse::YES the caller must not touch
		// the stream again, whatever is returned.
		if (disposeAfterUse == DisposeAfterUse::YES)
			delete stream;
		return nullptr;
	}

	// Zero stands for the size of the whole source, so it cannot be used to ask for an empty
	// range.
	if (size == 0)
		size = (uint32)stream->size();

	switch (type) {
		case kADPCMOki:
			return new Oki_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign);
		case kADPCMMSIma:
			return new MSIma_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign);
		case kADPCMMS:
			return new MS_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign);
		case kADPCMDVI:
			return new DVI_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign);
		case kADPCMApple:
			return new Apple_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign);
		case kADPCMDK3:
			return new DK3_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign);
		case kADPCMXA:
			return new XA_ADPCMStream(stream, disposeAfterUse, size, rate, channels, blockAlign);
		case kADPCM4XM:
			return new FOURXM_ADPCMStream(stream, disposeAfterUse, size, rate, channels, 0);
	}
	return nullptr;
}

namespace {

// Every packet gets a new decoder, so no predictor state passes from one packet to the next.
class PacketizedADPCMStream : public StatelessPacketizedAudioStream {
public:
	PacketizedADPCMStream(ADPCMType type, int rate, int channels, uint32 blockAlign)
	    : StatelessPacketizedAudioStream(rate, channels), _type(type), _blockAlign(blockAlign), _channels(channels) {}

protected:
	AudioStream *makeAudioStream(Common::SeekableReadStream *data) override {
		// The new decoder takes over the packet's stream. The parameters are checked here, packet
		// by packet, and not when the packetized stream is created.
		return makeADPCMStream(data, DisposeAfterUse::YES, (uint32)data->size(), _type, getRate(), _channels,
		                       _blockAlign);
	}

private:
	const ADPCMType _type;
	const uint32 _blockAlign;
	const int _channels;
};

} // namespace

// The three refused types carry predictor state on from earlier data without a header that
// restores it, so a packet could not be decoded on its own.
PacketizedAudioStream *makePacketizedADPCMStream(ADPCMType type, int rate, int channels, uint32 blockAlign) {
	if (type == kADPCMOki || type == kADPCMDVI || type == kADPCMXA)
		return nullptr;
	return new PacketizedADPCMStream(type, rate, channels, blockAlign);
}

} // namespace Audio
