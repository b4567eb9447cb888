#ifndef COMMON_FORMATS_QUICKTIME_H
#define COMMON_FORMATS_QUICKTIME_H

// The structure of QuickTime movies (and the MPEG-4 files built on the same atoms): the
// movie header, each track's media header, handler, sample descriptions, sample tables and
// edit list, compressed movie headers, Macintosh data references and the QuickTime VR 1.0
// extensions. No media data is read: a derived class reads and decodes the samples,
// starting from the sample descriptions it builds in readSampleDesc.

#include "common/array.h"
#include "common/path.h"
#include "common/rational.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {

class Archive;
class MacResManager;
class SeekableReadStream;

class QuickTimeParser {
public:
	QuickTimeParser();
	virtual ~QuickTimeParser();
	QuickTimeParser(const QuickTimeParser &) = delete;
	QuickTimeParser &operator=(const QuickTimeParser &) = delete;

	// A movie from a file of the archive, its header possibly in the resource fork
	// (resource moov) and its media in the data fork.
	bool parseFile(const Path &filename, Archive &archive);
	// The same through the global search path.
	bool parseFile(const Path &filename);
	// A movie from a stream, which the parser deletes in close() when disposeFileHandle is YES.
	bool parseStream(SeekableReadStream *stream, DisposeAfterUse::Flag disposeFileHandle = DisposeAfterUse::YES);
	void close();

	struct TimeToSampleEntry {
		int32 count;
		int32 duration;
	};

	struct SampleToChunkEntry {
		uint32 first; // 0-based
		uint32 count;
		uint32 id;
	};

	struct EditListEntry {
		uint32 trackDuration;
		uint32 timeOffset;
		int32 mediaTime; // -1: an empty edit
		Rational mediaRate;
	};

	struct Track;

	class SampleDesc {
	public:
		SampleDesc(Track *parentTrack, uint32 codecTag);
		virtual ~SampleDesc();
		SampleDesc(const SampleDesc &) = delete;
		SampleDesc &operator=(const SampleDesc &) = delete;

		uint32 getCodecTag() const { return _codecTag; }

		SeekableReadStream *_extraData;
		byte _objectTypeMP4;

	protected:
		Track *_parentTrack;
		uint32 _codecTag;
	};

	enum TrackKind { kTrackOther = 0, kTrackVideo = 1, kTrackAudio = 2, kTrackMidi = 3, kTrackPanorama = 4 };

	struct PanoramaNode {
		uint32 nodeID = 0;
		uint32 timestamp = 0;
	};

	struct PanoramaInformation {
		String name;
		uint32 defNodeID = 0;
		float defZoom = 0;
		Array<PanoramaNode> nodes;
	};

	struct PanoSampleHeader {
		uint32 nodeID = 0;
		float defHPan = 0, defVPan = 0, defZoom = 0;
		float minHPan = 0, minVPan = 0, maxHPan = 0, maxVPan = 0, minZoom = 0, maxZoom = 0;
		uint32 nameStrOffset = 0, commentStrOffset = 0;
	};

	struct PanoHotSpot {
		uint16 id = 0;
		uint32 type = 0;
		uint32 typeData = 0;
		float viewHPan = 0, viewVPan = 0, viewZoom = 0;
		Rect rect;
		int32 mouseOverCursorID = 0, mouseDownCursorID = 0, mouseUpCursorID = 0;
		uint32 nameStrOffset = 0, commentStrOffset = 0;
	};

	struct PanoLink {
		uint16 id = 0;
		uint16 toNodeID = 0;
		float toHPan = 0, toVPan = 0, toZoom = 0;
		uint32 nameStrOffset = 0, commentStrOffset = 0;
	};

	struct PanoNavigation {
		uint16 id = 0;
		float navgHPan = 0, navgVPan = 0, navgZoom = 0;
		Rect zoomRect;
		uint32 nameStrOffset = 0, commentStrOffset = 0;
	};

	struct PanoTrackSample {
		PanoSampleHeader hdr;
		Array<PanoHotSpot> hotSpots;
		String strTable;
		Array<PanoLink> links;
		Array<PanoNavigation> navs;

		// The length-prefixed string at an offset that counts from the strT atom's header.
		String stringAt(uint32 offset) const;
	};

	struct Track {
		Track();
		~Track();
		Track(const Track &) = delete;
		Track &operator=(const Track &) = delete;

