#include "image/codecs/cinepak.h"

#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "image/codecs/codec_surface.h"
#include "image/codecs/dither.h"

#include <cstring>

namespace Image {

namespace {

// Made by devtools/cinepak_fixed_colors.py.
const byte kFixedColors[224][3] = {
    {2, 2, 2},       {248, 248, 248}, {53, 246, 4},    {6, 16, 181},    {252, 184, 0},   {17, 252, 251},
    {98, 0, 58},     {208, 92, 168},  {252, 92, 0},    {254, 88, 254},  {255, 64, 252},  {255, 22, 194},
    {122, 198, 210}, {84, 96, 13},    {255, 110, 10},  {158, 106, 250}, {5, 48, 247},    {221, 77, 248},
    {164, 8, 251},   {187, 23, 0},    {182, 50, 206},  {89, 16, 0},     {190, 237, 12},  {93, 125, 2},
    {75, 18, 181},   {112, 17, 7},    {33, 181, 252},  {255, 95, 128},  {0, 105, 245},   {254, 120, 254},
    {0, 122, 255},   {255, 44, 144},  {120, 151, 5},   {252, 148, 140}, {178, 0, 138},   {6, 65, 0},
    {238, 210, 254}, {153, 251, 193}, {0, 138, 252},   {80, 156, 168},  {255, 2, 0},     {255, 2, 236},
    {255, 0, 255},   {0, 163, 255},   {239, 231, 128}, {0, 146, 190},   {0, 134, 0},     {0, 201, 0},
    {254, 2, 142},   {212, 144, 255}, {246, 28, 128},  {255, 55, 88},   {208, 108, 104}, {91, 226, 0},
    {251, 165, 17},  {255, 30, 254},  {140, 72, 0},    {255, 14, 255},  {146, 20, 42},   {216, 132, 48},
    {255, 192, 20},  {114, 46, 0},    {4, 171, 215},   {212, 48, 0},    {76, 251, 196},  {126, 0, 241},
    {255, 131, 88},  {255, 44, 40},   {32, 41, 0},     {237, 0, 255},   {219, 2, 115},   {255, 124, 0},
    {200, 44, 255},  {254, 2, 27},    {164, 1, 3},     {94, 238, 54},   {166, 50, 126},  {0, 204, 232},
    {157, 57, 53},   {196, 0, 255},   {0, 121, 255},   {22, 9, 119},    {0, 218, 1},     {0, 64, 197},
    {156, 255, 52},  {139, 10, 99},   {76, 216, 255},  {255, 2, 108},   {254, 5, 213},   {3, 99, 87},
    {0, 184, 1},     {214, 0, 238},   {38, 98, 190},   {255, 47, 252},  {226, 0, 0},     {2, 78, 138},
    {247, 2, 196},   {0, 144, 108},   {252, 178, 254}, {255, 192, 50},  {214, 0, 174},   {59, 67, 14},
    {255, 133, 172}, {255, 97, 45},   {246, 226, 255}, {2, 230, 255},   {255, 86, 94},   {255, 61, 121},
    {194, 2, 58},    {0, 162, 50},    {114, 0, 138},   {122, 252, 7},   {106, 150, 254}, {2, 118, 3},
    {110, 98, 102},  {48, 245, 136},  {255, 60, 0},    {186, 166, 210}, {123, 71, 0},    {6, 254, 42},
    {0, 105, 255},   {255, 127, 0},   {255, 145, 255}, {238, 58, 6},    {255, 66, 178},  {75, 117, 246},
    {8, 254, 1},     {229, 177, 255}, {255, 54, 210},  {255, 110, 0},   {206, 165, 255}, {0, 123, 255},
    {255, 154, 0},   {252, 1, 68},    {221, 25, 53},   {255, 28, 168},  {144, 124, 168}, {58, 255, 7},
    {4, 187, 151},   {175, 176, 114}, {0, 112, 220},   {80, 172, 104},  {255, 213, 0},   {165, 255, 93},
    {72, 180, 32},   {184, 119, 5},   {230, 74, 0},    {251, 138, 209}, {178, 0, 202},   {255, 138, 9},
    {0, 81, 250},    {174, 74, 70},   {38, 130, 62},   {3, 90, 38},     {38, 114, 126},  {89, 0, 113},
    {59, 39, 83},    {255, 0, 172},   {0, 188, 255},   {255, 234, 7},   {161, 89, 2},    {0, 12, 248},
    {104, 248, 253}, {0, 150, 0},     {236, 221, 193}, {175, 238, 255}, {0, 126, 74},    {159, 206, 252},
    {186, 134, 255}, {221, 0, 255},   {150, 11, 174},  {255, 161, 250}, {38, 74, 252},   {255, 108, 0},
    {20, 136, 0},    {248, 237, 71},  {22, 151, 255},  {255, 76, 7},    {127, 67, 255},  {92, 26, 245},
    {63, 195, 0},    {0, 54, 98},     {255, 106, 155}, {246, 34, 78},   {152, 180, 16},  {255, 33, 1},
    {0, 170, 113},   {5, 244, 164},   {5, 208, 44},    {255, 99, 207},  {255, 63, 155},  {46, 255, 255},
    {50, 2, 252},    {250, 194, 255}, {53, 92, 0},     {68, 255, 92},   {38, 162, 2},    {255, 177, 189},
    {6, 240, 98},    {243, 255, 9},   {131, 175, 255}, {174, 255, 134}, {116, 235, 140}, {40, 249, 64},
    {121, 239, 81},  {0, 96, 0},      {0, 167, 0},     {252, 168, 76},  {255, 181, 121}, {0, 120, 164},
    {6, 152, 10},    {12, 21, 49},    {3, 235, 5},     {118, 82, 206},  {13, 255, 203},  {216, 156, 0},
    {212, 192, 236}, {0, 211, 253},   {54, 190, 255},  {42, 214, 194},  {255, 136, 52},  {0, 0, 0},
    {0, 0, 0},       {0, 0, 0},
};
const byte kFixedIndex[1024] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   206, 46,  205, 35,  21,
    74,  94,  40,  163, 113, 205, 68,  21,  74,  94,  40,  46,  205, 35,  68,  21,  74,  94,  40,  113, 205, 35,  68,
    21,  74,  94,  40,  153, 153, 211, 211, 6,   58,  108, 133, 95,  181, 81,  81,  155, 85,  70,  87,  83,  3,   3,
    3,   24,  170, 100, 157, 16,  161, 161, 192, 179, 18,  91,  41,  90,  163, 113, 194, 61,  19,  94,  40,  206, 46,
    205, 101, 61,  74,  94,  40,  163, 113, 205, 68,  25,  74,  94,  40,  46,  205, 35,  68,  25,  74,  94,  40,  166,
    89,  181, 156, 6,   108, 133, 133, 95,  95,  181, 81,  110, 34,  70,  48,  83,  83,  3,   24,  24,  148, 96,  96,
    150, 16,  161, 192, 65,  18,  69,  42,  47,  206, 46,  194, 118, 19,  40,  40,  90,  163, 113, 194, 61,  19,  40,
    40,  206, 46,  205, 101, 61,  19,  40,  40,  210, 113, 153, 101, 25,  74,  73,  73,  166, 89,  181, 156, 85,  108,
    133, 133, 209, 95,  95,  24,  110, 34,  48,  48,  140, 83,  83,  24,  65,  148, 88,  88,  150, 16,  161, 192, 65,
    79,  42,  42,  82,  90,  210, 23,  56,  63,  185, 40,  47,  206, 174, 13,  56,  63,  40,  40,  90,  163, 113, 13,
    56,  19,  40,  40,  109, 109, 153, 101, 58,  108, 73,  73,  97,  89,  89,  156, 85,  70,  87,  87,  209, 209, 95,
    24,  170, 100, 157, 157, 140, 150, 16,  179, 65,  91,  41,  41,  120, 150, 16,  179, 65,  79,  42,  42,  212, 47,
    196, 23,  160, 146, 185, 40,  82,  90,  196, 23,  160, 63,  185, 40,  47,  206, 174, 13,  160, 63,  40,  40,  109,
    109, 152, 13,  78,  134, 133, 133, 186, 97,  154, 114, 76,  70,  87,  87,  45,  209, 92,  24,  170, 100, 157, 157,
    38,  28,  172, 179, 18,  91,  41,  41,  80,  150, 172, 179, 18,  169, 42,  42,  126, 82,  180, 32,  145, 8,   116,
    185, 212, 47,  196, 32,  145, 146, 185, 40,  82,  90,  196, 23,  160, 123, 185, 40,  188, 109, 152, 114, 151, 183,
    133, 133, 138, 186, 154, 114, 76,  50,  48,  48,  62,  45,  92,  213, 20,  96,  96,  96,  43,  30,  172, 178, 18,
    69,  42,  42,  38,  120, 172, 179, 18,  69,  42,  42,  126, 212, 180, 32,  145, 173, 177, 185, 126, 82,  180, 32,
    145, 8,   116, 185, 212, 188, 144, 32,  145, 177, 67,  73,  198, 186, 141, 114, 52,  51,  183, 133, 138, 138, 39,
    136, 7,   31,  48,  48,  62,  62,  125, 213, 20,  11,  88,  88,  43,  38,  125, 178, 72,  57,  42,  42,  43,  131,
    125, 178, 72,  42,  42,  42,  2,   126, 53,  184, 215, 71,  8,   116, 126, 212, 180, 184, 215, 173, 177, 185, 119,
    188, 144, 184, 59,  103, 67,  67,  198, 198, 141, 139, 52,  106, 51,  87,  187, 138, 39,  136, 7,   124, 135, 157,
    77,  62,  125, 15,  17,  93,  41,  41,  158, 176, 125, 15,  72,  55,  42,  42,  43,  176, 125, 178, 72,  57,  42,
    42,  126, 126, 53,  184, 215, 149, 129, 177, 126, 126, 53,  184, 215, 71,  8,   116, 119, 203, 75,  184, 59,  103,
    103, 67,  198, 115, 141, 139, 52,  27,  107, 50,  187, 219, 39,  136, 7,   124, 124, 11,  217, 26,  112, 15,  17,
    10,  55,  42,  217, 26,  112, 15,  17,  93,  57,  42,  158, 176, 125, 15,  17,  55,  42,  42,  126, 137, 111, 22,
    4,   132, 121, 8,   126, 137, 111, 22,  54,  149, 14,  177, 198, 203, 204, 139, 207, 66,  106, 51,  187, 115, 202,
    139, 33,  182, 27,  31,  214, 219, 12,  117, 147, 189, 128, 11,  105, 218, 200, 168, 29,  9,   93,  57,  105, 218,
    112, 168, 9,   10,  55,  42,  217, 218, 112, 15,  9,   93,  57,  42,  126, 137, 111, 22,  142, 4,   149, 129, 119,
    137, 111, 22,  60,  54,  149, 103, 198, 195, 204, 139, 207, 66,  66,  106, 187, 115, 202, 139, 33,  102, 182, 190,
    214, 64,  12,  117, 147, 189, 189, 128, 5,   86,  200, 130, 29,  9,   10,  55,  105, 86,  200, 168, 29,  9,   93,
    57,  105, 218, 200, 168, 9,   10,  55,  42,  126, 137, 111, 22,  142, 4,   132, 121, 119, 75,  84,  22,  99,  99,
    220, 103, 198, 195, 143, 44,  208, 208, 66,  106, 187, 64,  37,  164, 197, 102, 182, 124, 5,   162, 167, 216, 171,
    29,  9,   10,  5,   162, 167, 130, 122, 29,  9,   93,  5,   86,  167, 130, 29,  9,   10,  55,  5,   86,  200, 49,
    29,  9,   93,  57,  137, 111, 22,  199, 159, 142, 4,   132, 203, 75,  84,  175, 175, 99,  207, 220, 115, 202, 201,
    44,  44,  208, 33,  27,  214, 64,  37,  164, 197, 197, 102, 189, 191, 162, 165, 36,  98,  122, 29,  9,   191, 162,
    165, 127, 171, 29,  9,   10,  191, 162, 167, 127, 122, 29,  9,   93,  191, 162, 167, 127, 29,  9,   10,  55,  137,
    111, 22,  199, 199, 159, 60,  54,  195, 204, 143, 175, 175, 175, 207, 66,  115, 202, 201, 44,  44,  208, 33,  33,
    64,  37,  37,  164, 164, 197, 147, 189, 191, 162, 165, 104, 193, 171, 29,  9,   191, 162, 165, 36,  98,  122, 29,
    9,   191, 162, 165, 193, 171, 29,  9,   10,  191, 162, 167, 98,  122, 29,  9,   93,  1,   1,   1,   1,   1,   1,
    1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
    1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
    1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
};

// The dither phase of each pixel of a 4x4 block, by row and column, for the fixed method.
const byte kFixedPhase[4][4] = {{2, 3, 0, 1}, {0, 1, 2, 3}, {3, 0, 1, 2}, {1, 2, 3, 0}};

Graphics::PixelFormat defaultTrueColorFormat() {
	const Graphics::PixelFormat screen =
	    g_system ? g_system->getScreenFormat() : Graphics::PixelFormat::createFormatCLUT8();
	// Blocks are drawn as 2- or 4-byte pixels only.
	if (screen.bytesPerPixel == 2 || screen.bytesPerPixel == 4)
		return screen;
	return Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24);
}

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

