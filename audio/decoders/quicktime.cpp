/*
 * Turns the audio tracks of a parsed QuickTime movie into PCM. While the parser reads the headers,
 * readSampleDesc records each sound format; afterwards loadAudioTracks keeps the tracks whose
 * codec and tables pass, giving each its own precomputed running totals. A track then walks its
 * edit list: enterEdit finds the chunk for a time, fillQueue reads and trims chunks or makes
 * silence, and readBuffer drains the queue. The edit index, next chunk, media position and pending
 * skip describe one place together and have to change together. The stream class at the end plays
 * the first track through this machinery.
 */
#include "audio/decoders/quicktime.h"

#include "audio/decoders/adpcm.h"
#include "audio/decoders/g711.h"
#include "audio/decoders/quicktime_intern.h"
#include "audio/decoders/raw.h"
#include "audio/rate.h"
#include "common/debug.h"
#include "common/memstream.h"
#include "common/str.h"
#include "common/stream.h"
#include "common/substream.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Audio {

namespace {

// Packs four characters with the first in the top byte, so "raw " becomes 0x72617720. The array
// size includes the closing zero, so a literal of another length does not compile. The byte casts
// keep a negative char from spreading into the higher bytes.
constexpr uint32 tag(const char (&s)[5]) {
	return ((uint32)(byte)s[0] << 24) | ((uint32)(byte)s[1] << 16) | ((uint32)(byte)s[2] << 8) | (byte)s[3];
}

const uint32 kTagTwos = tag("twos");
const uint32 kTagRaw = tag("raw ");
const uint32 kTagIma4 = tag("ima4");
const uint32 kTagALaw = tag("alaw");
const uint32 kTagULaw = tag("ulaw");
const uint32 kTagMp4a = tag("mp4a");

// Sums and products of table values saturate here: far beyond any real movie, and far from
// overflowing when two of them meet.
const uint64 kSaturated = (uint64)1 << 62;

// Both operands must be at most kSaturated: two such values add up to at most 2^63, so the sum
// cannot wrap before it is compared.
uint64 satAdd(uint64 a, uint64 b) {
	return a + b >= kSaturated ? kSaturated : a + b;
}

uint64 satMul(uint64 a, uint64 b) {
	if (a == 0 || b == 0)
		return 0;
	// The limit is tested by division because the product itself could wrap; the zero test above
	// keeps the divisor valid.
	return a > kSaturated / b ? kSaturated : a * b;
}

// A frame count as a timestamp; counts past 2^30 seconds (damaged tables) stay there, so that
// sums of two never overflow the seconds.
Timestamp framesToTime(uint64 frames, uint rate) {
	const uint64 kMaxSecs = (uint64)1 << 30;
	// The rate must not be zero. At 44100, 100000 frames become 2 seconds and 11800 frames.
	uint64 secs = frames / rate;
	uint64 rest = frames % rate;
	if (secs > kMaxSecs) {
		secs = kMaxSecs;
		rest = 0;
	}
	return Timestamp((uint)secs, (uint)rest, rate);
}

// The whole frames of a timestamp at a rate, without the 32-bit limit of totalNumberOfFrames.
int64 framesAt(const Timestamp &ts, uint rate) {
	const Timestamp c = ts.convertToFramerate(rate);
	// The seconds are widened before the multiplication, which would otherwise pass 32 bits for
	// long times.
	return (int64)c.secs() * rate + c.numberOfFrames();
}

// The number of leading values at or below v, in an ascending array.
uint32 countAtOrBelow(const Common::Array<uint64> &values, uint64 v) {
	uint32 lo = 0, hi = values.size();
	// Everything below lo is at or below v and everything from hi on is above it. For {10, 25, 25,
	// 40} and v = 25 the result is 3: equal values are counted.
	while (lo < hi) {
		const uint32 mid = lo + (hi - lo) / 2;
		if (values[mid] <= v)
			lo = mid + 1;
		else
			hi = mid;
	}
	return lo;
}

// For these codecs the sample size follows from bit depth and channel count, not from the file's
// size table.
bool isPcm(uint32 codec) {
	return codec == kTagTwos || codec == kTagRaw;
}

// The bytes of a chunk's samples in the file, by the track's tables (read by frames with unit
// durations).
uint64 chunkBytes(const Common::QuickTimeParser::Track &track, const QuickTimeAudioDecoder::TrackTables &tables,
                  const QuickTimeAudioDecoder::AudioSampleDesc &desc, uint32 chunk) {
	const uint64 n = tables.chunkSamples[chunk];
	// This way of counting has to agree with readByFrames, which reads the same chunk.
	if (track.timeToSample.size() == 1 && track.timeToSample[0].duration == 1)
		return frameWiseChunkBytes(n, desc._samplesPerFrame, desc._bytesPerFrame, tables.fixedSampleSize);
	if (tables.fixedSampleSize)
		return satMul(n, tables.fixedSampleSize);
	// Without a fixed size each sample has its own table entry. checkTables has made sure that the
	// table reaches first + n, so the index needs no test here.
	uint64 bytes = 0;
	const uint64 first = tables.chunkFirst[chunk];
	for (uint64 s = first; s < first + n; ++s)
		bytes += track.sampleSizes[(uint32)s];
	return bytes;
}

// The bytes of the smallest piece a chunk's decoder takes.
uint32 decodeUnitBytes(const QuickTimeAudioDecoder::AudioSampleDesc &desc, uint32 sampleSize) {
	switch (desc.getCodecTag()) {
		case kTagIma4:
			return 34u * desc._channels;
		case kTagALaw:
		case kTagULaw:
			return desc._channels;
		default:
			// The result is used as a divisor, so a size of zero (sizes vary by sample) becomes 1:
			// any byte count is then accepted.
			return sampleSize ? sampleSize : 1;
	}
}

} // namespace

