#ifndef ENGINES_QUARN_GFX_GDI_H
#define ENGINES_QUARN_GFX_GDI_H

// The room and object image decoder: images are vertical strips of 8 pixels, each compressed
// on its own, with up to four z-plane masks of one bit per pixel that say which pixels stand
// in front of actors. The classic decoder draws versions 3 to 6 and the HE games; one class per
// other family of formats overrides the per-strip steps.

#include "common/types.h"

#include <vector>

namespace Quarn {

class QuarnEngine;
struct VirtScreen;

enum DrawBitmapFlags {
	kDrawMaskOr = 1,          // a transparent strip ORs its mask into the planes
	kDrawMaskOnAllPlanes = 2, // the first z-plane goes into every plane
	kDrawObjectImage = 8
};

enum { kMaxMaskPlanes = 8 };

// How a strip decode ended: the answer that steers the mask, or input that ran out first.
enum StripResult { kStripOpaque, kStripTransparent, kStripTruncated };

class Gdi {
public:
	explicit Gdi(QuarnEngine *vm);
	// The class name, for tests that check which decoder a game gets.
	virtual const char *name() const { return "Gdi"; }

	virtual void writeRoomColor(byte *dst, byte color) const;
	// Decodes one strip into dst; answers whether it had transparent pixels. smap points at
	// the strip table; smapSize is what the block holds from there.
	virtual bool drawStrip(byte *dst, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
	                       const byte *smap, uint32 smapSize);
	virtual void decodeMask(int x, int y, int width, int height, int stripnr, int numPlanes, const byte *const *planes,
	                        bool transparent, byte flags);
	// Draws count strips from dst on at once and says so; false leaves them to drawStrip.
	virtual bool drawStrips(byte *dst, VirtScreen *vs, int x, int y, int width, int height, int stripnr, int count);
	virtual void prepareDrawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
	                               int numstrip);
	virtual ~Gdi() {}
	virtual void setRenderModeColorMap(const byte *map);
	virtual byte remapColorToRenderMode(byte color);
	virtual void init();
	virtual void roomChanged(const byte *roomData);
	virtual void loadTiles(const byte *roomData);

	// Draws numstrip strips of an image from image strip stripnr on, at room strip x and row y.
	void drawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr, int numstrip,
	                byte flags);
	// planes[0] is the strip data, planes[1..] the z-planes; answers the number of planes.
	int getZPlanes(const byte *image, const byte *planes[kMaxMaskPlanes + 1], bool bitmapImage);
	void resetBackground(int top, int bottom, int strip);
	// Zeroes plane 0, the text mask.
	void clearCharsetMask();

	// Decodes one strip of srcSize bytes from src, height rows of 8 pixels.
	StripResult decompressBitmap(byte *dst, int dstPitch, const byte *src, uint32 srcSize, int height);

	// The mask byte of room strip x, row y, plane z.
	byte *getMaskBuffer(int x, int y, int z);

	// An image outside the game's data (a corrected copy) and its size, for the draws that
	// follow; null ends it.
	void setDetachedImage(const byte *image, uint32 size) {
		_detached = image;
		_detachedSize = size;
	}

	uint8 _paletteOffset = 0;
	const byte *_roomColorMap = nullptr;
	uint8 _transparentIndex = 255;
	uint8 _decompShift = 0;
	uint8 _decompMask = 0;
	int32 _columnRewind = 0;
	bool _zPlanesDisabled = false;
	bool _drawingObject = false;
	bool _useAltTileSet = false;
	int32 _numZBuffer = 0;
	int32 _maskPlaneOffsets[kMaxMaskPlanes];
	int32 _numStrips = 0;

	// Set per strip: the strip has a decoded neighbour on its left in the buffer, so the
	// 16-colour copy-left command may read it.
	bool _stripHasLeftNeighbour = false;

protected:
	// Refuses a damaged image: the engine's fatal error, naming the room.
	NORETURN_PRE void damaged(const char *fmt, ...) const GCC_PRINTF(2, 3) NORETURN_POST;
	// The bytes that the buffer holding p holds from p on; the room's block walk bounds.
	uint32 bytesHeld(const byte *p) const;
	// The rows of a mask strip that fit its plane, of the height asked for.
	int maskRowsFitting(int x, int y, int height) const;

	QuarnEngine *_vm;
	const byte *_detached = nullptr;
	uint32 _detachedSize = 0;
};

class GdiHE : public Gdi {
public:
	explicit GdiHE(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiHE"; }
	void decodeMask(int x, int y, int width, int height, int stripnr, int numPlanes, const byte *const *planes,
	                bool transparent, byte flags) override;
};

class GdiHE16bit : public GdiHE {
public:
	explicit GdiHE16bit(QuarnEngine *vm) : GdiHE(vm) {}
	const char *name() const override { return "GdiHE16bit"; }
};

// The NES release: rooms of 8 x 8 two-bit tiles from pattern table 1, a name table of tile
// numbers, four-colour sub-palettes per 2 x 2 tiles and a mask bit per tile. Object images go
// into copies of the tables, so that they never disturb the room's.
class GdiNES : public Gdi {
public:
	enum { kMaxWidth = 60, kRows = 16 };

	explicit GdiNES(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiNES"; }
	bool drawStrip(byte *dst, VirtScreen *vs, int x, int y, int width, int height, int stripnr, const byte *smap,
	               uint32 smapSize) override;
	void decodeMask(int x, int y, int width, int height, int stripnr, int numPlanes, const byte *const *planes,
	                bool transparent, byte flags) override;
	bool drawStrips(byte *dst, VirtScreen *vs, int x, int y, int width, int height, int stripnr, int count) override;
	void prepareDrawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
	                       int numstrip) override;
	void roomChanged(const byte *roomData) override;

