#ifndef AUDIO_DECODERS_G711_H
#define AUDIO_DECODERS_G711_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class SeekableAudioStream;

// Streams of 8-bit G.711 samples, one byte a sample, channels interleaved; byte 0 of the
// source is the first sample. Null, with a warning, for a rate out of range or no channels;
// an owned source is then deleted.
SeekableAudioStream *makeALawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse, int rate,
                                    int channels);
SeekableAudioStream *makeMuLawStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                     int rate, int channels);

// The 16-bit linear value of one companded byte.
int16 decodeALaw(byte b);
int16 decodeMuLaw(byte b);

} // namespace Audio

#endif
