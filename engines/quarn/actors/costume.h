#ifndef ENGINES_QUARN_ACTORS_COSTUME_H
#define ENGINES_QUARN_ACTORS_COSTUME_H

// What every costume format shares: the loader that drives an actor's limb animations, and the
// renderer that draws one actor's cels into a virtual screen. The renderer's core places a
// run-length cel on the screen, scaled by the costume scale tables, mirrored, clipped at the
// screen's edges and hidden behind a z-plane of the room.
//
// The base classes do nothing of their own: each format's loader and renderer fill them in.

#include "common/rect.h"
#include "common/types.h"

#include <memory>

namespace Quarn {

class Actor;
class CelCache;
class QuarnEngine;
struct VirtScreen;

// Row and column scaling: a row or column is drawn when its entry is below the scale. The
// small table serves classic costumes from index 128, wrapping at 256; the big one AKOS
// costumes of HE 60 from index 384, and BOMP images.
extern const byte kSmallCostumeScaleTable[256];
extern const byte kBigCostumeScaleTable[768];

// The working record of one cel being drawn.
struct CelDrawState {
	int32 x = 0, y = 0; // current column, first row
	const byte *scaleTable = nullptr;
	int32 columnsLeft = 0;
	// The current column's first row, as an offset into the destination window (rows and
	// columns off the screen have offsets outside it).
	int64 destOffset = 0;
	// Row 0 of the mask plane at the window's first strip; none draws unmasked.
	const byte *maskPtr = nullptr;
	int32 scaleXStep = 0; // -1 or +1
	byte runMask = 0, colorShift = 0;
	byte repColor = 0, repLen = 0; // a run cut by clipping: its colour and remaining length + 1
	Common::Rect bounds;
	int32 scaleXIndex = 0, scaleYIndex = 0, scaleIndexMask = 0;
	// Where the cel's pixel data ends: runs are never read past it.
	const byte *srcEnd = nullptr;
	// Rows of the mask plane that lie inside it from the first visible strip on; rows below
	// draw unmasked.
	int32 maskRows = 0;
};

// The destination of a costume drawing: a window into a virtual screen's buffer.
struct CostumeSurface {
	int32 w = 0, h = 0, pitch = 0;
	byte *pixels = nullptr;
	byte bytesPerPixel = 1;
};

class BaseCostumeLoader {
public:
	explicit BaseCostumeLoader(QuarnEngine *vm = nullptr) : _vm(vm) {}
	virtual ~BaseCostumeLoader() {}

	virtual void loadCostume(int /*id*/) {}
	// Advances every limb one step; whether any limb's picture changed.
	virtual byte increaseAnims(Actor * /*a*/) { return 0; }
	// Starts animation frame of the actor's costume on the limbs the use mask names.
	virtual void costumeDecodeData(Actor * /*a*/, int /*frame*/, uint /*usemask*/) {}
	virtual bool hasManyDirections(int /*id*/) { return false; }

protected:
	QuarnEngine *_vm;
};

class BaseCostumeRenderer {
public:
	explicit BaseCostumeRenderer(QuarnEngine *vm = nullptr);
	virtual ~BaseCostumeRenderer();

	virtual void setPalette(const uint16 * /*palette*/) {}
	virtual void setFacing(const Actor * /*a*/) {}
	virtual void setCostume(int /*costume*/, int /*shadow*/) {}
	// The draw flags of one limb: bit 0 the limb was cut at a screen edge.
	virtual byte drawLimb(const Actor * /*a*/, int /*limb*/) { return 0; }
	virtual void clipHook(const Common::Rect & /*bounds*/) {}
	virtual void markAsDirty(const Common::Rect & /*rect*/, CelDrawState & /*state*/, bool & /*decode*/) {}

	// Draws limbs 0 to 15 of the actor into the screen's front or back buffer; the OR of
	// their draw flags.
	byte drawCostume(const VirtScreen &vs, int numStrips, const Actor *a, bool drawToBackBuf);

	// Places the current cel (_celWidth x _celHeight, data at _celSrc) with its move offsets
	// and sets up the state. 0 nothing to draw; 1 drawn with columns cut at a screen edge; 2
	// drawn whole (also when it reaches row 256, with decode cleared). The row and two-bit
	// forms never skip columns by reading past them.
	byte placeCel(int xMoveCur, int yMoveCur, int numColors, int scaleStart, bool rowForm, bool twoBitForm,
	              CelDrawState &state, bool &decode);
	// Steps over num columns of runs; false when the data ends first.
	bool skipCelColumns(CelDrawState &state, int num);
	// Draws the cel at _celSrc, or with a hit result tests whether (hitX, hitY) is one of its
	// pixels.
	void byleRLEDecode(CelDrawState &state, int hitX = 0, int hitY = 0, bool *hitResult = nullptr);
	// Sets the state's z-plane mask: the plane from the first visible strip on and the rows of
	// it that lie inside the mask buffer; none when the plane is not there.
	void setupCelMask(CelDrawState &st) const;
	// Whether cels are drawn through the cache of decoded cels (tests compare both ways).
	void setCelCacheEnabled(bool enabled);

	byte _actorId = 0;
	byte _shadowMode = 0;
	const byte *_shadowTable = nullptr;
	// Entries of _shadowTable; 0 takes it as the 8 x 256 of a mode-3 table. A lookup past them
	// leaves the pixel beneath as it was.
	uint32 _shadowTableSize = 0;
	int32 _posX = 0, _posY = 0;
	byte _zPlane = 0;
	byte _scaleX = 255, _scaleY = 255;
	int32 _drawTop = 0, _drawBottom = 0;
	byte _paletteNum = 0;
	bool _skipLimbs = false;

protected:
	QuarnEngine *_vm;
	bool _akosRendering = false;
	CostumeSurface _out;
	int32 _numStrips = 0;
	const byte *_celSrc = nullptr;
	int32 _moveX = 0, _moveY = 0;
	bool _mirror = false;
	int32 _celWidth = 0, _celHeight = 0;
	uint16 _palette[256] = {};

private:
	// Whether a colour's pixels are the same whatever lies beneath them.
	bool plainColour(int color) const;
	// Draws the cel through the cache; false when the caller must draw it from its runs.
	bool drawFromCache(const CelDrawState &st);
	std::unique_ptr<CelCache> _celCache;
};

} // namespace Quarn

#endif
