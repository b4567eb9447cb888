/*
 * Checks that Common::Serializer moves the same bytes whether it saves or loads, and that fields
 * outside the current version are passed over. Saved runs one routine in both directions, first
 * over a growing memory stream and then over a reader of the bytes it produced. The array tests
 * use savedBy to store values singly and whole, then expectWholeArraysMatchElements loads the
 * result from each possible truncation. A serializer is given its version before the first sync,
 * and both sides must be given the same one.
 */
#include "common/array.h"
#include "common/memstream.h"
#include "common/serializer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Saved : Common::Serializable {
	bool flag = false;
	int16 small = 0;
	uint32 added = 0; // exists from version 51 on
	int32 big = 0;

	// The order of these calls is the stored layout, for saving and loading alike. Moving a line
	// changes the byte positions that the first test expects.
	void saveLoadWithSerializer(Common::Serializer &s) override {
		s.syncAsByte(flag);
		s.syncAsSint16LE(small);
		// 51 is the lowest version that has this field. At version 50 the call moves no bytes and
		// leaves the member as it was.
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
	// The version is not part of the stream: the 7 bytes are 1 for flag, 2 for small and 4 for
	// big. The loader therefore has to be told 50 separately.
	saver.setVersion(50);
	a.saveLoadWithSerializer(saver);
	EXPECT_EQ(saver.bytesSynced(), 7u); // the version-51 field is not synced at 50
	ASSERT_EQ(out.size(), 7);
	const byte *d = out.getData();
	EXPECT_EQ(d[0], 0x01);
	// -2 in 16 bits is 0xFFFE, stored low byte first as FE FF.
	EXPECT_EQ(d[1], 0xFE);
	EXPECT_EQ(d[2], 0xFF);

	Common::MemoryReadStream in(out.getData(), out.size());
	Saved b;
	// A value that no load could produce here, so that a write to the skipped field would show.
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
	// Both ends of the range are inclusive: 50 still belongs to 8..50, while the next call starts
	// at 51 and moves nothing.
	s.syncAsUint32BE(v, 8, 50);
	s.syncAsUint32BE(v, 51);
	// When saving, skip writes zeros; when loading, as below, it moves the stream forward by the
	// same number of bytes.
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
	// Filled with nonzero bytes, so a zero afterwards must have come from the stream.
	byte rest[3] = {9, 9, 9};
	l.syncBytes(rest, 3);
	EXPECT_EQ(rest[0], 0);
	EXPECT_FALSE(l.err());
}

TEST(Serializer, ATruncatedLoadIsReported) {
	// The first byte satisfies flag, and 0xFE is just half of the 16-bit field after it. The error
	// therefore arises after flag has been loaded, and flag keeps its value.
	const byte data[] = {0x01, 0xFE};
	Common::MemoryReadStream in(data, sizeof(data));
	Saved b;
	Common::Serializer loader(&in, nullptr);
	loader.setVersion(60);
	b.saveLoadWithSerializer(loader);
	EXPECT_TRUE(b.flag);
	EXPECT_TRUE(loader.err());
}

typedef Common::Serializer::Version Version;

// One width of field: the element-wise call and the whole-array call over the same values.
template<typename T>
struct ArrayCase {
	const char *name;
	// Default arguments are not part of a member pointer's type, so calls through these pointers
	// must pass both version bounds.
	void (Common::Serializer::*one)(T &, Version, Version);
	void (Common::Serializer::*all)(T *, uint32, Version, Version);
};