// ---- Sample descriptions ----

QuickTimeAudioDecoder::AudioSampleDesc::AudioSampleDesc(Common::QuickTimeParser::Track *parentTrack, uint32 codecTag)
    : SampleDesc(parentTrack, codecTag), _bitsPerSample(0), _channels(0), _rate(0), _samplesPerFrame(0),
      _bytesPerFrame(0) {}

// Decides whether loadAudioTracks keeps the track. MPEG-4 audio has a case of its own only to give
// a more telling warning; it is refused like an unknown codec.
bool QuickTimeAudioDecoder::AudioSampleDesc::isSupported() const {
	switch (_codecTag) {
		case kTagTwos:
		case kTagRaw:
		case kTagIma4:
		case kTagALaw:
		case kTagULaw:
			return true;
		case kTagMp4a:
			warning("No MPEG-4 audio (%s) support", _objectTypeMP4 == 0x40 ? "AAC" : "Unknown");
			return false;
		default:
			warning("Audio Codec Not Supported: '%s'", Common::fourCCToString(_codecTag).c_str());
			return false;
	}
}

// Takes over the source: the decoders are made with DisposeAfterUse::YES. The result can be null,
// as the ADPCM and G.711 factories refuse some parameters and then delete the source themselves.
// Call it only for codecs that isSupported accepts, since any other tag ends in error().
AudioStream *QuickTimeAudioDecoder::AudioSampleDesc::createStream(Common::SeekableReadStream *stream) const {
	if (!stream)
		return nullptr;
	const bool stereo = _channels == 2;
	switch (_codecTag) {
		case kTagTwos:
		case kTagRaw: {
			byte flags = 0;
			if (_bitsPerSample == 16)
				flags |= kRaw16Bits;
			if (stereo)
				flags |= kRawStereo;
			// The two PCM codecs differ here only in sign: 'raw ' samples are unsigned, 'twos'
			// samples signed.
			if (_codecTag == kTagRaw)
				flags |= kRawUnsigned;
			return makeRawStream(stream, (int)_rate, flags, DisposeAfterUse::YES);
		}
		case kTagIma4:
			return makeADPCMStream(stream, DisposeAfterUse::YES, (uint32)stream->size(), kADPCMApple, (int)_rate,
			                       _channels, 34);
		case kTagALaw:
			return makeALawStream(stream, DisposeAfterUse::YES, (int)_rate, _channels);
		case kTagULaw:
			return makeMuLawStream(stream, DisposeAfterUse::YES, (int)_rate, _channels);
		default:
			error("Unsupported audio codec");
	}
}

// ---- The decoder ----

QuickTimeAudioDecoder::QuickTimeAudioDecoder() {}

// The body runs before the base class is torn down, so the tracks, whose queues may still read
// from the movie file, go while the parser's data exists.
QuickTimeAudioDecoder::~QuickTimeAudioDecoder() {
	for (QuickTimeAudioTrack *t : _audioTrackList)
		delete t;
}

// True means that the movie parsed, not that anything can be played: the track list may still be
// empty, and callers have to look.
bool QuickTimeAudioDecoder::openFile(const Common::Path &filename) {
	if (!parseFile(filename))
		return false;
	loadAudioTracks();
	return true;
}

bool QuickTimeAudioDecoder::openStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeFileHandle) {
	if (!parseStream(stream, disposeFileHandle))
		return false;
	loadAudioTracks();
	return true;
}

Common::QuickTimeParser::SampleDesc *QuickTimeAudioDecoder::readSampleDesc(Track *track, uint32 format,
                                                                           uint32 descSize) {
	(void)descSize;
	// Null here leaves an entry that loadAudioTracks must, and does, test before using it.
	if (track->codecType != kTrackAudio)
		return nullptr;

	debug(0, "Audio Codec FourCC: '%s'", Common::fourCCToString(format).c_str());
	AudioSampleDesc *entry = new AudioSampleDesc(track, format);

	// The fields lie one after another in the file, so those of no use are still read to move the
	// position on.
	const uint16 version = _fd->readUint16BE();
	debug(0, "stsd version =%d", version);
	_fd->readUint16BE(); // revision level
	_fd->readUint32BE(); // vendor
	entry->_channels = _fd->readUint16BE();
	entry->_bitsPerSample = _fd->readUint16BE();
	_fd->readUint16BE(); // compression id
	_fd->readUint16BE(); // packet size
	// The rate is 16.16 fixed point and its fraction is dropped: 0xAC440000 gives 44100.
	entry->_rate = _fd->readUint32BE() >> 16;

	// Version 1 adds four 32-bit fields. In version 0 the frame sizes stay zero, and
	// frameWiseChunkBytes then counts by single samples.
	if (version == 1) {
		entry->_samplesPerFrame = _fd->readUint32BE();
		debug(0, "stsd samples_per_frame =%d", entry->_samplesPerFrame);
		_fd->readUint32BE(); // bytes per packet
		entry->_bytesPerFrame = _fd->readUint32BE();
		debug(0, "stsd bytes_per_frame =%d", entry->_bytesPerFrame);
		_fd->readUint32BE(); // bytes per sample
	} else if (version != 0) {
		warning("Unsupported QuickTime STSD audio version %d", version);
		delete entry;
		return nullptr;
	}

	// Set after the header fields so that these values win over whatever a version 1 header said,
	// and so that version 0 has them too.
	if (format == kTagIma4) {
		entry->_samplesPerFrame = 64;
		entry->_bytesPerFrame = 34 * entry->_channels;
	}

	// A header without a rate borrows the track's time scale. A scale of 1 or 0 is no usable rate;
	// the rate then stays zero and checkTables refuses the track.
	if (entry->_rate == 0 && track->timeScale > 1)
		entry->_rate = track->timeScale;

	return entry;
}

