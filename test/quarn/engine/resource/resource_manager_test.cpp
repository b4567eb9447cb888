// The resource manager on its own: slots, counters, expiry order and what protects a
// resource from it, the no-load mode of run-time types, and the block finders over crafted
// chains.
#include "common/endian.h"
#include "engines/quarn/resource/resource.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using Quarn::ResourceManager;
using QuarnTest::Harness;
using namespace Quarn;

QuarnEngine &engineWithSlots(Harness &h, int version = 5, int heversion = 0) {
	QuarnEngine &vm = h.createEngine(Harness::record(version, heversion));
	// The harness lays out the screens; these counts start from an empty heap.
	for (int i = 1; i < 10; ++i)
		vm._res->nukeResource(rtBuffer, (ResId)i);
	vm._res->allocResTypeData(rtScript, makeTag('S', 'C', 'R', 'P'), 10, kResModeStatic);
	vm._res->allocResTypeData(rtCostume, makeTag('C', 'O', 'S', 'T'), 10, kResModeStatic);
	vm._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 10, kResModeSound);
	vm._res->allocResTypeData(rtRoom, makeTag('R', 'O', 'O', 'M'), 10, kResModeStatic);
	vm._res->allocResTypeData(rtString, 0, 10, kResModeDynamic);
	return vm;
}

byte counterOf(QuarnEngine &vm, ResType type, int index) {
	return vm._res->_types[type][index]._flags & kResCounterMask;
}

TEST(QuarnResourceManager, CreateZeroFillsAndCountsAndRecreates) {
	Harness h;
	QuarnEngine &vm = engineWithSlots(h);
	byte *p = vm._res->createResource(rtScript, 3, 100);
	ASSERT_NE(p, nullptr);
	for (int i = 0; i < 102; ++i)
		ASSERT_EQ(p[i], 0) << i;
	EXPECT_EQ(vm._res->_totalAllocated, 100u);
	EXPECT_EQ(counterOf(vm, rtScript, 3), 1);
	EXPECT_EQ(vm._insideCreateResource, 0);
	memset(p, 7, 100);
	// Version 5: a new, cleared buffer; the total counts it once.
	byte *q = vm._res->createResource(rtScript, 3, 100);
	EXPECT_EQ(q[0], 0);
	EXPECT_EQ(vm._res->_totalAllocated, 100u);
	// Illegal type or index: a warning and nothing.
	EXPECT_EQ(vm._res->createResource(rtScript, 10, 4), nullptr);
	EXPECT_EQ(vm._res->createResource((ResType)22, 0, 4), nullptr);
	EXPECT_EQ(vm.getResourceAddress(rtRoom, 10), nullptr);
	EXPECT_EQ(vm._insideCreateResource, 0);
	const std::vector<std::string> w = h.warnings();
	EXPECT_NE(std::find(w.begin(), w.end(), "allocating Illegal Glob type Script (2) num 10"), w.end());
	EXPECT_NE(std::find(w.begin(), w.end(), "allocating Illegal Glob type rt22 (22) num 0"), w.end());
	EXPECT_NE(std::find(w.begin(), w.end(), "getResourceAddress Illegal Glob type Room (1) num 10"), w.end());
	vm._res->nukeResource(rtScript, 3);
	EXPECT_EQ(vm._res->_totalAllocated, 0u);
	EXPECT_DEATH(vm._res->allocResTypeData(rtScript, 0, 8000, kResModeStatic),
	             "Too many Script resources \\(8000\\) in directory");
}

TEST(QuarnResourceManager, VersionTwoAndHe70KeepWhatIsThere) {
	Harness h;
	QuarnEngine &v2 = engineWithSlots(h, 2);
	byte *p = v2._res->createResource(rtScript, 1, 10);
	p[0] = 9;
	EXPECT_EQ(v2._res->createResource(rtScript, 1, 20), p);
	EXPECT_EQ(p[0], 9);
	QuarnEngine &he = engineWithSlots(h, 6, 70);
	byte *a = he._res->createResource(rtScript, 1, 10);
	a[0] = 9;
	EXPECT_EQ(he._res->createResource(rtScript, 1, 10), a);
	EXPECT_EQ(a[0], 9);
	// The resume point of a search never outlives the buffer it points into.
	he._findResumePtr = a + 4;
	he._findResumeSize = 10;
	he._res->nukeResource(rtScript, 1);
	EXPECT_EQ(he._findResumePtr, nullptr);
	EXPECT_EQ(he.findResource(makeTag('X', 'X', 'X', 'X'), nullptr), nullptr);
}

