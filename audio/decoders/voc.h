#ifndef AUDIO_DECODERS_VOC_H
#define AUDIO_DECODERS_VOC_H

#include "common/types.h"

namespace Common {
class ReadStream;
class SeekableReadStream;
} // namespace Common

namespace Audio {

class SeekableAudioStream;

// The rate of a one-byte VOC time constant; the two common rates are exact.
int getSampleRateFromVOCRate(int vocSR);

// Reads and checks a VOC file header (with or without an 8-byte "VTLK" prefix); consumes
// what it reads.
bool isValidVocHeader(Common::ReadStream &stream);

// Plays the 8-bit mono PCM blocks of a VOC file; only kRawUnsigned of the flags counts.
// Null when the header is refused or nothing can be played; an owned source is then deleted.
SeekableAudioStream *makeVOCStream(Common::SeekableReadStream *stream, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse);

} // namespace Audio

#endif
