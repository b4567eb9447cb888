#ifndef GRAPHICS_SCALER_EDGE_H
#define GRAPHICS_SCALER_EDGE_H

// Edge-directed smoothing at factors 2 and 3. Each source pixel's 3 by 3 neighbourhood is
// analysed on weighted greys (tones): the table with the most contrast is picked, the principal
// axis of the tone differences estimated and refined into a shape code, and the pixel's block
// filled with its own colour, colours of its neighbours, or at factor 2 blends of both. A pixel
// whose neighbourhood did not change since the previous frame gets its old block back.

#include "graphics/scalerplugin.h"

class EdgePlugin : public ScalerPluginObject {
public:
	EdgePlugin();
	// Null for a pixel size other than 2 or 4 bytes.
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 1; }
	bool canDrawCursor() const override { return false; }
	const char *getName() const override { return "edge"; }
	const char *getPrettyName() const override { return "Edge"; }
	bool useOldSource() const override { return true; }
};

// Direction symbols of the axis estimate, as the characters that draw them.
enum EdgeAxis {
	kAxisHorizontal = '-',
	kAxisRising = '/',
	kAxisVertical = '|',
	kAxisFalling = '\\',
	kAxisIsotropic = '*',
	kAxisIsolated = '0'
};

// Shape codes; the block writers turn them into output.
enum EdgeShape {
	kShapeNone = -1,
	kShapeHorizontal = 0,
	kShapeSlantBLtoBR = 1,
	kShapeSlantTRtoTL = 2,
	kShapeCornersTRBL = 3,
	kShapeSlantTRtoBR = 4,
	kShapeSlantBLtoTL = 5,
	kShapeVertical = 6,
	kShapeSlantTLtoBL = 7,
	kShapeSlantBRtoTR = 8,
	kShapeCornersTLBR = 9,
	kShapeSlantBRtoBL = 10,
	kShapeSlantTLtoTR = 11,
	kShapeWedgeLeft = 12,
	kShapeWedgeRight = 13,
	kShapeWedgeTop = 14,
	kShapeWedgeBottom = 15,
	kShapeCornerBL = 16,
	kShapeCornerTR = 17,
	kShapeCornerBR = 18,
	kShapeCornerTL = 19,
	kShapeIsotropic = 127
};

class EdgeScaler : public SourceScaler {
public:
	explicit EdgeScaler(const Graphics::PixelFormat &format);
	~EdgeScaler() override;
	uint increaseFactor() override;
	uint decreaseFactor() override;

	// What the analysis makes of one neighbourhood of nine pixels (reading order, centre 4) in
	// the scaler's format.
	struct Analysis {
		bool flat;
		int axis;  // an EdgeAxis; 0 when flat
		int angle; // hundredths of a degree; -1 when none was computed
		int shape; // the final shape code
		int similarCount;
		bool similar[9]; // by pixel position; the centre's is false
	};
	Analysis analyse(const uint32 pixels[9]);

	// The angle of a direction (B, A) in hundredths of a degree, 0 to 18000.
	static int angleOfDirection(double A, double B);
	// The angle of the principal axis of the moments Sxx, Syy and Sxy, or -1 when none
	// dominates; and its axis class, without the angle where it is not near a class boundary.
	static int principalAngle(int32 sxx, int32 syy, int32 sxy);
	static int axisOfMoments(int32 sxx, int32 syy, int32 sxy);

	// The tone of a colour index in table t (0 weights red, 1 green, 2 blue).
	int tone(int table, uint16 colourIndex) const { return _toneTables[colourIndex][table]; }
	// The RGB565 index of a pixel of the scaler's format.
	uint16 colourIndex(uint32 pixel) const;

protected:
	// The size of the store of recent blocks, taken when it is first made.
	size_t _blockCacheBytes;

	void scaleWithOldSource(const uint8 *src, uint32 srcPitch, uint8 *dst, uint32 dstPitch, const uint8 *oldSrc,
	                        uint32 oldSrcPitch, int width, int height, const uint8 *oldOut,
	                        uint32 oldOutPitch) override;

private:
	// The steps of the analysis on whole pixel values and their colour indices; each leaves in
	// the record below what the next step and the block writers read.
	bool selectToneTable(const uint32 pix[9], const uint16 idx[9], int16 diffs[8]);
	// With exactAngle the angle is worked out and kept for analyse; the pass needs its class only.
	int estimateAxis(const int16 diffs[8], bool similar[9], bool exactAngle);
	int resolveShape(int axis, const uint32 pix[9], const int16 tones[9], const bool similar[9]);
	bool confirmWedge(int test, const uint32 pix[9], const bool similar[9], bool half);
	int settleSlant(int shape, const uint32 pix[9], const bool similar[9]);

	template<class Lay, int N>
	void smoothPass(const uint8 *src, uint8 *dst, int width, int height, uint32 srcPitch, uint32 dstPitch, bool haveOld,
	                const uint8 *oldSrc, uint32 oldSrcPitch, const uint8 *oldOut, uint32 oldOutPitch);
	template<class Lay>
	void smoothBlock2x(uint8 *dst, uint32 dstPitch, const uint32 pix[9], int shape);
	template<class Lay>
	void smoothBlock3x(uint8 *mid, uint32 dstPitch, const uint32 pix[9], int shape);
	template<class Lay>
	bool cornerColour(int corner, bool gated, const uint32 pix[9], uint32 &q);
	template<class Lay>
	bool checkHolds(int neighbour, uint32 q) const;
	template<class Lay>
	uint32 chooseColour(uint32 a, uint32 b, uint32 centre, int *toneOfMean);
	void buildTables();
	// The cache of recent blocks for N by N output, made on first use and anew when the factor
	// changes.
	template<class P, int N>
	void *blockCache();

	struct Channels {
		int16 r, g, b;
	};
	void *_blockCache;
	uint32 _blockCacheFactor;
	uint32 _blockCacheBits;  // the cache holds 2 to this power of blocks
	Channels *_channelTable; // 65536 entries
	// 65536 entries: the tones of tables 0, 1 and 2 side by side (and a 0), loaded together.
	int16 (*_toneTables)[4];
	// The analysis record of the pixel in work.
	int _table;
	int16 _tones[9];
	bool _simFlags[9];
	int8 _similarCount;
	int _lastAngle;
	int _layout;
};

PluginObject *createEdgePlugin();

#endif
