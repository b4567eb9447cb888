/*
 * Turns one line of a voice file into mouth times and a playable stream. The file's position links
 * the two functions: readVoiceLineStart fills the time table and leaves the file at the sound, and
 * makeVoiceLineStream starts from there, so nothing may seek between them. The first only borrows
 * the file, while the second takes it over.
 */
#include "engines/quarn/sound/voice_file.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/voc.h"
#include "common/stream.h"
#include "common/substream.h"
#include "common/textconsole.h"

#include <cstring>

namespace Quarn {

namespace {

// Fate of Atlantis: one line of its voice file carries a VOC header whose block is too long;
// the same words follow it as 16-bit samples.
const uint32 kAtlantisBrokenLine = 124570580;
const uint32 kAtlantisRawStart = 124570612;
const uint32 kAtlantisRawEnd = 124656628;
const byte kAtlantisBrokenHeader[32] = {'C',  'r',  'e',  'a',  't',  'i',  'v',  'e',  ' ',  'V',  'o',
                                        'i',  'c',  'e',  ' ',  'F',  'i',  'l',  'e',  0x1A, 0x1A, 0x00,
                                        0x0A, 0x01, 0x29, 0x11, 0x01, 0x02, 0x50, 0x01, 0xA6, 0x00};
const int kAtlantisRawRate = 44100;
const uint32 kLineHeader = 8;

} // namespace

bool readVoiceLineStart(Common::SeekableReadStream &file, uint32 offset, uint32 length,
                        uint16 (&times)[kVoiceMouthTimes]) {
	// The length covers the header and the table, not the sound. Length 20 at offset 1000 gives
	// (20 - 8) / 2 = 6 times and a voice start of 1008 + 12 = 1020. The comparison keeps a length
	// below 8 from wrapping around.
	const uint32 count = length > kLineHeader ? (length - kLineHeader) / 2 : 0;
	const uint64 tableStart = (uint64)offset + kLineHeader;
	const uint64 voiceStart = tableStart + 2 * (uint64)count;
	const int64 size = file.size();
	if (size < 0 || voiceStart > (uint64)size) {
		warning("startTalkSound: the line at %u of length %u lies past the end of the voice file", offset, length);
		return false;
	}
	// The table holds 63 times and the end mark; the rest of a longer one is skipped.
	const uint32 kept = count < kVoiceMouthTimes - 1 ? count : kVoiceMouthTimes - 1;
	file.seek((int64)tableStart, SEEK_SET);
	for (uint32 i = 0; i < kept; ++i)
		times[i] = file.readUint16BE();
	times[kept] = 0xFFFF;
	file.seek((int64)voiceStart, SEEK_SET);
	return true;
}

Audio::SeekableAudioStream *makeVoiceLineStream(Common::SeekableReadStream *file, bool atlantisFix) {
	if (atlantisFix && file->pos() == kAtlantisBrokenLine) {
		byte header[sizeof(kAtlantisBrokenHeader)];
		if (file->read(header, sizeof(header)) == sizeof(header) &&
		    !memcmp(header, kAtlantisBrokenHeader, sizeof(header)) && file->size() >= (int64)kAtlantisRawEnd) {
			// Each wrapper owns the one inside it, so freeing the audio stream also frees the
			// file.
			Common::SeekableReadStream *raw =
			    new Common::SeekableSubReadStream(file, kAtlantisRawStart, kAtlantisRawEnd, DisposeAfterUse::YES);
			return Audio::makeRawStream(raw, kAtlantisRawRate, Audio::kRaw16Bits, DisposeAfterUse::YES);
		}
		// Reading the header moved the position, and the VOC decoder must start at its first byte.
		file->seek(kAtlantisBrokenLine, SEEK_SET);
	}
	Audio::SeekableAudioStream *stream = Audio::makeVOCStream(file, Audio::kRawUnsigned, DisposeAfterUse::YES);
	if (!stream)
		warning("startSfxSound failed to load sound");
	return stream;
}

} // namespace Quarn