TEST(QuarnResourceManager, AgeingLocksAndCounters) {
	Harness h;
	QuarnEngine &vm = engineWithSlots(h);
	vm._res->createResource(rtScript, 1, 10);
	vm._res->createResource(rtScript, 2, 10);
	vm._res->setResourceCounter(rtScript, 2, 127);
	vm._res->lock(rtScript, 2);
	EXPECT_TRUE(vm._res->isLocked(rtScript, 2));
	vm._res->setResourceCounter(rtScript, 1, 1);
	vm._res->_expireTick = 0;
	for (int i = 0; i < 255; ++i)
		vm._res->increaseExpireCounter();
	EXPECT_EQ(counterOf(vm, rtScript, 1), 1); // no wrap yet
	vm._res->increaseExpireCounter();         // 255 -> 0: one ageing pass
	EXPECT_EQ(counterOf(vm, rtScript, 1), 2);
	EXPECT_EQ(counterOf(vm, rtScript, 2), 127);
	EXPECT_TRUE(vm._res->isLocked(rtScript, 2));
	// An address fetch makes it young again and keeps the lock.
	vm.getResourceAddress(rtScript, 2);
	EXPECT_EQ(counterOf(vm, rtScript, 2), 1);
	EXPECT_TRUE(vm._res->isLocked(rtScript, 2));
	vm._res->unlock(rtScript, 2);
	EXPECT_FALSE(vm._res->isLocked(rtScript, 2));
	// The no-load mode: an empty run-time slot answers null without a load.
	EXPECT_EQ(vm.getResourceAddress(rtString, 4), nullptr);
}

TEST(QuarnResourceManager, ExpiryOrderAndWhatSurvivesIt) {
	Harness h;
	QuarnEngine &vm = engineWithSlots(h);
	vm._res->setHeapThreshold(250, 300);
	auto make = [&](ResType type, int index, byte counter) {
		vm._res->createResource(type, index, 100);
		vm._res->setResourceCounter(type, index, counter);
	};
	make(rtScript, 1, 5);
	make(rtScript, 2, 5);
	// Equally old: the one of the highest type and lowest index goes first.
	vm._res->_expireTick = 255;
	vm._res->createResource(rtCostume, 9, 100); // 300 + 100 reaches the maximum
	EXPECT_FALSE(vm._res->isResourceLoaded(rtScript, 1));
	EXPECT_TRUE(vm._res->isResourceLoaded(rtScript, 2));
	EXPECT_EQ(vm._res->_totalAllocated, 200u);

	// Locked, young (counter 1), in use or off the heap: never expired.
	Harness h2;
	QuarnEngine &w = engineWithSlots(h2);
	w._res->setHeapThreshold(0, 1 << 30);
	const struct {
		ResType type;
		int index;
		byte counter;
	} slots[] = {{rtScript, 1, 127}, {rtScript, 2, 1},   {rtScript, 3, 50},
	             {rtRoom, 4, 50},    {rtCostume, 5, 50}, {rtString, 6, 50}};
	for (const auto &s : slots)
		w._res->createResource(s.type, s.index, 100);
	for (const auto &s : slots)
		w._res->setResourceCounter(s.type, s.index, s.counter);
	w._res->lock(rtScript, 1);
	w._slots[0].number = 3;
	w._slots[0].status = ssRunning;
	w._slots[0].where = WIO_GLOBAL;
	w._roomResource = 4;
	w._res->setOffHeap(rtCostume, 5);
	// Run-time types (the string) are never expired.
	w._res->setHeapThreshold(0, 100);
	w._res->_expireTick = 255;
	w._res->createResource(rtSound, 7, 10);
	EXPECT_TRUE(w._res->isResourceLoaded(rtScript, 1));
	EXPECT_TRUE(w._res->isResourceLoaded(rtScript, 2));
	EXPECT_TRUE(w._res->isResourceLoaded(rtScript, 3));
	EXPECT_TRUE(w._res->isResourceLoaded(rtRoom, 4));
	EXPECT_TRUE(w._res->isResourceLoaded(rtCostume, 5));
	EXPECT_TRUE(w._res->isResourceLoaded(rtString, 6));
	EXPECT_TRUE(w._res->isResourceLoaded(rtSound, 7));
	// Once the script stops, it is the oldest that may go.
	w._slots[0].status = ssDead;
	w._res->createResource(rtSound, 8, 10);
	EXPECT_FALSE(w._res->isResourceLoaded(rtScript, 3));
	EXPECT_DEATH(w._res->setHeapThreshold(10, 5), "setHeapThreshold");
}

