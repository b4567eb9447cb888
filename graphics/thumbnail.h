#ifndef GRAPHICS_THUMBNAIL_H
#define GRAPHICS_THUMBNAIL_H

// The thumbnail block of save files: the tag "THMB" (or "BMHT"), the block's size, a
// version, the picture's size and pixel format, then its pixels, all big-endian.

#include "common/stream.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Graphics {

class ManagedSurface;

enum { kThumbnailVersion = 2 };

struct ThumbnailBlockHeader {
	uint32 type;
	uint32 size; // the whole block, tag included
	byte version;
	uint16 width, height;
	PixelFormat format;
};

enum ThumbnailHeaderState {
	kThumbnailAbsent = 0,    // no block here
	kThumbnailSkippable = 1, // a block that cannot be loaded (newer, or cut short)
	kThumbnailLoadable = 2
};

ThumbnailHeaderState loadHeader(Common::SeekableReadStream &in, ThumbnailBlockHeader &header, bool outputWarnings);

// Whether a block starts here; the position is kept.
bool checkThumbnailHeader(Common::SeekableReadStream &in);
// Steps over one block; false, with the position kept, when none starts here or its size
// does not fit the stream.
bool skipThumbnail(Common::SeekableReadStream &in);

// Reads the block into a new surface the caller owns. With skip set, only steps over it
// (thumbnail becomes null). A missing block leaves the position where it was; sizes the
// block cannot hold are refused.
bool loadThumbnail(Common::SeekableReadStream &in, Graphics::Surface *&thumbnail, bool skipThumbnail = false);
bool loadThumbnail(Common::SeekableReadStream &in, Graphics::ManagedSurface *&thumbnail, bool skipThumbnail = false);

// Writes the block; false when the surface is neither 2 nor 4 bytes a pixel or the stream
// reports a write error.
bool saveThumbnail(Common::WriteStream &out, const Graphics::Surface &thumb);

// A thumbnail of the screen into thumb (freed first).
bool createScreenThumbnail(Graphics::Surface &thumb);
// A thumbnail of the screen, written as a block.
bool saveScreenThumbnail(Common::WriteStream &out);

} // namespace Graphics

#endif
