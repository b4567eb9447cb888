/*
 * Decodes Cinepak video: a frame holds strips, and a strip holds chunks that either replace
 * codebook entries or draw 4x4 blocks by naming entries. decodeFrame() walks this structure,
 * loadCodebook() stores entries and has computeEntry() turn them at once into ready pixels of the
 * output format, and drawBlocks() then copies those pixels. Strips, codebooks and the surface
 * persist between frames, because a later frame may update just parts of them. The ready pixels
 * depend on the format and the dither tables, so changing either drops the strips and the surface.
 */
#include "image/codecs/cinepak.h"

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "image/codecs/codec_surface.h"
#include "image/codecs/dither.h"

#include <cstring>

namespace Image {

namespace {

// Made by devtools/cinepak_fixed_colors.py.
const byte kFixedColors[224][3] = {
    {2, 2, 2},       {248, 248, 248}, {53, 246, 4},    {7, 22, 159},    {227, 117, 163}, {30, 52, 0},
    {255, 136, 46},  {66, 212, 253},  {255, 170, 253}, {252, 160, 118}, {169, 123, 246}, {0, 176, 14},
    {255, 46, 172},  {78, 88, 7},     {0, 225, 0},     {95, 137, 0},    {138, 140, 74},  {254, 104, 254},
    {231, 255, 0},   {186, 225, 2},   {255, 3, 86},    {48, 255, 251},  {138, 116, 170}, {110, 238, 46},
    {213, 65, 255},  {105, 36, 0},    {1, 227, 0},     {255, 116, 0},   {0, 112, 206},   {244, 78, 212},
    {0, 142, 0},     {255, 151, 4},   {0, 242, 0},     {104, 244, 0},   {150, 88, 0},    {0, 67, 16},
    {255, 0, 1},     {0, 175, 0},     {0, 152, 70},    {248, 52, 42},   {255, 81, 164},  {255, 135, 5},
    {245, 171, 1},   {84, 118, 0},    {255, 68, 58},   {255, 168, 86},  {0, 136, 86},    {184, 226, 255},
    {250, 0, 110},   {255, 51, 0},    {125, 0, 189},   {255, 48, 254},  {241, 224, 170}, {159, 197, 9},
    {242, 113, 234}, {240, 82, 0},    {255, 34, 3},    {103, 255, 210}, {150, 255, 11},  {99, 189, 131},
    {59, 252, 123},  {255, 132, 0},   {0, 186, 104},   {208, 250, 7},   {197, 167, 255}, {0, 208, 0},
    {170, 17, 170},  {55, 100, 0},    {74, 164, 106},  {39, 181, 248},  {52, 70, 0},     {255, 176, 222},
    {253, 100, 3},   {3, 95, 67},     {231, 255, 39},  {104, 50, 243},  {164, 250, 143}, {255, 184, 7},
    {4, 249, 148},   {255, 72, 255},  {0, 141, 0},     {154, 100, 255}, {36, 7, 100},    {203, 9, 254},
    {2, 68, 191},    {57, 250, 83},   {160, 220, 247}, {142, 192, 255}, {255, 97, 100},  {193, 79, 145},
    {255, 85, 35},   {0, 145, 159},   {252, 186, 255}, {255, 121, 255}, {255, 153, 250}, {116, 146, 0},
    {252, 200, 1},   {8, 82, 136},    {252, 144, 182}, {2, 159, 0},     {26, 204, 154},  {254, 6, 255},
    {255, 68, 18},   {45, 255, 0},    {197, 183, 197}, {255, 0, 175},   {255, 84, 0},    {251, 44, 126},
    {68, 198, 3},    {128, 60, 2},    {209, 3, 106},   {0, 190, 0},     {44, 30, 44},    {83, 10, 234},
    {142, 0, 254},   {14, 128, 0},    {107, 248, 254}, {65, 131, 193},  {252, 67, 0},    {18, 156, 255},
    {217, 43, 10},   {255, 110, 44},  {0, 126, 0},     {56, 154, 56},   {255, 135, 0},   {255, 224, 0},
    {178, 251, 245}, {255, 17, 0},    {252, 252, 56},  {135, 78, 255},  {165, 3, 7},     {188, 142, 252},
    {7, 144, 7},     {117, 223, 181}, {255, 173, 163}, {126, 253, 94},  {255, 137, 254}, {218, 168, 255},
    {255, 120, 22},  {0, 210, 0},     {72, 26, 157},   {5, 211, 65},    {188, 206, 60},  {0, 123, 252},
    {255, 192, 94},  {217, 70, 0},    {116, 4, 116},   {227, 0, 3},     {167, 255, 39},  {255, 87, 69},
    {255, 118, 0},   {255, 103, 133}, {95, 81, 95},    {10, 76, 248},   {184, 255, 56},  {62, 255, 158},
    {255, 76, 90},   {16, 118, 116},  {126, 255, 1},   {255, 135, 75},  {255, 120, 202}, {255, 2, 193},
    {1, 222, 255},   {253, 253, 0},   {176, 255, 0},   {10, 17, 231},   {104, 106, 40},  {254, 0, 189},
    {0, 177, 37},    {253, 2, 46},    {111, 159, 249}, {5, 179, 193},   {255, 217, 39},  {255, 3, 134},
    {98, 5, 14},     {192, 28, 2},    {38, 165, 0},    {246, 124, 106}, {248, 20, 170},  {19, 246, 4},
    {255, 40, 207},  {22, 253, 255},  {240, 0, 160},   {168, 14, 235},  {255, 70, 140},  {255, 218, 114},
    {0, 45, 97},     {231, 193, 255}, {245, 160, 46},  {157, 16, 82},   {255, 0, 210},   {0, 193, 0},
    {5, 253, 78},    {7, 238, 212},   {254, 88, 251},  {251, 1, 233},   {206, 148, 4},   {255, 109, 166},
    {246, 215, 247}, {78, 250, 5},    {255, 136, 126}, {30, 253, 37},   {202, 108, 74},  {0, 195, 129},
    {138, 172, 4},   {65, 107, 252},  {179, 117, 0},   {216, 0, 216},   {180, 182, 116}, {231, 245, 103},
    {1, 104, 4},     {0, 188, 255},   {168, 74, 40},   {255, 184, 62},  {0, 153, 246},   {0, 162, 112},
    {16, 128, 38},   {3, 249, 251},   {59, 244, 187},  {1, 255, 2},     {255, 41, 82},   {0, 0, 0},
    {0, 0, 0},       {0, 0, 0},
};
// Turns the 10-bit index built in computeEntry() (luma level times 64, U level times 8, V level)
// into a row of kFixedColors. setDither() goes through it once to find the nearest entry of the
// caller's palette for each index.
const byte kFixedIndex[1024] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   37,  80,  210, 5,   25,
    130, 147, 36,  99,  122, 210, 5,   25,  130, 147, 36,  80,  210, 35,  5,   174, 130, 147, 36,  122, 210, 35,  5,
    174, 130, 147, 36,  210, 35,  35,  112, 174, 130, 147, 169, 73,  186, 186, 82,  146, 189, 110, 20,  97,  3,   3,
    3,   140, 66,  182, 182, 84,  165, 165, 165, 113, 183, 207, 190, 111, 99,  122, 67,  109, 175, 147, 36,  37,  30,
    210, 70,  25,  130, 147, 36,  99,  122, 210, 70,  25,  130, 147, 36,  30,  210, 35,  5,   174, 130, 147, 36,  216,
    73,  35,  112, 174, 130, 169, 169, 157, 97,  186, 82,  146, 189, 48,  48,  84,  84,  3,   140, 50,  66,  182, 105,
    153, 165, 165, 165, 113, 183, 195, 195, 65,  37,  30,  67,  109, 175, 127, 36,  111, 99,  122, 67,  109, 175, 36,
    36,  37,  30,  210, 70,  109, 175, 36,  36,  99,  122, 210, 70,  25,  130, 36,  36,  38,  73,  73,  112, 189, 189,
    169, 169, 157, 97,  97,  140, 146, 110, 173, 173, 28,  84,  84,  140, 50,  66,  167, 167, 153, 153, 165, 113, 114,
    83,  101, 101, 14,  191, 99,  43,  34,  145, 56,  36,  65,  37,  132, 43,  34,  120, 127, 36,  191, 99,  115, 13,
    109, 175, 36,  36,  11,  132, 210, 13,  109, 175, 36,  36,  38,  46,  73,  152, 189, 110, 20,  20,  91,  157, 97,
    140, 146, 110, 173, 173, 28,  28,  84,  113, 50,  207, 190, 190, 143, 153, 153, 113, 114, 83,  101, 101, 32,  65,
    176, 15,  206, 145, 49,  127, 14,  191, 176, 15,  34,  145, 56,  36,  65,  37,  176, 43,  34,  120, 127, 36,  168,
    168, 216, 166, 212, 120, 169, 169, 62,  46,  157, 152, 189, 110, 20,  20,  91,  91,  97,  140, 66,  182, 182, 182,
    214, 28,  153, 75,  183, 207, 195, 195, 143, 153, 153, 75,  114, 83,  101, 101, 219, 14,  108, 95,  206, 72,  118,
    56,  32,  139, 176, 95,  206, 55,  49,  127, 14,  191, 176, 95,  206, 118, 56,  36,  141, 168, 123, 166, 212, 39,
    169, 169, 62,  215, 157, 152, 89,  107, 48,  48,  171, 91,  117, 22,  66,  178, 105, 105, 214, 143, 205, 75,  183,
    195, 195, 195, 214, 143, 205, 75,  183, 101, 101, 101, 219, 32,  108, 204, 196, 27,  106, 49,  219, 26,  108, 204,
    206, 72,  118, 56,  32,  139, 108, 95,  206, 106, 49,  127, 141, 141, 123, 16,  202, 44,  220, 169, 203, 203, 68,
    22,  89,  107, 173, 173, 171, 171, 117, 22,  89,  180, 161, 161, 211, 214, 205, 129, 24,  101, 101, 101, 214, 143,
    205, 129, 83,  101, 101, 101, 2,   179, 199, 53,  196, 61,  72,  118, 219, 179, 108, 204, 196, 27,  106, 49,  219,
    179, 108, 204, 196, 72,  102, 56,  192, 141, 68,  16,  202, 156, 220, 20,  78,  100, 59,  22,  89,  184, 107, 173,
    193, 171, 117, 22,  29,  180, 190, 190, 211, 119, 205, 81,  24,  51,  101, 101, 211, 119, 205, 129, 24,  101, 101,
    101, 219, 103, 33,  53,  42,  31,  27,  106, 219, 103, 33,  53,  42,  61,  72,  118, 201, 201, 23,  53,  188, 121,
    90,  39,  192, 85,  59,  208, 177, 88,  156, 220, 78,  100, 59,  22,  4,   40,  12,  178, 193, 69,  170, 10,  54,
    29,  180, 195, 162, 69,  170, 10,  24,  51,  101, 101, 211, 69,  170, 81,  24,  51,  101, 101, 219, 103, 158, 19,
    96,  42,  124, 72,  219, 103, 33,  19,  42,  31,  150, 106, 192, 201, 23,  142, 188, 6,   121, 44,  78,  60,  59,
    208, 9,   177, 88,  107, 78,  218, 133, 104, 98,  197, 40,  12,  217, 7,   170, 131, 54,  194, 51,  101, 162, 7,
    170, 131, 17,  79,  51,  101, 162, 69,  170, 10,  194, 51,  101, 101, 219, 199, 158, 63,  125, 77,  31,  150, 219,
    199, 158, 19,  96,  42,  41,  72,  192, 85,  135, 142, 213, 159, 159, 149, 78,  60,  76,  208, 9,   200, 151, 184,
    193, 218, 133, 104, 98,  160, 29,  180, 217, 7,   87,  64,  136, 17,  79,  51,  217, 7,   87,  131, 93,  194, 51,
    101, 162, 7,   170, 131, 17,  79,  51,  101, 179, 199, 58,  63,  125, 96,  42,  124, 201, 199, 58,  63,  172, 77,
    31,  138, 192, 85,  135, 209, 144, 45,  159, 88,  78,  155, 76,  52,  134, 134, 197, 40,  193, 57,  86,  104, 71,
    160, 160, 29,  181, 116, 86,  137, 94,  93,  194, 51,  181, 116, 87,  137, 136, 17,  79,  51,  181, 7,   87,  137,
    93,  194, 51,  101, 103, 33,  164, 18,  163, 125, 77,  31,  201, 23,  148, 74,  172, 172, 188, 6,   85,  135, 76,
    209, 185, 144, 9,   177, 155, 133, 76,  52,  52,  134, 98,  197, 21,  57,  126, 198, 71,  94,  54,  194, 21,  116,
    86,  187, 8,   136, 17,  79,  21,  116, 86,  187, 94,  93,  194, 51,  21,  116, 86,  137, 136, 17,  79,  51,  103,
    158, 164, 163, 163, 125, 96,  42,  85,  23,  154, 128, 128, 172, 213, 188, 60,  135, 76,  209, 185, 185, 9,   200,
    218, 57,  76,  52,  52,  134, 98,  160, 21,  116, 126, 198, 198, 8,   136, 17,  21,  116, 126, 198, 92,  94,  93,
    194, 21,  116, 47,  198, 8,   136, 17,  79,  21,  116, 47,  92,  94,  93,  194, 51,  1,   1,   1,   1,   1,   1,
    1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
    1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
    1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
};

// The dither phase of each pixel of a 4x4 block, by row and column, for the fixed method.
const byte kFixedPhase[4][4] = {{2, 3, 0, 1}, {0, 1, 2, 3}, {3, 0, 1, 2}, {1, 2, 3, 0}};

// The fallback covers a missing g_system and screens of 1 or 3 bytes a pixel: four bytes with red
// in the lowest 8 bits and alpha in the highest.
Graphics::PixelFormat defaultTrueColorFormat() {
	const Graphics::PixelFormat screen =
	    g_system ? g_system->getScreenFormat() : Graphics::PixelFormat::createFormatCLUT8();
	// Blocks are drawn as 2- or 4-byte pixels only.
	if (screen.bytesPerPixel == 2 || screen.bytesPerPixel == 4)
		return screen;
	return Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24);
}

