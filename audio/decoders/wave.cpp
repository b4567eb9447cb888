/*
 * Reads the header of a RIFF WAVE file and builds the stream that plays its data. getWavInfo walks
 * the chunks, turns the format chunk into a rate and raw-stream flags, and leaves the source at
 * the first data byte. makeWAVStream relies on that position: it cuts the stated size to what the
 * file holds, wraps that range in a sub-stream and hands it to the decoder for the format.
 */
#include "audio/decoders/wave.h"

#include "audio/audiostream.h"
#include "audio/decoders/adpcm.h"
#include "audio/decoders/g711.h"
#include "audio/decoders/raw.h"
#include "audio/rate.h"
#include "common/debug.h"
#include "common/stream.h"
#include "common/substream.h"
#include "common/textconsole.h"

#include <cstring>

namespace Audio {

namespace {

enum { kWavePCM = 1, kWaveMSADPCM = 2, kWaveALaw = 6, kWaveMuLaw = 7, kWaveIMAADPCM = 17 };

// Chunks that may stand between the RIFF header and the format chunk.
const char *const kSkippedChunks[] = {"JUNK", "bext", "iXML", "qlty", "mext", "levl", "link", "axml"};

// A chunk size with its top bit set would move the walk backwards or wrap its arithmetic.
const uint32 kMaxChunkSize = 0x7FFFFFFF;

bool inSkipList(const char *tag) {
	for (const char *t : kSkippedChunks)
		if (memcmp(tag, t, 4) == 0)
			return true;
	return false;
}

// Reads a tag of four characters as a NUL-terminated string; false when the stream ran out.
bool readTag(Common::SeekableReadStream &stream, char (&tag)[5]) {
	memset(tag, 0, sizeof(tag));
	const bool whole = stream.read(tag, 4) == 4;
	// A NUL becomes a space, so "fmt" followed by a NUL still matches "fmt ", and a short read is
	// padded with spaces.
	for (int i = 0; i < 4; ++i)
		if (tag[i] == 0)
			tag[i] = ' ';
	return whole;
}

bool refuse(const char *what) {
	warning("getWavInfo: %s", what);
	return false;
}

} // namespace

bool getWavInfo(Common::SeekableReadStream &stream, int &size, int &rate, byte &flags, uint16 *wavType,
                int *blockAlign_, int *samplesPerBlock_) {
	const int64 initialPos = stream.pos();
	char tag[5];

	if (!readTag(stream, tag) || memcmp(tag, "RIFF", 4) != 0)
		return refuse("No 'RIFF' header");
	const uint32 riffSize = stream.readUint32LE();
	if (!readTag(stream, tag) || memcmp(tag, "WAVE", 4) != 0)
		return refuse("No 'WAVE' header");

	readTag(stream, tag);
	if (memcmp(tag, "fact", 4) == 0) {
		const uint32 factSize = stream.readUint32LE();
		if (factSize > kMaxChunkSize || stream.eos())
			return refuse("damaged 'fact' chunk");
		stream.skip(factSize);
		readTag(stream, tag);
	}

	while (!stream.eos() && inSkipList(tag)) {
		const uint32 chunkSize = stream.readUint32LE();
		if (chunkSize > kMaxChunkSize)
			break;
		// The skip is rounded up to an even size: 5 becomes 6, 6 stays 6. The limit above keeps
		// the addition from wrapping.
		stream.skip((chunkSize + 1) & ~1u);
		debug(0, "Skipped %s chunk in wav file!", tag);
		readTag(stream, tag);
	}

	if (memcmp(tag, "fmt ", 4) != 0) {
		warning("getWavInfo: No 'fmt' header! Found %s", tag);
		return false;
	}

	const uint32 fmtLength = stream.readUint32LE();
	if (fmtLength < 16)
		return refuse("'fmt' header is too short");
	if (fmtLength > kMaxChunkSize)
		return refuse("'fmt' header is too long");

	const uint16 type = stream.readUint16LE();
	const uint16 numChannels = stream.readUint16LE();
	const uint32 samplesPerSec = stream.readUint32LE();
	const uint32 avgBytesPerSec = stream.readUint32LE();
	const uint16 blockAlign = stream.readUint16LE();
	const uint16 bitsPerSample = stream.readUint16LE();
	if (stream.eos())
		return refuse("'fmt' header is truncated");
	// The fields just read take 16 bytes; the rest of the chunk is skipped once the format is
	// accepted.
	uint32 fmtLeft = fmtLength - 16;
	uint16 samplesPerBlock = 1;

	if (type == kWaveMSADPCM)
		warning("getWavInfo: 'fmt' header not parsed in entirety for MSADPCM");
	if (type == kWaveIMAADPCM) {
		// The 20 bytes are the 16 common ones plus the two 16-bit fields below, so nothing is left
		// to skip.
		if (fmtLength != 20)
			return refuse("'fmt' header is wrong length for IMA ADPCM");
		stream.readUint16LE(); // extra size
		samplesPerBlock = stream.readUint16LE();
		fmtLeft = 0;
	}

	// These are filled before the remaining checks, so a caller also gets them for a format that
	// is then refused.
	if (wavType)
		*wavType = type;
	if (blockAlign_)
		*blockAlign_ = blockAlign;
	if (samplesPerBlock_)
		*samplesPerBlock_ = samplesPerBlock;

	if (type != kWavePCM && type != kWaveMSADPCM && type != kWaveALaw && type != kWaveMuLaw && type != kWaveIMAADPCM) {
		warning("getWavInfo: unsupported format (type %d)", type);
		return false;
	}

	// Mismatches are only logged; for PCM, makeWAVStream works out the frame size from the flags
	// and not from blockAlign.
	if (type != kWaveMSADPCM && type != kWaveIMAADPCM) {
		if (blockAlign != (uint32)numChannels * bitsPerSample / 8)
			debug(0, "getWavInfo: blockAlign is invalid");
		if (avgBytesPerSec != (uint32)(samplesPerSec * blockAlign))
			debug(0, "getWavInfo: avgBytesPerSec is invalid");
	}

	if (samplesPerSec == 0 || samplesPerSec > kMaxSampleRate) {
		warning("getWavInfo: unsupported sample rate %u", (uint)samplesPerSec);
		return false;
	}
	rate = (int)samplesPerSec;

	flags = 0;
	// 8-bit samples are unsigned, wider ones signed little-endian. Four bits pass only for the two
	// ADPCM types, for which makeWAVStream uses no flag but kRawStereo.
	if (bitsPerSample == 8)
		flags |= kRawUnsigned;
	else if (bitsPerSample == 16)
		flags |= kRaw16Bits | kRawLittleEndian;
	else if (bitsPerSample == 24)
		flags |= kRaw24Bits | kRawLittleEndian;
	else if (bitsPerSample == 4 && (type == kWaveMSADPCM || type == kWaveIMAADPCM))
		flags |= kRaw16Bits;
	else {
		warning("getWavInfo: unsupported bitsPerSample %d", bitsPerSample);
		return false;
	}

	if (numChannels == 2)
		flags |= kRawStereo;
	else if (numChannels != 1) {
		warning("getWavInfo: unsupported number of channels %d", numChannels);
		return false;
	}

	stream.skip(fmtLeft);

	// The RIFF size leaves out its own tag and size field, hence the 8: a start of 0 and a size of
	// 1036 give 1044. The 64-bit sum keeps a huge stated size from overflowing.
	const int64 bound = initialPos + (int64)riffSize + 8;
	while (stream.pos() < bound) {
		readTag(stream, tag);
		const uint32 chunkSize = stream.readUint32LE();
		// A walk that ran out of data or meets a size that would move it backwards ends here.
		if (stream.eos() || stream.err() || chunkSize > kMaxChunkSize)
			break;
		if (memcmp(tag, "data", 4) == 0) {
			size = (int)chunkSize;
			return true;
		}
		if (!stream.skip(chunkSize))
			break;
	}

	return refuse("Can't find 'data' chunk");
}

SeekableAudioStream *makeWAVStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	int size = 0, rate = 0, blockAlign = 0;
	byte flags = 0;
	uint16 type = 0;
	if (!getWavInfo(*stream, size, rate, flags, &type, &blockAlign)) {
		if (disposeAfterUse == DisposeAfterUse::YES)
			delete stream;
		return nullptr;
	}
	const int channels = (flags & kRawStereo) ? 2 : 1;

