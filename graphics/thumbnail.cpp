/*
 * Converts surfaces to and from a tagged big-endian block in a stream, and can step over such a
 * block without decoding it. Reading goes through loadHeader, which sorts what it finds into
 * absent, skippable or loadable. It consumes bytes and does not rewind, so its callers note the
 * start position first. One template serves both surface classes and checks the stated sizes
 * before it allocates. Saving sends out a version 2 header and then tightly packed rows, converted
 * one at a time.
 */
#include "graphics/thumbnail.h"

#include "common/endian.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"
#include "graphics/scaler/thumbnail_intern.h"

#include <cstdlib>

namespace Graphics {

namespace {

const uint32 kTagTHMB = 0x54484D42; // "THMB"
const uint32 kTagBMHT = 0x424D4854; // "BMHT", the tag byte-swapped
// Tag, size and version: what every version has.
const uint32 kHeaderStart = 9;
// Versions 0 and 1 end after bytesPerPixel; version 2 adds the eight format bytes.
const uint32 kHeaderSizeV1 = 14;
const uint32 kHeaderSizeV2 = 22;

// Moves past a block whose size fits the stream; else back to its start.
bool seekPastBlock(Common::SeekableReadStream &in, int64 start, uint32 size) {
	// A size below 9 would end inside the header just read. The sum is made in 64 bits because
	// start plus a size near 4 GB would wrap in 32.
	if (size >= kHeaderStart && start + (int64)size <= in.size())
		return in.seek(start + size);
	in.seek(start);
	return false;
}

// The losses and shifts of a version 2 block are raw stream bytes. A loss of 8 leaves nothing of
// an 8-bit channel, and shifting a 32-bit value by 32 or more is undefined, so larger numbers are
// refused.
bool isUsableFormat(const PixelFormat &f) {
	return f.rLoss <= 8 && f.gLoss <= 8 && f.bLoss <= 8 && f.aLoss <= 8 && f.rShift < 32 && f.gShift < 32 &&
	       f.bShift < 32 && f.aShift < 32;
}

template<class T>
bool loadThumbnailImpl(Common::SeekableReadStream &in, T *&thumbnail, bool skip) {
	if (skip) {
		thumbnail = nullptr;
		// The flag is called skip here, unlike in the header, so that this name still reaches the
		// function.
		return skipThumbnail(in);
	}

	const int64 start = in.pos();
	ThumbnailBlockHeader header;
	switch (loadHeader(in, header, true)) {
		case kThumbnailAbsent:
			in.seek(start);
			return false;
		case kThumbnailSkippable:
			// A newer or truncated block is stepped over if its size fits, so reading can go on
			// behind it; the result stays false because no picture was made.
			seekPastBlock(in, start, header.size);
			return false;
		case kThumbnailLoadable:
			break;
	}

	const uint bpp = header.format.bytesPerPixel;
	if (bpp != 2 && bpp != 4) {
		warning("trying to load thumbnail with unsupported bit depth %d", bpp);
		return false;
	}
	// The sizes are checked against the block and the stream before anything is allocated.
	const uint64 pixelBytes = (uint64)header.width * header.height * bpp;
	const uint32 headerSize = header.version >= 2 ? kHeaderSizeV2 : kHeaderSizeV1;
	// 0x7FFF is the largest int16, the type the sizes are cast to for create. A 160 x 100 picture
	// at 2 bytes has 32000 pixel bytes, so its block must state at least 32022, or 32014 before
	// version 2. Passing also keeps pixelBytes below 2^32, so the casts at the read lose nothing.
	if (header.width > 0x7FFF || header.height > 0x7FFF || !isUsableFormat(header.format) ||
	    pixelBytes + headerSize > header.size || pixelBytes > (uint64)(in.size() - in.pos())) {
		warning("thumbnail of %u x %u pixels does not fit its block of %u bytes", header.width, header.height,
		        header.size);
		return false;
	}

	// The extra byte keeps the request above zero for an empty picture, as malloc(0) may return
	// null and pass for a failure.
	byte *data = (byte *)malloc((size_t)pixelBytes + 1);
	if (!data) {
		warning("thumbnail of %u x %u pixels cannot be allocated", header.width, header.height);
		return false;
	}
	if (in.read(data, (uint32)pixelBytes) != (uint32)pixelBytes) {
		warning("thumbnail pixels cut short");
		free(data);
		return false;
	}

	T *surf = new T();
	surf->create((int16)header.width, (int16)header.height, header.format);
	const byte *src = data;
	for (int y = 0; y < header.height; y++) {
		// Source rows follow each other without gaps, but a surface row may be padded, so dst is
		// looked up afresh for each row.
		byte *dst = (byte *)surf->getBasePtr(0, y);
		for (int x = 0; x < header.width; x++, src += bpp, dst += bpp) {
			if (bpp == 2)
				WRITE_UINT16(dst, READ_BE_UINT16(src));
			else
				WRITE_UINT32(dst, READ_BE_UINT32(src));
		}
	}
	free(data);
	// Assigned only after everything succeeded; a failed load leaves the caller's pointer as it
	// was.
	thumbnail = surf;
	return true;
}

} // namespace

ThumbnailHeaderState loadHeader(Common::SeekableReadStream &in, ThumbnailBlockHeader &header, bool outputWarnings) {
	header = ThumbnailBlockHeader();
	// Zeroed so that a short read leaves bytes that match neither tag.
	byte tag[4] = {0, 0, 0, 0};
	in.read(tag, sizeof(tag));
	header.type = READ_BE_UINT32(tag);
	if (header.type != kTagTHMB && header.type != kTagBMHT) {
		if (outputWarnings)
			warning("couldn't find thumbnail header type");
		return kThumbnailAbsent;
	}

	header.size = in.readUint32BE();
	header.version = in.readByte();
	if (in.err() || in.eos())
		return kThumbnailAbsent;
	// The size is already in the header by now, which lets callers step over a version whose
	// remaining layout is unknown.
	if (header.version > kThumbnailVersion) {
		if (outputWarnings)
			warning("trying to load a newer thumbnail version: %d instead of %d", header.version, kThumbnailVersion);
		return kThumbnailSkippable;
	}

	header.width = in.readUint16BE();
	header.height = in.readUint16BE();
	// Older versions carry this byte too, so it must be consumed to reach the pixels, but their
	// format is RGB565 whatever it says.
	const byte bpp = in.readByte();
	if (header.version == 2) {
		PixelFormat &f = header.format;
		f.bytesPerPixel = bpp;
		f.rLoss = in.readByte();
		f.gLoss = in.readByte();
		f.bLoss = in.readByte();
		f.aLoss = in.readByte();
		f.rShift = in.readByte();
		f.gShift = in.readByte();
		f.bShift = in.readByte();
		f.aShift = in.readByte();
	} else {
		header.format = PixelFormat::createFormatRGB565();
	}
	if (in.err() || in.eos())
		return kThumbnailSkippable;
	return kThumbnailLoadable;
}

bool checkThumbnailHeader(Common::SeekableReadStream &in) {
	const int64 start = in.pos();
	ThumbnailBlockHeader header;
	const bool present = loadHeader(in, header, false) != kThumbnailAbsent;
	in.seek(start);
	return present;
}

bool skipThumbnail(Common::SeekableReadStream &in) {
	const int64 start = in.pos();
	ThumbnailBlockHeader header;
	if (loadHeader(in, header, false) == kThumbnailAbsent) {
		in.seek(start);
		return false;
	}
	return seekPastBlock(in, start, header.size);
}

bool loadThumbnail(Common::SeekableReadStream &in, Graphics::Surface *&thumbnail, bool skip) {
	return loadThumbnailImpl(in, thumbnail, skip);
}

bool loadThumbnail(Common::SeekableReadStream &in, Graphics::ManagedSurface *&thumbnail, bool skip) {
	return loadThumbnailImpl(in, thumbnail, skip);
}

bool saveThumbnail(Common::WriteStream &out, const Graphics::Surface &thumb) {
	const uint bpp = thumb.format.bytesPerPixel;
	if (bpp != 2 && bpp != 4) {
		warning("trying to save thumbnail with bpp %u", bpp);
		return false;
	}

	const int w = thumb.w, h = thumb.h;
	// The size counts the header as well: 160 x 100 at 2 bytes gives 32000 + 22 = 32022, the value
	// the bytes written are compared with at the end.
	const uint32 size = (uint32)(w * h * bpp) + kHeaderSizeV2;
	byte header[kHeaderSizeV2];
	WRITE_BE_UINT32(header, kTagTHMB);
	WRITE_BE_UINT32(header + 4, size);
	header[8] = kThumbnailVersion;
	WRITE_BE_UINT16(header + 9, (uint16)w);
	WRITE_BE_UINT16(header + 11, (uint16)h);
	header[13] = (byte)bpp;
	const PixelFormat &f = thumb.format;
	const byte formatBytes[8] = {f.rLoss, f.gLoss, f.bLoss, f.aLoss, f.rShift, f.gShift, f.bShift, f.aShift};
	for (int i = 0; i < 8; i++)
		header[14 + i] = formatBytes[i];

	uint64 written = out.write(header, sizeof(header));
	// One row in big-endian order, reused for each line; the source surface stays unchanged.
	byte *line = (byte *)malloc((size_t)w * bpp + 1);
	if (!line) {
		warning("Writing the thumbnail failed");
		return false;
	}
	for (int y = 0; y < h; y++) {
		const byte *src = (const byte *)thumb.getBasePtr(0, y);
		for (int x = 0; x < w; x++) {
			if (bpp == 2)
				WRITE_BE_UINT16(line + x * 2, READ_UINT16(src + x * 2));
			else
				WRITE_BE_UINT32(line + x * 4, READ_UINT32(src + x * 4));
		}
		written += out.write(line, (uint32)(w * bpp));
	}
	free(line);

	// A save must not be taken as written when its thumbnail was not.
	if (out.err() || written != size) {
		warning("Writing the thumbnail failed");
		return false;
	}
	return true;
}

bool createScreenThumbnail(Graphics::Surface &thumb) {
	if (thumb.getPixels())
		thumb.free();
	if (!createThumbnailFromScreen(&thumb)) {
		warning("Couldn't create thumbnail from screen, aborting thumbnail save");
		return false;
	}
	return true;
}

bool saveScreenThumbnail(Common::WriteStream &out) {
	Graphics::Surface thumb;
	if (!createThumbnailFromScreen(&thumb)) {
		warning("Couldn't create thumbnail from screen, aborting thumbnail save");
		return false;
	}
	const bool saved = saveThumbnail(out, thumb);
	// The capture belongs to this function and is freed whether or not the save worked.
	thumb.free();
	return saved;
}

} // namespace Graphics
