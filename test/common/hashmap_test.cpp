#include "common/hash-str.h"
#include "common/hashmap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Exposes the slot table of a map for inspection.
template<class Key, class Val>
class MapProbe : public Common::HashMap<Key, Val> {
public:
	uint capacity() const { return this->_mask + 1; }
	uint deleted() const { return this->_deleted; }
	bool slotErased(uint slot) const { return this->_storage[slot] == (typename Common::HashMap<Key, Val>::Node *)1; }

	bool holdsInline(const Val *v) const {
		const byte *p = (const byte *)v;
		return p >= (const byte *)this && p < (const byte *)this + sizeof(*this);
	}

	std::vector<Key> keysInOrder() const {
		std::vector<Key> keys;
		for (auto it = this->begin(); it != this->end(); ++it)
			keys.push_back(it->_key);
		return keys;
	}
};

TEST(HashMap, GrowsAtTheLoadLimit) {
	MapProbe<int, int> map;
	const struct {
		int entries;
		uint capacity;
	} steps[] = {{10, 16},    {11, 64},    {42, 64},    {43, 256},    {170, 256},
	             {171, 1024}, {682, 1024}, {683, 2048}, {1365, 2048}, {1366, 4096}};
	int inserted = 0;
	for (const auto &step : steps) {
		while (inserted < step.entries) {
			map[inserted] = inserted * 3;
			++inserted;
		}
		EXPECT_EQ(map.capacity(), step.capacity) << "with " << step.entries << " entries";
	}
	for (int k = 0; k < inserted; ++k)
		ASSERT_EQ(map.getVal(k), k * 3);
}

TEST(HashMap, FirstTenNodesLiveInsideTheMap) {
	MapProbe<int, int> map;
	std::vector<const int *> values;
	for (int k = 0; k <= 10; ++k)
		values.push_back(&map.getOrCreateVal(k));
	for (int k = 0; k < 10; ++k)
		EXPECT_TRUE(map.holdsInline(values[k])) << "key " << k;
	EXPECT_FALSE(map.holdsInline(values[10]));
	// Growth moves slot pointers, never nodes.
	for (int k = 0; k <= 10; ++k)
		EXPECT_EQ(&map.getVal(k), values[k]) << "key " << k;
}

TEST(HashMap, ErasedSlotsAreMarkedAndReused) {
	MapProbe<int, int> map;
	map[3] = 1;
	map[19] = 2; // collides with 3 at 16 slots
	map.erase(3);
	EXPECT_EQ(map.deleted(), 1u);
	EXPECT_TRUE(map.slotErased(3));
	EXPECT_EQ(map.getVal(19), 2) << "probing passes the erased slot";
	EXPECT_FALSE(map.contains(3));

	map[3] = 5;
	EXPECT_EQ(map.deleted(), 0u);
	EXPECT_FALSE(map.slotErased(3));
	EXPECT_EQ(map.size(), 2u);

	// Erased markers count toward the load test: 6 live + 5 erased grows the table.
	MapProbe<int, int> churn;
	for (int k = 0; k < 10; ++k)
		churn[k] = k;
	for (int k = 0; k < 5; ++k)
		churn.erase(k);
	EXPECT_EQ(churn.capacity(), 16u);
	churn[10] = 1; // slot 10 is empty: no erased slot to reuse
	EXPECT_EQ(churn.capacity(), 64u);
	EXPECT_EQ(churn.deleted(), 0u);
}

TEST(HashMap, CopyKeepsSlotLayout) {
	MapProbe<int, int> map;
	std::mt19937 rng(7);
	for (int i = 0; i < 300; ++i)
		map[(int)(rng() % 5000)] = i;
	for (int i = 0; i < 40; ++i)
		map.erase((int)(rng() % 5000));

	MapProbe<int, int> copy;
	static_cast<Common::HashMap<int, int> &>(copy) = map;
	EXPECT_EQ(copy.keysInOrder(), map.keysInOrder());
	EXPECT_EQ(copy.deleted(), map.deleted());
	EXPECT_EQ(copy.capacity(), map.capacity());

	const Common::HashMap<int, int> constructed(map);
	std::vector<int> keys;
	for (const auto &node : constructed)
		keys.push_back(node._key);
	EXPECT_EQ(keys, map.keysInOrder());
}

TEST(HashMap, ClearShrinksOnlyWhenAsked) {
	MapProbe<int, int> map;
	for (int k = 0; k < 20; ++k)
		map[k] = k;
	ASSERT_EQ(map.capacity(), 64u);
	map.clear();
	EXPECT_EQ(map.capacity(), 64u);
	EXPECT_TRUE(map.empty());

	for (int k = 0; k < 20; ++k)
		map[k] = k;
	map.clear(true);
	EXPECT_EQ(map.capacity(), 16u);
	EXPECT_EQ(map.size(), 0u);
	map[1] = 2;
	EXPECT_EQ(map.getVal(1), 2);
}

