// The blend blitter's NORMAL blend (no modulation, a source of mixed alpha over an opaque
// destination) in its three forms, each against the next slower one, the fastest against
// pixman's OVER, and on a 4K frame each against a memcpy of the same bytes.
#include "graphics/blit/blend_blit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef HAVE_PEER_PIXMAN_1
#include <pixman.h>
#endif

namespace {

using Graphics::BlendBlit;

// Registration keeps a copy of the whole struct for each benchmark, so the two strings have to
// outlive it; the literals used below do.
struct Form {
	const char *name;
	BlendBlit::BlitFunc blit;
	const char *cpu; // the feature it needs, or null
};

const Form kReference = {"reference", &BlendBlit::blitT<Graphics::BlendBlitImpl_Default>, nullptr};
#if VANTREL_BLEND_VECTOR
// The two vector forms exist only where VANTREL_BLEND_VECTOR is set, so code that names them has
// to sit under the same condition.
const Form kSSE2 = {"sse2", &BlendBlit::blitT<Graphics::BlendBlitImpl_SSE2>, "sse2"};
const Form kAVX2 = {"avx2", &BlendBlit::blitT<Graphics::BlendBlitImpl_AVX2>, "avx2"};
#endif

// A form without a feature name runs anywhere, and a name that neither comparison knows gives
// false. A new form needs its own branch, because __builtin_cpu_supports takes only a string
// literal and cannot be handed f.cpu.
bool runnable(const Form &f) {
	if (!f.cpu)
		return true;
#if VANTREL_BLEND_VECTOR
	__builtin_cpu_init();
	if (strcmp(f.cpu, "sse2") == 0)
		return __builtin_cpu_supports("sse2");
	if (strcmp(f.cpu, "avx2") == 0)
		return __builtin_cpu_supports("avx2");
#endif
	return false;
}

// A quarter transparent, a quarter opaque, the rest partly transparent.
std::vector<uint32> mixedAlpha(int w, int h, uint32 seed) {
	std::vector<uint32> v((size_t)w * h);
	std::mt19937 rng(seed);
	for (uint32 &p : v) {
		const uint32 pick = rng() % 4;
		// Picks 2 and 3 draw a random byte, which can itself be 0 or 255, so the two extremes come
		// out slightly above a quarter each.
		const uint32 a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
		// Alpha is the low byte: a draw of 0x12345678 with alpha 255 becomes 0x123456FF.
		p = (rng() & 0xFFFFFF00) | a;
	}
	return v;
}

std::vector<uint32> opaque(int w, int h, uint32 seed) {
	std::vector<uint32> v((size_t)w * h);
	std::mt19937 rng(seed);
	for (uint32 &p : v)
		p = rng() | 0xFF;
	return v;
}

void blendForm(benchmark::State &state, Form form, int w, int h) {
	// This has to come before the first blit, since an instruction the processor lacks would end
	// the whole run. SkipWithError only marks the benchmark, so the return is needed too.
	if (!runnable(form)) {
		state.SkipWithError("the processor lacks the instruction set");
		return;
	}
	const std::vector<uint32> src = mixedAlpha(w, h, 1);
	std::vector<uint32> dst = opaque(w, h, 2);
	// The destination is not refilled between rounds: each one blends over the last result, as a
	// refill here would be timed as well.
	for (auto _ : state) {
		// The arguments are built inside the loop, so their cost counts. The pitches are w * 4,
		// which leaves no gap between rows.
		BlendBlit::Args a = BlendBlit::makeBlitArgs((byte *)dst.data(), (const byte *)src.data(), w * 4, w * 4, 0, 0, w,
		                                            h, 256, 256, 0, 0, 0xFFFFFFFF, 0);
		form.blit(a, Graphics::BLEND_NORMAL, Graphics::ALPHA_FULL);
		benchmark::DoNotOptimize(dst.data());
		// Makes the compiler assume that the pixels are read here, so the stores of a round cannot
		// be dropped.
		benchmark::ClobberMemory();
	}
	// A 4K frame is 33,177,600 bytes, so a 32-bit count would overflow at the 65th iteration.
	state.SetBytesProcessed(state.iterations() * (int64_t)w * h * 4);
}

void copyBytes(benchmark::State &state, int w, int h) {
	const std::vector<uint32> src = mixedAlpha(w, h, 1);
	std::vector<uint32> dst = opaque(w, h, 2);
	for (auto _ : state) {
		memcpy(dst.data(), src.data(), src.size() * 4);
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)w * h * 4);
}

#ifdef HAVE_PEER_PIXMAN_1
void pixmanOver(benchmark::State &state, int w, int h) {
	std::vector<uint32> src = mixedAlpha(w, h, 1);
	std::vector<uint32> dst = opaque(w, h, 2);
	// pixman wants premultiplied ARGB; the layout does not change what OVER costs.
	pixman_image_t *s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.data(), w * 4);
	// Both images borrow the vectors' memory, so the vectors must outlive them; the unref calls
	// below release only the image objects.
	pixman_image_t *d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst.data(), w * 4);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	pixman_image_unref(s);
	pixman_image_unref(d);
	state.SetBytesProcessed(state.iterations() * (int64_t)w * h * 4);
}
#endif

void pair(const std::string &name, const Form &ours, const Form &peer, int w, int h) {
	benchmark::RegisterBenchmark((name + "/ours").c_str(), blendForm, ours, w, h);
	benchmark::RegisterBenchmark((name + "/peer").c_str(), blendForm, peer, w, h);
}

// The size in the name is fixed text, so w and h have to be 3840 and 2160.
void againstMemcpy(const Form &form, int w, int h) {
	const std::string name = std::string("blend_normal_3840x2160_") + form.name + "_vs_memcpy";
	benchmark::RegisterBenchmark((name + "/ours").c_str(), blendForm, form, w, h);
	benchmark::RegisterBenchmark((name + "/peer").c_str(), copyBytes, w, h);
}

// Initialising this constant runs the lambda and registers the benchmarks. It stands below the
// forms because objects in one file are initialised in the order of their definition.
const bool registered = [] {
#if VANTREL_BLEND_VECTOR
	pair("blend_normal_320x200_sse2_vs_reference", kSSE2, kReference, 320, 200);
	pair("blend_normal_320x200_avx2_vs_sse2", kAVX2, kSSE2, 320, 200);
#ifdef HAVE_PEER_PIXMAN_1
	benchmark::RegisterBenchmark("blend_normal_320x200_avx2_vs_pixman_over/ours", blendForm, kAVX2, 320, 200);
	benchmark::RegisterBenchmark("blend_normal_320x200_avx2_vs_pixman_over/peer", pixmanOver, 320, 200);
#endif
	againstMemcpy(kReference, 3840, 2160);
	againstMemcpy(kSSE2, 3840, 2160);
	againstMemcpy(kAVX2, 3840, 2160);
#else
	againstMemcpy(kReference, 3840, 2160);
#endif
	return true;
}();

} // namespace