	const int64 begin = stream->pos();
	const int64 held = stream->size() - begin;
	// A cut-off file plays what it has: 5000 bytes claimed with 3000 held gives 3000.
	if ((int64)size > held) {
		warning("makeWAVStream: data chunk claims %d bytes, the file holds %d", size, (int)(held > 0 ? held : 0));
		size = (int)(held > 0 ? held : 0);
	}

	if (type == kWavePCM) {
		// makeRawStream refuses a partial frame, so the tail is dropped, and only after the cut
		// above, which can itself split a frame. 24-bit stereo has 6-byte frames: 1000 bytes
		// become 996.
		const int frameSize = ((flags & kRaw24Bits) ? 3 : (flags & kRaw16Bits) ? 2 : 1) * channels;
		if (size % frameSize != 0) {
			warning("makeWAVStream: Trying to play a WAVE file with an incomplete PCM packet");
			size -= size % frameSize;
		}
	}

	// The sub-stream gets the caller's dispose flag, so a decoder can own the sub-stream without
	// deleting a source the caller keeps.
	Common::SeekableSubReadStream *data =
	    new Common::SeekableSubReadStream(stream, (uint32)begin, (uint32)(begin + size), disposeAfterUse);

	switch (type) {
		case kWaveMSADPCM:
			return makeADPCMStream(data, DisposeAfterUse::YES, 0, kADPCMMS, rate, channels, (uint32)blockAlign);
		case kWaveIMAADPCM:
			return makeADPCMStream(data, DisposeAfterUse::YES, 0, kADPCMMSIma, rate, channels, (uint32)blockAlign);
		case kWaveALaw:
			return makeALawStream(data, DisposeAfterUse::YES, rate, channels);
		case kWaveMuLaw:
			return makeMuLawStream(data, DisposeAfterUse::YES, rate, channels);
		// Only PCM arrives here, since getWavInfo refuses the types it does not list.
		default:
			return makeRawStream(data, rate, flags, DisposeAfterUse::YES);
	}
}

} // namespace Audio
