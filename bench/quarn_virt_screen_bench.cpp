// The HE games' packed screen rectangles: packing a 640 x 480 room picture into an array and
// painting it back (budget: 2 ms each), against zlib deflating (level 1) and inflating the same
// pixels.
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/resource/resource.h"
#include "script_rig.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#ifdef HAVE_PEER_ZLIB
#include <zlib.h>
#endif

namespace {

// Times the engine saving a full 640 x 480 rectangle of its room screen into an array resource and
// loading it back. Screen copies picture() into the room screen's front and back buffers, pack()
// turns that into an array, and the load case repaints from the resource number pack() returns.
// The zlib cases take the same bytes directly, and each case counts unpacked bytes, so the
// throughputs compare.
const int kW = 640, kH = 480;
typedef std::vector<byte> Bytes;

// A room-like picture: bands of flat colour with dithered stretches.
const Bytes &picture() {
	// Built once from a fixed seed, so the cases share equal pixels. Cells where (x / 37 + y / 23)
	// % 9 is 0 get random values 0 to 15; the rest stay within 40 to 59: x = 106, y = 0 gives 40 +
	// 2 = 42.
	static Bytes pixels = [] {
		Bytes p((size_t)kW * kH);
		std::mt19937 rnd(11);
		for (int y = 0; y < kH; ++y)
			for (int x = 0; x < kW; ++x)
				p[(size_t)y * kW + x] = (byte)((x / 37 + y / 23) % 9 == 0 ? rnd() % 16 : 40 + (x / 53 + y / 31) % 20);
		return p;
	}();
	return pixels;
}

struct Screen {
	Screen() : rig(6, 0, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformWindows, 0, 61) {
		Quarn::QuarnEngine_v60he &e = vm();
		e._numArray = 4;
		e._res->allocResTypeData(Quarn::rtString, 0, 4, Quarn::kResModeDynamic);
		e._arraySlot = (byte *)calloc(4, 1); // the engine frees it
		e.initVirtScreen(Quarn::kRoomScreen, 0, kW, kH, true, false);
		Quarn::VirtScreen &vs = e._virtscr[Quarn::kRoomScreen];
		for (int y = 0; y < kH; ++y) {
			memcpy(vs.getPixels(0, y), &picture()[(size_t)y * kW], kW);
			memcpy(vs.getBackPixels(0, y), &picture()[(size_t)y * kW], kW);
		}
	}
	Quarn::QuarnEngine_v60he &vm() { return static_cast<Quarn::QuarnEngine_v60he &>(rig.vm()); }
	// The picture packed into array variable 100; its resource number.
	int pack() {
		Quarn::QuarnEngine_v60he &e = vm();
		// The call with a null destination gives the size, so the array can be defined to fit
		// before the second call fills it. The corners are inclusive, hence the - 1.
		const int32 size = e.virtScreenSave(nullptr, 0, 0, kW - 1, kH - 1);
		byte *data = e.defineArray(100, Quarn::QuarnEngine_v6::kByteArray, 0, size);
		e.virtScreenSave(data, 0, 0, kW - 1, kH - 1);
		return e.readVar(100);
	}
	QuarnTest::ScriptRig rig;
};

void packOurs(benchmark::State &state) {
	Screen s;
	for (auto _ : state)
		benchmark::DoNotOptimize(s.pack());
	state.SetBytesProcessed(state.iterations() * kW * kH);
}

void loadOurs(benchmark::State &state) {
	Screen s;
	const int id = s.pack();
	for (auto _ : state) {
		s.vm().virtScreenLoad(id, 0, 0, kW - 1, kH - 1);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * kW * kH);
}

BENCHMARK(packOurs)->Name("Rectangle640x480/pack/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(loadOurs)->Name("Rectangle640x480/load/ours")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PEER_ZLIB
void packPeer(benchmark::State &state) {
	Bytes out(compressBound(kW * kH));
	for (auto _ : state) {
		// compress2 reads n as the room in out and overwrites it with the packed length, so it is
		// set again for each call.
		uLongf n = out.size();
		compress2(out.data(), &n, picture().data(), kW * kH, 1);
		benchmark::DoNotOptimize(n);
	}
	state.SetBytesProcessed(state.iterations() * kW * kH);
}

void loadPeer(benchmark::State &state) {
	Bytes packed(compressBound(kW * kH)), out((size_t)kW * kH);
	uLongf n = packed.size();
	compress2(packed.data(), &n, picture().data(), kW * kH, 1);
	for (auto _ : state) {
		uLongf m = out.size();
		uncompress(out.data(), &m, packed.data(), n);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * kW * kH);
}

BENCHMARK(packPeer)->Name("Rectangle640x480/pack/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(loadPeer)->Name("Rectangle640x480/load/peer")->Unit(benchmark::kMillisecond);
#endif

} // namespace