// Expands the run-length table into one sample count per chunk. With five chunks and the entries
// (first 0, count 10) and (first 3, count 4) the counts are 10, 10, 10, 4, 4.
void chunkSampleCounts(const Common::QuickTimeParser::Track &track, Common::Array<uint32> &counts) {
	const uint32 chunks = track.chunkOffsets.size();
	// For every chunk the last entry (in table order) that starts at or before it: the last
	// entry starting at each chunk, carried forward.
	Common::Array<int64> last;
	last.resize(chunks);
	for (uint32 c = 0; c < chunks; ++c)
		last[c] = -1;
	for (uint32 i = 0; i < track.sampleToChunk.size(); ++i) {
		const uint32 first = track.sampleToChunk[i].first;
		// Entries that start past the last chunk are ignored. Of several that start at the same
		// chunk the last one stays.
		if (first < chunks)
			last[first] = i;
	}
	counts.resize(chunks);
	int64 winner = -1;
	for (uint32 c = 0; c < chunks; ++c) {
		// Only a later table entry replaces the current one, which settles tables out of order:
		// with (first 3, count 4) followed by (first 1, count 10), chunks 1, 2 and 3 all hold 10.
		if (last[c] > winner)
			winner = last[c];
		// Chunks before the first entry get zero, which checkTables turns into a refusal.
		counts[c] = winner < 0 ? 0 : track.sampleToChunk[(uint32)winner].count;
	}
}

uint64 frameWiseChunkBytes(uint64 samples, uint32 samplesPerFrame, uint32 bytesPerFrame, uint32 sampleSize) {
	// Large frames round up, so a started frame counts whole: 400 samples at 160 a frame take 3
	// frames. Smaller frames round down: 200 samples at 64 a frame also give 3, and the 8 left
	// over are dropped.
	if (samplesPerFrame >= 160)
		return satMul((samples + samplesPerFrame - 1) / samplesPerFrame, bytesPerFrame);
	if (samplesPerFrame >= 2)
		return satMul(samples / samplesPerFrame, bytesPerFrame);
	return satMul(samples, sampleSize);
}