// The first two bytes are read in statements of their own because C++ does not fix the order in
// which the operands of | are evaluated; three reads in one expression could swap them.
inline uint32 readUint24BE(FrameBytes::Cursor &c) {
	const uint32 hi = c.readByte();
	const uint32 mid = c.readByte();
	return (hi << 16) | (mid << 8) | c.readByte();
}

} // namespace

const byte (*CinepakDecoder::fixedColors())[3] {
	return kFixedColors;
}

const byte *CinepakDecoder::fixedIndex() {
	return kFixedIndex;
}

// The phase shifts the rounding, so that neighbouring pixels of one luma land on different levels.
// Luma 100 gives 100 / 17 = 5 at phase 3 but 104 / 17 = 6 at phase 0, returned as 320 and 384. The
// factor 64 leaves the low six bits for U and V.
uint16 CinepakDecoder::fixedLumaLevel(byte y, int phase) {
	static const byte kOffset[4] = {4, 8, 12, 0};
	const int level = (y + kOffset[phase & 3]) / 17;
	return (uint16)((level > 15 ? 15 : level) * 64);
}

// U is signed and is moved to 0..255 before it is cut into steps of 32. U 20 gives 148 / 32 = 4 at
// phase 0 and 164 / 32 = 5 at phase 2, returned as 32 and 40. U 127 at phase 3 would reach level
// 8, hence the limit of 7.
uint16 CinepakDecoder::fixedULevel(byte u, int phase) {
	static const byte kOffset[4] = {0, 8, 16, 24};
	const int level = ((int8)u + 128 + kOffset[phase & 3]) / 32;
	return (uint16)((level > 7 ? 7 : level) * 8);
}

