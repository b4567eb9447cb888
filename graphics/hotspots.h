#ifndef GRAPHICS_HOTSPOTS_H
#define GRAPHICS_HOTSPOTS_H

#include "common/array.h"
#include "common/rect.h"
#include "common/ustr.h"
#include "graphics/pixelformat.h"

namespace Graphics {

struct Surface;
class Font;

// One interactive spot of the game screen, as an engine reports it.
struct HotspotInfo {
	Common::Point position; // in game-screen pixels
	Common::U32String text; // the label; empty for none
};

// Marks hotspots on an overlay-sized copy of the screen: a cross, a square or a dot, lightened
// into the picture, optionally with a label on a darkened box. Sizes scale with the overlay.
class HotspotOverlay {
public:
	enum MarkerKind { kMarkerCross = 0, kMarkerSquare = 1, kMarkerDot = 2 };

	HotspotOverlay();
	~HotspotOverlay();

	// The surface is outWidth x outHeight pixels in format; palette targets, an empty list and
	// a game size of 0 leave it untouched. An unknown marker kind draws labels only.
	void draw(Surface *surface, const Common::Array<HotspotInfo> &hotspots, int gameWidth, int gameHeight, int outWidth,
	          int outHeight, const PixelFormat &format, int markerKind, bool showText);

	// The metrics of the last pass.
	float getScale() const { return _scale; }
	int getMarkerSize() const { return _markerSize; }
	int getDotRadius() const { return _dotRadius; }
	int getLineWidth() const { return _lineWidth; }

private:
	struct Target;

	void drawMarker(Target &t, int kind, int x, int y);
	void drawLabel(Target &t, const Font *font, const Common::U32String &text, int x, int y, int outWidth,
	               int outHeight);
	void stroke(Target &t, bool horizontal, int a1, int a2, int across);
	void hStroke(Target &t, int x1, int x2, int y);
	void vStroke(Target &t, int x, int y1, int y2);
	void frame(Target &t, int left, int top, int right, int bottom);

	float _scale;
	int _markerSize;
	int _dotRadius;
	int _lineWidth; // a stroke covers 2 x _lineWidth - 1 pixels across
};

} // namespace Graphics

#endif
