#ifndef AUDIO_DECODERS_ADPCM_H
#define AUDIO_DECODERS_ADPCM_H

#include "common/types.h"

namespace Common {
class SeekableReadStream;
}

namespace Audio {

class PacketizedAudioStream;
class SeekableAudioStream;

// The ADPCM encodings; the values are fixed, callers pass them as plain numbers (so any int
// is a value of the type, and the factory refuses those outside the list).
enum ADPCMType : int {
	kADPCMOki = 0,   // Dialogic/OKI, 12-bit samples, no headers
	kADPCMMSIma = 1, // Microsoft IMA blocks
	kADPCMMS = 2,    // Microsoft ADPCM blocks
	kADPCMDVI = 3,   // Intel DVI (IMA) nibbles, no headers
	kADPCMApple = 4, // Apple IMA4 packets
	kADPCMDK3 = 5,   // Duck DK3 IMA, stereo only
	kADPCMXA = 6,    // CD-ROM XA sound groups
	kADPCM4XM = 7    // 4X movie audio
};

// A stream over size bytes of ADPCM data from the source's current position (size 0: the
// source's whole size). The streams rewind but do not seek, and report a zero length.
// Null, with a warning, for an unknown type, a rate out of range, a channel count the
// encoding cannot take or a block size it cannot work with; an owned source is then deleted.
SeekableAudioStream *makeADPCMStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse,
                                     uint32 size, ADPCMType type, int rate, int channels, uint32 blockAlign = 0);

// A packet-fed stream whose every packet is a whole ADPCM stream of its own. Null for the
// encodings without packets (Oki, DVI, XA).
PacketizedAudioStream *makePacketizedADPCMStream(ADPCMType type, int rate, int channels, uint32 blockAlign = 0);

} // namespace Audio

#endif