uint16 CinepakDecoder::fixedVLevel(byte v, int phase) {
	static const byte kOffset[4] = {0, 8, 16, 24};
	const int sum = (int8)v + 96 + kOffset[phase & 3];
	// V is biased by 96, so the sum can be negative: V -128 at phase 0 gives -32. Without the test
	// its level would be -1, which becomes 65535 as uint16 and spoils the table index.
	const int level = sum < 0 ? 0 : sum / 32;
	return (uint16)(level > 7 ? 7 : level);
}

CinepakDecoder::CinepakDecoder(int bitsPerPixel)
    : _y(0), _bitsPerPixel(bitsPerPixel), _ditherPalette(0), _dirtyPalette(false), _colorMap(nullptr),
      _ditherType(kDitherTypeUnknown) {
	_curFrame.flags = 0;
	_curFrame.length = 0;
	_curFrame.width = 0;
	_curFrame.height = 0;
	_curFrame.stripCount = 0;
	_curFrame.stripTableSize = 0;
	_curFrame.surface = nullptr;
	_format = bitsPerPixel == 8 ? Graphics::PixelFormat::createFormatCLUT8() : defaultTrueColorFormat();

	// The table clips colour sums without branches and takes indices from -512 to 511. The sums in
	// computeEntry() stay inside that: with luma 0..255 and signed 8-bit U and V, they run from
	// -256 (0 + 2 * -128) to 509 (255 + 2 * 127).
	_clipBuffer = new byte[1024];
	for (int k = -512; k < 512; ++k)
		_clipBuffer[k + 512] = (byte)(k <= 0 ? 0 : (k >= 256 ? 255 : k));
	_clipTable = _clipBuffer + 512;
}

