#ifndef AUDIO_DECODERS_MP3_H
#define AUDIO_DECODERS_MP3_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class SeekableAudioStream;

// A seekable stream of 16-bit samples decoded by libmpg123 from the MP3 data of the source
// (from position 0 to its end). The rate and channel count are those of the first frame.
// decoder names one of libmpg123's decoders ("generic" gives the same samples on every
// processor); null takes the library's choice. Null, with a warning, when the library cannot
// start or no frame decodes; an owned source is then deleted.
SeekableAudioStream *makeMP3Stream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                   const char *decoder = nullptr);

// The decoder that makeMP3Stream takes when it is given none; null for the library's choice.
// Tests set "generic" to compare samples with other programs' decodes.
void setDefaultMP3Decoder(const char *decoder);

} // namespace Audio

#endif
