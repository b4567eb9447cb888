/*
 * Walks the nested atoms of a QuickTime movie and fills in its tracks, sample tables and QTVR
 * panorama data. The parse functions set the shared stream _fd and start readDefault(), which
 * looks up each atom's type in a table and calls its handler; handlers of container atoms call
 * readDefault() again. Handlers store into the newest track, sample description or panorama
 * sample, so the parent record must exist before its child atoms are read. A negative result is a
 * failure, and a positive one ends the enclosing loops without failing. Once the movie atom has
 * been read, finishParse() reads the panorama samples, which are atoms too, and then drops tracks
 * of no known kind.
 */
#include "common/formats/quicktime.h"

#include "common/compression/deflate.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/formats/macresman.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Common {

namespace {

// Packs the characters in big-endian order to match what readUint32BE() returns: "moov" becomes
// 0x6D6F6F76. The byte casts keep characters above 127 from sign-extending into their neighbours.
constexpr uint32 tag(const char (&s)[5]) {
	return ((uint32)(byte)s[0] << 24) | ((uint32)(byte)s[1] << 16) | ((uint32)(byte)s[2] << 8) | (byte)s[3];
}

// Makes a type printable for the log; bytes outside printable ASCII become dots, so type 1 prints
// as "....".
String tagText(uint32 t) {
	char s[5];
	for (int i = 0; i < 4; ++i) {
		char c = (char)(t >> (24 - 8 * i));
		s[i] = (c >= 32 && c < 127) ? c : '.';
	}
	s[4] = 0;
	return String(s);
}

// Containers nest a handful of levels in real movies; this bounds damaged ones.
const uint32 kMaxDepth = 32;
// No zlib stream expands further than this.
const uint64 kMaxInflateRatio = 1032;

} // namespace

#define QT_DEBUG(level, ...) debugChannel(level, kDebugGlobalVideo, __VA_ARGS__)

// ---- Records ----

QuickTimeParser::SampleDesc::SampleDesc(Track *parentTrack, uint32 codecTag)
    : _extraData(nullptr), _objectTypeMP4(0), _parentTrack(parentTrack), _codecTag(codecTag) {}

QuickTimeParser::SampleDesc::~SampleDesc() {
	delete _extraData;
}

QuickTimeParser::Track::Track()
    : chunkCount(0), timeToSampleCount(0), sampleToChunkCount(0), sampleSize(0), sampleCount(0), keyframeCount(0),
      timeScale(0), codecType(kTrackOther), frameCount(0), duration(0), mediaDuration(0), scaleFactorX(1, 1),
      scaleFactorY(1, 1), nlvlFrom(-1), nlvlTo(-1), graphicsMode(0), soundBalance(0) {
	opcolor[0] = opcolor[1] = opcolor[2] = 0;
}

QuickTimeParser::Track::~Track() {
	// Entries may be null, where a sample description could not be read; deleting null does
	// nothing.
	for (SampleDesc *d : sampleDescs)
		delete d;
}

String QuickTimeParser::PanoTrackSample::stringAt(uint32 offset) const {
	// Offsets count from the start of the string table's atom, whose 8 header bytes are not in
	// strTable. Offset 8 is therefore its first byte: with a table of 3, 'a', 'b', 'c' it gives
	// "abc". Smaller offsets, 0 among them, give an empty string.
	if (offset < 8)
		return String();
	uint32 at = offset - 8;
	if (at >= strTable.size())
		return String();
	uint32 len = (byte)strTable[at];
	// A length byte reaching past the table is cut to the bytes left after it.
	if (at + 1 + len > strTable.size())
		len = strTable.size() - at - 1;
	return String(strTable.c_str() + at + 1, len);
}

void QuickTimeParser::debugPrintStringTable(int level, uint32 channel, const char *caption, const String &table) {
	uint32 at = 0;
	for (int index = 0; at < table.size(); ++index) {
		uint32 len = (byte)table[at];
		// The cut length makes the step below land exactly on the table's end, which stops the
		// loop.
		if (at + 1 + len > table.size())
			len = table.size() - at - 1;
		debugChannel(level, channel, "%s[%d]: \"%s\"", caption, index, String(table.c_str() + at + 1, len).c_str());
		at += len + 1;
	}
}

// ---- The parser ----

QuickTimeParser::QuickTimeParser()
    : _fd(nullptr), _timeScale(1), _duration(0), _scaleFactorX(1, 1), _scaleFactorY(1, 1), _qtvrType(kQtvrOther),
      _winX(0), _winY(0), _panoTrack(nullptr), _disposeFileHandle(DisposeAfterUse::YES), _beginOffset(0),
      _resFork(new MacResManager()), _foundMOOV(false), _parseTable(nullptr), _depth(0), _overran(false) {
	initParseTable();
}

QuickTimeParser::~QuickTimeParser() {
	close();
	delete _resFork;
}

void QuickTimeParser::close() {
	for (Track *t : _tracks)
		delete t;
	_tracks.clear();
	// _panoTrack only points at one of the tracks just deleted and owns nothing. Clearing it and
	// _fd makes a second close() harmless.
	_panoTrack = nullptr;
	if (_disposeFileHandle == DisposeAfterUse::YES)
		delete _fd;
	_fd = nullptr;
}

// The zero type at the end is the sentinel that stops the search in readDefault(), so a new entry
// must go before it. The table is static because _parseTable keeps pointing at it after the
// return.
void QuickTimeParser::initParseTable() {
	static const ParseTableEntry kTable[] = {
	    {tag("dinf"), &QuickTimeParser::readDefault},
	    {tag("dref"), &QuickTimeParser::readDREF},
	    {tag("edts"), &QuickTimeParser::readDefault},
	    {tag("elst"), &QuickTimeParser::readELST},
	    {tag("hdlr"), &QuickTimeParser::readHDLR},
	    {tag("mdat"), &QuickTimeParser::readLeaf},
	    {tag("mdhd"), &QuickTimeParser::readMDHD},
	    {tag("mdia"), &QuickTimeParser::readDefault},
	    {tag("minf"), &QuickTimeParser::readDefault},
	    {tag("moov"), &QuickTimeParser::readMOOV},
	    {tag("mvhd"), &QuickTimeParser::readMVHD},
	    {tag("smhd"), &QuickTimeParser::readSMHD},
	    {tag("stbl"), &QuickTimeParser::readDefault},
	    {tag("stco"), &QuickTimeParser::readSTCO},
	    {tag("stsc"), &QuickTimeParser::readSTSC},
	    {tag("stsd"), &QuickTimeParser::readSTSD},
	    {tag("stss"), &QuickTimeParser::readSTSS},
	    {tag("stsz"), &QuickTimeParser::readSTSZ},
	    {tag("stts"), &QuickTimeParser::readSTTS},
	    {tag("tkhd"), &QuickTimeParser::readTKHD},
	    {tag("trak"), &QuickTimeParser::readTRAK},
	    {tag("udta"), &QuickTimeParser::readDefault},
	    {tag("ctyp"), &QuickTimeParser::readCTYP},
	    {tag("WLOC"), &QuickTimeParser::readWLOC},
	    {tag("NAVG"), &QuickTimeParser::readNAVG},
	    {tag("vmhd"), &QuickTimeParser::readVMHD},
	    {tag("cmov"), &QuickTimeParser::readCMOV},
	    {tag("wave"), &QuickTimeParser::readWAVE},
	    {tag("esds"), &QuickTimeParser::readESDS},
	    {tag("SMI "), &QuickTimeParser::readSMI},
	    {tag("gmhd"), &QuickTimeParser::readDefault},
	    {tag("gmin"), &QuickTimeParser::readGMIN},
	    {tag("STpn"), &QuickTimeParser::readDefault},
	    {tag("pInf"), &QuickTimeParser::readPINF},
	    {tag("stpn"), &QuickTimeParser::readDefault},
	    {tag("pHdr"), &QuickTimeParser::readPHDR},
	    {tag("pHot"), &QuickTimeParser::readPHOT},
	    {tag("strT"), &QuickTimeParser::readSTRT},
	    {tag("pLnk"), &QuickTimeParser::readPLNK},
	    {tag("pNav"), &QuickTimeParser::readPNAV},
	    {0, nullptr},
	};
	_parseTable = kTable;
}

