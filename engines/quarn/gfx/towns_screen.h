#ifndef ENGINES_QUARN_GFX_TOWNS_SCREEN_H
#define ENGINES_QUARN_GFX_TOWNS_SCREEN_H

// The two-layer output of the FM-Towns releases. Layer 0 holds the room and interface at game
// resolution and scrolls by single pixels; layer 1 holds text at text-surface resolution, with
// colour 0 transparent. What changed is collected as rectangles and composed into the 16-bit
// system screen once a frame.

#include "common/system.h"
#include "common/types.h"
#include "graphics/pixelformat.h"

#include <vector>

namespace Quarn {

struct TownsScreenLayer {
	byte *pixels = nullptr;
	const byte *palette = nullptr; // numColors RGB triplets, borrowed
	int32 pitch = 0, width = 0, height = 0;
	int32 bpp = 0; // bytes a pixel: 2 above 256 colours
	int32 numColors = 0;
	uint16 hScroll = 0; // output column x shows layer column (x + hScroll) mod width
	uint8 scaleW = 1, scaleH = 1;
	int32 pendingScroll = 0;
	bool isBottomLayer = false, visible = false, allocated = false;
	uint16 *outputPalette = nullptr; // 8-bit layers on a 16-bit output only
};

class TownsScreen {
public:
	// Inclusive bounds, in output pixels.
	struct DirtyRect {
		int16 top, left, bottom, right;
	};
	enum { kMaxDirtyRects = 50, kFullScreenDirty = kMaxDirtyRects + 1 };

	explicit TownsScreen(OSystem *system);
	~TownsScreen();
	TownsScreen(const TownsScreen &) = delete;
	TownsScreen &operator=(const TownsScreen &) = delete;

	void setupLayer(int layer, int width, int height, int scaleW, int scaleH, int numColors, const byte *palette);
	void clearLayer(int layer);
	// The rectangle is clipped to the layer, so no caller can write outside it.
	void fillRect(int layer, int x, int y, int w, int h, int colour);
	// Exchanges the area with the packed rows of buffer, which holds w * h pixels.
	void swapAreaWithBuffer(int layer, int x, int y, int w, int h, byte *buffer);
	// Output pixels; clipped to the screen.
	void addDirtyRect(int x, int y, int w, int h);
	void scrollLayerStep(int layer, int offset, int top, int bottom, bool fast);
	void toggleLayers(int mask);
	void update16BitPalette();
	void updateOutputBuffer();

	TownsScreenLayer *layer(int n) { return n == 0 || n == 1 ? &_layers[n] : nullptr; }
	int dirtyRectCount() const { return _dirtyRectCount; }
	const std::vector<DirtyRect> &dirtyRects() const { return _dirtyRects; }
	void setSemiSmoothScroll(bool on) { _semiSmoothScroll = on; }

private:
	void setFullScreenDirty();
	// Clips a layer rectangle; false when nothing of it is left.
	bool clipToLayer(const TownsScreenLayer &l, int &x, int &y, int &w, int &h) const;
	template<typename Pixel>
	void outputLayer(const TownsScreenLayer &l, const DirtyRect &r, byte *dst, int dstPitch, int outW, int outH);

	TownsScreenLayer _layers[2];
	int32 _width = 0, _height = 0;
	bool _semiSmoothScroll = false;
	Graphics::PixelFormat _outputFormat;
	int32 _dirtyRectCount = 0;
	std::vector<DirtyRect> _dirtyRects;
	OSystem *_system;
};

} // namespace Quarn

#endif