TEST(HashMap, AgreesWithStdMapUnderRandomChurn) {
	Common::HashMap<uint, int> map;
	std::map<uint, int> oracle;
	std::mt19937 rng(1234);
	for (int step = 0; step < 20000; ++step) {
		const uint key = rng() % 700;
		switch (rng() % 3) {
			case 0:
			case 1:
				map.setVal(key, step);
				oracle[key] = step;
				break;
			default:
				map.erase(key);
				oracle.erase(key);
				break;
		}
	}
	ASSERT_EQ(map.size(), oracle.size());
	std::map<uint, int> seen;
	for (const auto &node : map)
		seen[node._key] = node._value;
	EXPECT_EQ(seen, oracle);
	for (const auto &entry : oracle)
		EXPECT_EQ(map.getValOrDefault(entry.first), entry.second);
}

TEST(HashMap, ValueOrDefault) {
	Common::HashMap<int, int> map;
	map[1] = 10;
	EXPECT_EQ(map.getValOrDefault(1), 10);
	EXPECT_EQ(map.getValOrDefault(2), 0);
	EXPECT_EQ(map.getValOrDefault(2, -1), -1);
	int out = 0;
	EXPECT_TRUE(map.tryGetVal(1, out));
	EXPECT_EQ(out, 10);
	EXPECT_FALSE(map.tryGetVal(2, out));
	EXPECT_EQ(map.size(), 1u) << "lookups insert nothing";
}

TEST(HashMap, UnknownKeyIsFatalWithTheKey) {
	Common::HashMap<int, int> ints;
	const Common::HashMap<int, int> &constInts = ints;
	EXPECT_DEATH(ints.getVal(7), "Unknown key \"7\"");
	EXPECT_DEATH(constInts[-7], "Unknown key \"-7\"");

	Common::HashMap<unsigned char, int> bytes;
	EXPECT_DEATH(bytes.getVal(200), "Unknown key \"200\"");
	Common::HashMap<signed char, int> signedBytes;
	EXPECT_DEATH(signedBytes.getVal(-5), "Unknown key \"-5\"");
	Common::HashMap<unsigned long long, int> wide;
	EXPECT_DEATH(wide.getVal(18446744073709551615ull), "Unknown key \"18446744073709551615\"");
	Common::HashMap<const char *, int> texts;
	EXPECT_DEATH(texts.getVal("%s%n"), "Unknown key \"%s%n\"");
}

TEST(HashMap, IteratorChecks) {
	Common::HashMap<int, int> map;
	EXPECT_DEATH(*map.end(), "Assertion `_idx <= _hashmap->_mask' failed");
	map[1] = 1;
	auto it = map.find(1);
	map.erase(1);
	EXPECT_DEATH((void)it->_value, "Assertion `node != HASHMAP_DUMMY_NODE' failed");
	EXPECT_TRUE(map.find(1) == map.end());
}

TEST(HashString, MatchesTheSpecifiedMixing) {
	const struct {
		const char *text;
		uint hash;
		uint folded;
	} cases[] = {
	    {"", 0, 0},
	    {"a", 3826102752u, 3826102752u},
	    // A high first byte seeds as a signed value; the C library's tolower gives the
	    // negative byte back as its unsigned value.
	    {"\xc4x", 4181241142u, 1207774518u},
	    {"Hello World", 3321875359u, 2794220831u},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Common::hashString(c.text), c.hash) << c.text;
		EXPECT_EQ(Common::hashIgnoreCase(c.text), c.folded) << c.text;
	}
	EXPECT_EQ(Common::hashIgnoreCase("Music_Volume"), Common::hashString("music_volume"));
	EXPECT_NE(Common::hashString("Music_Volume"), Common::hashString("music_volume"));
}

TEST(HashString, TextKeysCompareByContent) {
	Common::HashMap<const char *, int> map;
	char key[] = "volume";
	map[key] = 4;
	EXPECT_EQ(map.getVal("volume"), 4);
	EXPECT_FALSE(map.contains("Volume"));
}

} // namespace