bool QuickTimeParser::parseFile(const Path &filename, Archive &archive) {
	if (!_resFork->open(filename, archive))
		return false;
	_foundMOOV = false;
	_disposeFileHandle = DisposeAfterUse::YES;
	// The movie atom may be in the resource fork with the media in the data fork. Both are walked
	// when present: a moov found here leaves _foundMOOV set, so the data fork then needs none of
	// its own.
	if (_resFork->hasResFork()) {
		Array<uint16> ids = _resFork->listResourceIds(tag("moov"));
		if (!ids.empty()) {
			_fd = _resFork->getResource(tag("moov"), ids[0]);
			if (_fd) {
				// A made-up atom of type 0 spanning the whole resource lets readDefault() treat
				// the stream as one container.
				Atom atom = {0, 0, (uint32)_fd->size()};
				int err = runTopLevel(atom);
				delete _fd;
				_fd = nullptr;
				if (err < 0 || !_foundMOOV)
					return false;
			}
		}
	}
	// This stream stays open in _fd after the parse; finishParse() reads panorama samples from it,
	// and close() releases it.
	_fd = MacResManager::openDataFork(filename, archive);
	if (!_fd)
		return false;
	Atom atom = {0, 0, (uint32)_fd->size()};
	if (runTopLevel(atom) < 0 || !_foundMOOV)
		return false;
	return finishParse();
}

bool QuickTimeParser::parseFile(const Path &filename) {
	return parseFile(filename, SearchMan);
}

int QuickTimeParser::runTopLevel(Atom atom) {
	_depth = 0;
	return readDefault(atom);
}

bool QuickTimeParser::parseStream(SeekableReadStream *stream, DisposeAfterUse::Flag disposeFileHandle) {
	_fd = stream;
	_disposeFileHandle = disposeFileHandle;
	_foundMOOV = false;
	// The largest size stands for an unknown length: the walk ends with the data, and
	// readDefault() skips its closing seek for this value.
	Atom atom = {0, 0, 0xFFFFFFFF};
	if (runTopLevel(atom) < 0 || !_foundMOOV) {
		// With DisposeAfterUse::YES this also deletes the caller's stream, which must not be used
		// after such a failure.
		close();
		return false;
	}
	return finishParse();
}

bool QuickTimeParser::finishParse() {
	// Samples are read before init(), because their atoms go through the same handlers and can
	// still change or add tracks that init() must then check.
	if (_qtvrType == kQtvrPanorama && !parsePanoramaAtoms())
		return false;
	init();
	// Damaged movies can lose their panorama track in the clean-up (a later handler atom
	// retypes it); a panorama without one is of no use to its readers.
	if (_qtvrType == kQtvrPanorama && (!_panoTrack || _panoTrack->codecType != kTrackPanorama)) {
		warning("QuickTimeParser::parsePanoramaAtoms(): No panoramic track found");
		_panoTrack = nullptr;
		return false;
	}
	return true;
}

void QuickTimeParser::init() {
	// The index advances only for tracks that are kept, since remove_at() moves the next one into
	// the freed place.
	for (uint32 i = 0; i < _tracks.size();) {
		Track *t = _tracks[i];
		if (t->codecType == kTrackOther) {
			// Cleared before the delete, so that finishParse() does not test a dangling pointer.
			if (_panoTrack == t)
				_panoTrack = nullptr;
			delete t;
			_tracks.remove_at(i);
			continue;
		}
		// The movie's scale starts at 1 and readMVHD() replaces a 0, so the track's scale is
		// usable as a divisor afterwards.
		if (!t->timeScale)
			t->timeScale = _timeScale;
		// A track without edits gets a single one that plays it whole, from media time 0 at normal
		// rate, so the list is not empty after this.
		if (t->editList.empty()) {
			EditListEntry e;
			e.trackDuration = t->duration;
			e.timeOffset = 0;
			e.mediaTime = 0;
			e.mediaRate = Rational(1);
			t->editList.push_back(e);
		}
		++i;
	}
}

// Joins neighbouring edits of the same kind, where media time -1 marks an empty edit. Durations
// 100 and 50 (both empty), then 200 and 300 (both with media), become 150 and 500. A joined edit
// keeps the offset, media time and rate of its first part.
void QuickTimeParser::mergeEditLists() {
	for (Track *t : _tracks) {
		if (t->editList.size() < 2)
			continue;
		Array<EditListEntry> merged;
		merged.push_back(t->editList[0]);
		for (uint32 i = 1; i < t->editList.size(); ++i) {
			// Fetched anew in each round, since push_back() may move the array's contents.
			EditListEntry &last = merged.back();
			const EditListEntry &e = t->editList[i];
			if ((last.mediaTime == -1) == (e.mediaTime == -1))
				last.trackDuration += e.trackDuration;
			else
				merged.push_back(e);
		}
		t->editList = merged;
	}
}

QuickTimeParser::PanoTrackSample *QuickTimeParser::lastSample() const {
	// Null tells the panorama handlers that their atom turned up outside a sample; they then
	// return 0 and readDefault() skips the payload.
	if (!_panoTrack || _panoTrack->panoSamples.empty())
		return nullptr;
	return &_panoTrack->panoSamples.back();
}