		uint32 chunkCount;
		Array<uint32> chunkOffsets;
		uint32 timeToSampleCount;
		Array<TimeToSampleEntry> timeToSample;
		uint32 sampleToChunkCount;
		Array<SampleToChunkEntry> sampleToChunk;
		uint32 sampleSize;
		uint32 sampleCount;
		Array<uint32> sampleSizes;
		uint32 keyframeCount;
		Array<uint32> keyframes;
		uint32 timeScale;
		TrackKind codecType;
		Array<SampleDesc *> sampleDescs;
		Array<EditListEntry> editList;
		uint32 frameCount;
		uint32 duration;
		uint32 mediaDuration;
		Rational scaleFactorX;
		Rational scaleFactorY;
		String volume, filename, path, directory;
		int16 nlvlFrom, nlvlTo;
		PanoramaInformation panoInfo;
		Array<PanoTrackSample> panoSamples;
		uint16 graphicsMode;
		uint16 opcolor[3];
		uint16 soundBalance;
	};

	struct ObjectNavigation {
		uint16 columns = 1, rows = 1, loop_size = 0, frame_duration = 1, movie_type = 1, loop_ticks = 0;
		float field_of_view = 1, startHPan = 1, startVPan = 1, endHPan = 1, endVPan = 1, initialHPan = 1,
		      initialVPan = 1;
	};

	enum QtvrType { kQtvrOther = 0, kQtvrObject = 1, kQtvrPanorama = 2 };

	// Lays out the tracks once parsing is done; a second call changes nothing.
	void init();
	// Joins neighbouring edits that are both empty or both not.
	void mergeEditLists();

	static void debugPrintStringTable(int level, uint32 channel, const char *caption, const String &table);

protected:
	struct Atom {
		uint32 type;
		uint32 offset;
		uint32 size;
	};

	// Builds the description of a sample-description entry; the stream stands just after
	// its 16-byte header, descSize = the entry's size less 16. Null skips the entry.
	virtual SampleDesc *readSampleDesc(Track *track, uint32 format, uint32 descSize) = 0;

	float readFixed();
	void readMP4DescriptorHeader(byte &tag, uint32 &length);

	SeekableReadStream *_fd;
	uint32 _timeScale;
	uint32 _duration;
	Rational _scaleFactorX;
	Rational _scaleFactorY;
	Array<Track *> _tracks;
	ObjectNavigation _nav;
	QtvrType _qtvrType;
	uint16 _winX, _winY;
	Track *_panoTrack;
	DisposeAfterUse::Flag _disposeFileHandle;
	uint32 _beginOffset;
	MacResManager *_resFork;
	bool _foundMOOV;

private:
	typedef int (QuickTimeParser::*AtomHandler)(Atom atom);
	struct ParseTableEntry {
		uint32 type;
		AtomHandler func;
	};

	void initParseTable();
	bool parsePanoramaAtoms();
	bool finishParse();
	int runTopLevel(Atom atom);
	Track *lastTrack() const { return _tracks.empty() ? nullptr : _tracks.back(); }
	PanoTrackSample *lastSample() const;
	// Whether `count` entries of `entrySize` bytes fit in what is left of the atom.
	bool countFits(const Atom &atom, int64 start, uint64 count, uint32 entrySize, const char *what) const;
	enum TableHead { kSampleTableHead, kPanoRecordsHead };
	bool readTableHead(const Atom &atom, TableHead head, uint32 entrySize, const char *what, uint32 &count);

	int readDefault(Atom atom);
	int readLeaf(Atom atom);
	int readMOOV(Atom atom);
	int readCMOV(Atom atom);
	int readMVHD(Atom atom);
	int readTRAK(Atom atom);
	int readTKHD(Atom atom);
	int readMDHD(Atom atom);
	int readHDLR(Atom atom);
	int readSTSD(Atom atom);
	int readSTSC(Atom atom);
	int readSTSS(Atom atom);
	int readSTSZ(Atom atom);
	int readSTTS(Atom atom);
	int readSTCO(Atom atom);
	int readVMHD(Atom atom);
	int readGMIN(Atom atom);
	int readSMHD(Atom atom);
	int readELST(Atom atom);
	int readDREF(Atom atom);
	int readWAVE(Atom atom);
	int readESDS(Atom atom);
	int readSMI(Atom atom);
	int readCTYP(Atom atom);
	int readWLOC(Atom atom);
	int readNAVG(Atom atom);
	int readPINF(Atom atom);
	int readPHDR(Atom atom);
	int readPHOT(Atom atom);
	int readSTRT(Atom atom);
	int readPLNK(Atom atom);
	int readPNAV(Atom atom);

	const ParseTableEntry *_parseTable;
	uint32 _depth;
	// Set by a container loop whose last child ran past its end.
	bool _overran;
};

} // namespace Common

#endif