CinepakDecoder::~CinepakDecoder() {
	freeFrameState();
	// _clipTable points into the middle of this buffer, so the deletion has to go through
	// _clipBuffer.
	delete[] _clipBuffer;
	delete[] _colorMap;
}

// Drops the surface together with the strips, since both hold pixels of the current format.
// Codebooks are lost as well: the next frame builds new strips whose entries start at zero, and
// surface pointers returned earlier become invalid.
void CinepakDecoder::freeFrameState() {
	destroyCodecSurface(_curFrame.surface);
	_curFrame.surface = nullptr;
	for (uint i = 0; i < _curFrame.strips.size(); ++i)
		delete _curFrame.strips[i];
	_curFrame.strips.clear();
}

bool CinepakDecoder::setOutputPixelFormat(const Graphics::PixelFormat &format) {
	// At 8 bits the pixels are palette indices, so a one-byte format without shifts is the one
	// accepted, and _format already is that.
	if (_bitsPerPixel == 8)
		return format.bytesPerPixel == 1 && !format.rShift && !format.gShift && !format.bShift && !format.aShift;
	if (format.bytesPerPixel != 2 && format.bytesPerPixel != 4)
		return false;
	// A caller that changes its mind after the first frame gets a fresh surface rather than
	// pixels of the wrong size in the old one.
	if (format != _format)
		freeFrameState();
	_format = format;
	return true;
}

bool CinepakDecoder::canDither(DitherType type) const {
	return (type == kDitherTypeFixed || type == kDitherTypeQT) && _bitsPerPixel == 24;
}

// The palette holds 256 colours of 3 bytes. Output becomes one byte a pixel, and since codebooks
// and surface are dropped, a call between frames makes the next frame start from zeroed codebooks
// and a new surface. canDither() must hold for the type, which takes a decoder made for 24 bits.
void CinepakDecoder::setDither(DitherType type, const byte *palette) {
	assert(canDither(type));
	freeFrameState();
	delete[] _colorMap;
	_colorMap = nullptr;
	_ditherPalette.resize(256, false);
	_ditherPalette.set(palette, 0, 256);
	_dirtyPalette = true;
	_format = Graphics::PixelFormat::createFormatCLUT8();
	_ditherType = type;
	// The two methods index _colorMap differently: this table goes by dither plane and reduced
	// RGB, the fixed one below by reduced luma, U and V. _ditherType tells computeEntry() which
	// layout it has.
	if (type == kDitherTypeQT) {
		_colorMap = DitherCodec::buildQuickTimeDitherTable(palette, 256);
		return;
	}
	// One byte for each combination of 16 luma, 8 U and 8 V levels. The palette search is done
	// here once, so that dithering a codebook entry costs a single lookup.
	_colorMap = new byte[1024];
	for (int i = 0; i < 1024; ++i) {
		const byte *c = kFixedColors[kFixedIndex[i]];
		_colorMap[i] = _ditherPalette.findBestColor(c[0], c[1], c[2], Graphics::kColorDistanceEuclidean);
	}
}