bool QuickTimeParser::countFits(const Atom &atom, int64 start, uint64 count, uint32 entrySize, const char *what) const {
	// `start` is where the payload began, so the head already read counts as used. In a 20-byte
	// atom with 8 bytes used, three 4-byte entries fit and four do not. The count is 64 bits wide
	// so that the product cannot wrap, and testing `used` first keeps the subtraction from going
	// below zero. Callers check this before resizing an array to a count taken from the file.
	uint64 used = (uint64)(_fd->pos() - start);
	if (used <= atom.size && count * entrySize <= atom.size - used)
		return true;
	warning("QuickTimeParser: %s count %u is larger than its atom", what, (uint32)count);
	return false;
}

// The head of a counted table. A sample table's is a version-and-flags word and a 32-bit count;
// a panorama sample's record table has a reserved 16-bit word and a signed 16-bit count, none
// below 1. False, with the warning, when the entries cannot fit in what is left of the atom.
bool QuickTimeParser::readTableHead(const Atom &atom, TableHead head, uint32 entrySize, const char *what,
                                    uint32 &count) {
	const int64 start = _fd->pos();
	if (head == kSampleTableHead) {
		_fd->readUint32BE();
		count = _fd->readUint32BE();
	} else {
		_fd->readUint16BE();
		const int16 n = _fd->readSint16BE();
		// Zero and negative counts both become 0 and succeed without a size check, as no entries
		// will be read.
		count = n < 1 ? 0 : (uint32)n;
		if (!count)
			return true;
	}
	return countFits(atom, start, count, entrySize, what);
}

float QuickTimeParser::readFixed() {
	// Signed 16.16 fixed point. Only the whole part carries the sign and the fraction is added to
	// it: 0xFFFE8000 is -2 + 0.5 = -1.5.
	int16 i = _fd->readSint16BE();
	uint16 f = _fd->readUint16BE();
	return (float)i + (float)f / 65536.0f;
}

void QuickTimeParser::readMP4DescriptorHeader(byte &tagOut, uint32 &length) {
	tagOut = _fd->readByte();
	length = 0;
	// Each length byte carries seven bits, and its top bit says that another follows, up to four
	// bytes. The bytes 0x81 0x00 give (1 << 7) | 0 = 128.
	for (int i = 0; i < 4; ++i) {
		byte c = _fd->readByte();
		length = (length << 7) | (c & 0x7F);
		if (!(c & 0x80))
			break;
	}
}

// ---- The container loop ----

int QuickTimeParser::readDefault(Atom atom) {
	// Tells the calling loop whether this container's children ran past its end. Clearing it first
	// keeps the early returns below from reporting an older result.
	_overran = false;
	if (_fd->eos() || _fd->err() || _fd->pos() == _fd->size())
		return -1;
	// Checked before _depth is raised, so this return has nothing to undo. The returns inside the
	// loop must lower it themselves.
	if (_depth >= kMaxDepth) {
		warning("QuickTimeParser: atoms nested too deep");
		return -1;
	}
	++_depth;
	uint64 total = 0; // wide: a child may overrun its container
	uint32 nextOffset = atom.offset;
	int err = 0;
	// A child needs more than the 8 bytes of its header, so a remainder of 8 or less is skipped
	// after the loop. Any nonzero result from a handler also stops here, which is how a positive
	// one ends the outer loops too.
	while (total + 8 < atom.size && !_fd->eos() && _fd->pos() < _fd->size() && err == 0) {
		Atom a;
		a.size = _fd->readUint32BE();
		a.type = _fd->readUint32BE();
		total += 8;
		a.offset = nextOffset + 8;
		// Media data of size 0 runs to the end of the data. With the whole stream's size it fails
		// the end check below, or fits exactly if it starts the stream; both ways the position
		// ends up at the end.
		if (a.type == tag("mdat") && a.size == 0)
			a.size = (uint32)_fd->size();
		QT_DEBUG(1, "type: %s (%08x) sz: %x %x %x", tagText(a.type).c_str(), a.type, a.size, atom.size, (uint32)total);
		if (a.size == 1) {
			warning("64 bit extended size is not supported in QuickTime");
			_overran = false;
			--_depth;
			return -1;
		}
		if (a.size == 0) {
			a.size = (uint32)(atom.size - total);
			if (a.size <= 8)
				break;
		}
		AtomHandler handler = nullptr;
		for (const ParseTableEntry *e = _parseTable; e->type; ++e) {
			if (e->type == a.type) {
				handler = e->func;
				break;
			}
		}
		// The size includes the 8-byte header, so a smaller one is damaged. Stopping here also
		// keeps the subtraction below from wrapping to a huge size.
		if (a.size < 8)
			break;
		a.size -= 8;
		int64 here = _fd->pos();
		// A child that overruns its container is read whole (movies slightly mis-sized by
		// their writers rely on it) and ends the container's loop. One that claims more than
		// the data holds is never handed to its handler: the parse ends there, successfully.
		if ((uint64)here + a.size > (uint64)_fd->size()) {
			_fd->seek(0, SEEK_END);
			QT_DEBUG(0, ">>> Skipping junk found at the end of the QuickTime file");
			_overran = false;
			--_depth;
			return 0;
		}
		if (!handler) {
			QT_DEBUG(0, ">>> Skipped [%s] (%08x) at %d (0x%x)", tagText(a.type).c_str(), a.type, (int)here, (int)here);
			_fd->seek(a.size, SEEK_CUR);
			err = 0;
		} else {
			_overran = false;
			err = (this->*handler)(a);
			// A handler may report success after running out of data; what it stored is then
			// incomplete, so this becomes a failure.
			if (err == 0 && (_fd->eos() || _fd->err()))
				err = -1;
			// Handlers need not consume their whole payload. For one of 40 bytes at 100, a handler
			// stopping at 120 leaves 20 to skip. A negative value moves back, unless a nested
			// child caused the overrun.
			int64 left = here + a.size - _fd->pos();
			if (left < 0 && _overran) {
				// A child of this one ran past it, and was read whole: going back would read
				// those bytes again as this child's siblings (and again above: the work of
				// such nests doubles with each). Go on after it instead.
				a.size = (uint32)(_fd->pos() - here);
			} else if (left) {
				_fd->seek(left, SEEK_CUR);
			}
		}
		nextOffset = a.offset + a.size;
		total += a.size;
	}
	// Read by the enclosing loop, which then continues after the overrunning child instead of
	// seeking back.
	_overran = total > atom.size;
	--_depth;
	if (!err && total < atom.size && atom.size != 0xFFFFFFFF)
		_fd->seek((int64)(atom.size - total), SEEK_CUR);
	return err;
}

int QuickTimeParser::readLeaf(Atom) {
	// Nothing is read here; readDefault() seeks over the payload afterwards.
	return 0;
}

int QuickTimeParser::readMOOV(Atom atom) {
	if (readDefault(atom) < 0)
		return -1;
	_foundMOOV = true;
	// The positive result stops the top-level loop, so atoms after the movie atom are not visited.
	// A positive result from a child does not prevent the movie from counting as found.
	return 1;
}

