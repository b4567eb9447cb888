// Runs the benchmarks of one program and, for every case measured both as "CASE/ours"
// and "CASE/peer", prints how many times faster our code is than its peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run> &runs) override {
		ConsoleReporter::ReportRuns(runs);
		for (const Run &run : runs) {
			if (run.run_type != Run::RT_Iteration || run.error_occurred)
				continue;
			const std::string name = run.benchmark_name();
			const double perIteration = run.GetAdjustedRealTime();
			splitAndStore(name, perIteration);
		}
	}

	void Finalize() override {
		ConsoleReporter::Finalize();
		if (_cases.empty())
			return;
		std::printf("\n%-50s %14s %14s %8s\n", "case", "ours", "peer", "ratio");
		for (const auto &entry : _cases) {
			const Times &t = entry.second;
			if (t.ours <= 0 || t.peer <= 0)
				continue;
			std::printf("%-50s %14.1f %14.1f %7.2fx\n", entry.first.c_str(), t.ours, t.peer, t.peer / t.ours);
		}
		std::printf("(ratio = peer time / our time: above 1 means ours is faster)\n");
	}

private:
	struct Times {
		double ours = 0;
		double peer = 0;
	};

	// The timing mode a side was measured in is part of its name but not of its case: a peer
	// timed by its own clock ends in "/manual_time" where ours does not.
	static std::string withoutTimingMode(std::string name) {
		for (const char *mode : {"/manual_time", "/real_time", "/process_time"}) {
			const std::string suffix(mode);
			if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
				name.erase(name.size() - suffix.size());
		}
		return name;
	}

	void splitAndStore(const std::string &name, double time) {
		// "case/ours/arg" and "case/peer/arg" pair up as "case/arg".
		for (const char *side : {"/ours", "/peer"}) {
			const size_t at = name.find(side);
			if (at == std::string::npos)
				continue;
			const std::string key = withoutTimingMode(name.substr(0, at) + name.substr(at + 5));
			Times &t = _cases[key];
			(side[1] == 'o' ? t.ours : t.peer) = time;
			return;
		}
	}

	std::map<std::string, Times> _cases;
};

} // namespace

int main(int argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
