#include "image/bmp.h"

#include "common/array.h"

namespace Image {

bool writeBMP(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette, uint paletteCount) {
	const int w = input.w, h = input.h;
	if (w <= 0 || h <= 0 || !input.getPixels())
		return false;
	const bool paletted = input.format.bytesPerPixel == 1;
	if (paletted && paletteCount > 256)
		paletteCount = 256;
	const uint colours = paletted ? paletteCount : 0;
	const uint bytesPerPixel = paletted ? 1 : 3;
	const uint rowBytes = ((uint)w * bytesPerPixel + 3) & ~3u;
	const uint dataOffset = 14 + 40 + colours * 4;
	const uint fileSize = dataOffset + rowBytes * h;

	out.writeByte('B');
	out.writeByte('M');
	out.writeUint32LE(fileSize);
	out.writeUint32LE(0);
	out.writeUint32LE(dataOffset);
	out.writeUint32LE(40);
	out.writeSint32LE(w);
	out.writeSint32LE(h);
	out.writeUint16LE(1);
	out.writeUint16LE(bytesPerPixel * 8);
	out.writeUint32LE(0);
	out.writeUint32LE(rowBytes * h);
	out.writeUint32LE(2835);
	out.writeUint32LE(2835);
	out.writeUint32LE(colours);
	out.writeUint32LE(0);
	for (uint i = 0; i < colours; ++i) {
		const byte r = palette ? palette[i * 3] : 0, g = palette ? palette[i * 3 + 1] : 0,
		           b = palette ? palette[i * 3 + 2] : 0;
		out.writeByte(b);
		out.writeByte(g);
		out.writeByte(r);
		out.writeByte(0);
	}
	Common::Array<byte> row;
	row.resize(rowBytes);
	for (int y = h - 1; y >= 0; --y) {
		const byte *src = (const byte *)input.getBasePtr(0, y);
		for (uint i = 0; i < rowBytes; ++i)
			row[i] = 0;
		for (int x = 0; x < w; ++x) {
			if (paletted) {
				row[x] = src[x];
				continue;
			}
			uint32 pixel = 0;
			switch (input.format.bytesPerPixel) {
				case 2:
					pixel = src[x * 2] | (src[x * 2 + 1] << 8);
					break;
				case 3:
					pixel = src[x * 3] | (src[x * 3 + 1] << 8) | (src[x * 3 + 2] << 16);
					break;
				default:
					pixel =
					    src[x * 4] | (src[x * 4 + 1] << 8) | (src[x * 4 + 2] << 16) | ((uint32)src[x * 4 + 3] << 24);
					break;
			}
			byte r, g, b;
			input.format.colorToRGB(pixel, r, g, b);
			row[x * 3] = b;
			row[x * 3 + 1] = g;
			row[x * 3 + 2] = r;
		}
		out.write(row.data(), rowBytes);
	}
	return !out.err();
}

} // namespace Image