int QuickTimeParser::readCMOV(Atom atom) {
	(void)atom;
	// A compressed movie: a dcom atom names the method, and a cmvd atom holds the unpacked size
	// and the zlib data. The data is inflated into memory and parsed as an ordinary movie atom,
	// with _fd pointing there meanwhile. _depth keeps counting across the switch, so compressed
	// movies nested in each other are bounded too.
	_fd->readUint32BE(); // dcom size
	if (_fd->readUint32BE() != tag("dcom"))
		return -1;
	if (_fd->readUint32BE() != tag("zlib")) {
		warning("Unknown cmov compression type");
		return -1;
	}
	uint32 cmvdSize = _fd->readUint32BE();
	if (_fd->readUint32BE() != tag("cmvd") || cmvdSize < 12)
		return -1;
	uint32 uncompressedSize = _fd->readUint32BE();
	// The cmvd size covers its own size, its type and the unpacked size, 12 bytes in all; 1012
	// leaves 1000 of compressed data.
	uint32 compressedSize = cmvdSize - 12;
	// Both sizes are tested before anything is allocated. Ten compressed bytes allow at most 11 *
	// 1032 = 11352 unpacked ones.
	int64 left = _fd->size() - _fd->pos();
	if ((int64)compressedSize > left || (uint64)uncompressedSize > ((uint64)compressedSize + 1) * kMaxInflateRatio) {
		warning("Could not uncompress cmov chunk");
		return -1;
	}
	// Both sizes come from the file: memory refused is a movie not read, not the end.
	ScopedPtr<byte, FreeDeleter<byte>> compressed((byte *)malloc(compressedSize ? compressedSize : 1));
	// At least one byte is requested, so that a null result can only mean the allocation failed.
	ScopedPtr<byte, FreeDeleter<byte>> moov((byte *)malloc(uncompressedSize ? uncompressedSize : 1));
	if (!compressed || !moov || _fd->read(compressed.get(), compressedSize) != compressedSize)
		return -1;
	uint64 dstLen = uncompressedSize;
	if (!inflateZlibBuffer(moov.get(), dstLen, compressed.get(), compressedSize) || dstLen != uncompressedSize) {
		warning("Could not uncompress cmov chunk");
		return -1;
	}
	compressed.reset();
	SeekableReadStream *saved = _fd;
	// The stream takes over the buffer through release(), and deleting the stream below frees it.
	_fd = new MemoryReadStream(moov.release(), uncompressedSize, DisposeAfterUse::YES);
	Atom inner = {tag("moov"), 0, uncompressedSize};
	int err = readMOOV(inner);
	delete _fd;
	// The outer loop works out its position from the file's stream, so that must be back before
	// this returns, whatever the result.
	_fd = saved;
	return err;
}

int QuickTimeParser::readMVHD(Atom atom) {
	(void)atom;
	byte version = _fd->readByte();
	_fd->readByte();
	_fd->readUint16BE();
	// Version 1 has 64-bit times: 16 bytes of dates are skipped, and only the low half of the
	// duration is kept.
	if (version == 1) {
		warning("QuickTime version 1");
		_fd->skip(16);
		_timeScale = _fd->readUint32BE();
		_fd->readUint32BE();
		_duration = _fd->readUint32BE();
	} else {
		_fd->skip(8);
		_timeScale = _fd->readUint32BE();
		_duration = _fd->readUint32BE();
	}
	// Tracks without a scale of their own take this one, and their readers divide by it.
	if (_timeScale == 0) {
		warning("QuickTimeParser::readMVHD(): movie time scale of 0, taking 1");
		_timeScale = 1;
	}
	QT_DEBUG(2, "  time scale = %i", (int)_timeScale);
	_fd->readUint32BE(); // preferred rate
	_fd->readUint16BE(); // preferred volume
	_fd->skip(10);
	// `a` and `d` are the horizontal and vertical scales of the matrix, with three other words
	// between them. The factors stored are their inverses: 0x20000, a scale of 2, gives 1/2.
	uint32 a = _fd->readUint32BE();
	_fd->skip(12);
	uint32 d = _fd->readUint32BE();
	_fd->skip(16);
	// A zero scale (a damaged matrix) keeps the identity.
	_scaleFactorX = a ? Rational(0x10000, (int)a) : Rational(1, 1);
	_scaleFactorY = d ? Rational(0x10000, (int)d) : Rational(1, 1);
	_scaleFactorX.debugPrint(1, kDebugGlobalVideo, "  scaleFactorX =");
	_scaleFactorY.debugPrint(1, kDebugGlobalVideo, "  scaleFactorY =");
	_fd->skip(28);
	return 0;
}

int QuickTimeParser::readTRAK(Atom atom) {
	// Added before the children are read, because their handlers find the track through
	// lastTrack().
	_tracks.push_back(new Track());
	return readDefault(atom);
}

int QuickTimeParser::readTKHD(Atom atom) {
	(void)atom;
	Track *t = lastTrack();
	if (!t)
		return 0;
	byte version = _fd->readByte();
	_fd->readByte();
	_fd->readUint16BE();
	if (version == 1) {
		// Version 1 skips two 64-bit dates, the track id, a reserved word and the high half of the
		// duration, 28 bytes. Version 0 skips 16, as its dates and duration are 32 bits wide.
		_fd->skip(28);
		t->duration = _fd->readUint32BE();
	} else {
		_fd->skip(16);
		t->duration = _fd->readUint32BE();
	}
	_fd->skip(8);
	_fd->readUint16BE(); // layer
	_fd->readUint16BE(); // alternate group
	_fd->readUint16BE(); // volume
	_fd->readUint16BE(); // reserved
	uint32 a = _fd->readUint32BE();
	_fd->skip(12);
	uint32 d = _fd->readUint32BE();
	_fd->skip(16);
	t->scaleFactorX = a ? Rational(0x10000, (int)a) : Rational(1, 1);
	t->scaleFactorY = d ? Rational(0x10000, (int)d) : Rational(1, 1);
	t->scaleFactorX.debugPrint(2, kDebugGlobalVideo, "  scaleFactorX =");
	t->scaleFactorY.debugPrint(2, kDebugGlobalVideo, "  scaleFactorY =");
	return 0;
}

int QuickTimeParser::readMDHD(Atom atom) {
	(void)atom;
	Track *t = lastTrack();
	if (!t)
		return 0;
	byte version = _fd->readByte();
	// The positive result ends every enclosing loop up to the top, yet the movie still counts as
	// found, with what has been read so far.
	if (version > 1)
		return 1;
	_fd->readByte();
	_fd->readUint16BE();
	if (version == 1) {
		_fd->skip(16);
		t->timeScale = _fd->readUint32BE();
		_fd->skip(4);
		t->mediaDuration = _fd->readUint32BE();
	} else {
		_fd->skip(8);
		t->timeScale = _fd->readUint32BE();
		t->mediaDuration = _fd->readUint32BE();
	}
	_fd->readUint16BE(); // language
	_fd->readUint16BE(); // quality
	return 0;
}

