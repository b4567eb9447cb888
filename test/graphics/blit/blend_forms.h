#ifndef TEST_GRAPHICS_BLIT_BLEND_FORMS_H
#define TEST_GRAPHICS_BLIT_BLEND_FORMS_H

// The blend blitter's implementations that this processor can run, for tests that call
// each one directly rather than through the process-wide choice.

#include "graphics/blit/blend_blit.h"

#include <vector>

namespace TestSupport {

struct BlendForm {
	const char *name;
	Graphics::BlendBlit::BlitFunc blit;
};

inline std::vector<BlendForm> blendForms() {
	std::vector<BlendForm> out = {{"reference", &Graphics::BlendBlit::blitT<Graphics::BlendBlitImpl_Default>}};
#if VANTREL_BLEND_VECTOR
	__builtin_cpu_init();
	if (__builtin_cpu_supports("sse2"))
		out.push_back({"SSE2", &Graphics::BlendBlit::blitT<Graphics::BlendBlitImpl_SSE2>});
	if (__builtin_cpu_supports("avx2"))
		out.push_back({"AVX2", &Graphics::BlendBlit::blitT<Graphics::BlendBlitImpl_AVX2>});
#endif
	return out;
}

} // namespace TestSupport

#endif