// Returns the bytes saved at version 20 and reports the synced count through the last parameter.
// The whole-array path makes an extra call for versions from 31 on, which must add neither bytes
// nor count.
template<typename T>
std::string savedBy(const Common::Array<T> &values, bool whole, const ArrayCase<T> &c, uint32 &synced) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer s(nullptr, &out);
	s.setVersion(20);
	// The sync calls take non-const elements because the same functions also load, so they work on
	// a copy.
	Common::Array<T> v = values;
	if (whole) {
		(s.*c.all)(v.data(), (uint32)v.size(), 10, 30);
		(s.*c.all)(v.data(), (uint32)v.size(), 31, Common::Serializer::kLastVersion); // not at 20
	} else {
		for (T &x : v)
			(s.*c.one)(x, 10, 30);
	}
	synced = s.bytesSynced();
	// The explicit length keeps zero bytes, and the string outlives the local stream.
	return std::string((const char *)out.getData(), (size_t)out.size());
}

// Saved and loaded whole, an array moves the bytes its elements move one by one; loaded
// from every cut of them, it holds the same values (zeros past the cut) and fails the same.
template<typename T>
void expectWholeArraysMatchElements(const ArrayCase<T> &c, const Common::Array<T> &values) {
	SCOPED_TRACE(c.name);
	uint32 syncedOne = 0, syncedAll = 0;
	const std::string bytes = savedBy(values, false, c, syncedOne);
	// Fatal on a mismatch, because the loads below use this one byte string for both forms.
	ASSERT_EQ(savedBy(values, true, c, syncedAll), bytes);
	EXPECT_EQ(syncedAll, syncedOne);
	EXPECT_EQ(syncedAll, bytes.size());

	// The full length is included as the one case without an error. For 30 values stored in four
	// bytes each, this makes 121 loads, from cut 0 to cut 120, many of them ending inside an
	// element.
	for (size_t cut = 0; cut <= bytes.size(); ++cut) {
		SCOPED_TRACE(cut);
		// Both arrays start at 7 rather than 0, so zeros past the cut must have been stored by the
		// loads.
		Common::Array<T> one(values.size(), (T)7), all(values.size(), (T)7);
		Common::MemoryReadStream inOne((const byte *)bytes.data(), (uint32)cut);
		Common::MemoryReadStream inAll((const byte *)bytes.data(), (uint32)cut);
		Common::Serializer lOne(&inOne, nullptr), lAll(&inAll, nullptr);
		lOne.setVersion(20);
		lAll.setVersion(20);
		for (T &x : one)
			(lOne.*c.one)(x, 10, 30);
		(lAll.*c.all)(all.data(), (uint32)all.size(), 10, 30);
		(lAll.*c.all)(all.data(), (uint32)all.size(), 0, 19); // not at 20
		ASSERT_EQ(all, one);
		EXPECT_EQ(lAll.err(), lOne.err());
		// Reading exactly up to the end is no error; it takes a missing byte to set one.
		EXPECT_EQ(lAll.err(), cut < bytes.size());
		EXPECT_EQ(lAll.bytesSynced(), lOne.bytesSynced());
		// Elements no wider than the stored width come back as they were.
		if (cut == bytes.size() && sizeof(T) * values.size() <= bytes.size()) {
			// For example, 200 int32 values occupy 800 bytes but are stored in 400, so their upper
			// halves are lost and this comparison is left out.
			EXPECT_EQ(all, values);
		}
	}
}

// Values with every bit pattern of interest: high bits, signs, and more than one transfer's worth.
template<typename T>
Common::Array<T> manyValues(size_t n) {
	// The cast keeps the low bits of the mixed value. Index 1 gives 0x9E3759B1, which becomes 0xB1
	// as a byte and 0x59B1 as a 16-bit value.
	Common::Array<T> v;
	for (size_t i = 0; i < n; ++i)
		v.push_back((T)(i * 0x9E3779B1u ^ (i << 13)));
	return v;
}

