#ifndef BENCH_SUPPORT_FREETYPE_PEER_H
#define BENCH_SUPPORT_FREETYPE_PEER_H

// FreeType as the peer of the text benchmarks: a library (with memory that comes cleared, for
// its cache manager), its 1-bit glyph bitmaps set into a 1-byte surface, clipped, as a bitmap
// font's glyph is drawn, and lines of text drawn so, with and without its glyph cache.

#ifdef HAVE_PEER_FREETYPE2

#include "graphics/surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_CACHE_H

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace BenchSupport {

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
inline void *clearedAlloc(FT_Memory, long size) {
	return calloc(1, (size_t)size);
}
inline void clearedFree(FT_Memory, void *block) {
	free(block);
}
inline void *clearedRealloc(FT_Memory, long oldSize, long newSize, void *block) {
	void *p = realloc(block, (size_t)newSize);
	if (p && newSize > oldSize)
		memset((char *)p + oldSize, 0, (size_t)(newSize - oldSize));
	return p;
}

struct FreeTypeLibrary {
	FT_MemoryRec_ memory = {nullptr, clearedAlloc, clearedFree, clearedRealloc};
	FT_Library lib = nullptr;
	FreeTypeLibrary() {
		if (FT_New_Library(&memory, &lib) == 0)
			FT_Add_Default_Modules(lib);
		else
			lib = nullptr;
	}
	~FreeTypeLibrary() {
		if (lib)
			FT_Done_Library(lib);
	}
	FreeTypeLibrary(const FreeTypeLibrary &) = delete;
	FreeTypeLibrary &operator=(const FreeTypeLibrary &) = delete;
};

// A 1-byte surface that the peer draws into.
struct PeerCanvas {
	Graphics::Surface s;
	PeerCanvas(int w, int h) { s.create(w, h, Graphics::PixelFormat::createFormatCLUT8()); }
	~PeerCanvas() { s.free(); }
	PeerCanvas(const PeerCanvas &) = delete;
	PeerCanvas &operator=(const PeerCanvas &) = delete;
};

// What the peer draws: `lines` times the text, each from x 2 with its top at `top`, into a
// canvas of w x h.
struct PeerText {
	std::string fontPath;
	const char *text;
	int lines, w, h, top;
};

// Every glyph loaded and rendered again for every character.
inline void drawTextFreeType(benchmark::State &state, const PeerText &t) {
	FreeTypeLibrary ft;
	FT_Face face = nullptr;
	if (!ft.lib || FT_New_Face(ft.lib, t.fontPath.c_str(), 0, &face)) {
		state.SkipWithError("FreeType cannot open the font");
		return;
	}
	FT_Select_Size(face, 0);
	const int baseline = t.top + (int)(face->size->metrics.ascender >> 6);
	PeerCanvas canvas(t.w, t.h);
	for (auto _ : state) {
		for (int line = 0; line < t.lines; ++line) {
			int pen = 2;
			for (const char *p = t.text; *p; ++p) {
				const FT_UInt index = FT_Get_Char_Index(face, (unsigned char)*p);
				if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
					continue;
				const FT_GlyphSlot g = face->glyph;
				blitMono(canvas.s, g->bitmap.buffer, g->bitmap.pitch, (int)g->bitmap.width, (int)g->bitmap.rows,
				         pen + g->bitmap_left, baseline - g->bitmap_top);
				pen += (int)(g->advance.x >> 6);
			}
		}
		benchmark::DoNotOptimize(canvas.s.getPixels());
	}
	state.SetItemsProcessed(state.iterations() * t.lines * (int64_t)strlen(t.text));
	FT_Done_Face(face);
}

inline FT_Error openPeerFace(FTC_FaceID id, FT_Library lib, FT_Pointer, FT_Face *face) {
	const FT_Error e = FT_New_Face(lib, ((const std::string *)id)->c_str(), 0, face);
	if (!e)
		FT_Select_Size(*face, 0);
	return e;
}

// The glyphs come from FreeType's cache of rendered small bitmaps and its character map cache.
inline void drawTextFreeTypeCached(benchmark::State &state, const PeerText &t) {
	FreeTypeLibrary ft;
	FTC_Manager manager = nullptr;
	FTC_SBitCache sbits = nullptr;
	FTC_CMapCache cmaps = nullptr;
	FT_Face face = nullptr;
	const FTC_FaceID id = (FTC_FaceID)&t.fontPath;
	if (!ft.lib || FTC_Manager_New(ft.lib, 1, 1, 0, openPeerFace, nullptr, &manager) ||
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
	const int baseline = t.top + (int)(size->metrics.ascender >> 6);
	PeerCanvas canvas(t.w, t.h);
	for (auto _ : state) {
		for (int line = 0; line < t.lines; ++line) {
			int pen = 2;
			for (const char *p = t.text; *p; ++p) {
				const FT_UInt index = FTC_CMapCache_Lookup(cmaps, id, -1, (unsigned char)*p);
				FTC_SBit sbit;
				if (FTC_SBitCache_Lookup(sbits, &type, index, &sbit, nullptr))
					continue;
				blitMono(canvas.s, sbit->buffer, sbit->pitch, sbit->width, sbit->height, pen + sbit->left,
				         baseline - sbit->top);
				pen += sbit->xadvance;
			}
		}
		benchmark::DoNotOptimize(canvas.s.getPixels());
	}
	state.SetItemsProcessed(state.iterations() * t.lines * (int64_t)strlen(t.text));
	FTC_Manager_Done(manager);
}

} // namespace BenchSupport

#endif

#endif