int QuickTimeParser::readHDLR(Atom atom) {
	(void)atom;
	Track *t = lastTrack();
	if (!t)
		return 0;
	_fd->readUint32BE();
	uint32 ctype = _fd->readUint32BE();
	uint32 type = _fd->readUint32BE();
	QT_DEBUG(2, "  ctype= %s (0x%08lx)", tagText(ctype).c_str(), (unsigned long)ctype);
	QT_DEBUG(2, "  stype= %s", tagText(type).c_str());
	if (ctype == tag("mhlr"))
		QT_DEBUG(0, "  MOV detected");
	else if (ctype == 0)
		QT_DEBUG(0, "  MPEG-4 detected");
	// Other types leave codecType as it was. A media information atom can carry a second handler,
	// for the data, which must not undo the kind the media handler set.
	if (type == tag("vide"))
		t->codecType = kTrackVideo;
	else if (type == tag("soun"))
		t->codecType = kTrackAudio;
	else if (type == tag("musi"))
		t->codecType = kTrackMidi;
	else if (type == tag("stpn") || type == tag("STpn"))
		t->codecType = kTrackPanorama;
	_fd->skip(12);
	return 0;
}

int QuickTimeParser::readSTSD(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	const int64 start = _fd->pos();
	uint32 entries;
	// An entry takes at least 16 bytes: size, format, six reserved bytes and the data reference
	// index. readSampleDesc() is therefore given the size less 16.
	if (!readTableHead(atom, kSampleTableHead, 16, "sample description", entries))
		return -1;
	t->sampleDescs.reserve(t->sampleDescs.size() + entries);
	for (uint32 i = 0; i < entries; ++i) {
		int64 pos = _fd->pos();
		uint32 size = _fd->readUint32BE();
		uint32 format = _fd->readUint32BE();
		if (size < 16 || (uint64)(pos - start) + size > atom.size) {
			warning("QuickTimeParser: sample description %u does not fit its atom", i);
			return -1;
		}
		_fd->skip(6);
		_fd->readUint16BE(); // data reference index
		QT_DEBUG(3, "  sampledesc %d: size=%d 4CC= %s codec_type=%d", i, size, tagText(format).c_str(),
		         (int)t->codecType);
		SampleDesc *desc = readSampleDesc(t, format, size - 16);
		// Stored even when null, so that a position in the list still matches the entry's number
		// in the file. It must also come before the nested atoms, whose handlers write to the last
		// description.
		t->sampleDescs.push_back(desc);
		if (!desc)
			_fd->seek(pos + size);
		int64 left = pos + size - _fd->pos();
		// More than a bare header is left, so the rest is read as nested atoms such as esds or
		// wave. Otherwise the seek below moves to the entry's exact end.
		if (left > 8) {
			Atom ext = {0, 0, (uint32)left};
			int err = readDefault(ext);
			if (err < 0)
				return err;
		} else if (left) {
			_fd->seek(left, SEEK_CUR);
		}
	}
	return 0;
}

int QuickTimeParser::readSTSC(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	uint32 n;
	if (!readTableHead(atom, kSampleTableHead, 12, "sample-to-chunk", n))
		return -1;
	QT_DEBUG(2, "  track[%i].stsc.entries = %i", (int)_tracks.size() - 1, (int)n);
	t->sampleToChunkCount = n;
	t->sampleToChunk.resize(n);
	for (uint32 i = 0; i < n; ++i) {
		// The file numbers chunks from 1; stored numbers start at 0, matching the indices of
		// chunkOffsets.
		t->sampleToChunk[i].first = _fd->readUint32BE() - 1;
		t->sampleToChunk[i].count = _fd->readUint32BE();
		t->sampleToChunk[i].id = _fd->readUint32BE();
	}
	return 0;
}

int QuickTimeParser::readSTSS(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	uint32 n;
	if (!readTableHead(atom, kSampleTableHead, 4, "keyframe", n))
		return -1;
	QT_DEBUG(2, "  keyframeCount = %d", (int)n);
	t->keyframeCount = n;
	t->keyframes.resize(n);
	for (uint32 i = 0; i < n; ++i) {
		// Sample numbers in the file start at 1, so keyframe 1 is stored as 0.
		t->keyframes[i] = _fd->readUint32BE() - 1;
		QT_DEBUG(3, "    keyframes[%d] = %d", (int)i, (int)t->keyframes[i]);
	}
	return 0;
}

int QuickTimeParser::readSTSZ(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	int64 start = _fd->pos();
	_fd->readUint32BE();
	t->sampleSize = _fd->readUint32BE();
	t->sampleCount = _fd->readUint32BE();
	QT_DEBUG(2, "  sampleSize = %d sampleCount = %d", (int)t->sampleSize, (int)t->sampleCount);
	// A nonzero size applies to all samples and no table follows, so sampleSizes is not filled.
	// Only with a size of 0 does the count describe entries that must fit the atom.
	if (t->sampleSize)
		return 0;
	if (!countFits(atom, start, t->sampleCount, 4, "sample size"))
		return -1;
	t->sampleSizes.resize(t->sampleCount);
	for (uint32 i = 0; i < t->sampleCount; ++i) {
		t->sampleSizes[i] = _fd->readUint32BE();
		QT_DEBUG(3, "    sampleSizes[%d] = %d", (int)i, (int)t->sampleSizes[i]);
	}
	return 0;
}

int QuickTimeParser::readSTTS(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	uint32 n;
	if (!readTableHead(atom, kSampleTableHead, 8, "time-to-sample", n))
		return -1;
	QT_DEBUG(2, "  track[%d].stts.entries = %d", (int)_tracks.size() - 1, (int)n);
	t->timeToSampleCount = n;
	t->timeToSample.resize(n);
	// Reset, so that a repeated table replaces the total instead of adding to it. Counts of 10 and
	// 5 give 15 frames.
	t->frameCount = 0;
	for (uint32 i = 0; i < n; ++i) {
		t->timeToSample[i].count = _fd->readSint32BE();
		t->timeToSample[i].duration = _fd->readSint32BE();
		QT_DEBUG(3, "    Count = %d, Duration = %d", t->timeToSample[i].count, t->timeToSample[i].duration);
		t->frameCount += (uint32)t->timeToSample[i].count;
	}
	return 0;
}

int QuickTimeParser::readSTCO(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	uint32 n;
	if (!readTableHead(atom, kSampleTableHead, 4, "chunk offset", n))
		return -1;
	t->chunkCount = n;
	t->chunkOffsets.resize(n);
	// _beginOffset is taken off the file's offsets; at its initial 0 they stay unchanged.
	for (uint32 i = 0; i < n; ++i)
		t->chunkOffsets[i] = _fd->readUint32BE() - _beginOffset;
	return 0;
}

