#ifndef BENCH_SUPPORT_XMP_PEER_H
#define BENCH_SUPPORT_XMP_PEER_H

// libxmp as the peer of the sample mixers: a module rendered with nearest-neighbour resampling
// and no effects, as many buffers as asked (format: libxmp's, 0 for stereo).

#include "common/types.h"

#include <string>
#include <vector>

#include <xmp.h>

namespace BenchSupport {

// False when libxmp refused the module.
inline bool renderWithXmp(const std::string &module, int rate, int buffers, std::vector<int16> &buffer,
                          int format = 0) {
	xmp_context ctx = xmp_create_context();
	if (module.empty() || xmp_load_module_from_memory(ctx, module.data(), (long)module.size()) != 0 ||
	    xmp_start_player(ctx, rate, format) != 0) {
		xmp_free_context(ctx);
		return false;
	}
	xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
	xmp_set_player(ctx, XMP_PLAYER_DSP, 0);
	for (int i = 0; i < buffers; ++i)
		xmp_play_buffer(ctx, buffer.data(), (int)(buffer.size() * sizeof(int16)), 0);
	xmp_end_player(ctx);
	xmp_release_module(ctx);
	xmp_free_context(ctx);
	return true;
}

} // namespace BenchSupport

#endif