// Big-header blocks: tag, big-endian size of the whole block, payload.
void putBlock(std::vector<byte> &b, const char *tag, uint32 size) {
	b.insert(b.end(), tag, tag + 4);
	for (int s = 24; s >= 0; s -= 8)
		b.push_back((byte)(size >> s));
}

TEST(QuarnBlockFinders, BigHeaderChains) {
	Harness h;
	QuarnEngine &vm = engineWithSlots(h);
	std::vector<byte> chain;
	putBlock(chain, "ROOM", 8 + 12 + 10);
	putBlock(chain, "RMHD", 12);
	chain.insert(chain.end(), {1, 2, 3, 4});
	putBlock(chain, "CLUT", 10);
	chain.insert(chain.end(), {5, 6});
	byte *res = vm._res->createResource(rtRoom, 1, (uint32)chain.size());
	memcpy(res, chain.data(), chain.size());
	const byte *clut = vm.findResource(makeTag('C', 'L', 'U', 'T'), res);
	ASSERT_EQ(clut, res + 20);
	EXPECT_EQ(vm.findResource(makeTag('B', 'O', 'X', 'D'), res), nullptr);
	const byte *data = vm.findResourceData(makeTag('R', 'M', 'H', 'D'), res);
	ASSERT_EQ(data, res + 16);
	EXPECT_EQ(vm.getResourceDataSize(data), 4);
	EXPECT_EQ(vm.getResourceDataSize(nullptr), 0);
	ResourceIterator it(res, vm.bytesHeldFrom(res), false);
	EXPECT_EQ(it.findNext(makeTag('C', 'L', 'U', 'T')), res + 20);
	EXPECT_EQ(it.findNext(makeTag('C', 'L', 'U', 'T')), nullptr);

	// A parent that claims more than its buffer holds is walked only as far as the buffer.
	WRITE_BE_UINT32(res + 4, 5000);
	EXPECT_EQ(vm.findResource(makeTag('B', 'O', 'X', 'D'), res), nullptr);
	WRITE_BE_UINT32(res + 4, (uint32)chain.size());
	// A header smaller than itself gives a data size of 0, not a negative one.
	WRITE_BE_UINT32(res + 12, 3);
	EXPECT_EQ(vm.getResourceDataSize(res + 16), 0);

	// Broken children. A size of 0 or less is the finder's fatal error unless the block is the
	// one looked for; a child running past its parent is not handed out and ends the walk. The
	// iterator never stops the program: each ends its walk.
	const uint32 kRmhd = makeTag('R', 'M', 'H', 'D'), kClut = makeTag('C', 'L', 'U', 'T');
	const struct {
		const char *name;
		size_t at;
		uint32 size;
		uint32 tag;
		const char *fatal; // or nullptr
		const byte *found;
	} rows[] = {
	    {"zero-length child", 12, 0, kClut, "\\(CLUT\\) Not found in 0... illegal block len 0", nullptr},
	    {"negative child", 12, 0xFFFFFFFF, kClut, "\\(CLUT\\) Not found in 0... illegal block len -1", nullptr},
	    {"zero-length block looked for", 12, 0, kRmhd, nullptr, res + 8},
	    {"child past its parent", 12, 40, kClut, nullptr, nullptr},
	    {"block looked for past its parent", 24, 40, kClut, nullptr, nullptr},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		WRITE_BE_UINT32(res + 12, 12);
		WRITE_BE_UINT32(res + 24, 10);
		WRITE_BE_UINT32(res + row.at, row.size);
		if (row.fatal)
			EXPECT_DEATH(vm.findResource(row.tag, res), row.fatal);
		else
			EXPECT_EQ(vm.findResource(row.tag, res), row.found);
		ResourceIterator walk(res, vm.bytesHeldFrom(res), false);
		EXPECT_EQ(walk.findNext(kClut), nullptr);
	}
	EXPECT_DEATH(vm.findResource(makeTag('C', 'L', 'U', 'T'), nullptr), "without a starting block");
}