	byte _nesNameTable[kRows][64] = {}, _nesNameTableObj[kRows][64] = {};
	byte _nesAttributes[64] = {}, _nesAttributesObj[64] = {};
	byte _nesMaskTable[kRows][8] = {}, _nesMaskTableObj[kRows][8] = {};
	int32 _nesObjX = 0;
	bool _nesHasMask = false;

private:
	// The sub-palette of tile row r, column col in an attribute table.
	static int subPalette(const byte *attributes, int r, int col);
};

// The PC-Engine release: rooms of 8 x 8 tiles of 16 colours, each with its own 16-colour
// sub-palette and mask, drawn through the engine's 16-bit palette.
class GdiPCEngine : public Gdi {
public:
	enum { kMaxRoomEntries = 4096, kMaxObjectEntries = 512 };

	explicit GdiPCEngine(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiPCEngine"; }
	bool drawStrip(byte *dst, VirtScreen *vs, int x, int y, int width, int height, int stripnr, const byte *smap,
	               uint32 smapSize) override;
	void decodeMask(int x, int y, int width, int height, int stripnr, int numPlanes, const byte *const *planes,
	                bool transparent, byte flags) override;
	void prepareDrawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
	                       int numstrip) override;
	void roomChanged(const byte *roomData) override;
	void loadTiles(const byte *roomData) override;

	uint16 _pceRoomTiles[kMaxRoomEntries] = {};
	uint16 _pceObjectTiles[kMaxObjectEntries] = {};
	byte _pceRoomPalettes[kMaxRoomEntries] = {};
	byte _pceObjectPalettes[kMaxObjectEntries] = {};
	uint16 _pceRoomMasks[kMaxRoomEntries] = {};
	uint16 _pceObjectMasks[kMaxObjectEntries] = {};
	int32 _pceMaskIDSize = 0;
	int32 _pceNumTiles = 0;
	int32 _pceNumMasks = 0;
	// 64 bytes a tile (a colour 0..15 a pixel, rows of 8), and 8 bytes a mask (bit 7 leftmost).
	std::vector<byte> _pceMainTiles, _pceAltTiles, _pceMasks;

private:
	// Decodes the strip streams of an image into entries of n tiles a strip; false when the
	// image holds more than max entries.
	bool decodeImage(const byte *table, uint32 size, int n, bool object, uint16 *tiles, byte *palettes, uint16 *masks,
	                 int max, int &strips);
	void decodeStrip(const byte *src, const byte *end, int n, bool object, uint16 *tiles, byte *palettes,
	                 uint16 *masks) const;
	const std::vector<byte> &tileSet() const { return _useAltTileSet ? _pceAltTiles : _pceMainTiles; }
	int _objectStrips = 0, _objectTilesHigh = 0;
};

// Versions 0 and 1: rooms of 8 x 8 character cells in four colours, the fourth one per cell.
class GdiV1 : public Gdi {
public:
	explicit GdiV1(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiV1"; }
	bool drawStrip(byte *dst, VirtScreen *vs, int x, int y, int width, int height, int stripnr, const byte *smap,
	               uint32 smapSize) override;
	void decodeMask(int x, int y, int width, int height, int stripnr, int numPlanes, const byte *const *planes,
	                bool transparent, byte flags) override;
	void prepareDrawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
	                       int numstrip) override;
	void setRenderModeColorMap(const byte *map) override { _colorMap = map; }
	byte remapColorToRenderMode(byte color) override;
	void roomChanged(const byte *roomData) override;

	byte _v1Colors[4] = {};
	byte _v1CharMap[2048] = {};
	byte _v1ObjectMap[2048] = {};
	byte _v1PicMap[4096] = {};
	byte _v1ColorMap[4096] = {};
	byte _v1MaskMap[4096] = {};
	byte _v1MaskChar[4096] = {};
	const byte *_colorMap = nullptr; // 16 entries

private:
	// Decodes size bytes of the run format from src (held bytes there); false when it ends first.
	bool decodeV1Gfx(const byte *src, uint32 held, byte *dst, uint32 size) const;
	// The room's cells: its height in cells, and the object's cell size while one is drawn.
	int _cellsHigh = 0;
	int _objectCellsWide = 0, _objectCellsHigh = 0;
};

// Where each strip of a version-2 picture begins: the colour stream's offset, run and colour,
// and the mask stream's offset and remaining count (bit 7 for a run).
struct StripTable {
	int32 offsets[160];
	int32 run[160];
	int32 color[160];
	int32 zoffsets[120];
	int32 zrun[120];
};

// Version 2 decodes whole pictures column by column before the strip loop; its strip steps
// do nothing.
class GdiV2 : public Gdi {
public:
	explicit GdiV2(QuarnEngine *vm);
	~GdiV2() override;
	const char *name() const override { return "GdiV2"; }
	bool drawStrip(byte *, VirtScreen *, int, int, int, int, int, const byte *, uint32) override { return false; }
	void decodeMask(int, int, int, int, int, int, const byte *const *, bool, byte) override {}
	void prepareDrawBitmap(const byte *image, VirtScreen *vs, int x, int y, int width, int height, int stripnr,
	                       int numstrip) override;
	void roomChanged(const byte *roomData) override;

	StripTable *_roomStrips;

private:
	void generateStripTable(const byte *src, uint32 held, int width, int height, StripTable *table) const;
};

} // namespace Quarn

#endif
