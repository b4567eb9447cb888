#ifndef COMMON_FORMATS_CUESHEET_H
#define COMMON_FORMATS_CUESHEET_H

// Common::CueSheet: the files, tracks and disc metadata of a CUE sheet. Positions are CD
// frames, 75 a second: MM:SS:FF is MM * 4500 + SS * 75 + FF.
//
// Track n is kept at position n - 1: tracks must be numbered 1, 2, 3 ... through the whole
// sheet (at most 99), and a track out of that order is refused with a warning. File names
// that would leave the sheet's folder (absolute, or with a ".." component) are dropped.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {

class SeekableReadStream;

class CueSheet {
public:
	enum CueFileType {
		kCueFileTypeBinary = 0,
		kCueFileTypeAIFF = 1,
		kCueFileTypeWave = 2,
		kCueFileTypeMP3 = 3,
		kCueFileTypeMotorola = 4
	};

	enum CueTrackType {
		kCueTrackTypeAudio = 0,
		kCueTrackTypeCDG = 1,
		kCueTrackTypeMode1_Raw = 2,
		kCueTrackTypeMode1_2048 = 3,
		kCueTrackTypeMode1_2352 = 4,
		kCueTrackTypeMode2_Raw = 5,
		kCueTrackTypeMode2_2048 = 6,
		kCueTrackTypeMode2_2324 = 7,
		kCueTrackTypeMode2_2336 = 8,
		kCueTrackTypeMode2_2352 = 9,
		kCueTrackTypeCDI_2336 = 10,
		kCueTrackTypeCDI_2352 = 11
	};

	enum CueTrackFlags { kCueTrackFlag4ch = 1, kCueTrackFlagDCP = 2, kCueTrackFlagPre = 4, kCueTrackFlagSCMS = 8 };

	// Unknown file or track types read as this.
	enum { kUnknownType = -1 };
	enum { kMaxTrack = 99, kMaxIndex = 99 };

	struct CueFile {
		String name;
		int32 type;
	};

	struct CueTrack {
		int32 number;
		String file;
		int32 fileType;
		int32 type;
		String title;
		String performer;
		Array<int32> indices; // start frame of INDEX i at position i; -1 where none was given
		int32 pregap;
		int32 flags;
		int32 size; // bytes per sector
	};

	struct LookupTable {
		const char *key;
		int value;
	};

	explicit CueSheet(const char *sheet);
	// Reads the whole stream; the caller keeps it.
	explicit CueSheet(SeekableReadStream *stream);

	CueTrack *getTrackAtFrame(int frame);
	CueTrack *getTrack(int tracknum);

	Array<CueFile> files() const { return _files; }
	Array<CueTrack> tracks() const { return _tracks; }

	const String &title() const { return _metadata.title; }
	const String &date() const { return _metadata.date; }
	const String &genre() const { return _metadata.genre; }
	const String &performer() const { return _metadata.performer; }
	const String &catalog() const { return _metadata.catalog; }

	// The keyword's value; an unknown one warns and answers -1.
	int lookupInTable(const LookupTable *table, const char *key);
	int parseMSF(const char *str);

private:
	enum Context { kContextTopLevel = 0, kContextFiles = 1, kContextTracks = 2 };

	void parse(const char *sheet);
	void parseHeaderContext(const char *line);
	void parseFilesContext(const char *line);
	void parseTracksContext(const char *line);
	void addTrack(const char *line);
	CueTrack *currentTrack();

	int _lineNum;
	int _context;
	int _currentFile;
	int _currentTrack;

	Array<CueFile> _files;
	Array<CueTrack> _tracks;

	struct Metadata {
		String title;
		String date;
		String genre;
		String performer;
		String catalog;
	} _metadata;
};

} // namespace Common

#endif