CinepakStrip *CinepakDecoder::newStrip() const {
	// Zeroed codebooks are not enough: the ready pixels of a zero entry may be nonzero, for
	// instance through alpha bits or the dither map. They are computed here in case a frame draws
	// with entries it has not loaded.
	CinepakStrip *strip = new CinepakStrip(); // value-initialised: all zero
	for (int i = 0; i < 256; ++i) {
		computeEntry(*strip, true, i);
		computeEntry(*strip, false, i);
	}
	return strip;
}

// Must run whenever a codebook entry changes, since drawing reads the ready pixels and not the
// codebook. An entry has four luma values, in the order top left, top right, bottom left, bottom
// right, and one U and V shared by them. A V1 entry is stretched over a whole 4x4 block; a V4
// entry fills a 2x2 quarter.
void CinepakDecoder::computeEntry(CinepakStrip &strip, bool v1, int index) const {
	const CinepakCodebook &e = v1 ? strip.v1Codebook[index] : strip.v4Codebook[index];
	if (_format.bytesPerPixel != 1) {
		// Red is y + 2v, green y - u/2 - v, blue y + 2u, each clipped to 0..255. With y 100, u 10
		// and v 20 that makes 140, 75 and 120.
		uint32 colors[4];
		for (int k = 0; k < 4; ++k) {
			const int y = e.y[k];
			colors[k] =
			    _format.RGBToColor(_clipTable[y + 2 * e.v], _clipTable[y - (e.u >> 1) - e.v], _clipTable[y + 2 * e.u]);
		}
		// The rows a block is drawn from, in the surface's byte order.
		const int bpp = _format.bytesPerPixel;
		// Two rows are kept for either kind. A V1 row has four pixels with each colour doubled, so
		// row 1, x 2 takes colors[3], and putV1() doubles the rows; a V4 row has two pixels.
		for (int row = 0; row < 2; ++row) {
			byte *out = v1 ? strip.v1Pixels[index][row] : strip.v4Pixels[index][row];
			const int count = v1 ? 4 : 2;
			for (int x = 0; x < count; ++x) {
				const uint32 c = colors[row * 2 + (v1 ? x >> 1 : x)];
				if (bpp == 2)
					WRITE_UINT16(out + x * 2, (uint16)c);
				else
					WRITE_UINT32(out + x * 4, c);
			}
		}
		return;
	}

	// The byte of luma value k at column x, row y of the block.
	byte cells[4][16];
	// One-byte output without dithering comes from 8-bit video, whose luma bytes are palette
	// indices already; they pass through unchanged and U and V play no part.
	const bool dither = !_ditherPalette.empty() && _colorMap;
	for (int k = 0; k < 4; ++k) {
		const byte luma = e.y[k];
		for (int y = 0; y < 4; ++y) {
			for (int x = 0; x < 4; ++x) {
				byte value = luma;
				if (dither && _ditherType == kDitherTypeQT) {
					const int r = _clipTable[luma + 2 * e.v], g = _clipTable[luma - (e.u >> 1) - e.v],
					          b = _clipTable[luma + 2 * e.u];
					// The cell is 14 bits wide: 5 of red, 5 of green and 4 of blue, so white is 31
					// * 512 + 31 * 16 + 15 = 16383. The pixel's place in the block selects the
					// plane.
					const uint cell = (r >> 3) * 512 + (g >> 3) * 16 + (b >> 4);
					value = _colorMap[ditherPlane(x, y) * kDitherPlaneSize + cell];
				} else if (dither) {
					const int phase = kFixedPhase[y][x];
					// The three parts occupy separate bits and are simply added; the largest sum
					// is 960 + 56 + 7 = 1023, the last entry of the map.
					uint index =
					    fixedLumaLevel(luma, phase) + fixedULevel((byte)e.u, phase) + fixedVLevel((byte)e.v, phase);
					value = _colorMap[index > 1023 ? 1023 : index];
				}
				cells[k][y * 4 + x] = value;
			}
		}
	}
	if (v1) {
		// Each pixel takes the luma of its quarter but the dither of its own place: row 1, column
		// 2 reads luma 1 at cell 6. The row is the first index here, and putV1() copies four bytes
		// from each.
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 4; ++x)
				strip.v1Dither[y][index][x] = cells[(y >> 1) * 2 + (x >> 1)][y * 4 + x];
		return;
	}
	// Dither depends on the place in the block, so a V4 entry needs a version for each quarter it
	// may fill. For quarter 3, luma 1 belongs at row 2, column 3 of the block, which is cell 11.
	for (int q = 0; q < 4; ++q) {
		const int qx = (q & 1) * 2, qy = (q >> 1) * 2;
		for (int k = 0; k < 4; ++k)
			strip.v4Dither[q][index][k] = cells[k][(qy + (k >> 1)) * 4 + qx + (k & 1)];
	}
}