int QuickTimeParser::readVMHD(Atom atom) {
	(void)atom;
	Track *t = lastTrack();
	if (!t)
		return 0;
	_fd->readUint32BE();
	t->graphicsMode = _fd->readUint16BE();
	byte c[6];
	// On a short read the colour keeps its previous values.
	if (_fd->read(c, 6) == 6)
		for (int i = 0; i < 3; ++i)
			t->opcolor[i] = READ_BE_UINT16(c + 2 * i);
	return 0;
}

int QuickTimeParser::readGMIN(Atom atom) {
	// This atom begins with the same fields as vmhd, so that handler reads them and leaves the
	// stream at the sound balance.
	int err = readVMHD(atom);
	Track *t = lastTrack();
	if (t) {
		t->soundBalance = _fd->readUint16BE();
		_fd->readUint16BE();
	}
	return err;
}

int QuickTimeParser::readSMHD(Atom atom) {
	(void)atom;
	Track *t = lastTrack();
	if (!t)
		return 0;
	_fd->readUint32BE();
	t->soundBalance = _fd->readUint16BE();
	_fd->readUint16BE();
	return 0;
}

int QuickTimeParser::readELST(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	uint32 n;
	if (!readTableHead(atom, kSampleTableHead, 12, "edit list", n))
		return -1;
	t->editList.resize(n);
	QT_DEBUG(2, "  Track %d edit list count: %d", (int)_tracks.size() - 1, (int)n);
	// Running start of each edit on the track's time line: durations 100, 50 and 200 give offsets
	// 0, 100 and 150.
	uint32 offset = 0;
	for (uint32 i = 0; i < n; ++i) {
		EditListEntry &e = t->editList[i];
		e.trackDuration = _fd->readUint32BE();
		e.mediaTime = _fd->readSint32BE();
		// The rate is 16.16 fixed point, so 0x10000 becomes 1.
		e.mediaRate = Rational((int)_fd->readUint32BE(), 0x10000);
		e.timeOffset = offset;
		offset += e.trackDuration;
		debugChannelNoNewline(3, kDebugGlobalVideo, "    Duration = %d (Offset = %d), Media Time = %d, ",
		                      (int)e.trackDuration, (int)e.timeOffset, (int)e.mediaTime);
		e.mediaRate.debugPrint(3, kDebugGlobalVideo, "Media Rate =");
	}
	return 0;
}

int QuickTimeParser::readDREF(Atom atom) {
	Track *t = lastTrack();
	if (!t || atom.size < 2)
		return 0;
	int64 end = _fd->pos() + atom.size;
	_fd->readUint32BE();
	uint32 entries = _fd->readUint32BE();
	for (uint32 i = 0; i < entries && _fd->pos() < end; ++i) {
		uint32 size = _fd->readUint32BE();
		// The entry's size includes the size word just read, hence the 4 taken off. An entry of 30
		// bytes at 100 has the position at 104 here and ends at 130.
		int64 entryEnd = _fd->pos() + (int64)size - 4;
		if (entryEnd > end || size < 12) {
			warning("DREF chunk overflows atom bounds");
			return 1;
		}
		uint32 type = _fd->readUint32BE();
		_fd->readUint32BE();
		if (type == tag("alis")) {
			if (size < 150) {
				_fd->seek(entryEnd);
				continue;
			}
			_fd->skip(10);
			byte len = _fd->readByte();
			// Names sit in fixed-width fields behind a length byte. Capping the length keeps the
			// skip after the name from going negative and the following fields in step.
			if (len > 27)
				len = 27;
			t->volume = _fd->readString(0, len);
			_fd->skip(27 - len);
			_fd->skip(12);
			len = _fd->readByte();
			if (len > 63)
				len = 63;
			t->filename = _fd->readString(0, len);
			_fd->skip(63 - len);
			_fd->skip(16);
			QT_DEBUG(2, "  volume: %s, filename: %s", t->volume.c_str(), t->filename.c_str());
			t->nlvlFrom = _fd->readSint16BE();
			t->nlvlTo = _fd->readSint16BE();
			_fd->skip(16);
			QT_DEBUG(2, "  nlvlFrom: %d, nlvlTo: %d", t->nlvlFrom, t->nlvlTo);
			while (_fd->pos() + 4 <= end && !_fd->eos()) {
				int16 rtype = _fd->readSint16BE();
				uint16 rlen = _fd->readUint16BE();
				// Records are padded to an even length, so a length of 5 takes 6 bytes.
				rlen = (uint16)((rlen + 1) & ~1);
				if (_fd->pos() + rlen > end)
					break;
				if (rtype == 2) {
					String p = _fd->readString(0, rlen);
					// The volume is kept apart, so it is cut from the path: "Disk:Movies:clip" on
					// volume "Disk" becomes ":Movies:clip".
					if (!t->volume.empty() && p.hasPrefix(t->volume))
						p = String(p.c_str() + t->volume.size());
					t->path = p;
					QT_DEBUG(3, "    path: %s", t->path.c_str());
				} else if (rtype == 0) {
					t->directory = _fd->readString(0, rlen);
					QT_DEBUG(3, "    directory: %s", t->directory.c_str());
				} else {
					_fd->skip(rlen);
					if (rtype == -1)
						break;
				}
			}
		} else {
			warning("Unknown DREF type %s", tagText(type).c_str());
			_fd->seek(entryEnd);
		}
	}
	_fd->seek(end);
	return 0;
}

int QuickTimeParser::readWAVE(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	// Caps a size taken from the file at 1 GiB before it is used to read a stream.
	if (atom.size > (1u << 30))
		return -1;
	if (t->sampleDescs.empty() || !t->sampleDescs.back())
		return -1;
	SampleDesc *desc = t->sampleDescs.back();
	// For this codec the whole payload is kept unparsed as extra data. For others the atom is a
	// container, in which an esds atom may set the extra data.
	if (desc->getCodecTag() == tag("QDM2")) {
		if (atom.size) {
			delete desc->_extraData;
			desc->_extraData = _fd->readStream(atom.size);
		}
	} else if (atom.size > 8) {
		return readDefault(atom);
	} else {
		_fd->skip(atom.size);
	}
	return 0;
}

