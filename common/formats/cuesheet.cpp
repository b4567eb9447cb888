/*
 * Parses the text of a CUE sheet into disc metadata, files and tracks, then finds tracks by number
 * or by frame. The text is handled line by line, and a context decides which method gets each
 * line: FILE leads from the top level to the files context, and TRACK leads on to the tracks
 * context. The current file and track are kept as indices, with -1 for none, so that later lines
 * reach the right entry. Unknown keywords are warned about and skipped. Times are held as frames,
 * 75 to the second.
 */
#include "common/formats/cuesheet.h"

#include "common/debug.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Common {

namespace {

// The entry with the null key ends each of these tables; lookupInTable relies on it to stop.
const CueSheet::LookupTable kFileTypes[] = {
    {"BINARY", CueSheet::kCueFileTypeBinary},     // raw sectors, little-endian audio
    {"AIFF", CueSheet::kCueFileTypeAIFF},         // Apple audio file
    {"WAVE", CueSheet::kCueFileTypeWave},         // RIFF WAVE
    {"MP3", CueSheet::kCueFileTypeMP3},           // MPEG layer 3
    {"MOTOROLA", CueSheet::kCueFileTypeMotorola}, // raw sectors, big-endian audio
    {nullptr, 0}};

// A keyword added here needs a row in the sector size table too, because addTrack looks up the
// same word in both.
const CueSheet::LookupTable kTrackTypes[] = {{"AUDIO", CueSheet::kCueTrackTypeAudio},
                                             {"CDG", CueSheet::kCueTrackTypeCDG},
                                             {"MODE1_RAW", CueSheet::kCueTrackTypeMode1_Raw},
                                             {"MODE1/2048", CueSheet::kCueTrackTypeMode1_2048},
                                             {"MODE1/2352", CueSheet::kCueTrackTypeMode1_2352},
                                             {"MODE2_RAW", CueSheet::kCueTrackTypeMode2_Raw},
                                             {"MODE2/2048", CueSheet::kCueTrackTypeMode2_2048},
                                             {"MODE2/2324", CueSheet::kCueTrackTypeMode2_2324},
                                             {"MODE2/2336", CueSheet::kCueTrackTypeMode2_2336},
                                             {"MODE2/2352", CueSheet::kCueTrackTypeMode2_2352},
                                             {"CDI/2336", CueSheet::kCueTrackTypeCDI_2336},
                                             {"CDI/2352", CueSheet::kCueTrackTypeCDI_2352},
                                             {nullptr, 0}};

// Bytes per sector, by track type.
const CueSheet::LookupTable kTrackTypesSectorSizes[] = {
    {"AUDIO", 2352},     {"CDG", 2448},        {"MODE1_RAW", 2352},  {"MODE1/2048", 2048}, {"MODE1/2352", 2352},
    {"MODE2_RAW", 2352}, {"MODE2/2048", 2048}, {"MODE2/2324", 2324}, {"MODE2/2336", 2336}, {"MODE2/2352", 2352},
    {"CDI/2336", 2336},  {"CDI/2352", 2352},   {nullptr, 0}};

// The values found here are ORed together into one set of flags per track.
const CueSheet::LookupTable kTrackFlags[] = {{"4CH", CueSheet::kCueTrackFlag4ch},   // four-channel audio
                                             {"DCP", CueSheet::kCueTrackFlagDCP},   // digital copy permitted
                                             {"PRE", CueSheet::kCueTrackFlagPre},   // pre-emphasis
                                             {"SCMS", CueSheet::kCueTrackFlagSCMS}, // serial copy management
                                             {nullptr, 0}};

const int kDefaultSectorSize = 2352;

// The next token of the line; s moves past it. A quoted token runs to the closing quote
// (or the end of the line) and loses its quotes.
String nextToken(const char *&s) {
	while (*s == ' ' || *s == '\t')
		++s;
	const char *start;
	if (*s == '"') {
		start = ++s;
		while (*s && *s != '"')
			++s;
		String token(start, s);
		// An unclosed quote leaves s on the terminating zero, so further calls return empty tokens
		// and don't run past the line.
		if (*s == '"')
			++s;
		return token;
	}
	start = s;
	while (*s && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n')
		++s;
	return String(start, s);
}

bool restIsEmpty(const char *s) {
	while (*s == ' ' || *s == '\t')
		++s;
	return *s == 0;
}

// A decimal integer of the C library's forms (sign, digits), clamped to int.
bool readInt(const char *&s, int *out) {
	char *end = nullptr;
	// strtol skips leading blanks and limits huge numbers to the range of long, which may be wider
	// than int, hence the second clamp below.
	const long value = strtol(s, &end, 10);
	// Without any digits, s and the output stay as they were.
	if (end == s)
		return false;
	s = end;
	*out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
	return true;
}

// Gives 0 when the token has no number and ignores what follows the digits, so "07x" is 7. Track
// numbers start at 1, so addTrack refuses the 0.
int readDecimal(const String &token) {
	const char *s = token.c_str();
	int value = 0;
	readInt(s, &value);
	return value;
}

// A file name that stays inside the sheet's folder: relative, no ".." component, in
// either separator style.
bool isSafeFileName(const String &name) {
	if (name.empty() || name[0] == '/' || name[0] == '\\')
		return false;
	// Refuses names with a drive letter, such as "C:track.bin".
	if (name.size() >= 2 && name[1] == ':')
		return false;
	const char *p = name.c_str();
	while (*p) {
		const char *start = p;
		while (*p && *p != '/' && *p != '\\')
			++p;
		// Only a whole component of two dots counts: "a/../b" is refused, "a..b" is accepted.
		if (p - start == 2 && start[0] == '.' && start[1] == '.')
			return false;
		if (*p)
			++p;
	}
	return true;
}

} // namespace

// The text must be zero-terminated and not null, as parse reads it at once.
CueSheet::CueSheet(const char *sheet) {
	parse(sheet);
}

// The stream stays with the caller. When its size is refused or memory runs out, an empty text is
// parsed instead, so the position state is still set up.
CueSheet::CueSheet(SeekableReadStream *stream) {
	const int64 size = stream->size();
	// The limit leaves room for the terminating zero within a signed 32-bit size.
	if (size < 0 || size > 0x7FFFFFFE) {
		warning("CueSheet: Cannot read a sheet of %lld bytes", (long long)size);
		parse("");
		return;
	}
	char *data = (char *)malloc((size_t)size + 1);
	if (!data) {
		parse("");
		return;
	}
	const uint32 got = stream->read(data, (uint32)size);
	// Terminating at the count really read makes a short read parse as a shorter sheet.
	data[got] = 0;
	parse(data);
	free(data);
}

// Cuts the text into lines and passes each one whole to the method for the current context. Those
// methods change the context for the lines after.
void CueSheet::parse(const char *sheet) {
	_lineNum = 0;
	_context = kContextTopLevel;
	_currentFile = -1;
	_currentTrack = -1;

	const char *s = sheet;
	while (*s) {
		const char *lineEnd = s;
		while (*lineEnd && *lineEnd != '\r' && *lineEnd != '\n')
			++lineEnd;
		const String line(s, lineEnd);

		s = lineEnd;
		int lineFeeds = 0;
		// Takes a whole run of line breaks at once. Counting just the line feeds makes CR LF one
		// line and still counts the blank lines swallowed here.
		while (*s == '\r' || *s == '\n') {
			if (*s == '\n')
				++lineFeeds;
			++s;
		}

		const char *p = line.c_str();
		// This token only serves to spot blank lines and comments, which start with ';' or "//".
		// The context methods split the line again from its start.
		const String first = nextToken(p);
		if (!first.empty() && first[0] != ';' && !first.hasPrefix("//")) {
			switch (_context) {
				case kContextTopLevel:
					parseHeaderContext(line.c_str());
					break;
				case kContextFiles:
					parseFilesContext(line.c_str());
					break;
				case kContextTracks:
					parseTracksContext(line.c_str());
					break;
				default:
					error("CueSheet: bad context %d at line %d", _context, _lineNum);
			}
		}
		// Added after the line is handled, so messages carry the number of the line itself,
		// counted from 0.
		_lineNum += lineFeeds;
	}
}

// Matches the exact spelling, case included, and gives -1 for an unknown key.
int CueSheet::lookupInTable(const LookupTable *table, const char *key) {
	for (; table->key; ++table)
		if (!strcmp(key, table->key))
			return table->value;
	// Sheets from other tools bring keywords of their own: skip them rather than stop.
	warning("CueSheet::lookupInTable(): Unknown lookup token %s at line %d", key, _lineNum);
	return -1;
}

// Turns minutes:seconds:frames into frames: "02:10:05" is 2 * 4500 + 10 * 75 + 5 = 9755. Parts
// that are missing count as 0 after a warning, so "01:30" is 6750.
int CueSheet::parseMSF(const char *str) {
	int values[3] = {0, 0, 0};
	int count = 0;
	const char *s = str;
	while (count < 3) {
		if (!readInt(s, &values[count]))
			break;
		++count;
		if (count < 3) {
			if (*s != ':')
				break;
			++s;
		}
	}
	if (count < 3)
		warning("Malformed MSF at line %d: %s", _lineNum, str);

	// Computed in 64 bits, since a minutes value near the int limit times 4500 would overflow int
	// before it could be clamped.
	const int64 frames = (int64)values[0] * 4500 + (int64)values[1] * 75 + values[2];
	return frames > INT_MAX ? INT_MAX : frames < INT_MIN ? INT_MIN : (int)frames;
}

// Handles the lines before the first FILE, and also a FILE line that follows tracks, which
// parseTracksContext sends here.
void CueSheet::parseHeaderContext(const char *line) {
	const char *s = line;
	const String command = nextToken(s);

	if (command == "FILE") {
		CueFile file;
		file.name = nextToken(s);
		const String type = nextToken(s);
		file.type = lookupInTable(kFileTypes, type.c_str());
		debug(5, "File: %s, type: %s (%d)", file.name.c_str(), type.c_str(), file.type);
		if (!isSafeFileName(file.name)) {
			warning("CueSheet: Ignoring file name '%s' outside the sheet's folder at line %d", file.name.c_str(),
			        _lineNum);
			// Just the name is dropped. The entry stays, so the tracks that follow still have a
			// current file and its type.
			file.name.clear();
		}
		_files.push_back(file);
		_currentFile = (int)_files.size() - 1;
		_context = kContextFiles;
		// Detaches the last track of the previous file, so that later commands can't change it.
		_currentTrack = -1;
	} else if (command == "TITLE") {
		_metadata.title = nextToken(s);
		debug(5, "Title: %s", _metadata.title.c_str());
	} else if (command == "PERFORMER") {
		_metadata.performer = nextToken(s);
		debug(5, "Performer: %s", _metadata.performer.c_str());
	} else if (command == "CATALOG") {
		_metadata.catalog = nextToken(s);
		debug(5, "Catalog: %s", _metadata.catalog.c_str());
	} else if (command == "REM") {
		const String sub = nextToken(s);
		if (sub == "DATE") {
			_metadata.date = nextToken(s);
			debug(5, "Date: %s", _metadata.date.c_str());
		} else if (sub == "GENRE") {
			_metadata.genre = nextToken(s);
			debug(5, "Genre: %s", _metadata.genre.c_str());
		} else if (sub == "COMMENT") {
			debug(5, "Skipping Comment: %s", s);
		} else {
			warning("CueSheet: Unprocessed REM subcommand %s at line %d", sub.c_str(), _lineNum);
		}
	} else {
		warning("CueSheet: Unprocessed command %s at line %d", command.c_str(), _lineNum);
	}
}

void CueSheet::parseFilesContext(const char *line) {
	const char *s = line;
	const String command = nextToken(s);

	if (command == "TRACK")
		addTrack(s);
	else
		warning("CueSheet: Unprocessed file command %s at line %d", command.c_str(), _lineNum);
}

// Expects s just behind the TRACK word. Numbers must run 1, 2, 3 without gaps, also across files,
// which is why a track's index is its number minus 1.
void CueSheet::addTrack(const char *s) {
	const int number = readDecimal(nextToken(s));
	const String type = nextToken(s);
	// Set before the number is checked, so the lines of a refused track still go to
	// parseTracksContext, which drops them.
	_context = kContextTracks;

	const int expected = (int)_tracks.size() + 1;
	// With two tracks stored, "TRACK 05" is refused and 3 is still the number expected next.
	if (number < 1 || number > kMaxTrack || number != expected) {
		warning("CueSheet: Incorrect track number. Expected %d but got %d at line %d", expected, number, _lineNum);
		// The commands that follow belong to the refused track: they must not reach another.
		_currentTrack = -1;
		return;
	}

	CueTrack track;
	track.number = number;
	track.type = lookupInTable(kTrackTypes, type.c_str());
	// The fallback for an unknown type avoids a second lookup that would fail and warn again.
	track.size = track.type == kUnknownType ? kDefaultSectorSize : lookupInTable(kTrackTypesSectorSizes, type.c_str());
	track.pregap = 0;
	track.flags = 0;
	track.fileType = kUnknownType;
	if (_currentFile >= 0) {
		track.file = _files[_currentFile].name;
		track.fileType = _files[_currentFile].type;
	}
	_tracks.push_back(track);
	_currentTrack = number - 1;
	debug(5, "Track: %d type: %s (%d)", number, type.c_str(), track.type);
}

// The pointer leads into the track array, so it must not be kept across adding a track.
CueSheet::CueTrack *CueSheet::currentTrack() {
	if (_currentTrack < 0 || _currentTrack >= (int)_tracks.size())
		return nullptr;
	return &_tracks[_currentTrack];
}

void CueSheet::parseTracksContext(const char *line) {
	const char *s = line;
	const String command = nextToken(s);

	// TRACK and FILE come before the current track is fetched, because they are valid without one.
	if (command == "TRACK") {
		addTrack(s);
		return;
	}
	if (command == "FILE") {
		parseHeaderContext(line);
		return;
	}

	CueTrack *track = currentTrack();
	// Checked ahead of the track, so an unknown command is still reported when the track was
	// refused.
	const bool known =
	    command == "TITLE" || command == "PERFORMER" || command == "INDEX" || command == "PREGAP" || command == "FLAGS";
	if (!known) {
		warning("CueSheet: Unprocessed track command %s at line %d", command.c_str(), _lineNum);
		return;
	}
	if (!track)
		return; // a refused track: its commands were warned about with it

	if (command == "TITLE") {
		track->title = nextToken(s);
		debug(5, "Track title: %s", track->title.c_str());
	} else if (command == "PERFORMER") {
		track->performer = nextToken(s);
		debug(5, "Track performer: %s", track->performer.c_str());
	} else if (command == "INDEX") {
		const String numberToken = nextToken(s);
		const char *n = numberToken.c_str();
		int index = -1;
		// The upper bound also limits how far the loop below can grow the index list.
		if (!readInt(n, &index) || index < 0 || index > kMaxIndex) {
			warning("CueSheet: Index number %s out of range at line %d", numberToken.c_str(), _lineNum);
			return;
		}
		const int frames = parseMSF(nextToken(s).c_str());
		// Fills numbers that were left out with -1. A lone "INDEX 01 00:02:00" gives the list -1,
		// 150, and the frame lookup reads that first -1 as no pregap.
		while ((int)track->indices.size() <= index)
			track->indices.push_back(-1);
		track->indices[index] = frames;
		debug(5, "Index: %d, frames: %d", index, frames);
	} else if (command == "PREGAP") {
		track->pregap = parseMSF(nextToken(s).c_str());
		debug(5, "Track pregap: %d", track->pregap);
	} else if (command == "FLAGS") {
		int flags = 0;
		while (!restIsEmpty(s)) {
			const int flag = lookupInTable(kTrackFlags, nextToken(s).c_str());
			// An unknown flag comes back as -1, which would set every bit if it were merged.
			if (flag > 0)
				flags |= flag;
		}
		track->flags = flags;
		debug(5, "Track flags: %d", track->flags);
	}
}

// A track covers its pregap, from the first index to the last, and its content, from the last
// index to the start of the next track. With indices -1, 0 for track 1 and 9000, 9150 for a final
// track 2, frame 5000 is in track 1, while 9050 and 9150 are in track 2.
CueSheet::CueTrack *CueSheet::getTrackAtFrame(int frame) {
	if (_tracks.empty())
		return nullptr;

	for (uint i = 0; i < _tracks.size(); ++i) {
		CueTrack &track = _tracks[i];
		// A track without an INDEX line has no position on the disc.
		if (track.indices.empty())
			continue;
		const int first = track.indices[0];
		const int last = track.indices.back();

		if (first >= 0 && first <= frame && frame < last) {
			debug(5, "CueSheet::getTrackAtFrame: Returning track %i (pregap)", track.number);
			return &track;
		}

		if (i + 1 < _tracks.size()) {
			const CueTrack &next = _tracks[i + 1];
			// The next track starts at its index 0, or at index 1 if it has no pregap. If neither
			// is known, -1 stays and no frame from 0 up matches.
			int nextStart = -1;
			if (!next.indices.empty()) {
				nextStart = next.indices[0];
				if (nextStart == -1 && next.indices.size() >= 2)
					nextStart = next.indices[1];
			}
			if (frame >= last && frame < nextStart) {
				debug(5, "CueSheet::getTrackAtFrame: Returning track %i (inside content)", track.number);
				return &track;
			}
		} else {
			// Nothing in the sheet marks the end of the last track, so it takes every frame from
			// its last index on.
			if (frame >= last) {
				debug(5, "CueSheet::getTrackAtFrame: Returning final track");
				return &track;
			}
			warning("CueSheet::getTrackAtFrame: Not returning a track; does the cuesheet have a gap between indices?");
			return nullptr;
		}
	}
	warning("CueSheet::getTrackAtFrame: Not returning a track; does the cuesheet have a gap between indices?");
	return nullptr;
}

// Gives null for a number the sheet lacks; otherwise the pointer leads into the sheet's own list.
CueSheet::CueTrack *CueSheet::getTrack(int tracknum) {
	for (uint i = 0; i < _tracks.size(); ++i)
		if (_tracks[i].number == tracknum)
			return &_tracks[i];
	return nullptr;
}

} // namespace Common