// The gate for a track's data: the later code indexes and divides by these values without testing
// them again. It fills the running totals on the way, so the tables are usable only after it
// returned true. The caller must have made sure that a first sample description exists.
bool QuickTimeAudioDecoder::checkTables(const Track &track, TrackTables &tables) const {
	const AudioSampleDesc &desc = *(const AudioSampleDesc *)track.sampleDescs[0];
	const uint32 codec = desc.getCodecTag();
	if (desc._channels != 1 && desc._channels != 2) {
		warning("QuickTimeAudioDecoder: %u channels are not supported", desc._channels);
		return false;
	}
	if (isPcm(codec) && desc._bitsPerSample != 8 && desc._bitsPerSample != 16) {
		warning("QuickTimeAudioDecoder: %u-bit '%s' sound is not supported", desc._bitsPerSample,
		        Common::fourCCToString(codec).c_str());
		return false;
	}
	if (desc._rate == 0 || desc._rate > kMaxSampleRate) {
		warning("QuickTimeAudioDecoder: sample rate %u is not supported", desc._rate);
		return false;
	}
	// The track's scale is a divisor whenever media time is converted, so zero cannot pass.
	if (track.timeScale == 0 || track.timeScale > kMaxTimeScale || _timeScale > kMaxTimeScale) {
		warning("QuickTimeAudioDecoder: time scale %u (movie %u) is out of range", track.timeScale, _timeScale);
		return false;
	}
	// The first entry is read without a test in several places, for instance by hasUnitDurations.
	if (track.timeToSample.empty()) {
		warning("QuickTimeAudioDecoder: the track has no time-to-sample table");
		return false;
	}
	if (track.sampleToChunk.empty()) {
		warning("QuickTimeAudioDecoder: the track has no sample-to-chunk table");
		return false;
	}

	// For 16-bit stereo PCM this is 4 bytes. For other codecs zero means that each sample's size
	// stands in sampleSizes.
	tables.fixedSampleSize = isPcm(codec) ? (desc._bitsPerSample / 8) * desc._channels : track.sampleSize;

	// Running totals up to and including each entry: (3 samples of 100 units) and (2 of 50) give
	// 3, 5 and 300, 400. They never fall, which the binary searches need.
	uint64 samples = 0, time = 0;
	tables.sttsSamples.resize(track.timeToSample.size());
	tables.sttsTime.resize(track.timeToSample.size());
	for (uint32 i = 0; i < track.timeToSample.size(); ++i) {
		const uint32 count = (uint32)track.timeToSample[i].count, duration = (uint32)track.timeToSample[i].duration;
		samples = satAdd(samples, count);
		time = satAdd(time, satMul(count, duration));
		tables.sttsSamples[i] = samples;
		tables.sttsTime[i] = time;
	}

	chunkSampleCounts(track, tables.chunkSamples);
	const uint32 chunks = tables.chunkSamples.size();
	tables.chunkFirst.resize(chunks);
	const int64 fileSize = _fd->size();
	const bool unit = track.timeToSample.size() == 1 && track.timeToSample[0].duration == 1;
	// A file cut short (or a damaged offset) loses the chunks it does not hold; the rest play.
	bool warnedCut = false, warnedMissing = false, anyInFile = false;
	uint64 first = 0;
	for (uint32 c = 0; c < chunks; ++c) {
		const uint32 n = tables.chunkSamples[c];
		// An empty chunk would share its first sample with the next one, and enterEdit's search
		// for the chunk that holds a sample relies on distinct starts.
		if (n == 0) {
			warning("QuickTimeAudioDecoder: chunk %u holds no samples", c);
			return false;
		}
		// Tested before chunkBytes runs below, since that adds up the table entries by index.
		if (!unit && !tables.fixedSampleSize && first + n > track.sampleSizes.size()) {
			warning("QuickTimeAudioDecoder: the sample-size table holds %u sizes, chunk %u needs %llu",
			        track.sampleSizes.size(), c, (unsigned long long)(first + n));
			return false;
		}
		// Has to be stored before chunkBytes is called for this chunk, which reads it.
		tables.chunkFirst[c] = first;
		first = satAdd(first, n);
		const int64 offset = track.chunkOffsets[c];
		if (offset >= fileSize) {
			if (!warnedMissing)
				warning("QuickTimeAudioDecoder: chunk %u lies past the end of the file; it is left out", c);
			warnedMissing = true;
			// The chunk keeps its sample count and its start in the tables, so the sample numbers
			// of the chunks after it do not shift.
			continue;
		}
		anyInFile = true;
		if (!warnedCut && offset + (int64)chunkBytes(track, tables, desc, c) > fileSize) {
			warning("QuickTimeAudioDecoder: chunk %u runs past the end of the file; it is cut there", c);
			warnedCut = true;
		}
	}
	if (!anyInFile) {
		warning("QuickTimeAudioDecoder: no chunk of the track lies in the file");
		return false;
	}
	// The total counts the samples in chunks, which may differ from the number the time-to-sample
	// table covers.
	tables.totalSamples = first;
	return true;
}

// Tracks are judged one by one: a refused track is passed over and the others are still kept. The
// list owns the track objects made here.
void QuickTimeAudioDecoder::loadAudioTracks() {
	init();
	for (Track *t : _tracks) {
		if (t->codecType != kTrackAudio || t->sampleDescs.empty() || !t->sampleDescs[0])
			continue;
		if (!((AudioSampleDesc *)t->sampleDescs[0])->isSupported())
			continue;
		TrackTables tables;
		// The codec is judged first, so that checkTables sees only formats whose sizes it can work
		// out.
		if (!checkTables(*t, tables))
			continue;
		_audioTrackList.push_back(new QuickTimeAudioTrack(this, t, std::move(tables)));
	}
}

// ---- One track ----

QuickTimeAudioDecoder::QuickTimeAudioTrack::QuickTimeAudioTrack(QuickTimeAudioDecoder *decoder,
                                                                Common::QuickTimeParser::Track *parentTrack,
                                                                TrackTables &&tables)
    : _owner(decoder), _track(parentTrack), _queue(nullptr), _nextChunk(0), _editIndex(0), _framesQueued(0),
      _atEditStart(false), _tables(std::move(tables)) {
	const AudioSampleDesc &d = desc();
	_queue = makeQueuingAudioStream((int)d._rate, d._channels == 2);
	_mediaPosition = streamTime(0);
	_pendingSkip = streamTime(0);
	// The parser's own track record is changed too, so that it agrees with the size worked out
	// from the sample format.
	if (isPcm(d.getCodecTag()))
		_track->sampleSize = _tables.fixedSampleSize;
	// The first edit may start inside its chunk: its front is skipped like that of any edit.
	startEdit(Timestamp(0, (uint)d._rate));
}

QuickTimeAudioDecoder::QuickTimeAudioTrack::~QuickTimeAudioTrack() {
	delete _queue;
}

Timestamp QuickTimeAudioDecoder::QuickTimeAudioTrack::streamTime(uint64 frames) const {
	return framesToTime(frames, (uint)getRate());
}

// Track units end up in stream frames: 900 units at a scale of 600 are 1.5 seconds, or 66150
// frames at 44100.
Timestamp QuickTimeAudioDecoder::QuickTimeAudioTrack::mediaTime(uint64 units) const {
	return framesToTime(units, _track->timeScale).convertToFramerate((uint)getRate());
}

// The result stays in the movie's scale; callers that mix it with stream times convert it first.
Timestamp QuickTimeAudioDecoder::QuickTimeAudioTrack::movieTime(uint64 units) const {
	return framesToTime(units, _owner->_timeScale);
}

