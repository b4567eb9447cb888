#ifndef GRAPHICS_MACGUI_NINE_PATCH_H
#define GRAPHICS_MACGUI_NINE_PATCH_H

// A picture drawn at any size not below its fixed parts. Its outer one-pixel frame holds
// markers: black runs in the top row and left column stretch, the rest keeps its size; one
// black run in the bottom row and right column gives the content padding. The corners and the
// transparent colour are never drawn.

#include "common/array.h"
#include "graphics/managed_surface.h"

namespace Graphics {

class MacWindowManager;

struct NinePatchMark {
	int offset;
	int length;
	int dest_offset;
	int dest_length;
	float ratio; // 0 for a fixed segment, else its share of the stretchable length
};

class NinePatchSide {
public:
	NinePatchSide() : _fix(0) {}
	~NinePatchSide() { clear(); }

	// Reads the segments from the marker row (or column); false when a marker is bad.
	bool init(const ManagedSurface *bmp, bool vertical, uint32 black, uint32 white, int titlePos = 0,
	          int *titleIndex = nullptr);
	void calcOffsets(int len, int titleIndex = 0, int titleWidth = 0);
	void clear();

	Common::Array<NinePatchMark *> _m;
	int _fix;

private:
	NinePatchSide(const NinePatchSide &) = delete;
	NinePatchSide &operator=(const NinePatchSide &) = delete;
};

class NinePatchBitmap {
public:
	NinePatchBitmap(ManagedSurface *bmp, bool owned, int titlePos = 0);
	~NinePatchBitmap();

	// Draws into dw x dh at (dx, dy) of the target. An 8-bit target needs the window manager
	// for its colours; with solid every drawn pixel there gets `color`.
	void blit(ManagedSurface &target, int dx, int dy, int dw, int dh, MacWindowManager *wm = nullptr,
	          bool solid = false, uint32 color = 0);
	void setTitleWidth(int width);
	int getTitleOffset() const;
	bool isValid() const { return !_h._m.empty() && !_v._m.empty(); }

	ManagedSurface *_bmp;
	NinePatchSide _h, _v;
	struct Padding {
		int16 left, right, top, bottom;
	} _padding;
	bool _destroy_bmp;
	int _width, _height;
	int _cached_dw, _cached_dh;
	int _titleIndex;
	int _titleWidth;
	int _titlePos;

private:
	void drawRegions(ManagedSurface &target, int dx, int dy);

	NinePatchBitmap(const NinePatchBitmap &) = delete;
	NinePatchBitmap &operator=(const NinePatchBitmap &) = delete;
};

} // namespace Graphics

#endif
