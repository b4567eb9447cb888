/*
 * Null streams report the mixer's own output rate, so that mixing them needs no resampling.
 */
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/system.h"

namespace Audio {

int NullAudioStream::getRate() const {
	return (int)g_system->getMixer()->getOutputRate();
}

AudioStream *makeNullAudioStream() {
	return new NullAudioStream();
}

} // namespace Audio
