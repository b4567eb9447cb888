// The bitmap opcodes of a picture: 1-bit bitmaps, pixel maps (PackBits rows), and
// compressed QuickTime images.
#include "image/pict.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "common/substream.h"
#include "common/textconsole.h"
#include "image/codecs/codec.h"

namespace Image {

namespace {

// The 3-byte format whose bytes lie in memory as red, green, blue.
const Graphics::PixelFormat kRGB24(3, 8, 8, 8, 0, 0, 8, 16, 0);

} // namespace

void PICTDecoder::on_bitsRect(Common::SeekableReadStream &stream) {
	readBitsOpcode(stream, false, false);
}

void PICTDecoder::on_bitsRgn(Common::SeekableReadStream &stream) {
	readBitsOpcode(stream, false, true);
}

void PICTDecoder::on_packBitsRect(Common::SeekableReadStream &stream) {
	readBitsOpcode(stream, true, false);
}

void PICTDecoder::on_packBitsRgn(Common::SeekableReadStream &stream) {
	readBitsOpcode(stream, true, true);
}

void PICTDecoder::on_directBitsRect(Common::SeekableReadStream &stream) {
	readDirectBitsOpcode(stream);
}

void PICTDecoder::on_compressedQuickTime(Common::SeekableReadStream &stream) {
	setQuickTimeTable();
	decodeCompressedQuickTime(stream);
}

void PICTDecoder::qt_packBitsRect(Common::SeekableReadStream &stream) {
	skipBitsOpcode(stream, true);
}

void PICTDecoder::qt_directBitsRect(Common::SeekableReadStream &stream) {
	skipBitsOpcode(stream, false);
}

void PICTDecoder::qt_compressedQuickTime(Common::SeekableReadStream &stream) {
	decodeCompressedQuickTime(stream);
}

void PICTDecoder::readBitsOpcode(Common::SeekableReadStream &stream, bool packed, bool hasRegion) {
	const uint16 rowBytes = stream.readUint16BE();
	if (rowBytes & 0x8000)
		decodeColorBits(stream, true, rowBytes & 0x7FFF, hasRegion);
	else
		decodeMonoBits(stream, rowBytes, packed, hasRegion);
}

void PICTDecoder::readDirectBitsOpcode(Common::SeekableReadStream &stream) {
	stream.readUint32BE(); // base address
	const uint16 rowBytes = stream.readUint16BE() & 0x7FFF;
	decodeColorBits(stream, false, rowBytes, false);
}

bool PICTDecoder::createFrameSurface(const Graphics::PixelFormat &format) {
	_outputSurface = new Graphics::Surface();
	_outputSurface->create(_pictureFrame.right - _pictureFrame.left, _pictureFrame.bottom - _pictureFrame.top, format);
	return true;
}

void PICTDecoder::decodeMonoBits(Common::SeekableReadStream &stream, uint16 rowBytes, bool packed, bool hasRegion) {
	if (!_outputSurface)
		createFrameSurface(Graphics::PixelFormat::createFormatCLUT8());

	Common::Rect bounds;
	bounds.top = stream.readSint16BE();
	bounds.left = stream.readSint16BE();
	bounds.bottom = stream.readSint16BE();
	bounds.right = stream.readSint16BE();
	skipBytes(stream, 8); // source rectangle
	const int16 destTop = stream.readSint16BE(), destLeft = stream.readSint16BE();
	skipBytes(stream, 4); // destination bottom and right
	skipBytes(stream, 2); // mode
	if (hasRegion && !skipRegion(stream))
		return;

	Graphics::Surface &surface = *_outputSurface;
	const int rows = bounds.bottom - bounds.top, width = bounds.right - bounds.left;
	const int left = destLeft - _pictureFrame.left, top = destTop - _pictureFrame.top;

	// Draws the 8 pixels of each byte from column x on, as far as they fall on the surface.
	auto drawBytes = [&](int y, int &x, byte value, uint32 count) {
		if (y < 0 || y >= surface.h) {
			x += 8 * count;
			return;
		}
		for (; count > 0 && x < surface.w; --count, x += 8)
			for (int bit = 0; bit < 8; ++bit)
				if (x + bit >= 0 && x + bit < surface.w)
					surface.setPixel(x + bit, y, (value >> (7 - bit)) & 1);
		x += 8 * count;
	};

	if (packed) {
		for (int row = 0; row < rows && stream.pos() < stream.size(); ++row) {
			const int y = top + row;
			int x = left;
			const uint32 length = stream.readByte();
			uint32 consumed = 0;
			while (consumed < length && stream.pos() < stream.size()) {
				const byte flag = stream.readByte();
				if (flag < 0x80) {
					for (uint32 i = 0; i <= flag; ++i)
						drawBytes(y, x, stream.readByte(), 1);
					consumed += flag + 2;
				} else {
					// 257 - flag copies; 0x80 gives 129, as in the pixel maps.
					drawBytes(y, x, stream.readByte(), (1 - flag) & 0xFF);
					consumed += 2;
				}
			}
		}
		return;
	}

	// Unpacked: one bit stream of `width` pixels a row, no padding between rows; what the
	// stream no longer holds reads as 0.
	if (width <= 0)
		return;
	// Read in pieces, never past the bitmap's own bytes.
	int64 bytesLeft = ((int64)width * (rows > 0 ? rows : 0) + 7) / 8;
	byte buffer[4096];
	uint32 have = 0, at = 0, bit = 0;
	bool exhausted = false;
	auto nextBit = [&]() -> byte {
		if (at >= have) {
			if (exhausted)
				return 0;
			const uint32 want = bytesLeft < (int64)sizeof(buffer) ? (uint32)bytesLeft : (uint32)sizeof(buffer);
			have = stream.read(buffer, want);
			bytesLeft -= have;
			at = bit = 0;
			exhausted = have < want || bytesLeft == 0;
			if (!have)
				return 0;
		}
		const byte value = (buffer[at] >> (7 - bit)) & 1;
		if (++bit == 8) {
			bit = 0;
			++at;
		}
		return value;
	};
	for (int row = 0; row < rows; ++row) {
		const int y = top + row;
		const bool onSurface = y >= 0 && y < surface.h;
		if (exhausted && at >= have) {
			// Only zeros are left: draw them where they show, and stop below the surface.
			if (y >= surface.h)
				break;
			if (onSurface)
				for (int i = MAX(0, -left); i < MIN(width, surface.w - left); ++i)
					surface.setPixel(left + i, y, 0);
			continue;
		}
		for (int i = 0; i < width; ++i) {
			const byte value = nextBit();
			if (onSurface && left + i >= 0 && left + i < surface.w)
				surface.setPixel(left + i, y, value);
		}
	}
	(void)rowBytes; // 1-bit rows are read by their width, packed or not
}

void PICTDecoder::decodeColorBits(Common::SeekableReadStream &stream, bool hasPalette, uint16 rowBytes,
                                  bool hasRegion) {
	const PixMap pixMap = readPixelMap(stream, false, false);
	if (hasPalette)
		readColorTable(stream, _colorTable);

	Common::Rect source;
	if (!readRect(stream, source, "source rectangle"))
		return;
	skipBytes(stream, 8); // destination rectangle
	skipBytes(stream, 2); // transfer mode
	if (hasRegion && !skipRegion(stream))
		return;

	const int pixelSize = pixMap.pixelSize;
	if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8 && pixelSize != 16 && pixelSize != 32) {
		refuse(Common::String::format("Unsupported PICT pixel size %d", pixelSize).c_str());
		return;
	}
	int bytesPerPixel = 1;
	if (pixelSize == 32) {
		bytesPerPixel = pixMap.cmpCount;
		if (bytesPerPixel != 3 && bytesPerPixel != 4) {
			refuse(Common::String::format("Unsupported PICT component count %d", bytesPerPixel).c_str());
			return;
		}
	} else if (pixelSize == 16) {
		bytesPerPixel = 2;
	}