TEST(Serializer, WholeArraysOfEachWidthMatchTheirElements) {
	// Arrays of the stored width, and arrays whose elements are wider or narrower than it.
	expectWholeArraysMatchElements<byte>(
	    {"bytes", &Common::Serializer::syncAsByte<byte>, &Common::Serializer::syncArrayAsByte<byte>},
	    manyValues<byte>(300));
	expectWholeArraysMatchElements<uint16>(
	    {"uint16 as bytes", &Common::Serializer::syncAsByte<uint16>, &Common::Serializer::syncArrayAsByte<uint16>},
	    manyValues<uint16>(300));
	expectWholeArraysMatchElements<bool>(
	    {"bools as bytes", &Common::Serializer::syncAsByte<bool>, &Common::Serializer::syncArrayAsByte<bool>},
	    Common::Array<bool>{true, false, true, true});
	expectWholeArraysMatchElements<uint16>(
	    {"uint16", &Common::Serializer::syncAsUint16LE<uint16>, &Common::Serializer::syncArrayAsUint16LE<uint16>},
	    manyValues<uint16>(200));
	expectWholeArraysMatchElements<int16>({"int16 as uint16", &Common::Serializer::syncAsUint16LE<int16>,
	                                       &Common::Serializer::syncArrayAsUint16LE<int16>},
	                                      manyValues<int16>(30));
	expectWholeArraysMatchElements<int32>({"int32 as uint16", &Common::Serializer::syncAsUint16LE<int32>,
	                                       &Common::Serializer::syncArrayAsUint16LE<int32>},
	                                      manyValues<int32>(200));
	expectWholeArraysMatchElements<int16>(
	    {"int16", &Common::Serializer::syncAsSint16LE<int16>, &Common::Serializer::syncArrayAsSint16LE<int16>},
	    manyValues<int16>(30));
	expectWholeArraysMatchElements<int32>(
	    {"int32 as int16", &Common::Serializer::syncAsSint16LE<int32>, &Common::Serializer::syncArrayAsSint16LE<int32>},
	    manyValues<int32>(200));
	expectWholeArraysMatchElements<uint32>(
	    {"uint32", &Common::Serializer::syncAsUint32LE<uint32>, &Common::Serializer::syncArrayAsUint32LE<uint32>},
	    manyValues<uint32>(100));
	expectWholeArraysMatchElements<uint16>({"uint16 as uint32", &Common::Serializer::syncAsUint32LE<uint16>,
	                                        &Common::Serializer::syncArrayAsUint32LE<uint16>},
	                                       manyValues<uint16>(100));
	expectWholeArraysMatchElements<int32>(
	    {"int32", &Common::Serializer::syncAsSint32LE<int32>, &Common::Serializer::syncArrayAsSint32LE<int32>},
	    manyValues<int32>(100));
	expectWholeArraysMatchElements<int16>(
	    {"int16 as int32", &Common::Serializer::syncAsSint32LE<int16>, &Common::Serializer::syncArrayAsSint32LE<int16>},
	    manyValues<int16>(30));
}

TEST(Serializer, WholeArraysAreLittleEndianAndSignExtended) {
	const byte stored[] = {0xFE, 0xFF, 0x01, 0x80};
	Common::MemoryReadStream in(stored, sizeof(stored));
	Common::Serializer l(&in, nullptr);
	int32 wide[2] = {};
	l.syncArrayAsSint16LE(wide, 2);
	// FE FF is 0xFFFE, or -2, and 01 80 is 0x8001, or 32769 - 65536 = -32767. Without sign
	// extension the int32 elements would hold 65534 and 32769.
	EXPECT_EQ(wide[0], -2);
	EXPECT_EQ(wide[1], -32767);
	// Rewinding the stream under the serializer lets the same four bytes be read again as one
	// 32-bit value.
	in.seek(0);
	uint32 u[1] = {};
	l.syncArrayAsUint32LE(u, 1);
	EXPECT_EQ(u[0], 0x8001FFFEu);
	EXPECT_FALSE(l.err());
}

// The expected text is a regular expression, so the bars of the asserted condition are escaped.
TEST(SerializerDeathTest, NeedsAStream) {
	EXPECT_DEATH(Common::Serializer(nullptr, nullptr), "in \\|\\| out");
}

} // namespace
