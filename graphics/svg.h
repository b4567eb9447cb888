#ifndef GRAPHICS_SVG_H
#define GRAPHICS_SVG_H

#include "common/array.h"
#include "graphics/managed_surface.h"

namespace Common {
class SeekableReadStream;
} // namespace Common

namespace Graphics {

// An SVG image rendered once, on construction, into a width x height surface of
// non-premultiplied ABGR8888 pixels (bytes red, green, blue, alpha). The picture keeps its
// aspect ratio, scaled uniformly to fit, anchored top-left; what it leaves is transparent.
// Units are pixels at 96 dpi; the intrinsic size comes from the width and height, else the
// viewBox. External references (files, the network) are never followed; data: URLs are.
// An empty size, an unreadable document or one without a size gives a warning and an empty
// (0 x 0) surface; a bad theme file never ends the program.
class SVGBitmap : public ManagedSurface {
public:
	// Reads the stream from its position to its end; the stream stays the caller's and is not
	// read at all for an empty size.
	SVGBitmap(Common::SeekableReadStream *in, int width, int height);
	~SVGBitmap() override;
};

// Several documents at one size through the one running helper, in order; a helper that dies
// on one costs only that picture, and the next ones go to a new helper. Entry i is the picture
// of streams[i], or null for a null stream or a document that gave nothing; the caller owns
// the pictures and the streams.
Common::Array<ManagedSurface *> renderSVGBatch(const Common::Array<Common::SeekableReadStream *> &streams, int width,
                                               int height);

} // namespace Graphics

#endif