// An empty queue alone is no end, because it also runs dry between chunks while edits are still to
// come.
bool QuickTimeAudioDecoder::QuickTimeAudioTrack::endOfData() const {
	return allEditsDone() && _queue->endOfData();
}

Timestamp QuickTimeAudioDecoder::QuickTimeAudioTrack::getLength() const {
	return movieTime(_track->duration);
}

// True when one table entry gives every sample a duration of 1. Sample numbers and track units are
// then the same thing, so the time table need not be searched.
bool QuickTimeAudioDecoder::QuickTimeAudioTrack::hasUnitDurations() const {
	return _track->timeToSample.size() == 1 && _track->timeToSample[0].duration == 1;
}

// The media time at which sample number count starts, in track units; it serves any codec whose
// durations are not all 1. With (3 samples of 100) and (2 of 50), count 4 gives 300 + 1 * 50 =
// 350. A count past the table gives the table's full time.
uint64 QuickTimeAudioDecoder::QuickTimeAudioTrack::getAACSampleTime(uint64 count, bool atEditStart) const {
	const Common::Array<uint64> &samples = _tables.sttsSamples;
	if (samples.empty())
		return 0;
	// The entries the count covers whole: those whose running sample total is at or below it.
	const uint32 lo = countAtOrBelow(samples, count);
	uint64 time = lo ? _tables.sttsTime[lo - 1] : 0;
	if (lo < samples.size())
		time = satAdd(time, satMul(count - (lo ? samples[lo - 1] : 0), (uint32)_track->timeToSample[lo].duration));
	if (atEditStart) {
		const uint64 first = (uint32)_track->timeToSample[0].duration;
		time = time > first ? time - first : 0;
	}
	return time;
}

Timestamp QuickTimeAudioDecoder::QuickTimeAudioTrack::chunkDuration(uint32 chunk, bool atEditStart) const {
	const uint64 n = _tables.chunkSamples[chunk];
	if (hasUnitDurations())
		return streamTime(n);
	// The chunk's own samples are timed, wherever they lie in the table. The edit-start
	// correction is the decoder delay of MPEG-4 audio and applies to no other codec.
	const uint64 first = _tables.chunkFirst[chunk];
	const bool delayed = atEditStart && desc().getCodecTag() == kTagMp4a;
	// Taken as the difference of two table times because a chunk may span entries with different
	// durations.
	const uint64 end = getAACSampleTime(first + n, false), start = getAACSampleTime(first, false);
	uint64 length = end > start ? end - start : 0;
	if (delayed) {
		const uint64 d = (uint32)_track->timeToSample[0].duration;
		length = length > d ? length - d : 0;
	}
	// The table counts in the track's units, which need not be frames.
	return mediaTime(length);
}

// Reads one chunk and returns its decoder, or null when nothing of it can be had. fillQueue still
// moves the media position over a null chunk.
AudioStream *QuickTimeAudioDecoder::QuickTimeAudioTrack::readAudioChunk(uint32 chunk) {
	const AudioSampleDesc &d = desc();
	Common::SeekableReadStream *fd = _owner->_fd;
	const uint32 offset = _track->chunkOffsets[chunk];
	// The file may not hold the chunk, or end inside it: only what it holds is read.
	const int64 inFile = fd->size() - (int64)offset;
	if (inFile <= 0)
		return nullptr;
	const uint64 total = chunkBytes(*_track, _tables, d, chunk);
	const uint64 have = total < (uint64)inFile ? total : (uint64)inFile;
	// The decoders take whole frames (packets for IMA4): a cut chunk loses its broken tail.
	const uint32 unit = decodeUnitBytes(d, _tables.fixedSampleSize);
	// Stereo IMA4 takes 68 bytes at a time, so of 1000 bytes 952 are used.
	uint64 usable = have - have % unit;
	if (usable == 0)
		return nullptr;

	if (usable > kWholeChunkBytes) {
		// Read from the file as it plays, a few kilobytes at a time: the audio thread neither
		// holds nor reads megabytes at once.
		const uint64 room = 0xFFFFFFFFu - (uint64)offset;
		// The substream's end is a 32-bit position, so the length is cut to fit below it, again to
		// a multiple of the unit.
		if (usable > room)
			usable = room - room % unit;
		return d.createStream(new Common::SafeSeekableSubReadStream(fd, offset, (uint32)(offset + usable)));
	}

	if (!fd->seek(offset))
		return nullptr;
	// Sized for all the bytes to be read, though the decoder is given only the usable part. The
	// memory stream takes the buffer over.
	byte *data = (byte *)calloc((size_t)have, 1);
	if (!data)
		return nullptr;
	if (hasUnitDurations())
		readByFrames(chunk, data, (uint32)have);
	else
		fd->read(data, (uint32)have); // what the file did not give stays silent (zero)
	return d.createStream(new Common::MemoryReadStream(data, (uint32)usable, DisposeAfterUse::YES));
}

