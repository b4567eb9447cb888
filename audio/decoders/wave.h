#ifndef AUDIO_DECODERS_WAVE_H
#define AUDIO_DECODERS_WAVE_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class SeekableAudioStream;

// Walks a RIFF WAVE header from the stream's position up to the data chunk. True for a
// playable header: the stream then stands at the first data byte, size is the data chunk's
// stated size, flags are raw-stream flags; the optional results are filled when given.
bool getWavInfo(Common::SeekableReadStream &stream, int &size, int &rate, byte &flags, uint16 *wavType = nullptr,
                int *blockAlign = nullptr, int *samplesPerBlock = nullptr);

// A stream that plays the WAVE file's data (PCM, Microsoft ADPCM, IMA ADPCM, A-law or
// mu-law), or null when the header is refused; an owned stream is then deleted.
SeekableAudioStream *makeWAVStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse);

} // namespace Audio

#endif
