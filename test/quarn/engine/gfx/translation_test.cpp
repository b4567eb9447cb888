// The Korean translation bundle: its reader refuses what points past the file, and texts are
// found by their script's lines, their room's, or the whole bundle.

#include "common/searchman.h"
#include "engines/quarn/gfx/translation_bundle.h"
#include "script_rig.h"
#include "support/memory_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Quarn::TranslationBundle;

// The position goes into the file exactly as given, so a test can hand in gaps or repeats that the
// reader has to refuse.
struct Line {
	int position; // sorted position
	std::string source, translated;
};
// Positions min to max, both ends included, that belong to one key of one room: 1 to 1 is a single
// line.
struct RoomRange {
	int room;
	uint32 key;
	int min, max;
};

// Low byte first, and only the low 16 bits: 0x1234 is written as 34 12.
void le16(std::string &out, uint32 v) {
	out += (char)(v & 0xFF);
	out += (char)(v >> 8 & 0xFF);
}
void le32(std::string &out, uint32 v) {
	le16(out, v & 0xFFFF);
	le16(out, v >> 16);
}

// A bundle file: the records, then each line's source and translation in the text area.
std::string bundle(const std::vector<Line> &lines, const std::vector<RoomRange> &ranges) {
	// Eight bytes of magic and a two-byte line count, so the records begin at byte 10.
	std::string head = "VNTRTRS ";
	le16(head, (uint32)lines.size());
	std::string rooms;
	std::vector<int> roomOrder;
	// Rooms are written in the order they first appear, each once, with its ranges gathered behind
	// it even if the caller listed them apart.
	for (const RoomRange &r : ranges)
		if (std::find(roomOrder.begin(), roomOrder.end(), r.room) == roomOrder.end())
			roomOrder.push_back(r.room);
	rooms += (char)roomOrder.size();
	for (int room : roomOrder) {
		rooms += (char)room;
		std::vector<RoomRange> mine;
		for (const RoomRange &r : ranges)
			if (r.room == room)
				mine.push_back(r);
		le16(rooms, (uint32)mine.size());
		for (const RoomRange &r : mine) {
			le32(rooms, r.key);
			le16(rooms, (uint32)r.min);
			le16(rooms, (uint32)r.max);
		}
	}
	// Offsets count from the start of the file, so the room table has to be complete before any
	// record is written. A record takes 10 bytes: position 2, two offsets of 4. With kLines and
	// kRanges the texts start at 10 + 30 + 23 = 63.
	const uint32 textStart = (uint32)(head.size() + 10 * lines.size() + rooms.size());
	std::string texts, records;
	for (const Line &l : lines) {
		le16(records, (uint32)l.position);
		le32(records, textStart + (uint32)texts.size());
		// The end byte is part of the text area, so the translation's offset lies one past the
		// source's length: "Apple" at 63, "sagwa" at 69.
		texts += l.source + '\0';
		le32(records, textStart + (uint32)texts.size());
		texts += l.translated + '\0';
	}
	return head + records + rooms + texts;
}

TranslationBundle::LoadResult load(TranslationBundle &b, const std::string &file) {
	return b.load((const byte *)file.data(), (uint32)file.size());
}

// Lines sorted by source text: "Apple" (room 3's script 7), "Cherry" (room 3's own), "Plum".
const std::vector<Line> kLines = {{0, "Apple", "sagwa"}, {1, "Cherry", "beotji"}, {2, "Plum", "jadu"}};
// "Apple" is filed under room 0 with a key whose low half is 7, the number the lookup test gives
// its global script. "Plum", position 2, is in no range on purpose.
const std::vector<RoomRange> kRanges = {{0, 0x20007, 0, 0}, {3, 0x10000, 1, 1}};