void QuickTimeAudioDecoder::QuickTimeAudioTrack::readByFrames(uint32 chunk, byte *data, uint32 have) {
	// One frame at a time when a frame holds 160 samples or more, else in groups of at most
	// 1024 samples; what the file did not give stays silent (zero).
	const AudioSampleDesc &d = desc();
	Common::SeekableReadStream *fd = _owner->_fd;
	const uint32 f = d._samplesPerFrame, b = d._bytesPerFrame, size = _tables.fixedSampleSize;
	uint64 left = _tables.chunkSamples[chunk];
	uint32 got = 0;
	while (left > 0 && got < have) {
		uint64 k, bytes;
		if (f >= 160) {
			// The last frame may hold fewer samples but still takes its full bytes, matching the
			// rounding up in frameWiseChunkBytes.
			k = left < f ? left : f;
			bytes = b;
		} else if (f >= 2) {
			// The group is a multiple of the frame (1020 samples for frames of 6), so only the
			// last group can lose a partial frame and the total matches frameWiseChunkBytes.
			const uint64 group = 1024 - 1024 % f;
			k = left < group ? left : group;
			bytes = (k / f) * b;
		} else {
			k = left < 1024 ? left : 1024;
			bytes = k * size;
		}
		// Lowered before the test for zero bytes: a last group smaller than a frame would
		// otherwise keep the loop going for ever.
		left -= k;
		if (bytes == 0)
			continue;
		if (bytes > have - got)
			bytes = have - got;
		const uint32 r = fd->read(data + got, (uint32)bytes);
		got += r;
		if (r < bytes)
			break;
	}
}

Timestamp QuickTimeAudioDecoder::QuickTimeAudioTrack::currentTrackTime() const {
	const uint rate = (uint)getRate();
	if (allEditsDone())
		return getLength().convertToFramerate(rate);
	const Common::QuickTimeParser::EditListEntry &e = _track->editList[_editIndex];
	const Timestamp start = movieTime(e.timeOffset).convertToFramerate(rate);
	const Timestamp media = framesToTime(e.mediaTime < 0 ? 0 : (uint64)e.mediaTime, _track->timeScale);
	return start + _mediaPosition - media.convertToFramerate(rate);
}

// Sets the position for the edit at _editIndex, which the caller has chosen. It lands on the start
// of a chunk, usually before the wanted time; skipTo measures the rest afterwards.
void QuickTimeAudioDecoder::QuickTimeAudioTrack::enterEdit(const Timestamp &position) {
	_pendingSkip = streamTime(0);
	if (allEditsDone())
		return;
	const Common::QuickTimeParser::EditListEntry &e = _track->editList[_editIndex];
	const uint movieScale = _owner->_timeScale;

	// A negative media time marks an empty edit, which is silence. The part already gone by is
	// kept as a skip: entering an edit that starts at 2 s at 2.5 s leaves 0.5 s for fillQueue to
	// take off.
	if (e.mediaTime < 0) {
		_mediaPosition = streamTime(0);
		if (!isZero(position)) {
			const Timestamp skip = position.convertToFramerate(movieScale) - movieTime(e.timeOffset);
			if (skip > Timestamp())
				_pendingSkip = skip;
			else
				_pendingSkip = movieTime(0);
		}
		return;
	}

	if (e.mediaRate != 1)
		warning("QuickTimeAudioDecoder: Unhandled QuickTime audio rate change");

	_atEditStart = true;

	const uint trackScale = _track->timeScale;
	// Media time in track units: with scale 600, media start 1200, the edit at 2 s and a position
	// of 3.5 s, t = 1200 + 2100 - 1200 = 2100.
	int64 t = (int64)e.mediaTime + framesAt(position, trackScale) - framesAt(movieTime(e.timeOffset), trackScale);
	if (t < 0)
		t = 0;

	// The sample that plays at media time t.
	uint64 s;
	if (hasUnitDurations()) {
		s = (uint64)t;
	} else {
		const Common::Array<uint64> &times = _tables.sttsTime;
		// The entry found ends after t, while the one before ends at or before it. It therefore
		// covers some time, and its duration, the divisor below, cannot be zero.
		const uint32 lo = countAtOrBelow(times, (uint64)t);
		if (lo == times.size()) {
			s = _tables.sttsSamples.back();
		} else {
			const uint64 before = lo ? times[lo - 1] : 0;
			// With (3 samples of 100) and (2 of 50), t = 360 falls in the second entry: 3 + 60 /
			// 50 = sample 4.
			s = (lo ? _tables.sttsSamples[lo - 1] : 0) +
			    ((uint64)t - before) / (uint32)_track->timeToSample[lo].duration;
		}
	}

	// The chunk that holds it.
	const uint32 chunks = _tables.chunkFirst.size();
	uint64 chunkStart;
	if (chunks == 0 || s >= _tables.totalSamples) {
		// Past the last chunk there is nothing to read; fillQueue sees this and goes on to the
		// next edit.
		_nextChunk = chunks;
		chunkStart = _tables.totalSamples;
	} else {
		// The first chunk starts at sample 0, so at least one start is counted and the subtraction
		// cannot wrap. With starts 0, 10 and 20, sample 14 gives 2 - 1 = chunk 1.
		_nextChunk = countAtOrBelow(_tables.chunkFirst, s) - 1;
		chunkStart = _tables.chunkFirst[_nextChunk];
	}

	_mediaPosition = hasUnitDurations() ? streamTime(chunkStart) : mediaTime(getAACSampleTime(chunkStart, false));
}

void QuickTimeAudioDecoder::QuickTimeAudioTrack::startEdit(const Timestamp &position) {
	// Goes first: it clears the old skip and sets the media position against which skipTo
	// measures.
	enterEdit(position);
	skipTo(position);
}

