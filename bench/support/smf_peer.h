#ifndef BENCH_SUPPORT_SMF_PEER_H
#define BENCH_SUPPORT_SMF_PEER_H

// libsmf, the peer of the MIDI benchmarks: loads a file and walks its events with their times.

#ifdef HAVE_PEER_SMF
#include <smf.h>

#include <cstdint>
#include <string>

namespace BenchSupport {

// The channel messages of the file, -1 when libsmf refuses it; lastSeconds: the time of the last event.
inline int64_t walkWithLibsmf(const std::string &file, double &lastSeconds) {
	smf_t *smf = smf_load_from_memory(file.data(), (int)file.size());
	if (!smf)
		return -1;
	int64_t messages = 0;
	while (smf_event_t *event = smf_get_next_event(smf)) {
		lastSeconds = event->time_seconds;
		if (!smf_event_is_metadata(event))
			++messages;
	}
	smf_delete(smf);
	return messages;
}

} // namespace BenchSupport

#endif
#endif