TEST(QuarnTranslationBundle, DamagedBundlesAreRefused) {
	// This file is 99 bytes long with its texts from 63 on. Each damaged copy changes one thing,
	// so a refusal points at a single check.
	const std::string good = bundle(kLines, kRanges);
	std::string pastFile = good;
	// Byte 12 is the low byte of the first source offset, after magic, count and position: 63
	// becomes 240.
	pastFile[8 + 2 + 2] = (char)0xF0; // the first source offset far past the end
	std::string belowTexts = good;
	belowTexts[8 + 2 + 2] = 3; // inside the records
	std::string unended = good;
	// The last byte is the end of "jadu"; without it that text would run on past the file.
	unended.back() = 'x';
	const struct {
		const char *name;
		std::string file;
		TranslationBundle::LoadResult want;
	} cases[] = {
	    {"a good one", good, TranslationBundle::kLoaded},
	    {"another magic", "VNTRTRSX" + good.substr(8), TranslationBundle::kNotABundle},
	    {"a skipped position", bundle({{0, "A", "a"}, {2, "B", "b"}, {2, "C", "c"}}, {}), TranslationBundle::kInvalid},
	    {"a position past the count", bundle({{0, "A", "a"}, {5, "B", "b"}}, {}), TranslationBundle::kInvalid},
	    {"a range past the count", bundle(kLines, {{3, 0x10000, 1, 3}}), TranslationBundle::kInvalid},
	    {"an offset past the file", pastFile, TranslationBundle::kInvalid},
	    {"an offset below the texts", belowTexts, TranslationBundle::kInvalid},
	    {"a last text without its end", unended, TranslationBundle::kInvalid},
	    {"records cut short", good.substr(0, 20), TranslationBundle::kInvalid},
	    {"ten bytes", good.substr(0, 10), TranslationBundle::kInvalid},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		TranslationBundle b;
		EXPECT_EQ(load(b, c.file), c.want);
		EXPECT_EQ(b.loaded(), c.want == TranslationBundle::kLoaded);
	}
}

TEST(QuarnTranslationBundle, TextsAreFoundByTheirScriptTheirRoomOrTheWholeBundle) {
	QuarnTest::ScriptRig rig(5);
	Quarn::QuarnEngine &vm = rig.vm();
	vm._languageBundle = new TranslationBundle();
	ASSERT_EQ(load(*vm._languageBundle, bundle(kLines, kRanges)), TranslationBundle::kLoaded);
	// Set by hand, since the bundle is loaded here directly and not through loadLanguageBundle.
	vm._existLanguageFile = true;
	vm._currentRoom = 3;
	// Slot 1 plays the running script: number 7 and global, to match the range filed under room 0.
	vm._currentScript = 1;
	vm._slots[1].number = 7;
	vm._slots[1].where = Quarn::WIO_GLOBAL;

	const struct {
		const char *text, *want;
	} cases[] = {
	    {"Apple", "sagwa"},   // its script's range
	    {"Cherry", "beotji"}, // its room's
	    {"Plum", "jadu"},     // only the full search has it
	    {"Pear", "Pear"},     // nowhere: the text itself
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		byte out[32];
		vm.translateText((const byte *)c.text, out, sizeof(out));
		EXPECT_STREQ((const char *)out, c.want);
	}
	// Four bytes hold three letters and the end byte.
	byte small[4];
	vm.translateText((const byte *)"Apple", small, sizeof(small));
	EXPECT_STREQ((const char *)small, "sag") << "cut to the buffer";

	// Script texts are printed translated.
	byte converted[64];
	vm.convertMessageToString((const byte *)"Cherry", converted, sizeof(converted));
	EXPECT_STREQ((const char *)converted, "beotji");
}

TEST(QuarnTranslationBundle, AKoreanGameReadsItsBundleAndStopsOnADamagedOne) {
	const struct {
		std::string file;
		bool loaded;
		const char *error; // "" none
	} cases[] = {
	    {bundle(kLines, kRanges), true, ""},
	    {"VNTRTRSX", false, ""},
	    {bundle({{1, "A", "a"}}, {}), false, "Invalid language bundle file"},
	};
	for (const auto &c : cases) {
		QuarnTest::ScriptRig rig(5);
		// After the rig, whose system the search path asks.
		TestSupport::MemoryArchive files;
		files.add("korean.trs", c.file);
		SearchMan.add("korean-bundle", &files, 0, false);
		Quarn::QuarnEngine &vm = rig.vm();
		vm._useCJKMode = true;
		vm._language = Common::kLangKorean;
		// A fatal error comes back as its message, so the flag can still be checked after a
		// damaged bundle.
		const std::string err = rig.expectFatal([&] { vm.loadLanguageBundle(); });
		EXPECT_NE(err.find(c.error), std::string::npos) << err;
		EXPECT_EQ(vm._existLanguageFile, c.loaded);
		// Another language leaves the file alone.
		vm._language = Common::kLangEnglish;
		// The file is still in the search path here, so the language alone decides. After the good
		// bundle the flag was true, so this call has to clear it.
		vm.loadLanguageBundle();
		EXPECT_FALSE(vm._existLanguageFile);
		// The search path outlives this pass while the archive is a local of it, so the entry must
		// go before the archive does; the next pass also adds the same name again.
		SearchMan.remove("korean-bundle");
	}
}

} // namespace