// Bit 0 of the id marks a partial update and bit 2 entries without U and V: 0x20 carries entries
// of 6 bytes in sequence, 0x25 selected ones of 4 bytes. Entries that are not sent keep their
// values, also when the chunk ends early, so a full chunk of 60 bytes replaces just the first ten
// colour entries.
void CinepakDecoder::loadCodebook(CinepakStrip &strip, bool v1, byte chunkId, FrameBytes::Cursor &in, const byte *end) {
	CinepakCodebook *book = v1 ? strip.v1Codebook : strip.v4Codebook;
	const bool partial = chunkId & 0x01;
	const bool grey = chunkId & 0x04;
	const int entrySize = grey ? 4 : 6;
	uint32 mask = 0;
	int maskBits = 0;
	for (int i = 0; i < 256; ++i) {
		if (partial) {
			// Selection bits come in 32-bit words, highest bit first, and a word stands directly
			// before the entries it selects. It must therefore be read when the previous 32 bits
			// are used up, not ahead of time.
			if (!maskBits) {
				if (end - in.at < 4)
					return;
				mask = READ_BE_UINT32(in.at);
				in.at += 4;
				maskBits = 32;
			}
			const bool update = mask & 0x80000000u;
			mask <<= 1;
			--maskBits;
			if (!update)
				continue;
		}
		if (end - in.at < entrySize)
			return;
		CinepakCodebook &e = book[i];
		memcpy(e.y, in.at, 4);
		if (grey) {
			e.u = e.v = 0;
		} else {
			e.u = (int8)in.at[4];
			e.v = (int8)in.at[5];
		}
		in.at += entrySize;
		// Done entry by entry, so that codebook and ready pixels agree even if the next entry is
		// cut off and the function returns.
		computeEntry(strip, v1, i);
	}
}

namespace {

// Writes one 4x4 block whose pixel at column x, row y is value(x, y), clipped to the surface.
template<typename Value>
void writeClipped(Graphics::Surface &s, int bx, int by, int bytes, const Value &value) {
	// The limits are tested for each row and column, so a block that hangs over the right or
	// bottom edge loses just the pixels outside. bx and by must not be negative.
	for (int y = 0; y < 4 && by + y < s.h; ++y) {
		byte *row = (byte *)s.pixels + (ptrdiff_t)(by + y) * s.pitch;
		for (int x = 0; x < 4 && bx + x < s.w; ++x)
			memcpy(row + (bx + x) * bytes, value(x, y), bytes);
	}
}

// Copies a block from one entry. In colour formats rows 0 and 1 share the first stored row and
// rows 2 and 3 the second; one-byte pixels have four rows of their own because dither differs by
// row. The whole block must lie on the surface, which drawBlocks() checks.
template<int kBytes>
inline void putV1(byte *dst, int pitch, const CinepakStrip &strip, byte e) {
	if (kBytes == 1) {
		for (int y = 0; y < 4; ++y)
			memcpy(dst + (ptrdiff_t)y * pitch, strip.v1Dither[y][e], 4);
		return;
	}
	memcpy(dst, strip.v1Pixels[e][0], 4 * kBytes);
	memcpy(dst + pitch, strip.v1Pixels[e][0], 4 * kBytes);
	memcpy(dst + 2 * pitch, strip.v1Pixels[e][1], 4 * kBytes);
	memcpy(dst + 3 * pitch, strip.v1Pixels[e][1], 4 * kBytes);
}

// Takes four entry numbers, for the quarters top left, top right, bottom left and bottom right.
// Quarter 3 starts two rows down and two pixels to the right. Like putV1() it does no clipping.
template<int kBytes>
inline void putV4(byte *dst, int pitch, const CinepakStrip &strip, const byte *e) {
	for (int q = 0; q < 4; ++q) {
		byte *at = dst + (ptrdiff_t)(q >> 1) * 2 * pitch + (q & 1) * 2 * kBytes;
		if (kBytes == 1) {
			const byte *p = strip.v4Dither[q][e[q]];
			memcpy(at, p, 2);
			memcpy(at + pitch, p + 2, 2);
		} else {
			memcpy(at, strip.v4Pixels[e[q]][0], 2 * kBytes);
			memcpy(at + pitch, strip.v4Pixels[e[q]][1], 2 * kBytes);
		}
	}
}

} // namespace

