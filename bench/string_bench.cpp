// Strings against std::string: copying a long text (ours shares its array under an atomic
// count, so the peer is a shared pointer to a std::string), building short texts (both stay
// inline) and formatting.
#include "common/str.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

// The C++ library counts a shared pointer's owners without atomics while the process has
// had no second thread; ours always counts atomically, as a program with threads must.
struct SecondThread {
	SecondThread() {
		std::thread([] {}).join();
	}
} secondThread;

// Long enough for the heap on both sides; the size of a typical path or message.
const char kLongText[] = "engines/quarn/resources/room-graphics/strip-decoder-table-0042.dat";

void stringHeapCopyOurs(benchmark::State &state) {
	const Common::String source(kLongText);
	for (auto _ : state) {
		Common::String copy(source);
		benchmark::DoNotOptimize(copy.c_str());
	}
}

void stringHeapCopyPeer(benchmark::State &state) {
	const std::shared_ptr<const std::string> source = std::make_shared<const std::string>(kLongText);
	for (auto _ : state) {
		std::shared_ptr<const std::string> copy(source);
		benchmark::DoNotOptimize(copy->data());
	}
}

void stringShortAppendOurs(benchmark::State &state) {
	for (auto _ : state) {
		Common::String s("key");
		s += '_';
		s += "value";
		benchmark::DoNotOptimize(s.c_str());
	}
}

void stringShortAppendPeer(benchmark::State &state) {
	for (auto _ : state) {
		std::string s("key");
		s += '_';
		s += "value";
		benchmark::DoNotOptimize(s.data());
	}
}

void stringFormatOurs(benchmark::State &state) {
	int i = 0;
	for (auto _ : state) {
		Common::String s = Common::String::format("%s-%05d.%s", "vantrel", ++i, "bmp");
		benchmark::DoNotOptimize(s.c_str());
	}
}

void stringFormatPeer(benchmark::State &state) {
	int i = 0;
	for (auto _ : state) {
		char buf[64];
		int n = snprintf(buf, sizeof(buf), "%s-%05d.%s", "vantrel", ++i, "bmp");
		std::string s(buf, n);
		benchmark::DoNotOptimize(s.data());
	}
}

} // namespace

BENCHMARK(stringHeapCopyOurs)->Name("string_heap_copy/ours");
BENCHMARK(stringHeapCopyPeer)->Name("string_heap_copy/peer");
BENCHMARK(stringShortAppendOurs)->Name("string_short_append/ours");
BENCHMARK(stringShortAppendPeer)->Name("string_short_append/peer");
BENCHMARK(stringFormatOurs)->Name("string_format/ours");
BENCHMARK(stringFormatPeer)->Name("string_format/peer");
