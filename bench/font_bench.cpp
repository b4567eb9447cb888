// A 60-character line drawn with a BDF font (bold Helvetica 12 as pcf2bdf writes it) into a
// 1-byte surface: our drawString against FreeType loading and rendering the same file's glyphs
// and blitting them, once without a cache and once through its small-bitmap cache.
#include "common/memstream.h"
#include "graphics/fonts/bdf.h"
#include "graphics/surface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#ifdef HAVE_PEER_FREETYPE2
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_MODULE_H
#endif

namespace {

const char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789 ok!?";
static_assert(sizeof(kLine) - 1 == 60, "the line is 60 characters");
const std::string kFontPath = std::string(VANTREL_FONT_FIXTURES) + "/helvB12-ISO8859-1.bdf";
const int kW = 640, kH = 32, kTop = 8;

std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}

struct Canvas {
	Graphics::Surface s;
	Canvas() { s.create(kW, kH, Graphics::PixelFormat::createFormatCLUT8()); }
	~Canvas() { s.free(); }
};

void drawStringOurs(benchmark::State &state) {
	const std::string bytes = readFile(kFontPath);
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	std::unique_ptr<Graphics::BdfFont> font(Graphics::BdfFont::loadFont(stream));
	if (!font) {
		state.SkipWithError("cannot load the font");
		return;
	}
	const Common::String line(kLine);
	Canvas canvas;
	for (auto _ : state) {
		font->drawString(&canvas.s, line, 2, kTop, kW - 4, 1);
		benchmark::DoNotOptimize(canvas.s.getPixels());
	}
	state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(drawStringOurs)->Name("drawString_60_chars/ours");

#ifdef HAVE_PEER_FREETYPE2

// Sets the bits of a 1-bit bitmap into the surface, clipped, as a BDF glyph is drawn.
inline void blitMono(Graphics::Surface &dst, const unsigned char *bits, int pitch, int width, int rows, int left,
                     int top) {
	for (int r = 0; r < rows; ++r) {
		const int y = top + r;
		if (y < 0 || y >= dst.h)
			continue;
		byte *out = (byte *)dst.getBasePtr(0, y);
		const unsigned char *row = bits + r * pitch;
		for (int c = 0; c < width; ++c) {
			const int x = left + c;
			if (x >= 0 && x < dst.w && (row[c >> 3] & (0x80 >> (c & 7))))
				out[x] = 1;
		}
	}
}

// FreeType's cache manager does not clear its running total of cached bytes when it allocates
// itself, so on a heap that hands back used memory (as it does once a benchmark loop has run)
// the total starts out over the limit and every lookup flushes the cache and loads the glyph
// again. The peer's library therefore gets memory that comes cleared.
void *clearedAlloc(FT_Memory, long size) {
	return calloc(1, (size_t)size);
}
void clearedFree(FT_Memory, void *block) {
	free(block);
}
void *clearedRealloc(FT_Memory, long oldSize, long newSize, void *block) {
	void *p = realloc(block, (size_t)newSize);
	if (p && newSize > oldSize)
		memset((char *)p + oldSize, 0, (size_t)(newSize - oldSize));
	return p;
}

struct Library {
	FT_MemoryRec_ memory = {nullptr, clearedAlloc, clearedFree, clearedRealloc};
	FT_Library lib = nullptr;
	bool own = false;
	explicit Library(bool clearedMemory = false) : own(clearedMemory) {
		if (!clearedMemory)
			FT_Init_FreeType(&lib);
		else if (FT_New_Library(&memory, &lib) == 0)
			FT_Add_Default_Modules(lib);
		else
			lib = nullptr;
	}
	~Library() {
		if (lib && own)
			FT_Done_Library(lib);
		else if (lib)
			FT_Done_FreeType(lib);
	}
	Library(const Library &) = delete;
	Library &operator=(const Library &) = delete;
};

// Every glyph loaded and rendered again for every character.
void drawStringFreeTypeUncached(benchmark::State &state) {
	Library ft;
	FT_Face face = nullptr;
	if (!ft.lib || FT_New_Face(ft.lib, kFontPath.c_str(), 0, &face)) {
		state.SkipWithError("FreeType cannot open the font");
		return;
	}
	FT_Select_Size(face, 0);
	const int baseline = kTop + (int)(face->size->metrics.ascender >> 6);
	Canvas canvas;
	for (auto _ : state) {
		int pen = 2;
		for (const char *p = kLine; *p; ++p) {
			const FT_UInt index = FT_Get_Char_Index(face, (byte)*p);
			if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
				continue;
			const FT_GlyphSlot g = face->glyph;
			blitMono(canvas.s, g->bitmap.buffer, g->bitmap.pitch, (int)g->bitmap.width, (int)g->bitmap.rows,
			         pen + g->bitmap_left, baseline - g->bitmap_top);
			pen += (int)(g->advance.x >> 6);
		}
		benchmark::DoNotOptimize(canvas.s.getPixels());
	}
	state.SetItemsProcessed(state.iterations() * 60);
	FT_Done_Face(face);
}
BENCHMARK(drawStringFreeTypeUncached)->Name("drawString_60_chars/peer");

FT_Error openFace(FTC_FaceID, FT_Library lib, FT_Pointer, FT_Face *face) {
	const FT_Error e = FT_New_Face(lib, kFontPath.c_str(), 0, face);
	if (!e)
		FT_Select_Size(*face, 0);
	return e;
}

// The glyphs come from FreeType's cache of rendered small bitmaps and its character map cache.
void drawStringFreeTypeCached(benchmark::State &state) {
	Library ft(true);
	FTC_Manager manager = nullptr;
	FTC_SBitCache sbits = nullptr;
	FTC_CMapCache cmaps = nullptr;
	FT_Face face = nullptr;
	const FTC_FaceID id = (FTC_FaceID)&kFontPath;
	if (!ft.lib || FTC_Manager_New(ft.lib, 1, 1, 0, openFace, nullptr, &manager) ||
	    FTC_SBitCache_New(manager, &sbits) || FTC_CMapCache_New(manager, &cmaps) ||
	    FTC_Manager_LookupFace(manager, id, &face)) {
		state.SkipWithError("FreeType's cache cannot open the font");
		if (manager)
			FTC_Manager_Done(manager);
		return;
	}
	FTC_ImageTypeRec type;
	type.face_id = id;
	// The strike is asked for by its pixel size (its nominal width would not match it).
	type.width = (FT_UInt)(face->available_sizes[0].x_ppem >> 6);
	type.height = (FT_UInt)(face->available_sizes[0].y_ppem >> 6);
	type.flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
	FTC_ScalerRec scaler;
	scaler.face_id = id;
	scaler.width = type.width;
	scaler.height = type.height;
	scaler.pixel = 1;
	scaler.x_res = scaler.y_res = 0;
	FT_Size size = nullptr;
	if (FTC_Manager_LookupSize(manager, &scaler, &size)) {
		state.SkipWithError("FreeType's cache has no size of the font");
		FTC_Manager_Done(manager);
		return;
	}
	const int baseline = kTop + (int)(size->metrics.ascender >> 6);
	Canvas canvas;
	for (auto _ : state) {
		int pen = 2;
		for (const char *p = kLine; *p; ++p) {
			const FT_UInt index = FTC_CMapCache_Lookup(cmaps, id, -1, (byte)*p);
			FTC_SBit sbit;
			if (FTC_SBitCache_Lookup(sbits, &type, index, &sbit, nullptr))
				continue;
			blitMono(canvas.s, sbit->buffer, sbit->pitch, sbit->width, sbit->height, pen + sbit->left,
			         baseline - sbit->top);
			pen += sbit->xadvance;
		}
		benchmark::DoNotOptimize(canvas.s.getPixels());
	}
	state.SetItemsProcessed(state.iterations() * 60);
	FTC_Manager_Done(manager);
}
BENCHMARK(drawStringFreeTypeCached)->Name("drawString_60_chars_cached/peer");

// The same case as ours, so that the cached peer gets a ratio of its own.
BENCHMARK(drawStringOurs)->Name("drawString_60_chars_cached/ours");

#endif

} // namespace
