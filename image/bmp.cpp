/*
 * Reads a Windows bitmap by checking its headers, loading the colour table and handing the pixel
 * bytes to a codec picked by depth and compression, and writes surfaces back as uncompressed 8- or
 * 24-bit bitmaps. Loading depends on order: the stream is read forward through file header, info
 * header and colour table before the pixel data is cut out by its offset. The decoded surface
 * lives inside the codec, so the two are kept and dropped together. Writing collects errors in
 * CheckedWriter and reports them once at the end.
 */
#include "image/bmp.h"

#include "common/array.h"
#include "common/endian.h"
#include "common/substream.h"
#include "common/textconsole.h"
#include "image/codecs/codec.h"

namespace Image {

BitmapDecoder::BitmapDecoder() : _codec(nullptr), _surface(nullptr), _palette(0) {}

BitmapDecoder::~BitmapDecoder() {
	destroy();
}

void BitmapDecoder::destroy() {
	// Deleting the codec takes the pixels with it, so _surface is merely cleared. A pointer from
	// getSurface() is dead after this call, and also after another loadStream(), which starts
	// here.
	delete _codec;
	_codec = nullptr;
	_surface = nullptr;
	_palette.clear();
}

bool BitmapDecoder::loadStream(Common::SeekableReadStream &stream) {
	destroy();

	uint32 imageOffset = 0;
	if (stream.readUint16BE() == 0x424D) { // "BM"
		stream.readUint32LE();             // file size
		stream.readUint16LE();
		stream.readUint16LE();
		imageOffset = stream.readUint32LE();
	} else {
		// Without "BM" these two bytes are the low half of the info header's size, so they are
		// given back. imageOffset stays 0, which later means that the pixels follow the colour
		// table.
		stream.seek(-2, SEEK_CUR);
	}

	const uint32 infoSize = stream.readUint32LE();
	if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) {
		warning("Only Windows v1-v5 bitmaps are supported, unknown header: %d", (int)infoSize);
		return false;
	}

	const int32 width = stream.readSint32LE();
	const int32 height = stream.readSint32LE();
	if (width == 0 || height == 0)
		return false;
	if (height < 0) {
		warning("Right-side up bitmaps not supported");
		return false;
	}
	// A surface holds at most 32767 pixels a side.
	if (width < 0 || width > 32767 || height > 32767) {
		warning("BMP: unsupported image size %dx%d", (int)width, (int)height);
		return false;
	}
	if ((int64)width * height > kMaxImagePixels) {
		warning("BMP: image of %dx%d pixels is too large", (int)width, (int)height);
		return false;
	}

	stream.readUint16LE(); // planes
	const uint16 bitsPerPixel = stream.readUint16LE();
	const bool indexed = bitsPerPixel == 4 || bitsPerPixel == 8;
	if (!indexed && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) {
		warning("%dbpp bitmaps not supported", (int)bitsPerPixel);
		return false;
	}

	const uint32 compression = stream.readUint32LE();
	if (bitsPerPixel == 16 && compression != 0) {
		warning("only RGB555 raw mode supported for %dbpp bitmaps", 16);
		return false;
	}
	// The field was read low byte first; swapping puts a four-character code in reading order, and
	// turns a small number such as 1 into 0x01000000, the form createBitmapCodec() is given.
	const uint32 tag = SWAP_BYTES_32(compression);

	const uint32 imageSize = stream.readUint32LE();
	stream.readUint32LE(); // pixels per metre
	stream.readUint32LE();
	uint32 colorCount = stream.readUint32LE();
	stream.readUint32LE(); // important colours
	// The fields read so far make up 40 bytes, so a 124-byte header has 84 left to pass before the
	// colour table.
	stream.skip(infoSize - 40);

	if (indexed) {
		if (colorCount == 0)
			colorCount = bitsPerPixel == 8 ? 256 : 16;
		// The whole table is read, though pixels name only its first 256 or 16 colours; the
		// palette's count is 16 bits.
		if (colorCount > 65535) {
			warning("BMP: colour table of %u entries is larger than 65535", colorCount);
			return false;
		}
		_palette.resize(colorCount, false);
		for (uint32 i = 0; i < colorCount; ++i) {
			// An entry is stored blue, green, red and an ignored byte. One cut off by the end of
			// the stream keeps zeros for what is missing.
			byte entry[4] = {0, 0, 0, 0};
			stream.read(entry, 4);
			_palette.set(i, entry[2], entry[1], entry[0]);
		}
	}

	_codec = createBitmapCodec(tag, width, height, bitsPerPixel);
	if (!_codec)
		return false;

