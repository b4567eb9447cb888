#ifndef IMAGE_PICT_H
#define IMAGE_PICT_H

#include "common/array.h"
#include "common/rect.h"
#include "image/image_decoder.h"

namespace Image {

// QuickDraw pictures, version 1 and 2. The drawing and text opcodes are stepped over; the
// bitmap opcodes (1-bit bitmaps, indexed and direct pixel maps, compressed QuickTime
// images) are decoded into one output surface. Damaged pictures are refused with a warning
// (loadStream answers false); nothing is read or written outside the data or the surface.
class PICTDecoder : public ImageDecoder {
public:
	PICTDecoder();
	~PICTDecoder() override;

	bool loadStream(Common::SeekableReadStream &stream) override;
	void destroy() override;
	const Graphics::Surface *getSurface() const override { return _outputSurface; }
	const Graphics::Palette &getPalette() const override { return _colorTable; }

	// The pixel-map record, big-endian; also the head of a colour icon.
	struct PixMap {
		uint32 baseAddr;
		uint16 rowBytes; // the pixel-map flag (top bit) cleared
		Common::Rect bounds;
		uint16 pmVersion;
		uint16 packType;
		uint32 packSize;
		uint32 hRes;
		uint32 vRes;
		uint16 pixelType;
		uint16 pixelSize;
		uint16 cmpCount;
		uint16 cmpSize;
		uint32 planeBytes;
		uint32 pmTable;
		uint32 pmReserved;
	};
	// 50 bytes with both fields, 44 with neither; the base address comes only with the row bytes.
	static PixMap readPixelMap(Common::SeekableReadStream &stream, bool hasBaseAddr = true, bool hasRowBytes = true);
	// The head of a bitmap: the base address when asked, then the row bytes with all their bits.
	static uint16 readRowBytesRecord(Common::SeekableReadStream &stream, bool hasBaseAddr);
	// Seed, flags, the entry count less one, then entries of value, red, green, blue
	// (16 bits each, the high byte kept). A count field of 0xFFFF gives an empty palette.
	static void readColorTable(Common::SeekableReadStream &stream, Graphics::Palette &palette);

	// Moves forward by up to `count` bytes, stopping at the end of the stream.
	static void skipBytes(Common::SeekableReadStream &stream, uint32 count);

	typedef void (PICTDecoder::*OpcodeHandler)(Common::SeekableReadStream &stream);
	struct PICTOpcode {
		uint16 op;
		OpcodeHandler proc;
		const char *desc;
	};

private:
	void setBaseTable();
	void setNormalTable();
	void setQuickTimeTable();
	// Warns once and ends the picture: loadStream answers false.
	void refuse(const char *message);
	bool readRect(Common::SeekableReadStream &stream, Common::Rect &rect, const char *what);
	bool skipRegion(Common::SeekableReadStream &stream);
	bool createFrameSurface(const Graphics::PixelFormat &format);

	// Opcodes of the picture itself.
	void o_nop(Common::SeekableReadStream &stream);
	void o_clip(Common::SeekableReadStream &stream);
	void o_txFont(Common::SeekableReadStream &stream);
	void o_txFace(Common::SeekableReadStream &stream);
	void o_pnSize(Common::SeekableReadStream &stream);
	void o_pnPat(Common::SeekableReadStream &stream);
	void o_txSize(Common::SeekableReadStream &stream);
	void o_txRatio(Common::SeekableReadStream &stream);
	void o_versionOp(Common::SeekableReadStream &stream);
	void o_shortLine(Common::SeekableReadStream &stream);
	void o_shortLineFrom(Common::SeekableReadStream &stream);
	void o_longText(Common::SeekableReadStream &stream);
	void o_shortComment(Common::SeekableReadStream &stream);
	void o_longComment(Common::SeekableReadStream &stream);
	void o_opEndPic(Common::SeekableReadStream &stream);
	void o_headerOp(Common::SeekableReadStream &stream);
	void o_versionOp1(Common::SeekableReadStream &stream);

	// The bitmap opcodes.
	void on_bitsRect(Common::SeekableReadStream &stream);
	void on_bitsRgn(Common::SeekableReadStream &stream);
	void on_packBitsRect(Common::SeekableReadStream &stream);
	void on_packBitsRgn(Common::SeekableReadStream &stream);
	void on_directBitsRect(Common::SeekableReadStream &stream);
	void on_compressedQuickTime(Common::SeekableReadStream &stream);
	void qt_packBitsRect(Common::SeekableReadStream &stream);
	void qt_directBitsRect(Common::SeekableReadStream &stream);
	void qt_compressedQuickTime(Common::SeekableReadStream &stream);

	void readBitsOpcode(Common::SeekableReadStream &stream, bool packed, bool hasRegion);
	void readDirectBitsOpcode(Common::SeekableReadStream &stream);
	void decodeMonoBits(Common::SeekableReadStream &stream, uint16 rowBytes, bool packed, bool hasRegion);
	void decodeColorBits(Common::SeekableReadStream &stream, bool hasPalette, uint16 rowBytes, bool hasRegion);
	void decodeCompressedQuickTime(Common::SeekableReadStream &stream);
	void skipBitsOpcode(Common::SeekableReadStream &stream, bool hasPalette);
	// One PackBits row of `length` source bytes into `out`; what does not fit is dropped.
	static void unpackPackBitsRow(byte *out, uint32 capacity, uint32 length, Common::SeekableReadStream &data,
	                              byte pixelSize, byte bytesPerPixel);

	Common::Rect _pictureFrame;
	Graphics::Palette _colorTable;
	byte _penPatternBytes[8];
	Common::Point _penLocation;
	Graphics::Surface *_outputSurface;
	bool _keepReading;
	int32 _pictVersion;
	Common::Array<PICTOpcode> _opcodeTable;
	bool _refused;
};

} // namespace Image

#endif
