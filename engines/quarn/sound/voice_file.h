#ifndef ENGINES_QUARN_SOUND_VOICE_FILE_H
#define ENGINES_QUARN_SOUND_VOICE_FILE_H

// A line of a talkie's voice file: an 8-byte header, the big-endian mouth switching times and
// a VOC file, addressed by the offset and length that the message carries.

#include "common/types.h"

namespace Audio {
class SeekableAudioStream;
} // namespace Audio

namespace Common {
class SeekableReadStream;
} // namespace Common

namespace Quarn {

enum { kVoiceMouthTimes = 64 };

// Reads the line's mouth times into times (at most 63, then 0xFFFF) and leaves the file at its
// VOC file. False, with a warning, when the line starts past the end of the file.
bool readVoiceLineStart(Common::SeekableReadStream &file, uint32 offset, uint32 length,
                        uint16 (&times)[kVoiceMouthTimes]);

// The sound of the line whose VOC file starts at the file's position; takes the file. With
// atlantisFix the one line of Fate of Atlantis whose header is wrong plays the 16-bit copy of
// it that the file holds. Null, with a warning, when there is no sound.
Audio::SeekableAudioStream *makeVoiceLineStream(Common::SeekableReadStream *file, bool atlantisFix);

} // namespace Quarn

#endif
