#ifndef BENCH_SUPPORT_WARNINGS_H
#define BENCH_SUPPORT_WARNINGS_H

// A case whose code warned did not do the work it times (a border it did not draw, a
// thumbnail it did not write): its figure is an error, not a result.

#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <string>

namespace BenchSupport {

// Fails the case with the first warning the system logged since its log was last cleared;
// true when it did.
inline bool failOnWarning(benchmark::State &state, TestSupport::TestSystem &system) {
	for (const TestSupport::LogLine &line : system.logLines()) {
		if (line.type == LogMessageType::kWarning) {
			state.SkipWithError(("the product warned: " + line.text).c_str());
			return true;
		}
	}
	return false;
}

} // namespace BenchSupport

#endif
