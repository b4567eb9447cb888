#ifndef GRAPHICS_YUV_TO_RGB_H
#define GRAPHICS_YUV_TO_RGB_H

#include "common/singleton.h"
#include "common/types.h"
#include "graphics/pixelformat.h"

namespace Graphics {

struct Surface;
class YUVToRGBLookup;

// Converts planar YUV pictures into 16- or 32-bit surfaces of any RGB format through lookup
// tables kept for the last destination format and luminance range.
//
// Every conversion takes the luminance size in pixels and the luminance and chroma pitches in
// bytes. Chroma planes hold ceil(yWidth / n) x ceil(yHeight / m) samples for their n x m layout,
// so odd sizes work; a destination smaller than the picture receives its top-left part.
class YUVToRGBManager : public Common::Singleton<YUVToRGBManager> {
public:
	enum LuminanceScale {
		kLuminanceScaleFull = 0,   // 0 to 255 is black to white
		kLuminanceScaleLimited = 1 // 16 to 235 is black to white
	};

	YUVToRGBManager();
	~YUVToRGBManager() override;

	void convert444(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc, const byte *vSrc,
	                int yWidth, int yHeight, int yPitch, int uvPitch);
	void convert422(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc, const byte *vSrc,
	                int yWidth, int yHeight, int yPitch, int uvPitch);
	void convert420(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc, const byte *vSrc,
	                int yWidth, int yHeight, int yPitch, int uvPitch);
	// The alpha plane is laid out like the luminance plane, with the same pitch.
	void convert420Alpha(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc, const byte *vSrc,
	                     const byte *aSrc, int yWidth, int yHeight, int yPitch, int uvPitch);
	// One chroma sample per 4 x 4 pixels, interpolated; the last chroma column and row repeat
	// past the plane's edge.
	void convert410(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc, const byte *vSrc,
	                int yWidth, int yHeight, int yPitch, int uvPitch);

	// The tables for this format and scale, rebuilt when either differs from the last ones (which
	// leaves an earlier answer dangling). Nothing guards them: convert from one thread at a time.
	const YUVToRGBLookup *getLookup(const PixelFormat &format, LuminanceScale scale);

private:
	// The four layouts whose chroma samples each serve 1 << shift pixels across and down.
	void convertPlanar(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc, const byte *vSrc,
	                   const byte *aSrc, int yWidth, int yHeight, int yPitch, int uvPitch, int chromaShiftX,
	                   int chromaShiftY);

	const YUVToRGBLookup &lookupFor(const PixelFormat &format, LuminanceScale scale);

	YUVToRGBLookup *_lookup;
};

// The tables of one destination format and luminance scale.
class YUVToRGBLookup {
public:
	YUVToRGBLookup(const PixelFormat &format, YUVToRGBManager::LuminanceScale scale);

	const PixelFormat &getFormat() const { return _format; }
	YUVToRGBManager::LuminanceScale getScale() const { return _scale; }

	// Indexed by the V byte (Cr) or the U byte (Cb). The green and blue values include the
	// offset of their channel's table from channelTables().
	const int16 *crToRed() const { return _colorTab; }
	const int16 *crToGreen() const { return _colorTab + 256; }
	const int16 *cbToGreen() const { return _colorTab + 512; }
	const int16 *cbToBlue() const { return _colorTab + 768; }
	// One to three tables of 768 bytes: luminance + chroma term + 256 to the channel value,
	// already shifted right by the channel's loss. Channels with the same loss share a table.
	const byte *channelTables() const { return _channelTab; }
	uint channelTableCount() const { return _tableCount; }

private:
	PixelFormat _format;
	YUVToRGBManager::LuminanceScale _scale;
	int16 _colorTab[4 * 256];
	byte _channelTab[3 * 768];
	uint _tableCount;
};

} // namespace Graphics

#define YUVToRGBMan (Graphics::YUVToRGBManager::instance())

#endif
