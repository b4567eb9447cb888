#ifndef ENGINES_SAVE_HEADER_H
#define ENGINES_SAVE_HEADER_H

// The extended save header: a block that engines on the default save path append to a save,
// ending in a pointer back to its own start so that it is found from the end of the file.
// The functions that read and write it are MetaEngine's (engines/metaengine.h).

#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class SeekableReadStream;
class WriteStream;
} // namespace Common

namespace Graphics {
struct Surface;
} // namespace Graphics

enum { kExtendedSaveVersion = 4 };

// The block's magic, zero byte included.
extern const char kExtendedSaveMagic[6];

struct ExtendedSaveHeader {
	char id[6] = {0, 0, 0, 0, 0, 0};
	uint8 version = 0;
	Common::String saveName; // the save's date and time text, filled by the reader
	Common::String description;
	uint32 date = 0;     // day << 24 | month << 16 | year
	uint16 time = 0;     // hour << 8 | minutes
	uint32 playtime = 0; // milliseconds
	Common::SharedPtr<Graphics::Surface> thumbnail;
	bool isAutosave = false;
};

// How the header reads and writes its thumbnail block: the thumbnail block of the graphics
// library unless a test installs another.
struct SaveThumbnailCodec {
	// Reads the block at the stream's position into a new surface, or steps over it when skip
	// is set; false when no thumbnail was had (thumbnail then stays null).
	bool (*load)(Common::SeekableReadStream &in, Graphics::Surface *&thumbnail, bool skip);
	// Writes the surface as a block; false when it wrote nothing.
	bool (*save)(Common::WriteStream &out, const Graphics::Surface &thumb);
};

void setSaveThumbnailCodec(const SaveThumbnailCodec &codec);
const SaveThumbnailCodec &getSaveThumbnailCodec();
// The thumbnail block of the graphics library.
const SaveThumbnailCodec &defaultSaveThumbnailCodec();

#endif
