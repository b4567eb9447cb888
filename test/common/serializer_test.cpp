#include "common/memstream.h"
#include "common/serializer.h"

#include <gtest/gtest.h>

namespace {

struct Saved : Common::Serializable {
	bool flag = false;
	int16 small = 0;
	uint32 added = 0; // exists from version 51 on
	int32 big = 0;

	void saveLoadWithSerializer(Common::Serializer &s) override {
		s.syncAsByte(flag);
		s.syncAsSint16LE(small);
		s.syncAsUint32LE(added, 51);
		s.syncAsSint32LE(big);
	}
};

TEST(Serializer, SavesAndLoadsTheSameSequence) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Saved a;
	a.flag = true;
	a.small = -2;
	a.added = 7;
	a.big = -123456;
	Common::Serializer saver(nullptr, &out);
	saver.setVersion(50);
	a.saveLoadWithSerializer(saver);
	EXPECT_EQ(saver.bytesSynced(), 7u); // the version-51 field is not synced at 50
	ASSERT_EQ(out.size(), 7);
	const byte *d = out.getData();
	EXPECT_EQ(d[0], 0x01);
	EXPECT_EQ(d[1], 0xFE);
	EXPECT_EQ(d[2], 0xFF);

	Common::MemoryReadStream in(out.getData(), out.size());
	Saved b;
	b.added = 99;
	Common::Serializer loader(&in, nullptr);
	loader.setVersion(50);
	b.saveLoadWithSerializer(loader);
	EXPECT_TRUE(b.flag);
	EXPECT_EQ(b.small, -2);
	EXPECT_EQ(b.added, 99u); // untouched outside its range
	EXPECT_EQ(b.big, -123456);
	EXPECT_EQ(loader.bytesSynced(), 7u);
	EXPECT_FALSE(loader.err());
}

TEST(Serializer, VersionRangesAndSkip) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer s(nullptr, &out);
	s.setVersion(50);
	uint32 v = 0x01020304;
	s.syncAsUint32BE(v, 8, 50);
	s.syncAsUint32BE(v, 51);
	s.skip(3);
	EXPECT_EQ(s.bytesSynced(), 7u);
	ASSERT_EQ(out.size(), 7);
	const byte want[] = {1, 2, 3, 4, 0, 0, 0};
	EXPECT_EQ(memcmp(out.getData(), want, 7), 0);

	Common::MemoryReadStream in(out.getData(), out.size());
	Common::Serializer l(&in, nullptr);
	l.setVersion(50);
	l.skip(4);
	EXPECT_EQ(in.pos(), 4);
	byte rest[3] = {9, 9, 9};
	l.syncBytes(rest, 3);
	EXPECT_EQ(rest[0], 0);
	EXPECT_FALSE(l.err());
}

TEST(Serializer, ATruncatedLoadIsReported) {
	const byte data[] = {0x01, 0xFE};
	Common::MemoryReadStream in(data, sizeof(data));
	Saved b;
	Common::Serializer loader(&in, nullptr);
	loader.setVersion(60);
	b.saveLoadWithSerializer(loader);
	EXPECT_TRUE(b.flag);
	EXPECT_TRUE(loader.err());
}

TEST(SerializerDeathTest, NeedsAStream) {
	EXPECT_DEATH(Common::Serializer(nullptr, nullptr), "in \\|\\| out");
}

} // namespace
