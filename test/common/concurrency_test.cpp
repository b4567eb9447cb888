// The core services that are made on first use, asked for by two threads at once. Each
// round starts both threads together and joins them; the leak checker and ThreadSanitizer
// see a second instance or table that one of them made and lost.

#include "common/encoding.h"
#include "common/memstream.h"
#include "common/singleton.h"
#include "common/str.h"
#include "common/ustr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Runs body on two threads that start together, and joins them.
void onTwoThreadsAtOnce(const std::function<void(int)> &body) {
	std::atomic<int> arrived(0);
	auto run = [&](int which) {
		arrived.fetch_add(1);
		while (arrived.load() < 2)
			std::this_thread::yield();
		body(which);
	};
	std::thread first(run, 0), second(run, 1);
	first.join();
	second.join();
}

class SlowManager : public Common::Singleton<SlowManager> {
	friend class Common::Singleton<SlowManager>;
	// Long enough for the other thread to look for the instance while this one is made.
	SlowManager() {
		made.fetch_add(1);
		for (int i = 0; i < 100; ++i)
			std::this_thread::yield();
	}

public:
	static std::atomic<int> made;
};
std::atomic<int> SlowManager::made(0);

TEST(ConcurrentFirstUse, TwoFirstRequestsMakeOneSingleton) {
	for (int round = 0; round < 200; ++round) {
		SlowManager::made = 0;
		SlowManager *seen[2] = {nullptr, nullptr};
		onTwoThreadsAtOnce([&](int which) { seen[which] = &SlowManager::instance(); });
		ASSERT_EQ(SlowManager::made.load(), 1) << "round " << round;
		ASSERT_EQ(seen[0], seen[1]);
		SlowManager::destroy();
	}
}

std::string readFile(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The reverse tables are built on the first encoding into a page, whichever thread asks.
TEST(ConcurrentFirstUse, FirstEncodingsIntoAPageBuildItsTableOnce) {
	const std::string data = readFile(std::string(VANTREL_SOURCE_DIR) + "/dists/encoding.dat");
	ASSERT_FALSE(data.empty());
	// Cyrillic into Windows-1251; Big5 text and its user-defined area into Windows-950.
	const Common::U32String cyrillic(U"\u041C\u043E\u0441\u043A\u0432\u0430");
	const Common::U32String big5(U"\u4E2D\u6587\uE000\uF848");
	for (int round = 0; round < 50; ++round) {
		Common::releaseCodePageTables();
		Common::MemoryReadStream stream((const byte *)data.data(), (uint32)data.size());
		ASSERT_TRUE(Common::loadEncodingData(stream));
		std::string out[2][2];
		onTwoThreadsAtOnce([&](int which) {
			out[which][0] = cyrillic.encode(Common::kWindows1251).c_str();
			out[which][1] = big5.encode(Common::kWindows950).c_str();
		});
		ASSERT_EQ(out[0][0], "\xCC\xEE\xF1\xEA\xE2\xE0");
		ASSERT_EQ(out[0][1], "\xA4\xA4\xA4\xE5\xFA\x40\xC8\xFE");
		ASSERT_EQ(out[1][0], out[0][0]);
		ASSERT_EQ(out[1][1], out[0][1]);
	}
	Common::releaseCodePageTables();
}

} // namespace
