#ifndef TEST_AUDIO_SOFTSYNTH_OPL_OPL_LOG_H
#define TEST_AUDIO_SOFTSYNTH_OPL_OPL_LOG_H

// The register logs of test/fixtures/audio/opl: "w REG VALUE" (hex) writes a register,
// "s N" lets N samples pass, "c N" captures N samples, "e N W" captures the RMS of N samples
// in windows of W. Their .expected files hold libadplug's captures, one line each.

#include "support/fixture_bytes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

// Runs a log: write for each register, render for the samples of each step; answers the
// captures.
inline std::vector<std::vector<double>> runOplLog(const std::string &name,
                                                  const std::function<void(unsigned, unsigned)> &write,
                                                  const std::function<std::vector<int>(int)> &render) {
	std::ifstream in(fixturePath("audio/opl/" + name + ".log"));
	std::vector<std::vector<double>> captures;
	std::string line;
	while (std::getline(in, line)) {
		unsigned reg, val;
		int n, w;
		if (sscanf(line.c_str(), "w %x %x", &reg, &val) == 2) {
			write(reg, val);
		} else if (sscanf(line.c_str(), "s %d", &n) == 1) {
			render(n);
		} else if (sscanf(line.c_str(), "c %d", &n) == 1) {
			const std::vector<int> s = render(n);
			captures.emplace_back(s.begin(), s.end());
		} else if (sscanf(line.c_str(), "e %d %d", &n, &w) == 2) {
			const std::vector<int> s = render(n);
			std::vector<double> rms;
			for (int i = 0; i + w <= n; i += w) {
				double sum = 0;
				for (int j = 0; j < w; ++j)
					sum += (double)s[i + j] * s[i + j];
				rms.push_back(std::sqrt(sum / w));
			}
			captures.push_back(rms);
		}
	}
	return captures;
}

inline std::vector<std::vector<double>> expectedOplCaptures(const std::string &name) {
	std::ifstream in(fixturePath("audio/opl/" + name + ".expected"));
	std::vector<std::vector<double>> captures;
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		std::istringstream values(line);
		std::vector<double> c;
		double v;
		while (values >> v)
			c.push_back(v);
		captures.push_back(c);
	}
	return captures;
}

} // namespace TestSupport

#endif