// Draws blocks from left to right and top to bottom over the strip's rectangle. Chunk 0x32 has V1
// blocks and no flags; 0x30 has one flag a block, where 1 means V4; 0x31 has a first flag for
// coded or skipped, and for coded blocks a second for V4. The bits 0, 10, 11 in 0x31 thus mean
// skip, V1, V4. When the data runs out, the remaining blocks keep their old pixels.
template<int kBytes, int kChunk>
void CinepakDecoder::drawBlocks(CinepakStrip &strip, FrameBytes::Cursor &in, const byte *end) {
	Graphics::Surface &s = *_curFrame.surface;
	const int pitch = s.pitch;
	uint32 flags = 0;
	int flagBits = 0;
	const byte *at = in.at;
	// Blocks left of fastRight on rows that fit lie wholly on the surface.
	const int right = strip.rect.right;
	// A surface 10 pixels wide gives 8: the blocks at 0 and 4 are copied whole, and the one at 8
	// goes through writeClipped().
	const int fastRight = MIN<int>(right, s.w & ~3);
	for (int by = strip.rect.top; by < strip.rect.bottom; by += 4) {
		const bool rowFits = by + 4 <= s.h;
		// Rows of a strip may lie below the surface. Limiting by keeps the pointer from moving
		// past the end of the pixels; such rows are not drawn, yet their data is still read.
		byte *rowStart = (byte *)s.pixels + (ptrdiff_t)MIN<int>(by, s.h) * pitch;
		for (int bx = 0; bx < right; bx += 4) {
			bool v4 = false;
			if (kChunk != 0x32) {
				if (!flagBits) {
					if (end - at < 4)
						goto stop;
					flags = READ_BE_UINT32(at);
					at += 4;
					flagBits = 32;
				}
				if (kChunk == 0x31) {
					// A clear bit skips the block: it keeps its pixels.
					const bool coded = flags & 0x80000000u;
					flags <<= 1;
					--flagBits;
					if (!coded)
						continue;
					// The two flags of a block can fall into different words. If the coded flag
					// was the last of its word, the V4 flag is the top bit of the next one.
					if (!flagBits) {
						if (end - at < 4)
							goto stop;
						flags = READ_BE_UINT32(at);
						at += 4;
						flagBits = 32;
					}
				}
				v4 = flags & 0x80000000u;
				flags <<= 1;
				--flagBits;
			}
			if (!v4) {
				if (at >= end)
					goto stop;
				// The entry number is taken before the position is tested, so blocks outside the
				// surface use up their data too and later blocks stay in step.
				const byte e = *at++;
				if (rowFits && bx < fastRight)
					putV1<kBytes>(rowStart + bx * kBytes, pitch, strip, e);
				else if (bx < s.w && by < s.h)
					writeClipped(s, bx, by, kBytes, [&](int x, int y) -> const byte * {
						return kBytes == 1 ? &strip.v1Dither[y][e][x] : &strip.v1Pixels[e][y >> 1][x * kBytes];
					});
			} else {
				if (end - at < 4)
					goto stop;
				const byte *e = at;
				at += 4;
				if (rowFits && bx < fastRight)
					putV4<kBytes>(rowStart + bx * kBytes, pitch, strip, e);
				else if (bx < s.w && by < s.h)
					writeClipped(s, bx, by, kBytes, [&](int x, int y) -> const byte * {
						const int q = (y >> 1) * 2 + (x >> 1);
						return kBytes == 1 ? &strip.v4Dither[q][e[q]][(y & 1) * 2 + (x & 1)]
						                   : &strip.v4Pixels[e[q]][y & 1][(x & 1) * kBytes];
					});
			}
		}
	}
stop:
	in.at = at;
}

// Turns pixel size and chunk id into template arguments, so that the tests on kBytes and kChunk in
// the block loop are on constants. The size comes from the surface itself. Ids other than 0x30 and
// 0x31 are drawn as 0x32, so the caller has to sort out unknown ones first.
void CinepakDecoder::decodeVectors(CinepakStrip &strip, byte chunkId, FrameBytes::Cursor &in, const byte *end) {
#define CINEPAK_DRAW(BYTES)                                                                                            \
	switch (chunkId) {                                                                                                 \
		case 0x30:                                                                                                     \
			drawBlocks<BYTES, 0x30>(strip, in, end);                                                                   \
			break;                                                                                                     \
		case 0x31:                                                                                                     \
			drawBlocks<BYTES, 0x31>(strip, in, end);                                                                   \
			break;                                                                                                     \
		default:                                                                                                       \
			drawBlocks<BYTES, 0x32>(strip, in, end);                                                                   \
			break;                                                                                                     \
	}
	switch (_curFrame.surface->format.bytesPerPixel) {
		case 1:
			CINEPAK_DRAW(1)
			break;
		case 2:
			CINEPAK_DRAW(2)
			break;
		default:
			CINEPAK_DRAW(4)
			break;
	}
#undef CINEPAK_DRAW
}