	const int width = source.right - source.left, height = source.bottom - source.top;
	// A row of the data must hold the row of pixels: 32-bit rows keep four bytes a pixel
	// even when only three components are stored.
	const int neededBytes = pixelSize == 32 ? width * 4 : (width * pixelSize + 7) / 8;
	if (rowBytes < neededBytes) {
		refuse(
		    Common::String::format("PICT rows of %d bytes cannot hold %d pixels of %d bits", rowBytes, width, pixelSize)
		        .c_str());
		return;
	}

	const bool unpacked = rowBytes < 8 || pixMap.packType == 1;
	if (height > 0 && unpacked && (pixelSize != 8 || bytesPerPixel != 1)) {
		refuse(
		    Common::String::format("Unpacked DirectBitsRect data (padded) with bytes per pixel: %d and pixel size: %d",
		                           bytesPerPixel, pixelSize)
		        .c_str());
		return;
	}
	if (height > 0 && !unpacked && pixMap.packType == 2) {
		refuse("Unpacked DirectBitsRect data (not padded)");
		return;
	}

	const uint32 lineSize = (uint32)bytesPerPixel * width;
	Common::Array<byte> buffer;
	buffer.resize(lineSize * height);
	Common::Array<byte> packedRow;
	for (int row = 0; row < height && stream.pos() < stream.size(); ++row) {
		byte *line = buffer.data() + row * lineSize;
		if (unpacked) {
			stream.read(line, width);
			if (rowBytes > width)
				skipBytes(stream, rowBytes - width);
			continue;
		}
		const uint32 length = rowBytes > 250 ? stream.readUint16BE() : stream.readByte();
		packedRow.resize(length);
		const uint32 got = length ? stream.read(packedRow.data(), length) : 0;
		// A row without data stays zero.
		if (!got)
			continue;
		Common::MemoryReadStream data(packedRow.data(), got);
		unpackPackBitsRow(line, lineSize, rowBytes, data, pixelSize, bytesPerPixel);
	}