int QuickTimeParser::readESDS(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	if (t->sampleDescs.empty() || !t->sampleDescs.back())
		return -1;
	SampleDesc *desc = t->sampleDescs.back();
	int64 end = _fd->pos() + atom.size;
	// MPEG-4 descriptors nested in one another: tag 3 is the stream, 4 the decoder configuration
	// and 5 the decoder's own setup data, which becomes the extra data. If tag 4 or 5 is not where
	// expected, the rest is left unread and this still succeeds.
	_fd->readUint32BE();
	byte dtag;
	uint32 len;
	readMP4DescriptorHeader(dtag, len);
	_fd->readUint16BE();
	if (dtag == 3)
		_fd->readByte();
	readMP4DescriptorHeader(dtag, len);
	if (dtag != 4)
		return 0;
	desc->_objectTypeMP4 = _fd->readByte();
	// Passes over the stream type, the buffer size and the maximum and average bit rates.
	_fd->skip(1 + 3 + 4 + 4);
	readMP4DescriptorHeader(dtag, len);
	if (dtag != 5)
		return 0;
	QT_DEBUG(2, "  MPEG-4 object type = %02x", desc->_objectTypeMP4);
	// The length comes from the file and can reach 28 bits, so it is tested against the atom's end
	// before reading.
	if (len && _fd->pos() + (int64)len <= end) {
		delete desc->_extraData;
		desc->_extraData = _fd->readStream(len);
	}
	return 0;
}

int QuickTimeParser::readSMI(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	if (t->sampleDescs.empty() || !t->sampleDescs.back())
		return -1;
	if (atom.size) {
		// A description owns a single extra stream; an earlier one is freed before it is replaced.
		delete t->sampleDescs.back()->_extraData;
		t->sampleDescs.back()->_extraData = _fd->readStream(atom.size);
	}
	return 0;
}

int QuickTimeParser::readCTYP(Atom atom) {
	(void)atom;
	uint32 ctype = _fd->readUint32BE();
	if (ctype == tag("stna")) {
		_qtvrType = kQtvrObject;
	} else if (ctype == tag("stpn") || ctype == tag("STpn")) {
		// Only this type makes finishParse() read panorama samples and insist on a panorama track.
		_qtvrType = kQtvrPanorama;
	} else if (ctype == tag("qtvr")) {
		_qtvrType = kQtvrOther;
		warning("QuickTimeParser::readCTYP(): QTVR 2.0 files are not yet supported");
	} else {
		_qtvrType = kQtvrOther;
		warning("QuickTimeParser::readCTYP(): Unknown QTVR Type ('%s')", tagText(ctype).c_str());
	}
	return 0;
}

int QuickTimeParser::readWLOC(Atom atom) {
	(void)atom;
	_winX = _fd->readUint16BE();
	_winY = _fd->readUint16BE();
	return 0;
}

int QuickTimeParser::readNAVG(Atom atom) {
	(void)atom;
	_fd->readUint16BE();
	_nav.columns = _fd->readUint16BE();
	_nav.rows = _fd->readUint16BE();
	_fd->readUint16BE();
	_nav.loop_size = _fd->readUint16BE();
	_nav.frame_duration = _fd->readUint16BE();
	_nav.movie_type = _fd->readUint16BE();
	_nav.loop_ticks = _fd->readUint16BE();
	_nav.field_of_view = readFixed();
	_nav.startHPan = readFixed();
	_nav.endHPan = readFixed();
	// The vertical limits are stored end first, unlike the horizontal ones, so the order of these
	// reads matters.
	_nav.endVPan = readFixed();
	_nav.startVPan = readFixed();
	_nav.initialHPan = readFixed();
	_nav.initialVPan = readFixed();
	_fd->readUint32BE();
	QT_DEBUG(2, "  cols: %d rows: %d loop_size: %d frame_duration: %d movie_type: %d", _nav.columns, _nav.rows,
	         _nav.loop_size, _nav.frame_duration, _nav.movie_type);
	QT_DEBUG(2, "  fov: %f hpan: [%f - %f] vpan: [%f - %f] initHpan: %f initVPan: %f", _nav.field_of_view,
	         _nav.startHPan, _nav.endHPan, _nav.startVPan, _nav.endVPan, _nav.initialHPan, _nav.initialVPan);
	return 0;
}

int QuickTimeParser::readPINF(Atom atom) {
	Track *t = lastTrack();
	if (!t)
		return 0;
	int64 start = _fd->pos();
	t->panoInfo.name = _fd->readLengthPrefixedString(true);
	// The name has a fixed 32-byte field whatever its length, so the position is set from the
	// start of the payload.
	_fd->seek(start + 32);
	t->panoInfo.defNodeID = _fd->readUint32BE();
	t->panoInfo.defZoom = readFixed();
	_fd->readUint32BE();
	_fd->readUint16BE();
	int16 n = _fd->readSint16BE();
	QT_DEBUG(2, "  name: '%s'", t->panoInfo.name.c_str());
	QT_DEBUG(2, "  defNodeId: %d defZoon: %f  entries: %d", (int)t->panoInfo.defNodeID, t->panoInfo.defZoom, n);
	if (n < 1)
		return 0;
	// The fields up to the count take 48 bytes, which countFits() includes through `start`. Two
	// nodes therefore need a payload of at least 64.
	if (!countFits(atom, start, (uint32)n, 8, "panorama node"))
		return -1;
	t->panoInfo.nodes.resize(n);
	for (int i = 0; i < n; ++i) {
		t->panoInfo.nodes[i].nodeID = _fd->readUint32BE();
		t->panoInfo.nodes[i].timestamp = _fd->readUint32BE();
		QT_DEBUG(3, "    [%d] nodeId: %d timestamp: %d", i, (int)t->panoInfo.nodes[i].nodeID,
		         (int)t->panoInfo.nodes[i].timestamp);
	}
	return 0;
}

int QuickTimeParser::readPHDR(Atom atom) {
	(void)atom;
	PanoTrackSample *s = lastSample();
	if (!s)
		return 0;
	PanoSampleHeader &h = s->hdr;
	h.nodeID = _fd->readUint32BE();
	h.defHPan = readFixed();
	h.defVPan = readFixed();
	h.defZoom = readFixed();
	h.minHPan = readFixed();
	h.minVPan = readFixed();
	h.minZoom = readFixed();
	h.maxHPan = readFixed();
	h.maxVPan = readFixed();
	h.maxZoom = readFixed();
	_fd->skip(8);
	// Only offsets are kept, since the string table is an atom of its own and may come later;
	// stringAt() turns them into text.
	h.nameStrOffset = _fd->readUint32BE();
	h.commentStrOffset = _fd->readUint32BE();
	QT_DEBUG(2, "    nodeID: %d hpan: %f [%f - %f] vpan: %f [%f - %f] zoom: %f [%f - %f]", (int)h.nodeID, h.defHPan,
	         h.minHPan, h.maxHPan, h.defVPan, h.minVPan, h.maxVPan, h.defZoom, h.minZoom, h.maxZoom);
	return 0;
}

namespace {

// Rectangles of hot spots are data, not invariants: set the fields without the checks of
// the constructor.
Rect readRect(SeekableReadStream *fd) {
	Rect r;
	r.top = fd->readSint16BE();
	r.left = fd->readSint16BE();
	r.right = fd->readSint16BE();
	r.bottom = fd->readSint16BE();
	return r;
}

} // namespace