uint16 CinepakDecoder::fixedLumaLevel(byte y, int phase) {
	static const byte kOffset[4] = {4, 8, 12, 0};
	const int level = (y + kOffset[phase & 3]) / 17;
	return (uint16)((level > 15 ? 15 : level) * 64);
}

uint16 CinepakDecoder::fixedULevel(byte u, int phase) {
	static const byte kOffset[4] = {0, 8, 16, 24};
	const int level = ((int8)u + 128 + kOffset[phase & 3]) / 32;
	return (uint16)((level > 7 ? 7 : level) * 8);
}

uint16 CinepakDecoder::fixedVLevel(byte v, int phase) {
	static const byte kOffset[4] = {0, 8, 16, 24};
	const int sum = (int8)v + 96 + kOffset[phase & 3];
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
	_curFrame.surface = nullptr;
	_format = bitsPerPixel == 8 ? Graphics::PixelFormat::createFormatCLUT8() : defaultTrueColorFormat();

	_clipBuffer = new byte[1024];
	for (int k = -512; k < 512; ++k)
		_clipBuffer[k + 512] = (byte)(k <= 0 ? 0 : (k >= 256 ? 255 : k));
	_clipTable = _clipBuffer + 512;
}

CinepakDecoder::~CinepakDecoder() {
	freeFrameState();
	delete[] _clipBuffer;
	delete[] _colorMap;
}