	if (_outputSurface) {
		_outputSurface->free();
		delete _outputSurface;
	}
	_outputSurface = new Graphics::Surface();
	Graphics::Surface &surface = *_outputSurface;
	surface.create(width, height,
	               bytesPerPixel == 1   ? Graphics::PixelFormat::createFormatCLUT8()
	               : bytesPerPixel == 2 ? Graphics::PixelFormat::createFormatRGB555()
	                                    : kRGB24);
	// An empty source rectangle makes a surface without pixels.
	if (!surface.getPixels())
		return;
	for (int y = 0; y < height; ++y) {
		const byte *line = buffer.data() + y * lineSize;
		byte *out = (byte *)surface.getBasePtr(0, y);
		if (bytesPerPixel == 1) {
			memcpy(out, line, width);
		} else if (bytesPerPixel == 2) {
			for (int x = 0; x < width; ++x) {
				uint16 value;
				memcpy(&value, line + x * 2, 2);
				WRITE_LE_UINT16(out + x * 2, value);
			}
		} else {
			// Planes of red, green and blue, behind an alpha plane in 4-component rows.
			const byte *planes = line + (bytesPerPixel == 4 ? width : 0);
			for (int x = 0; x < width; ++x) {
				out[x * 3 + 0] = planes[x];
				out[x * 3 + 1] = planes[width + x];
				out[x * 3 + 2] = planes[width * 2 + x];
			}
		}
	}
}

void PICTDecoder::unpackPackBitsRow(byte *out, uint32 capacity, uint32 length, Common::SeekableReadStream &data,
                                    byte pixelSize, byte bytesPerPixel) {
	const uint32 valueSize = bytesPerPixel == 2 ? 2 : 1;
	uint32 written = 0;

	auto putByte = [&](byte value) {
		// 1-, 2- and 4-bit pixels become one index a byte, the most significant first.
		const int perByte = pixelSize == 1 ? 8 : pixelSize == 2 ? 4 : pixelSize == 4 ? 2 : 1;
		const int bits = 8 / perByte;
		for (int i = 0; i < perByte && written < capacity; ++i)
			out[written++] = (value >> (8 - bits * (i + 1))) & ((1 << bits) - 1);
	};
	auto putValue = [&](uint16 value) {
		if (valueSize == 1) {
			putByte((byte)value);
		} else if (written + 2 <= capacity) {
			memcpy(out + written, &value, 2);
			written += 2;
		}
	};
	auto readValue = [&]() -> uint16 { return valueSize == 2 ? data.readUint16BE() : data.readByte(); };

	uint32 count = 0;
	while (data.pos() < data.size() && count < length) {
		const byte flag = data.readByte();
		uint32 runLength;
		if (flag < 0x80) {
			runLength = flag + 1;
			for (uint32 i = 0; i < runLength; ++i)
				putValue(readValue());
		} else {
			// (1 - flag) mod 256 copies: 257 - flag, and 129 for 0x80.
			runLength = (1 - flag) & 0xFF;
			const uint16 value = readValue();
			for (uint32 i = 0; i < runLength; ++i)
				putValue(value);
		}
		count += runLength * valueSize;
	}
	// Three-component rows do not store the alpha plane that the row bytes count.
	if (bytesPerPixel == 3)
		count += length / 4;
	if (count != length)
		warning("Mismatched PackBits read (%d/%d)", count, length);
}

