#include "image/cicn.h"

#include "common/array.h"
#include "common/textconsole.h"
#include "image/codecs/codec.h"
#include "image/pict.h"

namespace Image {

namespace {

// Reads one row; what the stream no longer holds reads as 0. False once nothing is left, when
// the rows still to come stay as the zero-filled surface has them.
bool readRow(Common::SeekableReadStream &stream, Common::Array<byte> &row) {
	if (stream.pos() >= stream.size())
		return false;
	const uint32 got = row.empty() ? 0 : stream.read(row.data(), row.size());
	if (got < row.size())
		memset(row.data() + got, 0, row.size() - got);
	return true;
}

bool tooLarge(int32 width, int32 height) {
	return width > 32767 || height > 32767 || width * height > kMaxImagePixels;
}

} // namespace

CicnDecoder::CicnDecoder() : _iconSurface(nullptr), _iconPalette(0), _iconMask(nullptr) {}

CicnDecoder::~CicnDecoder() {
	destroy();
}

void CicnDecoder::destroy() {
	if (_iconSurface) {
		_iconSurface->free();
		delete _iconSurface;
		_iconSurface = nullptr;
	}
	if (_iconMask) {
		_iconMask->free();
		delete _iconMask;
		_iconMask = nullptr;
	}
	_iconPalette.clear();
}

bool CicnDecoder::refuse(const char *message) {
	warning("%s", message);
	destroy();
	return false;
}

bool CicnDecoder::loadStream(Common::SeekableReadStream &stream) {
	destroy();

	const PICTDecoder::PixMap pixMap = PICTDecoder::readPixelMap(stream, true, true);
	PICTDecoder::skipBytes(stream, 4); // mask base address
	const uint16 maskRowBytes = stream.readUint16BE();
	stream.readSint16BE(); // top
	stream.readSint16BE(); // left
	const int16 maskHeight = stream.readSint16BE();
	const int16 maskWidth = stream.readSint16BE();
	PICTDecoder::skipBytes(stream, 4); // icon bitmap base address
	const uint16 iconRowBytes = stream.readUint16BE();
	stream.readSint16BE(); // top
	stream.readSint16BE(); // left
	const int16 iconHeight = stream.readSint16BE();
	const int16 iconWidth = stream.readSint16BE();
	PICTDecoder::skipBytes(stream, 4); // icon data handle

	const int pixelSize = pixMap.pixelSize;
	if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8)
		return refuse(Common::String::format("CicnDecoder::loadStream(): Invalid pixel size %d", pixelSize).c_str());
	const int32 width = (int32)pixMap.bounds.right - pixMap.bounds.left;
	const int32 height = (int32)pixMap.bounds.bottom - pixMap.bounds.top;
	const bool hasMask = maskRowBytes != 0 && maskHeight != 0;
	if (width < 0 || height < 0 || iconWidth < 0 || iconHeight < 0 || (hasMask && (maskWidth < 0 || maskHeight < 0)))
		return refuse("CicnDecoder::loadStream(): Damaged icon bounds");
	if (tooLarge(width, height) || (hasMask && tooLarge(maskWidth, maskHeight)))
		return refuse("CicnDecoder::loadStream(): Icon too large");
	// Every pixel of a row must lie within the row's bytes.
	if ((hasMask && maskWidth > maskRowBytes * 8) || (int32)iconWidth * pixelSize > pixMap.rowBytes * 8)
		return refuse("CicnDecoder::loadStream(): Icon wider than its rows");

	Common::Array<byte> row;
	if (hasMask) {
		_iconMask = new Graphics::Surface();
		_iconMask->create(maskWidth, maskHeight, Graphics::PixelFormat::createFormatCLUT8());
		row.resize(maskRowBytes);
		for (int y = 0; y < maskHeight && readRow(stream, row); ++y) {
			byte *out = (byte *)_iconMask->getBasePtr(0, y);
			for (int x = 0; x < maskWidth; ++x)
				out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFF : 0;
		}
	}

	PICTDecoder::skipBytes(stream, (uint32)iconRowBytes * iconHeight); // the 1-bit icon
	PICTDecoder::readColorTable(stream, _iconPalette);

	_iconSurface = new Graphics::Surface();
	_iconSurface->create(width, height, Graphics::PixelFormat::createFormatCLUT8());
	// 1-bit icons follow the pixel map's height, the others the icon bitmap's; pixels that
	// fall outside the surface are cut.
	const int rows = MIN<int>(pixelSize == 1 ? height : iconHeight, height);
	const int columns = MIN<int>(iconWidth, width);
	const int perByte = 8 / pixelSize, mask = (1 << pixelSize) - 1;
	row.resize(pixMap.rowBytes);
	for (int y = 0; y < rows && readRow(stream, row); ++y) {
		byte *out = (byte *)_iconSurface->getBasePtr(0, y);
		for (int x = 0; x < columns; ++x)
			out[x] = (row[x / perByte] >> (8 - pixelSize * (x % perByte + 1))) & mask;
	}
	return true;
}

} // namespace Image