void CinepakDecoder::freeFrameState() {
	destroyCodecSurface(_curFrame.surface);
	_curFrame.surface = nullptr;
	for (uint i = 0; i < _curFrame.strips.size(); ++i)
		delete _curFrame.strips[i];
	_curFrame.strips.clear();
}

bool CinepakDecoder::setOutputPixelFormat(const Graphics::PixelFormat &format) {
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
	if (type == kDitherTypeQT) {
		_colorMap = DitherCodec::buildQuickTimeDitherTable(palette, 256);
		return;
	}
	_colorMap = new byte[1024];
	for (int i = 0; i < 1024; ++i) {
		const byte *c = kFixedColors[kFixedIndex[i]];
		_colorMap[i] = _ditherPalette.findBestColor(c[0], c[1], c[2], Graphics::kColorDistanceEuclidean);
	}
}

CinepakStrip *CinepakDecoder::newStrip() const {
	CinepakStrip *strip = new CinepakStrip(); // value-initialised: all zero
	for (int i = 0; i < 256; ++i) {
		computeEntry(*strip, true, i);
		computeEntry(*strip, false, i);
	}
	return strip;
}

void CinepakDecoder::computeEntry(CinepakStrip &strip, bool v1, int index) const {
	const CinepakCodebook &e = v1 ? strip.v1Codebook[index] : strip.v4Codebook[index];
	if (_format.bytesPerPixel != 1) {
		uint32 *out = v1 ? strip.v1Pixels[index] : strip.v4Pixels[index];
		for (int k = 0; k < 4; ++k) {
			const int y = e.y[k];
			out[k] =
			    _format.RGBToColor(_clipTable[y + 2 * e.v], _clipTable[y - (e.u >> 1) - e.v], _clipTable[y + 2 * e.u]);
		}
		return;
	}

	// The byte of luma value k at column x, row y of the block.
	byte cells[4][16];
	const bool dither = !_ditherPalette.empty() && _colorMap;
	for (int k = 0; k < 4; ++k) {
		const byte luma = e.y[k];
		for (int y = 0; y < 4; ++y) {
			for (int x = 0; x < 4; ++x) {
				byte value = luma;
				if (dither && _ditherType == kDitherTypeQT) {
					const int r = _clipTable[luma + 2 * e.v], g = _clipTable[luma - (e.u >> 1) - e.v],
					          b = _clipTable[luma + 2 * e.u];
					const uint cell = (r >> 3) * 512 + (g >> 3) * 16 + (b >> 4);
					value = _colorMap[ditherPlane(x, y) * kDitherPlaneSize + cell];
				} else if (dither) {
					const int phase = kFixedPhase[y][x];
					uint index =
					    fixedLumaLevel(luma, phase) + fixedULevel((byte)e.u, phase) + fixedVLevel((byte)e.v, phase);
					value = _colorMap[index > 1023 ? 1023 : index];
				}
				cells[k][y * 4 + x] = value;
			}
		}
	}
	if (v1) {
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 4; ++x)
				strip.v1Dither[y][index][x] = cells[(y >> 1) * 2 + (x >> 1)][y * 4 + x];
		return;
	}
	for (int q = 0; q < 4; ++q) {
		const int qx = (q & 1) * 2, qy = (q >> 1) * 2;
		for (int k = 0; k < 4; ++k)
			strip.v4Dither[q][index][k] = cells[k][(qy + (k >> 1)) * 4 + qx + (k & 1)];
	}
}