namespace {

TEST(StringMap, IgnoresCaseOfKeys) {
	Common::StringMap map;
	map["Music_Volume"] = "192";
	EXPECT_TRUE(map.contains("music_volume"));
	EXPECT_EQ(map.getVal("MUSIC_VOLUME"), "192");
	map["music_volume"] = "100";
	EXPECT_EQ(map.size(), 1u);
	EXPECT_EQ(map.begin()->_key, "Music_Volume") << "the first spelling of a key stays";

	Common::HashMap<Common::String, int> exact;
	exact["Music_Volume"] = 1;
	EXPECT_FALSE(exact.contains("music_volume"));
	EXPECT_EQ(Common::Hash<Common::String>()("Hello World"), 3321875359u);
	EXPECT_EQ(Common::IgnoreCase_Hash()("Hello World"), 2794220831u);
}

TEST(StringMap, CaseFoldingAgreesWithStringsAndKeepsHashesConsistent) {
	const struct {
		const char *a, *b;
	} pairs[] = {
	    {"abc", "ABC"},   {"Gfx_Mode", "gFX_mODE"},
	    {"\xc4", "\xe4"}, {"\xc4x", "\xc4X"},
	    {"a", "ab"},      {"", ""},
	    {"[", "{"},       {"@", "`"},
	};
	const Common::IgnoreCase_EqualTo equal;
	const Common::IgnoreCase_Hash hash;
	for (const auto &p : pairs) {
		const Common::String a(p.a), b(p.b);
		EXPECT_EQ(equal(a, b), a.equalsIgnoreCase(b)) << p.a << " / " << p.b;
		if (equal(a, b)) {
			EXPECT_EQ(hash(a), hash(b)) << p.a << " / " << p.b;
		}
	}
}

// Settings are written in iteration order, so the order is part of the file format. The
// expected orders come from test/fixtures/common/hashmap_order.py, a separate model.
TEST(StringMap, IterationOrderFollowsTheProbingRules) {
	const char *const keys[] = {"gfx_mode",      "fullscreen", "aspect_ratio", "music_volume", "sfx_volume",
	                            "speech_volume", "subtitles",  "talkspeed",    "music_driver", "multi_midi",
	                            "native_mt32",   "gm_device",  "mt32_device",  "path",         "description",
	                            "engineid",      "gameid",     "language",     "platform"};
	Common::StringMap map;
	for (int i = 0; i < 10; ++i)
		map[keys[i]] = "x";
	std::vector<std::string> order;
	for (const auto &node : map)
		order.push_back(node._key.c_str());
	EXPECT_EQ(order,
	          (std::vector<std::string>{"fullscreen", "talkspeed", "gfx_mode", "aspect_ratio", "speech_volume",
	                                    "subtitles", "sfx_volume", "music_driver", "music_volume", "multi_midi"}));

	for (uint i = 10; i < ARRAYSIZE(keys); ++i)
		map[keys[i]] = "x";
	map.erase("subtitles");
	map.erase("path");
	map["savepath"] = "x";
	map["Subtitles"] = "x";
	order.clear();
	for (const auto &node : map)
		order.push_back(node._key.c_str());
	EXPECT_EQ(order, (std::vector<std::string>{
	                     "description", "speech_volume", "native_mt32", "mt32_device", "talkspeed", "gfx_mode",
	                     "engineid", "Subtitles", "multi_midi", "fullscreen", "gameid", "language", "gm_device",
	                     "sfx_volume", "savepath", "music_volume", "platform", "music_driver", "aspect_ratio"}));
}

// A key handed over as an rvalue moves into its new node; one already there leaves the
// argument alone. The eleventh key grows the table on the very insertion that moves it.
TEST(StringMap, MovedKeysGoIntoNewNodesOnly) {
	Common::HashMap<Common::String, int> map;
	for (int i = 0; i < 11; ++i) {
		Common::String key = Common::String::format("a key long enough for the heap %d", i);
		const char *text = key.c_str();
		map[std::move(key)] = i;
		EXPECT_TRUE(key.empty());
		// The node took the array itself: no copy, no share.
		auto it = map.find(Common::String::format("a key long enough for the heap %d", i));
		ASSERT_NE(it, map.end());
		EXPECT_EQ(it->_key.c_str(), text);
		EXPECT_EQ(it->_value, i);
	}
	for (int i = 0; i < 11; ++i)
		EXPECT_EQ(map.getVal(Common::String::format("a key long enough for the heap %d", i)), i);

	Common::String again("a key long enough for the heap 3");
	map.getOrCreateVal(std::move(again)) = 33;
	EXPECT_STREQ(again.c_str(), "a key long enough for the heap 3");
	EXPECT_EQ(map.size(), 11u);
	EXPECT_EQ(map.getVal(again), 33);
}

TEST(StringMap, UnknownStringKeyShowsTheText) {
	Common::StringMap map;
	EXPECT_DEATH(map.getVal("gfx_mode"), "Unknown key \"gfx_mode\"");
	const Common::HashMap<Common::String, int> exact;
	EXPECT_DEATH(exact["100%d"], "Unknown key \"100%d\"");
}

} // namespace
