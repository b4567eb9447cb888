#ifndef AUDIO_DECODERS_QUICKTIME_INTERN_H
#define AUDIO_DECODERS_QUICKTIME_INTERN_H

// The classes behind makeQuickTimeStream: a container parser that also builds the sound
// tracks, and each track as a stream that reads its chunks on demand and follows its edits.

#include "audio/audiostream.h"
#include "common/array.h"
#include "common/formats/quicktime.h"
#include "common/types.h"

namespace Audio {

class QuickTimeAudioDecoder : public Common::QuickTimeParser {
public:
	QuickTimeAudioDecoder();
	~QuickTimeAudioDecoder() override;

	// Parse, then build the sound tracks; the parse result.
	bool openFile(const Common::Path &filename);
	bool openStream(Common::SeekableReadStream *stream, DisposeAfterUse::Flag disposeFileHandle);
	void loadAudioTracks();

	class AudioSampleDesc : public Common::QuickTimeParser::SampleDesc {
	public:
		AudioSampleDesc(Common::QuickTimeParser::Track *parentTrack, uint32 codecTag);

		// Whether the codec is one this decoder plays; warns otherwise.
		bool isSupported() const;
		// The stream of one chunk, owning the chunk's bytes; null for a null stream.
		AudioStream *createStream(Common::SeekableReadStream *stream) const;

		uint16 _bitsPerSample;
		uint16 _channels;
		uint32 _rate;
		uint32 _samplesPerFrame; // 0 when the description does not say
		uint32 _bytesPerFrame;   // 0 when the description does not say
	};

	// The counts and sums of one track's tables, worked out once when the track is built, so
	// that nothing on the audio thread walks a whole table.
	struct TrackTables {
		Common::Array<uint32> chunkSamples; // samples of each chunk
		Common::Array<uint64> chunkFirst;   // the first sample of each chunk
		uint64 totalSamples = 0;
		Common::Array<uint64> sttsSamples; // samples up to the end of each time-to-sample entry
		Common::Array<uint64> sttsTime;    // media time up to the end of each entry
		uint32 fixedSampleSize = 0;        // as the track reads it
	};

	class QuickTimeAudioTrack : public SeekableAudioStream {
	public:
		// The tables must have passed checkTables for the track.
		QuickTimeAudioTrack(QuickTimeAudioDecoder *decoder, Common::QuickTimeParser::Track *parentTrack,
		                    TrackTables &&tables);
		~QuickTimeAudioTrack() override;

		int readBuffer(int16 *buffer, const int numSamples) override;
		bool isStereo() const override { return _queue->isStereo(); }
		int getRate() const override { return _queue->getRate(); }
		bool endOfData() const override;
		bool seek(const Timestamp &where) override;
		Timestamp getLength() const override;

		// Queues chunks and empty edits until the queued frames reach the length; a zero
		// length queues one.
		void fillQueue(const Timestamp &length);
		void fillQueueToEnd() { fillQueue(getLength()); }
		bool allEditsDone() const { return _editIndex >= _track->editList.size(); }
		uint32 framesQueued() const { return _framesQueued; }

		uint32 chunkSampleCount(uint32 chunk) const { return _tables.chunkSamples[chunk]; }
		bool hasUnitDurations() const;
		// The media time of that many samples from the start of the track.
		uint64 getAACSampleTime(uint64 count, bool atEditStart) const;
		Timestamp chunkDuration(uint32 chunk, bool atEditStart) const;
		// The decoded stream of the chunk (null when the file holds nothing of it).
		AudioStream *readAudioChunk(uint32 chunk);
		// The track time of _mediaPosition, at the stream rate.
		Timestamp currentTrackTime() const;

	private:
		const AudioSampleDesc &desc() const { return *(const AudioSampleDesc *)_track->sampleDescs[0]; }
		// The first bytes of a chunk of unit durations, read by frames as the format lays them.
		void readByFrames(uint32 chunk, byte *data, uint32 have);
		Timestamp streamTime(uint64 frames) const;
		// A time in the track's own units, as a stream time.
		Timestamp mediaTime(uint64 units) const;
		Timestamp movieTime(uint64 units) const;
		bool editIsEmpty() const { return _track->editList[_editIndex].mediaTime < 0; }
		void enterEdit(const Timestamp &position);
		// enterEdit, then the front of the edit's first chunk that lies before the position
		// is to be dropped.
		void startEdit(const Timestamp &position);
		// Inside media: what lies before the position in the chunk found is to be dropped.
		void skipTo(const Timestamp &position);
		void findEditAt(const Timestamp &position);
		void queueChunkStream(AudioStream *stream, const Timestamp &length);
		void discardFrom(const Timestamp &length, AudioStream *stream);
		bool isZero(const Timestamp &ts) const { return Timestamp::cmp(ts, Timestamp()) == 0; }

		QuickTimeAudioDecoder *_owner;
		Common::QuickTimeParser::Track *_track;
		QueuingAudioStream *_queue;
		uint32 _nextChunk;
		Timestamp _mediaPosition;
		Timestamp _pendingSkip; // at the movie time scale while an empty edit is current
		uint32 _editIndex;
		uint32 _framesQueued;
		bool _atEditStart;
		TrackTables _tables;
	};

	// Works out the tables of a sound track whose description passed isSupported; false, with
	// a warning, for tables that cannot be played.
	bool checkTables(const Common::QuickTimeParser::Track &track, TrackTables &tables) const;

	const Common::Array<QuickTimeAudioTrack *> &audioTracks() const { return _audioTrackList; }

	// Chunks up to this size are read into memory whole; larger ones are read from the file as
	// they play.
	static const uint32 kWholeChunkBytes = 256 * 1024;
	// Frames within a second of a time scale are counted in an int.
	static const uint32 kMaxTimeScale = 0x7FFFFFFF;

protected:
	Common::QuickTimeParser::SampleDesc *readSampleDesc(Common::QuickTimeParser::Track *track, uint32 format,
	                                                    uint32 descSize) override;

	Common::Array<QuickTimeAudioTrack *> _audioTrackList;
};

// The left channel of a stereo stream as a mono stream.
class ForcedMonoAudioStream : public AudioStream {
public:
	ForcedMonoAudioStream(AudioStream *parentStream, DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES)
	    : _parent(parentStream), _disposeParent(disposeAfterUse) {}
	~ForcedMonoAudioStream() override;

	int readBuffer(int16 *buffer, const int numSamples) override;
	bool isStereo() const override { return false; }
	int getRate() const override { return _parent->getRate(); }
	bool endOfData() const override { return _parent->endOfData(); }

private:
	AudioStream *_parent;
	DisposeAfterUse::Flag _disposeParent;
};

// The frame-wise byte count of a chunk of unit-duration samples: what the reads of
// readAudioChunk add up to for that many samples.
uint64 frameWiseChunkBytes(uint64 samples, uint32 samplesPerFrame, uint32 bytesPerFrame, uint32 sampleSize);

// The per-chunk sample counts of a sample-to-chunk table: for each chunk the count of the last
// entry (in table order) whose first chunk is at or below it, 0 when there is none.
void chunkSampleCounts(const Common::QuickTimeParser::Track &track, Common::Array<uint32> &counts);

} // namespace Audio

#endif