void CinepakDecoder::loadCodebook(CinepakStrip &strip, bool v1, byte chunkId, FrameBytes::Cursor &in, const byte *end) {
	CinepakCodebook *book = v1 ? strip.v1Codebook : strip.v4Codebook;
	const bool partial = chunkId & 0x01;
	const bool grey = chunkId & 0x04;
	const int entrySize = grey ? 4 : 6;
	uint32 mask = 0;
	int maskBits = 0;
	for (int i = 0; i < 256; ++i) {
		if (partial) {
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
		computeEntry(strip, v1, i);
	}
}

namespace {

// Writes one 4x4 block whose pixel at column x, row y is value(x, y), clipped to the surface.
template<typename Value>
void writeClipped(Graphics::Surface &s, int bx, int by, const Value &value) {
	for (int y = 0; y < 4 && by + y < s.h; ++y) {
		byte *row = (byte *)s.pixels + (ptrdiff_t)(by + y) * s.pitch;
		for (int x = 0; x < 4 && bx + x < s.w; ++x) {
			const uint32 v = value(x, y);
			switch (s.format.bytesPerPixel) {
				case 1:
					row[bx + x] = (byte)v;
					break;
				case 2:
					WRITE_UINT16(row + (bx + x) * 2, (uint16)v);
					break;
				default:
					WRITE_UINT32(row + (bx + x) * 4, v);
					break;
			}
		}
	}
}

template<typename Pixel>
inline void putV1(byte *dst, int pitch, const CinepakStrip &strip, byte e) {
	const uint32 *p = strip.v1Pixels[e];
	for (int y = 0; y < 4; ++y) {
		Pixel *row = (Pixel *)(dst + (ptrdiff_t)y * pitch);
		const uint32 *q = p + (y >> 1) * 2;
		row[0] = row[1] = (Pixel)q[0];
		row[2] = row[3] = (Pixel)q[1];
	}
}

template<>
inline void putV1<byte>(byte *dst, int pitch, const CinepakStrip &strip, byte e) {
	for (int y = 0; y < 4; ++y)
		memcpy(dst + (ptrdiff_t)y * pitch, strip.v1Dither[y][e], 4);
}

template<typename Pixel>
inline void putV4(byte *dst, int pitch, const CinepakStrip &strip, const byte *e) {
	for (int q = 0; q < 4; ++q) {
		const uint32 *p = strip.v4Pixels[e[q]];
		Pixel *row = (Pixel *)(dst + (ptrdiff_t)(q >> 1) * 2 * pitch) + (q & 1) * 2;
		row[0] = (Pixel)p[0];
		row[1] = (Pixel)p[1];
		row = (Pixel *)((byte *)row + pitch);
		row[0] = (Pixel)p[2];
		row[1] = (Pixel)p[3];
	}
}

template<>
inline void putV4<byte>(byte *dst, int pitch, const CinepakStrip &strip, const byte *e) {
	for (int q = 0; q < 4; ++q) {
		const byte *p = strip.v4Dither[q][e[q]];
		byte *row = dst + (ptrdiff_t)(q >> 1) * 2 * pitch + (q & 1) * 2;
		memcpy(row, p, 2);
		memcpy(row + pitch, p + 2, 2);
	}
}

} // namespace

template<typename Pixel>
void CinepakDecoder::drawBlocks(CinepakStrip &strip, byte chunkId, FrameBytes::Cursor &in, const byte *end) {
	Graphics::Surface &s = *_curFrame.surface;
	const bool oneByte = sizeof(Pixel) == 1;
	const int pitch = s.pitch;
	uint32 flags = 0;
	int flagBits = 0;
	const byte *at = in.at;
	for (int by = strip.rect.top; by < strip.rect.bottom; by += 4) {
		for (int bx = 0; bx < strip.rect.right; bx += 4) {
			bool v4 = false;
			if (chunkId != 0x32) {
				// 0x31 spends a bit on whether the block is coded at all.
				for (int pass = chunkId == 0x31 ? 0 : 1; pass < 2; ++pass) {
					if (!flagBits) {
						if (end - at < 4) {
							in.at = at;
							return;
						}
						flags = READ_BE_UINT32(at);
						at += 4;
						flagBits = 32;
					}
					const bool bit = flags & 0x80000000u;
					flags <<= 1;
					--flagBits;
					if (pass == 0 && !bit)
						goto next;
					if (pass == 1)
						v4 = bit;
				}
			}
			{
				const bool inside = bx + 4 <= s.w && by + 4 <= s.h;
				const bool visible = bx < s.w && by < s.h;
				if (!v4) {
					if (at >= end) {
						in.at = at;
						return;
					}
					const byte e = *at++;
					if (inside) {
						putV1<Pixel>((byte *)s.pixels + (ptrdiff_t)by * pitch + bx * sizeof(Pixel), pitch, strip, e);
					} else if (visible) {
						writeClipped(s, bx, by, [&](int x, int y) -> uint32 {
							return oneByte ? strip.v1Dither[y][e][x] : strip.v1Pixels[e][(y >> 1) * 2 + (x >> 1)];
						});
					}
				} else {
					if (end - at < 4) {
						in.at = at;
						return;
					}
					const byte *e = at;
					at += 4;
					if (inside) {
						putV4<Pixel>((byte *)s.pixels + (ptrdiff_t)by * pitch + bx * sizeof(Pixel), pitch, strip, e);
					} else if (visible) {
						writeClipped(s, bx, by, [&](int x, int y) -> uint32 {
							const int q = (y >> 1) * 2 + (x >> 1), k = (y & 1) * 2 + (x & 1);
							return oneByte ? strip.v4Dither[q][e[q]][k] : strip.v4Pixels[e[q]][k];
						});
					}
				}
			}
		next:;
		}
	}
	in.at = at;
}

void CinepakDecoder::decodeVectors(CinepakStrip &strip, byte chunkId, FrameBytes::Cursor &in, const byte *end) {
	switch (_curFrame.surface->format.bytesPerPixel) {
		case 1:
			drawBlocks<byte>(strip, chunkId, in, end);
			break;
		case 2:
			drawBlocks<uint16>(strip, chunkId, in, end);
			break;
		default:
			drawBlocks<uint32>(strip, chunkId, in, end);
			break;
	}
}

const Graphics::Surface *CinepakDecoder::decodeFrame(Common::SeekableReadStream &stream) {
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

	if ((int64)_curFrame.length != streamSize) {
		const FrameBytes::Cursor before = c;
		const byte b0 = c.readByte(), b1 = c.readByte();
		if (b0 == 0xFE && b1 == 0x00)
			c.consume(4);
		else if (_curFrame.length != 0 && streamSize % _curFrame.length == 0)
			c = before;
	}

	if (!_curFrame.surface)
		_curFrame.surface = createCodecSurface("Cinepak", _curFrame.width, _curFrame.height, _format);
	if (!_curFrame.surface->pixels) {
		_bytes.commit(c);
		return _curFrame.surface;
	}

	uint stripCount = _curFrame.stripCount;
	if (stripCount > kMaxStrips) {
		warning("Cinepak: %u strips in a frame, decoding the first %d", stripCount, (int)kMaxStrips);
		stripCount = kMaxStrips;
	}

	_y = 0;
	for (uint i = 0; i < stripCount; ++i) {
		// Strips come into being when a frame first has them; their codebooks start at zero.
		if (i >= _curFrame.strips.size())
			_curFrame.strips.push_back(newStrip());
		CinepakStrip &strip = *_curFrame.strips[i];
		if (i > 0 && !(_curFrame.flags & 0x01))
			strip = *_curFrame.strips[i - 1];

		strip.id = c.readUint16BE();
		const uint16 size = c.readUint16BE();
		strip.length = (uint16)(size - 12);
		c.consume(4); // top, left: not used
		const int bottom = c.readUint16BE();
		c.consume(2); // right
		if (c.eos)
			break;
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
		const byte *stripEnd = strip.length < dataEnd - stripStart ? stripStart + strip.length : dataEnd;
		while (c.at < stripEnd && !c.eos) {
			const byte id = c.readByte();
			if (c.eos)
				break;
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
					warning("Unknown Cinepak chunk ID %02x", id);
					_bytes.commit(c);
					return _curFrame.surface;
			}
			c.at = chunkEnd;
			c.eos = false;
		}
		_y = strip.rect.bottom;
	}
	_bytes.commit(c);
	return _curFrame.surface;
}

} // namespace Image
