#ifndef TEST_SUPPORT_AUDIO_SOX_FREQUENCY_H
#define TEST_SUPPORT_AUDIO_SOX_FREQUENCY_H

// sox's estimate of a rendered tone's frequency. Its estimate is meant for a sine, so the
// caller's effects (a low pass near the fundamental, a high pass for a wave that stands above
// 0) come first. -1 when sox gave none.

#include "common/types.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace TestSupport {

inline double soxRoughFrequency(const std::vector<int16> &samples, int rate, int channels, const std::string &effects) {
	char path[] = "/tmp/vantrel-sox-tone-XXXXXX";
	const int fd = mkstemp(path);
	if (fd < 0)
		return -1;
	close(fd);
	std::ofstream(path, std::ios::binary)
	    .write((const char *)samples.data(), (std::streamsize)(samples.size() * sizeof(int16)));
	const std::string cmd = "sox -t raw -r " + std::to_string(rate) + " -e signed -b 16 -c " +
	                        std::to_string(channels) + " " + path + " -n " + effects + " stat 2>&1";
	double measured = -1;
	if (FILE *p = popen(cmd.c_str(), "r")) {
		char line[256];
		while (fgets(line, sizeof(line), p))
			sscanf(line, "Rough frequency: %lf", &measured);
		pclose(p);
	}
	unlink(path);
	return measured;
}

} // namespace TestSupport

#endif
