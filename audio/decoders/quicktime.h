#ifndef AUDIO_DECODERS_QUICKTIME_H
#define AUDIO_DECODERS_QUICKTIME_H

// The sound of QuickTime movies (and of MPEG-4 files, whose AAC sound is refused): the first
// playable sound track, through its edit list.

#include "common/types.h"

namespace Common {
class Path;
class SeekableReadStream;
} // namespace Common

namespace Audio {

class SeekableAudioStream;

// The first playable sound track of the movie file, or null when the file does not parse or
// holds none.
SeekableAudioStream *makeQuickTimeStream(const Common::Path &filename);

// The same for a stream, which the result reads chunks from while it plays; with
// DisposeAfterUse::YES the stream is deleted with the result, or at once on a null result.
SeekableAudioStream *makeQuickTimeStream(Common::SeekableReadStream *stream,
                                         DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);

} // namespace Audio

#endif
