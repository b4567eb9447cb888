#ifndef AUDIO_DECODERS_RAW_H
#define AUDIO_DECODERS_RAW_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class PacketizedAudioStream;
class SeekableAudioStream;

// The raw-stream flags: an OR of these describes a PCM layout. Without a size bit samples are
// 8-bit; without kRawLittleEndian wider samples are big-endian.
enum RawFlags {
	kRawUnsigned = 1, // stored with an offset of half the range
	kRaw16Bits = 2,
	kRaw24Bits = 4,       // wins over kRaw16Bits
	kRawLittleEndian = 8, // ignored for 8-bit samples
	kRawStereo = 16       // interleaved, left first
};

// A seekable stream over PCM bytes, played from the source's current position; its length and
// seeks count from position 0. Null, with a warning, for a rate that is not positive or a
// source that is not a whole number of frames; an owned source is then deleted.
SeekableAudioStream *makeRawStream(Common::SeekableReadStream *stream, int rate, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);

// The same over a memory block; with DisposeAfterUse::YES the block (from malloc) is freed
// with the stream, also when the stream is refused.
SeekableAudioStream *makeRawStream(const byte *buffer, uint32 size, int rate, byte flags,
                                   DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);

// A packet-fed stream whose packets are raw PCM in this layout, each a whole number of frames.
PacketizedAudioStream *makePacketizedRawStream(int rate, byte flags);

} // namespace Audio

#endif