int QuickTimeParser::readPHOT(Atom atom) {
	PanoTrackSample *s = lastSample();
	if (!s)
		return 0;
	uint32 n;
	// The 56 bytes are the sum of the reads in the loop below. Both must change together, or the
	// fit check no longer matches what is consumed.
	if (!readTableHead(atom, kPanoRecordsHead, 56, "hot spot", n))
		return -1;
	QT_DEBUG(2, "  numHotspots: %d", (int)n);
	if (!n)
		return 0;
	s->hotSpots.resize(n);
	for (uint32 i = 0; i < n; ++i) {
		PanoHotSpot &h = s->hotSpots[i];
		h.id = _fd->readUint16BE();
		_fd->readUint16BE();
		h.type = _fd->readUint32BE();
		h.typeData = _fd->readUint32BE();
		h.viewHPan = readFixed();
		h.viewVPan = readFixed();
		h.viewZoom = readFixed();
		h.rect = readRect(_fd);
		h.mouseOverCursorID = _fd->readSint32BE();
		h.mouseDownCursorID = _fd->readSint32BE();
		h.mouseUpCursorID = _fd->readSint32BE();
		_fd->readUint32BE();
		h.nameStrOffset = _fd->readUint32BE();
		h.commentStrOffset = _fd->readUint32BE();
		QT_DEBUG(3, "    [%d]: id: %d type: %s (%08x) typedata: %d", i, h.id, tagText(h.type).c_str(), h.type,
		         (int)h.typeData);
		QT_DEBUG(3, "      hpan: %f vpan: %f zoom: %f", h.viewHPan, h.viewVPan, h.viewZoom);
		QT_DEBUG(3, "      bbox: [%d, %d, %d, %d]", h.rect.top, h.rect.left, h.rect.right, h.rect.bottom);
		QT_DEBUG(3, "      curOver: %d curDown: %d curUp: %d", h.mouseOverCursorID, h.mouseDownCursorID,
		         h.mouseUpCursorID);
		QT_DEBUG(3, "      nameOffset: %d commentOffset: %d", (int)h.nameStrOffset, (int)h.commentStrOffset);
	}
	return 0;
}

int QuickTimeParser::readSTRT(Atom atom) {
	PanoTrackSample *s = lastSample();
	if (!s)
		return 0;
	s->strTable = _fd->readString(0, atom.size);
	debugPrintStringTable(2, kDebugGlobalVideo, "  ", s->strTable);
	return 0;
}

int QuickTimeParser::readPLNK(Atom atom) {
	PanoTrackSample *s = lastSample();
	if (!s)
		return 0;
	uint32 n;
	if (!readTableHead(atom, kPanoRecordsHead, 56, "link", n))
		return -1;
	QT_DEBUG(2, "  numlinks: %d", (int)n);
	if (!n)
		return 0;
	s->links.resize(n);
	for (uint32 i = 0; i < n; ++i) {
		PanoLink &l = s->links[i];
		l.id = _fd->readUint16BE();
		_fd->readUint16BE();
		// Skipped fields still count towards the 56-byte record, so the skips here keep the next
		// link aligned.
		_fd->skip(8);
		l.toNodeID = (uint16)_fd->readUint32BE();
		_fd->skip(12);
		l.toHPan = readFixed();
		l.toVPan = readFixed();
		l.toZoom = readFixed();
		_fd->skip(8);
		l.nameStrOffset = _fd->readUint32BE();
		l.commentStrOffset = _fd->readUint32BE();
		QT_DEBUG(3, "    [%d]: id: %d node: %d hpan: %f vpan: %f zoom: %f name: %d comment: %d", i, l.id, l.toNodeID,
		         l.toHPan, l.toVPan, l.toZoom, (int)l.nameStrOffset, (int)l.commentStrOffset);
	}
	return 0;
}

int QuickTimeParser::readPNAV(Atom atom) {
	PanoTrackSample *s = lastSample();
	if (!s)
		return 0;
	uint32 n;
	// A navigation record is 40 bytes, shorter than a hot spot or a link, as it has no cursors or
	// type data.
	if (!readTableHead(atom, kPanoRecordsHead, 40, "navigation", n))
		return -1;
	QT_DEBUG(2, "  numNavs: %d", (int)n);
	if (!n)
		return 0;
	s->navs.resize(n);
	for (uint32 i = 0; i < n; ++i) {
		PanoNavigation &v = s->navs[i];
		v.id = _fd->readUint16BE();
		_fd->readUint16BE();
		_fd->readUint32BE();
		v.navgHPan = readFixed();
		v.navgVPan = readFixed();
		v.navgZoom = readFixed();
		v.zoomRect = readRect(_fd);
		_fd->readUint32BE();
		v.nameStrOffset = _fd->readUint32BE();
		v.commentStrOffset = _fd->readUint32BE();
		QT_DEBUG(3, "    [%d]: id: %d hpan: %f vpan: %f zoom: %f", i, v.id, v.navgHPan, v.navgVPan, v.navgZoom);
		QT_DEBUG(3, "      rect: [%d, %d, %d, %d]", v.zoomRect.top, v.zoomRect.left, v.zoomRect.right,
		         v.zoomRect.bottom);
		QT_DEBUG(3, "      name: %d comment: %d", (int)v.nameStrOffset, (int)v.commentStrOffset);
	}
	return 0;
}

bool QuickTimeParser::parsePanoramaAtoms() {
	if (!_panoTrack) {
		for (Track *t : _tracks) {
			if (t->codecType == kTrackPanorama) {
				_panoTrack = t;
				break;
			}
		}
	}
	if (!_panoTrack) {
		warning("QuickTimeParser::parsePanoramaAtoms(): No panoramic track found");
		return false;
	}
	// One sample is read per chunk, so sizes and chunk offsets are paired by index and the shorter
	// list sets the end: three chunks with sizes 500 and 300 give two samples. A common sample
	// size supplies a single entry.
	Array<uint32> sizes;
	if (_panoTrack->sampleSize)
		sizes.push_back(_panoTrack->sampleSize);
	else
		sizes = _panoTrack->sampleSizes;
	for (uint32 i = 0; i < _panoTrack->chunkCount && i < sizes.size(); ++i) {
		// Added before its atoms are read, because the handlers write into lastSample().
		_panoTrack->panoSamples.push_back(PanoTrackSample());
		uint32 offset = _panoTrack->chunkOffsets[i];
		// A sample that runs past the data ends in junk like any atom; one that starts
		// beyond it cannot be read at all.
		if ((int64)offset >= _fd->size() || !_fd->seek(offset))
			return false;
		// The sample is wrapped as a container of type 0, so readDefault() sends its atoms to the
		// same handlers as the movie's. Nesting is counted afresh for each sample.
		Atom a = {0, offset, sizes[i]};
		_depth = 0;
		if (readDefault(a) < 0)
			return false;
	}
	return true;
}

} // namespace Common