const Graphics::Surface *CinepakDecoder::decodeFrame(Common::SeekableReadStream &stream) {
	// The frame is parsed through a cursor over the loaded bytes, and the returns below hand its
	// position back with commit().
	_bytes.load(stream);
	FrameBytes::Cursor c = _bytes.cursor();
	const byte *dataEnd = c.end;
	const int64 streamSize = _bytes.size();

	_curFrame.flags = c.readByte();
	_curFrame.length = readUint24BE(c);
	_curFrame.width = c.readUint16BE();
	_curFrame.height = c.readUint16BE();
	_curFrame.stripCount = c.readUint16BE();

	debugChannel(4, Common::kDebugGlobalGraphics, "Cinepak Frame: Width = %d, Height = %d, Strip Count = %d",
	             _curFrame.width, _curFrame.height, _curFrame.stripCount);

	// A stated length that differs from the data's may mean extra bytes after the 10-byte header.
	// FE 00 starts a block of six, which is passed over; otherwise two bytes are. If the data is a
	// whole multiple of the length there are none, and the cursor goes back: length 1000 with 2000
	// bytes rewinds, with 1002 it stays two bytes further on.
	if ((int64)_curFrame.length != streamSize) {
		const FrameBytes::Cursor before = c;
		const byte b0 = c.readByte(), b1 = c.readByte();
		if (b0 == 0xFE && b1 == 0x00)
			c.consume(4);
		else if (_curFrame.length != 0 && streamSize % _curFrame.length == 0)
			c = before;
	}

	// The first frame fixes the surface's size. Later frames may state another one and are drawn
	// into the same surface, which is why blocks are clipped against it and not against the frame.
	if (!_curFrame.surface) {
		uint width = _curFrame.width, height = _curFrame.height;
		if ((int64)width * height > kMaxImagePixels) {
			warning("Cinepak: frame of %ux%u pixels is too large", width, height);
			width = height = 0;
		}
		_curFrame.surface = createCodecSurface("Cinepak", width, height, _format);
		// A strip is at least one block high, so a surface of 240 rows has room for 60. This
		// limits how many strips, each with two full codebooks, a frame can make the decoder
		// allocate.
		_curFrame.stripTableSize = MAX<uint>(1, (_curFrame.surface->h + 3) / 4);
	}
	// An empty surface, such as a frame that was too large gets, has nothing to draw on. It is
	// still returned, so the caller gets a surface and not null.
	if (!_curFrame.surface->pixels) {
		_bytes.commit(c);
		return _curFrame.surface;
	}

	uint stripCount = _curFrame.stripCount;
	if (stripCount > _curFrame.stripTableSize) {
		warning("Cinepak: %u strips in a frame, decoding the first %u", stripCount, _curFrame.stripTableSize);
		stripCount = _curFrame.stripTableSize;
	}

	_y = 0;
	for (uint i = 0; i < stripCount; ++i) {
		// Strips come into being when a frame first has them; their codebooks start at zero.
		if (i >= _curFrame.strips.size())
			_curFrame.strips.push_back(newStrip());
		CinepakStrip &strip = *_curFrame.strips[i];
		// With flag bit 0 clear, a strip starts from the codebooks of the one above it, as that
		// strip's chunks have just left them; with the bit set it keeps its own from the last
		// frame. The copy takes in the whole struct, so it has to come before the header fields
		// are filled in.
		if (i > 0 && !(_curFrame.flags & 0x01))
			strip = *_curFrame.strips[i - 1];

		strip.id = c.readUint16BE();
		const uint16 size = c.readUint16BE();
		// The stated size includes the strip's header of 12 bytes: id, size and four coordinates
		// of 2 bytes each.
		strip.length = (uint16)(size - 12);
		c.consume(4); // top, left: not used
		const int bottom = c.readUint16BE();
		c.consume(2); // right
		if (c.eos)
			break;
		// The bottom field counts as a height below the previous strip: two strips with bottom 120
		// cover rows 0 to 120 and 120 to 240. Both edges are held at 32767 because the rectangle
		// stores 16-bit values.
		const int top = _y > 32767 ? 32767 : _y;
		const int stripBottom = _y + bottom > 32767 ? 32767 : _y + bottom;
		strip.rect =
		    Common::Rect(0, (int16)top, (int16)(_curFrame.width > 32767 ? 32767 : _curFrame.width), (int16)stripBottom);
		if ((strip.rect.width() % 4) || (strip.rect.height() % 4)) {
			warning("Cinepak: strip %u of %dx%d pixels is not made of whole blocks", i, strip.rect.width(),
			        strip.rect.height());
			break;
		}

		const byte *stripStart = c.at;
		// A strip that claims more bytes than the frame has ends with the data.
		const byte *stripEnd = strip.length < dataEnd - stripStart ? stripStart + strip.length : dataEnd;
		while (c.at < stripEnd && !c.eos) {
			const byte id = c.readByte();
			if (c.eos)
				break;
			// The stated size includes the chunk's 4-byte header, so a chunk of 4 is empty, and
			// smaller values are treated the same way below.
			const int64 chunkSize = (int64)readUint24BE(c) - 4;
			const byte *chunkStart = c.at;
			// A chunk never reaches back over its own header, nor past the data.
			const byte *chunkEnd =
			    chunkSize <= 0 ? chunkStart : (chunkSize < dataEnd - chunkStart ? chunkStart + chunkSize : dataEnd);
			switch (id) {
				case 0x20:
				case 0x21:
				case 0x24:
				case 0x25:
					loadCodebook(strip, false, id, c, chunkEnd);
					break;
				case 0x22:
				case 0x23:
				case 0x26:
				case 0x27:
					loadCodebook(strip, true, id, c, chunkEnd);
					break;
				case 0x30:
				case 0x31:
				case 0x32:
					decodeVectors(strip, id, c, chunkEnd);
					break;
				default:
					// The rest of the frame is given up here. Blocks drawn so far remain, and the
					// surface is returned with them.
					warning("Unknown Cinepak chunk ID %02x", id);
					_bytes.commit(c);
					return _curFrame.surface;
			}
			// The stated size decides where the next chunk starts, whether the handler stopped
			// early or left bytes unread. The end mark is cleared because the loop condition tests
			// the position anew.
			c.at = chunkEnd;
			c.eos = false;
		}
		// The next strip begins where this one ended, so this must follow the chunks of each strip
		// that was accepted.
		_y = strip.rect.bottom;
	}
	_bytes.commit(c);
	return _curFrame.surface;
}

} // namespace Image
