#ifndef ENGINES_QUARN_DETECTION_INTERNAL_H
#define ENGINES_QUARN_DETECTION_INTERNAL_H

// The adventure engine's candidate search: from a folder's files to the variants it may
// hold. Detection and engine creation both run it.

#include "common/fs.h"
#include "common/list.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/stream.h"
#include "engines/game.h"
#include "engines/quarn/detection/detection.h"

namespace Quarn {

typedef Common::List<DetectorResult> DetectorResultList;

// What one search found besides its candidates.
struct DetectionNotes {
	// Translated texts of releases known to be damaged (shown by the caller, never a dialog).
	Common::StringArray damagedReleases;
	// Why each file a release would be detected by could not be read (untranslated).
	Common::StringArray unusableFiles;
};

// The candidates of the folder's files in table order; with gameid only its pattern rows.
// The checksum table is a parameter so that tests can recognise their own fixtures.
void detectGames(const Common::FSList &fslist, DetectorResultList &results, const char *gameid, const MD5Table &table,
                 DetectionNotes *notes = nullptr);

// The candidates as the engine manager's records.
DetectedGames toDetectedGames(const DetectorResultList &results, const char *engineId);

// The first entry of the list (not its sub-folders) named so, ignoring case.
bool searchFileList(const Common::FSList &fslist, const Common::String &name, Common::FSNode &result);

Common::Language detectLanguage(const Common::FSList &fslist, byte id, const char *variant, Common::Language fallback);

Common::String makePreferredTarget(const DetectorResult &dr);
Common::String buildGuiOptions(const DetectorResult &dr);

// The name of the detection file of a pattern row.
Common::String generateFilenameForDetection(const char *pattern, FileNameMethod genMethod, Common::Platform platform);

// The names a release's Macintosh application may have beside its data, in the order tried
// (a name with spaces also with underscores for them); none for a game without one.
Common::StringArray macApplicationNames(byte id);

// Whether the node is a regular file (never a FIFO or device, which would block or feed
// endless data to a reader).
bool isPlainFile(const Common::FSNode &node);

// Whether the index reader of a variant up to version 4 takes the index file: its magic
// number, or its blocks' names and sizes, and the boot script among its scripts.
bool indexReaderTakes(const GameSettings &g, Common::SeekableReadStream &index);

// How a plain small-header room file (its "RO" block first) is drawn: from the tiles of its
// "TL" block, or from the strips of its image; unknown when it has neither.
enum RoomDrawing { kRoomUnknown, kRoomOfTiles, kRoomOfStrips };
RoomDrawing smallRoomDrawing(Common::SeekableReadStream &room);

// The colours of the image of the first room of a version-4 disk file, as the readers of its
// 16-colour and 256-colour releases tell them by its size field; unknown when it has none.
enum VersionFourImage { kImageUnknown, kImage16Colours, kImage256Colours };
VersionFourImage firstVersionFourImage(Common::SeekableReadStream &disk);

} // namespace Quarn

#endif
