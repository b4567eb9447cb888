#ifndef AUDIO_RATE_H
#define AUDIO_RATE_H

#include "common/types.h"

namespace Audio {

class AudioStream;

typedef uint32 st_rate_t;
typedef unsigned int st_size_t;
// 256 is unity gain.
typedef unsigned short st_volume_t;

// The rates the converter handles; beyond this its 14-bit interpolation step overflows.
const st_rate_t kMaxSampleRate = 262143;

enum MixMode {
	MIX_ADD = 0,        // plain addition (16-bit output wraps)
	MIX_CLAMPED_ADD = 1 // 16-bit output saturates
};

// Converts a stream to the output rate and layout and adds it, scaled by a left and a right
// volume, into an output buffer of 16- or 32-bit samples. Its state carries over between
// calls, so a stream may be converted in calls of any size.
class RateConverter {
public:
	virtual ~RateConverter() {}

	// Adds up to numFrames output frames into obuf (outBytesPerSample 4: int32 samples,
	// otherwise int16) and returns the frames written: fewer when the stream ran out.
	virtual int flow(AudioStream &input, byte *obuf, uint outBytesPerSample, st_size_t numFrames, st_volume_t volL,
	                 st_volume_t volR, MixMode mixMode) = 0;

	// A new rate drops what remains of a held frame; everything else carries on.
	virtual void setInputRate(st_rate_t inputRate) = 0;
	virtual void setOutputRate(st_rate_t outputRate) = 0;
	virtual st_rate_t getInputRate() const = 0;
	virtual st_rate_t getOutputRate() const = 0;

	// Input is still buffered or a held frame still has repeats to play.
	virtual bool needsDraining() const = 0;
};

// What the converters that share it last reported of each code path (layout, sample type, mix
// mode, conversion path and volume case): each path reports on the "gaudio" channel once per
// game and input rate. A mixer keeps one for its channels, which touch it under its mutex.
class RateTrace {
public:
	RateTrace() : _records() {}

	struct Record {
		st_rate_t rate;
		char domain[64]; // the game's name, cut to 63 characters
	};
	// 5 layouts, 2 sample types, 2 mix modes, 4 paths, 5 volume cases.
	enum { kRecords = 5 * 2 * 2 * 4 * 5 };
	Record &record(uint index) { return _records[index]; }

private:
	Record _records[kRecords];
};

// Null, with a warning, when a rate is 0 or above kMaxSampleRate. A mono input or output is
// never reversed. Without a trace the converter reports nothing.
RateConverter *makeRateConverter(st_rate_t inRate, st_rate_t outRate, bool inStereo, bool outStereo,
                                 bool reverseStereo = false, RateTrace *trace = nullptr);

} // namespace Audio

#endif