	if (imageOffset == 0)
		imageOffset = (uint32)stream.pos();
	const int64 streamSize = stream.size();
	if ((int64)imageOffset > streamSize) {
		warning("BMP: image data at %u lies past the end of the file (%d bytes)", imageOffset, (int)streamSize);
		destroy();
		return false;
	}
	// A size of 0 means the rest of the stream. The sum is made in 64 bits: offset 54 with size
	// 0xFFFFFFFF would wrap to 53 in 32 bits, while here it is cut to the stream's size.
	int64 end = imageSize == 0 ? streamSize : (int64)imageOffset + imageSize;
	if (end > streamSize)
		end = streamSize;

	Common::SeekableSubReadStream data(&stream, imageOffset, (uint32)end);
	_surface = _codec->decodeFrame(data);
	// The codec has said why (a run-length compression of another depth).
	if (!_surface) {
		destroy();
		return false;
	}
	return true;
}

namespace {

// Writes and remembers whether every byte went out.
class CheckedWriter {
public:
	explicit CheckedWriter(Common::WriteStream &out) : _out(out), _ok(true) {}
	// One failure sticks, so the caller can go on writing and ask ok() once.
	void bytes(const void *data, uint32 count) {
		if (count && _out.write(data, count) != count)
			_ok = false;
	}
	void u16(uint16 v) {
		byte b[2];
		WRITE_LE_UINT16(b, v);
		bytes(b, 2);
	}
	void u32(uint32 v) {
		byte b[4];
		WRITE_LE_UINT32(b, v);
		bytes(b, 4);
	}
	bool ok() const { return _ok && !_out.err(); }

private:
	Common::WriteStream &_out;
	bool _ok;
};

} // namespace

bool writeBMP(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette, uint paletteCount) {
	static const Graphics::PixelFormat kFormat24(3, 8, 8, 8, 0, 16, 8, 0, 0);
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();

	const bool paletted = input.format == clut8;
	Graphics::Surface *converted = nullptr;
	const Graphics::Surface *source = &input;
	if (!paletted && input.format != kFormat24 && input.w > 0 && input.h > 0) {
		converted = input.convertTo(kFormat24, palette, 256);
		source = converted;
	}

	const uint32 width = input.w > 0 ? (uint32)input.w : 0;
	const uint32 height = input.h > 0 ? (uint32)input.h : 0;
	const uint32 colors = paletted ? paletteCount : 0;
	const uint32 lineSize = width * (paletted ? 1 : 3);
	// Rows are filled up to a multiple of 4: 5 pixels of 24 bits take 15 bytes and 1 of padding.
	// The outer mask turns the 4 that a full row would get into 0.
	const uint32 padding = (4 - (lineSize & 3)) & 3;
	const uint32 imageSize = (lineSize + padding) * height;
	// 14 bytes of file header and 40 of info header, then the colour table: 256 colours put the
	// pixels at 1078.
	const uint32 dataOffset = 54 + 4 * colors;

	CheckedWriter w(out);
	w.bytes("BM", 2);
	w.u32(imageSize + dataOffset);
	w.u16(0);
	w.u16(0);
	w.u32(dataOffset);
	w.u32(40);
	w.u32(width);
	w.u32(height);
	w.u16(1);
	w.u16(paletted ? 8 : 24);
	w.u32(0);
	w.u32(imageSize);
	w.u32(0);
	w.u32(0);
	w.u32(colors);
	w.u32(colors);

	if (paletted) {
		Common::Array<byte> table;
		table.resize(colors * 4);
		for (uint32 i = 0; i < colors && palette; ++i) {
			table[i * 4] = palette[i * 3 + 2];
			table[i * 4 + 1] = palette[i * 3 + 1];
			table[i * 4 + 2] = palette[i * 3];
		}
		w.bytes(table.data(), colors * 4);
	}

	static const byte kZero[3] = {0, 0, 0};
	// The test comes before the decrement, so the unsigned counter ends after row 0 and a height
	// of 0 writes no rows.
	for (uint32 y = height; y-- > 0;) {
		w.bytes((const byte *)source->pixels + (ptrdiff_t)y * source->pitch, lineSize);
		w.bytes(kZero, padding);
	}

	if (converted) {
		converted->free();
		delete converted;
	}
	return w.ok();
}

bool writeBMP(Common::WriteStream &out, const Graphics::Surface &input, const Graphics::Palette &palette) {
	return writeBMP(out, input, palette.data(), palette.size());
}

} // namespace Image