void QuickTimeAudioDecoder::QuickTimeAudioTrack::skipTo(const Timestamp &position) {
	// Inside an empty edit enterEdit has already shortened the silence.
	if (allEditsDone() || editIsEmpty())
		return;
	const Timestamp at = position.convertToFramerate((uint)getRate());
	const Timestamp current = currentTrackTime();
	// When rounding puts the chunk at or after the target, nothing is skipped.
	if (at > current)
		_pendingSkip = at - current;
}

void QuickTimeAudioDecoder::QuickTimeAudioTrack::findEditAt(const Timestamp &position) {
	_editIndex = 0;
	const Common::Array<Common::QuickTimeParser::EditListEntry> &edits = _track->editList;
	// Stops at the last edit that starts at or before the position. Adding to the index, not
	// subtracting from the size, keeps an empty list from wrapping.
	while (_editIndex + 1 < edits.size() && position >= movieTime(edits[_editIndex + 1].timeOffset))
		++_editIndex;
	enterEdit(position);
}

// Takes over the stream. The queue has one fixed channel layout, so a stereo chunk is reduced to
// one channel for a mono track.
void QuickTimeAudioDecoder::QuickTimeAudioTrack::queueChunkStream(AudioStream *stream, const Timestamp &length) {
	if (stream->isStereo() && !isStereo())
		stream = new ForcedMonoAudioStream(stream, DisposeAfterUse::YES);
	_queue->queueAudioStream(stream, DisposeAfterUse::YES);
	// Counts the length the tables promise, not what the stream will really give; readBuffer
	// corrects the difference once the queue has run out.
	const int64 frames = framesAt(length, (uint)getRate());
	if (frames > 0)
		_framesQueued = (uint64)_framesQueued + frames > 0xFFFFFFFFu ? 0xFFFFFFFFu : _framesQueued + (uint32)frames;
}

void QuickTimeAudioDecoder::QuickTimeAudioTrack::discardFrom(const Timestamp &length, AudioStream *stream) {
	const int64 frames = framesAt(length, (uint)getRate());
	if (frames <= 0)
		return;
	const int channels = isStereo() ? 2 : 1;
	int16 scratch[1024];
	// Counted in single samples, so a stereo frame is two.
	uint64 left = (uint64)frames * channels;
	uint64 dropped = 0;
	while (left > 0) {
		const int want = left < 1024 ? (int)left : 1024;
		const int r = stream->readBuffer(scratch, want);
		if (r <= 0)
			break;
		dropped += (uint64)r;
		left -= (uint64)r;
	}
	if (stream == _queue) {
		const uint64 f = dropped / channels;
		_framesQueued = f >= _framesQueued ? 0 : _framesQueued - (uint32)f;
	}
}

// Queues sound until the given length is waiting or the edits are done. With a zero length the
// loop body runs once, and that step may queue nothing at all, so callers have to be ready to ask
// again.
void QuickTimeAudioDecoder::QuickTimeAudioTrack::fillQueue(const Timestamp &length) {
	const uint rate = (uint)getRate();
	if (allEditsDone())
		return;
	if (!isZero(length) && streamTime(_framesQueued) >= length)
		return;

	do {
		const Common::QuickTimeParser::EditListEntry &e = _track->editList[_editIndex];
		// Added in 64 bits, since the offset and the duration together can pass 32.
		const Timestamp editEnd = movieTime((uint64)e.timeOffset + e.trackDuration);

		if (e.mediaTime < 0) {
			Timestamp d = movieTime(e.trackDuration);
			if (!isZero(_pendingSkip)) {
				d = d - _pendingSkip;
				_pendingSkip = streamTime(0);
			}
			if (d > Timestamp()) {
				AudioStream *silence =
				    makeLimitingAudioStream(makeSilentAudioStream((int)rate, isStereo()), d, DisposeAfterUse::YES);
				queueChunkStream(silence, d);
			}
			// The index moves first because startEdit works on the edit it points at. Each edit is
			// entered at the end of the one before.
			++_editIndex;
			startEdit(editEnd);
		} else if (_nextChunk >= _tables.chunkSamples.size()) {
			// The media ended before the edit did (or a skip dropped its last chunks).
			++_editIndex;
			startEdit(editEnd);
		} else {
			AudioStream *stream = readAudioChunk(_nextChunk);
			// Must be asked before the chunk number and the edit-start flag change in the next two
			// lines.
			Timestamp chunkLength = chunkDuration(_nextChunk, _atEditStart);
			++_nextChunk;
			_atEditStart = false;

			bool dropped = false;
			if (!isZero(_pendingSkip)) {
				// A skip longer than the chunk uses it up whole and carries over: with chunks of 1
				// s, a skip of 1.5 s drops the first chunk and the first half of the second.
				if (_pendingSkip > chunkLength) {
					_mediaPosition = _mediaPosition + chunkLength;
					_pendingSkip = _pendingSkip - chunkLength;
					delete stream;
					dropped = true;
				} else {
					if (stream)
						discardFrom(_pendingSkip, stream);
					_mediaPosition = _mediaPosition + _pendingSkip;
					chunkLength = chunkLength - _pendingSkip;
					_pendingSkip = streamTime(0);
				}
			}

			if (!dropped) {
				const Timestamp end = editEnd.convertToFramerate(rate);
				// The edit ends in this chunk, or no chunk follows. With an edit end at 10 s, a
				// chunk from 9.2 to 10.4 s is limited to 0.8 s.
				if (currentTrackTime() + chunkLength >= end || _nextChunk >= _tables.chunkSamples.size()) {
					chunkLength = end - currentTrackTime();
					if (chunkLength < Timestamp())
						chunkLength = streamTime(0);
					if (stream)
						stream = makeLimitingAudioStream(stream, chunkLength, DisposeAfterUse::YES);
					// The length is settled by now: startEdit overwrites the media position and
					// the skip for the next edit, while this chunk is still to be queued below.
					++_editIndex;
					startEdit(editEnd);
				} else {
					_mediaPosition = _mediaPosition + chunkLength;
				}
				if (stream)
					queueChunkStream(stream, chunkLength);
			}
		}
	} while (!allEditsDone() && streamTime(_framesQueued) < length);
}

