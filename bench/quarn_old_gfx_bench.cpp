// The version-2 room picture: decoding a 320 x 128 room of column streams into the back buffer
// and its mask, as a full redraw decodes it, against zlib inflating the same pixels deflated.
// And the retro looks of a 320 x 200 frame: the Hercules 7-for-4 picture (720 x 350) and EGA
// dithering (640 x 400), against pixman scaling the same frame by nearest neighbour to 640 x 400.
#include "column_pictures.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/render_mode.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef HAVE_PEER_ZLIB
#include <zlib.h>
#endif
#ifdef HAVE_PEER_PIXMAN_1
#include <pixman.h>
#endif

namespace {

// Times the decoder and the two frame filters beside libraries working on the same pixels, with
// rates over equal units: unpacked bytes for the room, source pixels for the frame. The room, its
// engine and the frame are each built once, on first use, and then shared. kHeader is both the
// length of the header that room() writes and the distance decodeOurs skips to reach the picture.
const int kWidth = 320, kRows = 128, kHeader = 28;
typedef std::vector<byte> Bytes;

// A room-like picture: a sky with patches, a wall of bricks, a floor of stripes.
testgame::Picture picture() {
	testgame::Picture p;
	p.width = kWidth;
	p.height = kRows;
	for (int y = 0; y < kRows; ++y)
		for (int x = 0; x < kWidth; ++x) {
			int c;
			// The wall has mortar on every eighth row and joints 16 pixels apart, shifted by 8 in
			// alternate courses: at y = 41 they fall on x = 8, 24 and so on, at y = 49 on 0, 16
			// and so on.
			if (y < 40)
				c = (x / 40 + y / 10) % 5 ? 1 : 9;
			else if (y < 96)
				c = (y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0) ? 0 : 4;
			else
				c = (x / 4 + y / 3) % 3 ? 6 : 14;
			p.pixels.push_back((uint8_t)c);
		}
	return p;
}

// The room resource: a flat header whose picture offset is its end, then the picture.
const Bytes &room() {
	static Bytes r = [] {
		testgame::Bytes encoded;
		std::string error;
		const testgame::Picture p = picture();
		// No benchmark state is at hand to carry the error, so a failure prints it and ends the
		// process.
		if (!testgame::encodeColumnPicture(p, &p, encoded, error)) {
			fprintf(stderr, "%s\n", error.c_str());
			abort();
		}
		Bytes out(kHeader, 0);
		// Low byte first: 320 is 0x140, so bytes 4 and 5 hold 0x40 and 0x01. The height of 128
		// fits in byte 6, and byte 7 keeps its 0.
		out[4] = (byte)kWidth, out[5] = (byte)(kWidth >> 8), out[6] = (byte)kRows, out[10] = (byte)kHeader;
		out.insert(out.end(), encoded.begin(), encoded.end());
		return out;
	}();
	return r;
}

Quarn::QuarnEngine &engine() {
	// Never deleted, so the engine reference stays valid for every later benchmark.
	static QuarnTest::Harness *h = nullptr;
	if (!h) {
		h = new QuarnTest::Harness();
		h->hashFrames = false;
		Quarn::QuarnEngine &vm = h->createEngine(
		    QuarnTest::Harness::record(2, 0, Common::kPlatformDOS, Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE));
		vm._res->allocResTypeData(Quarn::rtBuffer, 0, 10, Quarn::kResModeDynamic);
		vm._textSurface.create(320, 200, Graphics::PixelFormat::createFormatCLUT8());
		// The two bounds lie 144 - 16 = 128 rows apart, which is kRows.
		vm.initScreens(16, 144);
		// Two entries, because the room is number 1.
		vm._res->allocResTypeData(Quarn::rtRoom, Quarn::makeTag('R', 'O', 'O', 'M'), 2, Quarn::kResModeStatic);
		byte *r = vm._res->createResource(Quarn::rtRoom, 1, (uint32)room().size());
		memcpy(r, room().data(), room().size());
		vm._roomResource = vm._currentRoom = 1;
		vm._roomWidth = kWidth;
		vm._roomHeight = kRows;
		vm.initBGBuffers(kRows);
		// An identity palette keeps colour numbers as they are, which lets decodeOurs compare the
		// back buffer with the picture directly.
		for (int i = 0; i < 256; ++i)
			vm._roomPalette[i] = (byte)i;
		// Has to follow the memcpy, since it is handed the room's bytes.
		vm._gdi->roomChanged(r);
	}
	return *h->engine();
}

void decodeOurs(benchmark::State &state) {
	Quarn::QuarnEngine &vm = engine();
	Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
	const byte *image = vm.getResourceAddress(Quarn::rtRoom, 1) + kHeader;
	vm._gdi->_drawingObject = false;
	// An untimed decode for the check below; 320 / 8 = 40 strips span the whole width.
	vm._gdi->prepareDrawBitmap(image, &vs, 0, 0, kWidth, kRows, 0, kWidth / 8);
	// The decode must give the picture: a wrong one would measure nothing real.
	const testgame::Picture p = picture();
	for (int y = 0; y < kRows; ++y)
		for (int x = 0; x < kWidth; ++x)
			if (vs.backBuffer[y * vs.pitch + x] != p.at(x, y)) {
				state.SkipWithError("the room decodes wrongly");
				return;
			}
	for (auto _ : state) {
		vm._gdi->prepareDrawBitmap(image, &vs, 0, 0, kWidth, kRows, 0, kWidth / 8);
		benchmark::DoNotOptimize(vs.backBuffer);
	}
	// Counts the 40960 unpacked bytes of a pass, as decodePeer does. The ratio is packed size over
	// unpacked, so lower is tighter.
	state.SetBytesProcessed(state.iterations() * (int64_t)kWidth * kRows);
	state.counters["ratio"] = (double)(room().size() - kHeader) / ((double)kWidth * kRows);
}

#ifdef HAVE_PEER_ZLIB
void decodePeer(benchmark::State &state) {
	const testgame::Picture p = picture();
	uLongf len = compressBound(p.pixels.size());
	Bytes z(len);
	compress2(z.data(), &len, p.pixels.data(), p.pixels.size(), 6);
	// compress2 took the capacity in len and left the packed size there; unused bytes at the end
	// would spoil the ratio.
	z.resize(len);
	Bytes out(p.pixels.size());
	for (auto _ : state) {
		// uncompress overwrites n with the size it produced, so the capacity is set again for each
		// call.
		uLongf n = out.size();
		if (uncompress(out.data(), &n, z.data(), z.size()) != Z_OK)
			state.SkipWithError("inflate failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)p.pixels.size());
	state.counters["ratio"] = (double)z.size() / (double)p.pixels.size();
}
#endif

// A 320 x 200 frame of the sixteen colours in bands and patches.
const Bytes &frame() {
	static Bytes f = [] {
		Bytes out(320 * 200);
		// At x = 40, y = 50 the sum is 2 + 2 + 26 % 3 = 6. The largest sums pass 15, and the mask
		// wraps them.
		for (int y = 0; y < 200; ++y)
			for (int x = 0; x < 320; ++x)
				out[y * 320 + x] = (byte)((x / 20 + y / 25 + (x ^ y) % 3) & 15);
		return out;
	}();
	return f;
}

void herculesOurs(benchmark::State &state) {
	// Each 4 rows become 7, so 200 rows make 50 * 7 = 350.
	Bytes out(720 * 350);
	for (auto _ : state) {
		Quarn::hercules7For4(frame().data(), 320, 320, 200, out.data(), 720, (uint32)out.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * 320 * 200);
}

void egaOurs(benchmark::State &state) {
	static byte map[2][256];
	// One table gives a colour's low four bits, the other its high four: 0x9C maps to 12 and 9.
	// The frame's colours are below 16, so here the second gives 0.
	for (int i = 0; i < 256; ++i) {
		map[0][i] = (byte)(i & 15);
		map[1][i] = (byte)((i >> 4) & 15);
	}
	Bytes out(640 * 400);
	for (auto _ : state) {
		Quarn::ditherEGARows(frame().data(), 320, 320, 200, 0, map, out.data(), (uint32)out.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * 320 * 200);
}

#ifdef HAVE_PEER_PIXMAN_1
void scalePeer(benchmark::State &state) {
	// A copy, because pixman takes a writable pointer. The images borrow both buffers, which must
	// outlive them.
	Bytes src = frame();
	Bytes out(640 * 400);
	pixman_image_t *srcImage = pixman_image_create_bits(PIXMAN_a8, 320, 200, (uint32_t *)src.data(), 320);
	pixman_image_t *dstImage = pixman_image_create_bits(PIXMAN_a8, 640, 400, (uint32_t *)out.data(), 640);
	pixman_transform_t t;
	// The transform maps destination to source, so 0.5 doubles the size: output column 100 reads
	// source column 50.
	pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
	pixman_image_set_transform(srcImage, &t);
	// Nearest neighbour copies colour numbers whole; blending two of them would give an unrelated
	// colour.
	pixman_image_set_filter(srcImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
	for (auto _ : state) {
		pixman_image_composite(PIXMAN_OP_SRC, srcImage, nullptr, dstImage, 0, 0, 0, 0, 0, 0, 640, 400);
		benchmark::DoNotOptimize(out.data());
	}
	pixman_image_unref(srcImage);
	pixman_image_unref(dstImage);
	state.SetItemsProcessed(state.iterations() * 320 * 200);
}
#endif

} // namespace

BENCHMARK(herculesOurs)->Name("Hercules320x200/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(egaOurs)->Name("EgaDither320x200/ours")->Unit(benchmark::kMicrosecond);
#ifdef HAVE_PEER_PIXMAN_1
// The same function runs under both names, so that each filter has a peer row of its own.
BENCHMARK(scalePeer)->Name("Hercules320x200/peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(scalePeer)->Name("EgaDither320x200/peer")->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(decodeOurs)->Name("V2RoomDecode320x128/ours")->Unit(benchmark::kMicrosecond);
#ifdef HAVE_PEER_ZLIB
BENCHMARK(decodePeer)->Name("V2RoomDecode320x128/peer")->Unit(benchmark::kMicrosecond);
#endif