TEST(QuarnBlockFinders, TheBoundsAreTheBufferThatHoldsTheBlockWhicheverEngineIsCurrent) {
	Harness h;
	QuarnEngine &vm = engineWithSlots(h);
	// A room whose one child claims far more than its buffer holds.
	std::vector<byte> chain;
	putBlock(chain, "ROOM", 5000);
	putBlock(chain, "RMHD", 4000);
	byte *res = vm._res->createResource(rtRoom, 1, (uint32)chain.size());
	memcpy(res, chain.data(), chain.size());
	// Another engine made since is the current one; it holds none of these bytes.
	std::unique_ptr<QuarnEngine> other(Harness::constructEngine(&h.system(), Harness::record(4)));
	ASSERT_EQ(Quarn::g_quarn, other.get());
	EXPECT_EQ(vm.findResource(makeTag('R', 'M', 'H', 'D'), res), nullptr);
	EXPECT_EQ(vm.findResource(makeTag('C', 'L', 'U', 'T'), res), nullptr);
	ResourceIterator it(res, vm.bytesHeldFrom(res), false);
	EXPECT_EQ(it.findNext(makeTag('C', 'L', 'U', 'T')), nullptr);
	// The free finder reads no more than it is given.
	const byte small[] = {40, 0, 0, 0, 'R', 'O', 30, 0, 0, 0, 'H', 'D', 1, 2};
	EXPECT_EQ(findResourceSmall(makeTag('R', 'M', 'H', 'D'), small, sizeof(small)), nullptr);
	EXPECT_EQ(findResourceSmall(makeTag('R', 'M', 'H', 'D'), small, 5), nullptr);
	ResourceIterator smallIt(small, sizeof(small), true);
	EXPECT_EQ(smallIt.findNext(makeTag('R', 'M', 'H', 'D')), nullptr);
}

TEST(QuarnBlockFinders, SmallHeaderChains) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(4));
	vm._res->allocResTypeData(rtRoom, 0, 4, kResModeStatic);
	// Little-endian size, two-letter tag.
	const byte chain[] = {26, 0, 0, 0, 'R', 'O', 10, 0, 0, 0, 'H', 'D', 1, 2, 3, 4, 10, 0, 0, 0, 'B', 'X', 7, 8, 9, 10};
	byte *res = vm._res->createResource(rtRoom, 1, sizeof(chain));
	memcpy(res, chain, sizeof(chain));
	EXPECT_EQ(findResourceSmall(makeTag('B', 'O', 'X', 'D'), res, sizeof(chain)), res + 16);
	EXPECT_EQ(findResourceSmall(makeTag('R', 'M', 'I', 'M'), res, sizeof(chain)), nullptr); // no two-letter form
	EXPECT_EQ(vm.findResourceData(makeTag('R', 'M', 'H', 'D'), res), res + 12);
	EXPECT_EQ(vm.getResourceDataSize(res + 6), 4);
	ResourceIterator it(res, vm.bytesHeldFrom(res), true);
	EXPECT_EQ(it.findNext(makeTag('B', 'O', 'X', 'D')), res + 16);
	res[6] = 0; // a zero-length child
	EXPECT_DEATH(findResourceSmall(makeTag('B', 'O', 'X', 'D'), res, sizeof(chain)),
	             "\\(BOXD\\) Not found in 0... illegal block len 0");
	ResourceIterator zero(res, vm.bytesHeldFrom(res), true);
	EXPECT_EQ(zero.findNext(makeTag('B', 'O', 'X', 'D')), nullptr);
	QuarnEngine &v3 = h.createEngine(Harness::record(3));
	EXPECT_DEATH(v3.findResourceData(makeTag('R', 'M', 'H', 'D'), chain),
	             "findResourceData must not be used in GF_OLD_BUNDLE games");
}

TEST(QuarnResourceManager, NamesOfTypes) {
	EXPECT_STREQ(nameOfResType(rtRoom), "Room");
	EXPECT_STREQ(nameOfResType(rtSpoolBuffer), "SpoolBuffer");
	EXPECT_STREQ(nameOfResType(rtObjectName), "ObjectName");
	// Numbers from damaged data that no type holds are named as numbers.
	for (int type : {0, 30, 64, 255})
		EXPECT_EQ(std::string(nameOfResType(type)), "rt" + std::to_string(type));
}

} // namespace