void PICTDecoder::skipBitsOpcode(Common::SeekableReadStream &stream, bool hasPalette) {
	if (!hasPalette)
		skipBytes(stream, 4); // base address
	uint16 rowBytes = stream.readUint16BE();
	const int16 top = stream.readSint16BE();
	stream.readSint16BE(); // left
	const int16 bottom = stream.readSint16BE();
	stream.readSint16BE(); // right
	uint16 packType = 0;
	if (rowBytes > 0x3FFF) {
		stream.readUint16BE(); // version
		packType = stream.readUint16BE();
		skipBytes(stream, 14);
		stream.readUint16BE(); // pixel size
		skipBytes(stream, 16);
		if (hasPalette) {
			skipBytes(stream, 6); // seed, flags
			const uint32 count = (stream.readUint16BE() + 1) & 0xFFFF;
			skipBytes(stream, count * 8);
		}
		rowBytes &= 0x7FFF;
	}
	skipBytes(stream, 18); // source and destination rectangles, mode

	const int rows = bottom - top;
	if (rows <= 0)
		return;
	if (packType == 1 || packType == 2 || rowBytes < 8) {
		refuse("Unpacked PackBitsRect data");
		return;
	}
	for (int row = 0; row < rows && stream.pos() < stream.size(); ++row)
		skipBytes(stream, rowBytes > 250 ? stream.readUint16BE() : stream.readByte());
}

void PICTDecoder::decodeCompressedQuickTime(Common::SeekableReadStream &stream) {
	const uint32 dataSize = stream.readUint32BE();
	const int64 start = stream.pos();
	const int64 end = MIN<int64>(start + dataSize, stream.size());

	stream.readUint16BE(); // version
	uint32 matrix[9];
	for (int i = 0; i < 9; ++i)
		matrix[i] = stream.readUint32BE();
	// The vertical translation, a 16.16 number: the row at which the image is placed.
	const int16 placeRow = (int16)(matrix[7] >> 16);
	const uint32 matteSize = stream.readUint32BE();
	skipBytes(stream, 8); // matte rectangle
	skipBytes(stream, 2); // mode
	skipBytes(stream, 8); // source rectangle
	skipBytes(stream, 4); // accuracy
	const uint32 maskSize = stream.readUint32BE();
	skipBytes(stream, matteSize);
	skipBytes(stream, maskSize);

	// The image description.
	const int64 descStart = stream.pos();
	const uint32 descSize = stream.readUint32BE();
	const uint32 codecTag = stream.readUint32BE();
	skipBytes(stream, 24);
	const uint16 width = stream.readUint16BE(), height = stream.readUint16BE();
	skipBytes(stream, 8);
	const uint32 imageSize = stream.readUint32BE();
	skipBytes(stream, 34);
	const uint16 depth = stream.readUint16BE();
	if (stream.eos() || descSize < stream.pos() - descStart) {
		refuse("PICT QuickTime image description is damaged");
		return;
	}
	skipBytes(stream, descSize - (uint32)(stream.pos() - descStart));
	if (width > 32767 || height > 32767 || (int32)width * height > kMaxImagePixels) {
		refuse(Common::String::format("PICT QuickTime image of %dx%d is too large", width, height).c_str());
		return;
	}

	Codec *codec = createQuickTimeCodec(codecTag, width, height, depth);
	if (!codec) {
		refuse("Unhandled CompressedQuickTime format");
		return;
	}
	// The codec reads no further than the image's data, and never past the picture.
	const int64 imageStart = stream.pos();
	const int64 imageEnd = MIN<int64>(imageStart + imageSize, stream.size());
	Common::SeekableSubReadStream image(&stream, (uint32)imageStart, (uint32)imageEnd, DisposeAfterUse::NO);
	const Graphics::Surface *frame = codec->decodeFrame(image);
	if (!frame || !frame->getPixels()) {
		delete codec;
		refuse("PICTDecoder::decodeCompressedQuickTime(): Could not decode data");
		return;
	}
	if (!_outputSurface)
		createFrameSurface(frame->format);
	if (_outputSurface->format != frame->format) {
		delete codec;
		refuse("PICT QuickTime image does not match the picture's pixel format");
		return;
	}

	// Placed at (0, placeRow) in picture coordinates, clipped to the frame and the surface.
	const int frameLeft = _pictureFrame.left, frameTop = _pictureFrame.top;
	const int fromX = MAX(0, frameLeft), toX = MIN<int>(frame->w, frameLeft + _outputSurface->w);
	const int fromY = MAX<int>(placeRow, frameTop), toY = MIN<int>(placeRow + frame->h, frameTop + _outputSurface->h);
	const int bpp = frame->format.bytesPerPixel;
	for (int y = fromY; y < toY && fromX < toX; ++y)
		memcpy(_outputSurface->getBasePtr(fromX - frameLeft, y - frameTop), frame->getBasePtr(fromX, y - placeRow),
		       (toX - fromX) * bpp);
	delete codec;

	if (stream.pos() < end)
		stream.seek(end);
}

} // namespace Image