int QuickTimeAudioDecoder::QuickTimeAudioTrack::readBuffer(int16 *buffer, const int numSamples) {
	const int read = _queue->readBuffer(buffer, numSamples);
	// A negative result counts as nothing read. The count is in frames, hence the division for
	// stereo.
	const uint32 frames = (uint32)(read > 0 ? read : 0) / (isStereo() ? 2 : 1);
	_framesQueued = frames >= _framesQueued ? 0 : _framesQueued - frames;
	// A chunk can give less than the tables counted for it (a file cut short): what is
	// missing will not come, and the next chunk must be read.
	if (_queue->endOfData())
		_framesQueued = 0;
	return read;
}

bool QuickTimeAudioDecoder::QuickTimeAudioTrack::seek(const Timestamp &where) {
	// The old queue holds sound from before the jump, so it is replaced and its frame count starts
	// again from zero.
	delete _queue;
	const AudioSampleDesc &d = desc();
	_queue = makeQueuingAudioStream((int)d._rate, d._channels == 2);
	_framesQueued = 0;

	if (where >= getLength()) {
		// With no edit left and an empty queue, the track is at its end.
		_editIndex = _track->editList.size();
		return true;
	}

	// Also enters the edit, which places the track at the start of the target's chunk.
	findEditAt(where);
	// The front of the chunk before the target is dropped as the chunk is queued.
	skipTo(where);
	fillQueue(Timestamp());
	return true;
}

// ---- The forced mono stream ----

ForcedMonoAudioStream::~ForcedMonoAudioStream() {
	if (_disposeParent == DisposeAfterUse::YES)
		delete _parent;
}

// Keeps the left sample of each stereo frame and drops the right one; a parent that is mono
// already is passed straight through.
int ForcedMonoAudioStream::readBuffer(int16 *buffer, const int numSamples) {
	if (!_parent->isStereo())
		return _parent->readBuffer(buffer, numSamples);
	int16 frames[2 * 256];
	int out = 0;
	while (out < numSamples && !_parent->endOfData()) {
		const int want = numSamples - out < 256 ? numSamples - out : 256;
		const int got = _parent->readBuffer(frames, 2 * want);
		// Half a frame is not a sample of the left channel yet.
		for (int i = 0; i + 1 < got; i += 2)
			buffer[out++] = frames[i];
		// A short read ends the call, not the stream: the next call asks the parent again.
		if (got < 2 * want)
			break;
	}
	return out;
}

// ---- The stream of the first track ----

namespace {

// Is the decoder and the stream in one object, so the movie lives as long as the sound. The
// methods use track 0 without a test; an object with an empty track list must not leave the makers
// below.
class QuickTimeAudioStream : public SeekableAudioStream, public QuickTimeAudioDecoder {
public:
	int readBuffer(int16 *buffer, const int numSamples) override {
		QuickTimeAudioTrack *track = _audioTrackList[0];
		int count = 0;
		while (count < numSamples && !endOfData()) {
			// One step of filling may yield no sound (a dropped or unreadable chunk). The read
			// then gives nothing with nothing counted, and the loop comes back here for the next
			// step.
			if (track->framesQueued() == 0)
				track->fillQueue(Timestamp());
			const int r = track->readBuffer(buffer + count, numSamples - count);
			if (r > 0)
				count += r;
			else if (track->framesQueued() > 0)
				break; // nothing came though something was counted: never spin
		}
		return count;
	}
	bool isStereo() const override { return _audioTrackList[0]->isStereo(); }
	int getRate() const override { return _audioTrackList[0]->getRate(); }
	bool endOfData() const override { return _audioTrackList[0]->endOfData(); }
	bool seek(const Timestamp &where) override { return _audioTrackList[0]->seek(where); }
	Timestamp getLength() const override { return _audioTrackList[0]->getLength(); }
};

} // namespace

// Null when the movie does not parse or when none of its audio tracks was kept.
SeekableAudioStream *makeQuickTimeStream(const Common::Path &filename) {
	QuickTimeAudioStream *s = new QuickTimeAudioStream();
	if (!s->openFile(filename) || s->audioTracks().empty()) {
		delete s;
		return nullptr;
	}
	return s;
}

SeekableAudioStream *makeQuickTimeStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeAfterUse) {
	QuickTimeAudioStream *s = new QuickTimeAudioStream();
	// A stream that opens can still have no playable track, so both tests are needed.
	if (!s->openStream(stream, disposeAfterUse) || s->audioTracks().empty()) {
		delete s;
		return nullptr;
	}
	return s;
}

} // namespace Audio
