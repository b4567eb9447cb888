#ifndef GRAPHICS_TRANSFORM_STRUCT_H
#define GRAPHICS_TRANSFORM_STRUCT_H

#include "common/rect.h"
#include "common/types.h"

namespace Graphics {

// Mirroring flags of the flipping, scaling and rotating blits; both may be set.
enum FlipFlags { kFlipNone = 0, kFlipHorizontal = 1, kFlipVertical = 2 };

const int32 kDefaultAngle = 0;
const int16 kDefaultZoom = 100;

// How a rotating blit turns and zooms its source about a pivot.
struct TransformStruct {
	Common::Point _zoom;    // percent per axis; 100 is unscaled
	Common::Point _hotspot; // the pivot, in source pixels
	int32 _angle;           // degrees
	byte _flip;             // FlipFlags

	TransformStruct() : _zoom(kDefaultZoom, kDefaultZoom), _hotspot(0, 0), _angle(kDefaultAngle), _flip(kFlipNone) {}
	TransformStruct(int16 zoomX, int16 zoomY, int32 angle, int16 hotspotX, int16 hotspotY, byte flip = kFlipNone)
	    : _zoom(zoomX, zoomY), _hotspot(hotspotX, hotspotY), _angle(angle), _flip(flip) {}
};

} // namespace Graphics

#endif
