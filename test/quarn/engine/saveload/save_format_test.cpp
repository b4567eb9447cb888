// The save file of the adventure engine outside its serialized state: slot names, the header,
// the information section, the frame that the engine writes and reads, the listings of the
// menus, renaming, and the save files that HE scripts name.
#include "common/config-manager.h"
#include "common/memstream.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn.h"
#include "graphics/surface.h"
#include "harness.h"
#include "save_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::be32;
using QuarnTest::Harness;
using QuarnTest::infoSection;
using QuarnTest::le32;
using QuarnTest::saveBytes;
using QuarnTest::saveHeader;

// Names are built for the harness's own target, so slot 4 gives "quarn-test.s04" and the temporary
// form has 'c' in place of 's'.
std::string nameOf(int slot, bool temporary = false) {
	return QuarnEngine::makeSavegameName(Harness::kTarget, slot, temporary).c_str();
}

// A read stream over its own copy of the bytes.
class ByteStream : public Common::MemoryReadStream {
public:
	// The copy is made before the base class is constructed, because the base needs the address of
	// the bytes at once and members are initialized after bases. Delegating to the private
	// constructor gives both the same pointer, and lets callers pass a temporary such as a
	// substr().
	explicit ByteStream(const std::string &bytes) : ByteStream(new std::string(bytes)) {}
	// The base is given no dispose flag, so it leaves the buffer alone and this class has to free
	// it.
	~ByteStream() override { delete _bytes; }

private:
	explicit ByteStream(std::string *bytes)
	    : Common::MemoryReadStream((const byte *)bytes->data(), (uint32)bytes->size()), _bytes(bytes) {}
	std::string *_bytes;
};

// Reads the frame of a file's bytes, leaving in rest what follows it; the warnings it gave
// are the harness's.
bool readFrame(const std::string &bytes, QuarnEngine::SaveFrame &frame, std::string *rest = nullptr) {
	ByteStream in(bytes);
	// The name "f" is what the reader quotes in its warnings, as in "Invalid savegame 'f'".
	const bool ok = QuarnEngine::readSaveFrame(&in, "f", frame);
	// The position after the read marks where the frame ended, so the rest is taken from the
	// original bytes and not read from the stream.
	if (rest)
		*rest = bytes.substr((size_t)in.pos());
	return ok;
}

TEST(QuarnSaveFormat, SlotNames) {
	const struct {
		int slot;
		bool temporary;
		const char *name;
	} rows[] = {
	    {7, false, "monkey.s07"}, {7, true, "monkey.c07"}, {0, false, "monkey.s00"}, {100, false, "monkey.s100"}};
	// The number is padded to two digits but not limited to them: 7 gives "07", 0 gives "00" and
	// 100 keeps its three digits.
	for (const auto &r : rows)
		EXPECT_EQ(QuarnEngine::makeSavegameName("monkey", r.slot, r.temporary), r.name);
}

TEST(QuarnSaveFormat, TheHeaderRoundTripsAndACutOneIsRefusedAtEveryByte) {
	QuarnEngine::SaveGameHeader header;
	QuarnEngine::setSaveDescription(header, "The dock");
	header.version = 3; // the writer sets its own
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	QuarnEngine::writeSaveHeader(&out, header);
	const std::string bytes((const char *)out.getData(), out.size());
	// The 124 here, against the 3 set above, shows that the version in the caller's header does
	// not reach the file.
	EXPECT_EQ(bytes, saveHeader(124, "The dock"));

	QuarnEngine::SaveGameHeader back;
	ByteStream in(bytes);
	ASSERT_TRUE(QuarnEngine::readSaveHeader(&in, back));
	// The tag is compared as a big-endian number: 56 4E 54 52 are the letters VNTR. The version
	// that follows it is little-endian in the file.
	EXPECT_EQ(back.tag, 0x564E5452u);
	EXPECT_EQ(back.size, 0u);
	EXPECT_EQ(back.version, 124u);
	EXPECT_STREQ(back.description, "The dock");

	// The cuts run from an empty stream to 43 of the 44 bytes (tag 4, size 4, version 4,
	// description 32). The whole header is left out because it must succeed.
	for (size_t cut = 0; cut < bytes.size(); ++cut) {
		SCOPED_TRACE(cut);
		ByteStream part(bytes.substr(0, cut));
		EXPECT_FALSE(QuarnEngine::readSaveHeader(&part, back));
		// The first reader has already moved its stream forward, so the second reader needs a
		// fresh one over the same bytes.
		ByteStream again(bytes.substr(0, cut));
		Common::String desc;
		EXPECT_FALSE(QuarnEngine::readSavegameDescription(&again, desc, 0));
		EXPECT_EQ(desc, "Invalid savegame");
	}
	// Four letters replace four, so the length and all later fields stay valid and the tag alone
	// can cause the refusal.
	ByteStream wrongTag("VNTX" + bytes.substr(4));
	EXPECT_FALSE(QuarnEngine::readSaveHeader(&wrongTag, back));
}

// The field keeps 31 bytes and its zero; a longer text keeps what fits, never half a character.
TEST(QuarnSaveFormat, ADescriptionIsCutToItsFieldAtAWholeCharacter) {
	// With 29 bytes before it, a two-byte character ends exactly at byte 31 and stays, while a
	// three-byte one would end at 32 and goes whole, leaving 29 bytes. One more 'a' pushes the
	// two-byte character to bytes 31 and 32, so 30 bytes remain.
	const std::string a29(29, 'a');
	const struct {
		const char *name;
		std::string description, stored;
	} rows[] = {
	    {"31 bytes fit", std::string(31, 'a'), std::string(31, 'a')},
	    {"32 bytes lose the last", std::string(32, 'a'), std::string(31, 'a')},
	    {"a long text keeps its first 31", std::string(80, 'b'), std::string(31, 'b')},
	    {"a two-byte character ending at byte 31 stays", a29 + "\xC3\xA9" + "b", a29 + "\xC3\xA9"},
	    {"a two-byte character across the end goes", a29 + "a\xC3\xA9", a29 + "a"},
	    {"a three-byte character across the end goes", a29 + "\xE2\x82\xAC", a29},
	    {"a four-byte character across the end goes", std::string(28, 'a') + "\xF0\x9F\x90\x99", std::string(28, 'a')},
	    {"a four-byte character ending at byte 31 stays", std::string(27, 'a') + "\xF0\x9F\x90\x99" + "z",
	     std::string(27, 'a') + "\xF0\x9F\x90\x99"},
	    {"stray continuation bytes are cut as bytes", std::string(40, '\x80'), std::string(31, '\x80')},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		QuarnEngine::SaveGameHeader header;
		// Filling the field with 'x' first makes a missing terminator show: without one written by
		// the setter, the text read back would run on into the old bytes.
		memset(header.description, 'x', sizeof(header.description));
		QuarnEngine::setSaveDescription(header, r.description.c_str());
		EXPECT_EQ(std::string(header.description), r.stored);
		// The last byte must be zero for short texts too, for example the 28 bytes left when a
		// four-byte character is dropped.
		EXPECT_EQ(header.description[31], 0);
	}
}

// The listing reader takes the HE version because the oldest version accepted depends on it: 7
// with an HE version of 0, but 57 with 60. On failure the description carries the reason, which a
// menu can show in place of a name.
TEST(QuarnSaveFormat, DescriptionsInListings) {
	const struct {
		const char *name;
		std::string bytes;
		int heversion;
		bool ok;
		const char *description;
	} rows[] = {
	    {"a save", saveBytes(124, "Harbour", ""), 0, true, "Harbour"},
	    {"the oldest version", saveBytes(7, "old", ""), 0, true, "old"},
	    {"another tag", "XNTR" + saveBytes(124, "x", "").substr(4), 0, false, "Invalid savegame"},
	    {"version 6", saveBytes(6, "x", ""), 0, false, "Invalid version"},
	    {"version 125", saveBytes(125, "x", ""), 0, false, "Invalid version"},
	    {"a byte-swapped version is not swapped here", "VNTR" + le32(0) + be32(124) + std::string(32, 'x'), 0, false,
	     "Invalid version"},
	    {"version 56 in an HE game", saveBytes(56, "x", ""), 60, false, "Unsupported version"},
	    {"version 57 in an HE game", saveBytes(57, "HE", ""), 60, true, "HE"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		ByteStream in(r.bytes);
		Common::String desc;
		// The result and the text are checked separately, since a refused file also fills the
		// text.
		EXPECT_EQ(QuarnEngine::readSavegameDescription(&in, desc, r.heversion), r.ok);
		EXPECT_EQ(desc, r.description);
	}
	// All 32 bytes filled: the last one is dropped.
	ByteStream full("VNTR" + le32(0) + le32(124) + std::string(32, 'd'));
	// No terminator exists anywhere in that field, so the reader has to end the text itself and
	// not rely on the file.
	Common::String desc;
	EXPECT_TRUE(QuarnEngine::readSavegameDescription(&full, desc, 0));
	EXPECT_EQ(std::string(desc.c_str()), std::string(31, 'd'));
}

TEST(QuarnSaveFormat, TheInformationSectionRoundTrips) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	TimeDate date = {};
	date.tm_mday = 9;
	// tm_mon counts from 0 and tm_year from 1900, so 2 and 124 must be stored as month 3 and year
	// 2024.
	date.tm_mon = 2; // March
	date.tm_year = 124;
	date.tm_hour = 14;
	date.tm_min = 5;
	h.system().setTimeAndDate(date);
	// Play time is kept in milliseconds and stored in seconds. 185999 must give 185; rounding
	// would give 186.
	vm.setTotalPlayTime(185999);

	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	vm.writeInfoSection(&out);
	const std::string bytes((const char *)out.getData(), out.size());
	// The 26 bytes are the tag, version and size (12), a zero word and the seconds (8), the date
	// (4) and the time (2). The size field counts the whole section, its own 12 bytes included.
	ASSERT_EQ(bytes.size(), 26u);
	EXPECT_EQ(bytes.substr(0, 12), "INFO" + be32(2) + be32(26));
	EXPECT_EQ(bytes.substr(12, 8), be32(0) + be32(185)) << "whole seconds of play";
	// The date packs the day in the top byte, the month in the next and the year in the low 16
	// bits. The time has the hour in its high byte: 14 and 5 give 0E 05.
	EXPECT_EQ(bytes.substr(20), be32(9u << 24 | 3u << 16 | 2024) + "\x0E\x05");

	QuarnEngine::SaveStateMetaInfos infos;
	ByteStream in(bytes);
	ASSERT_TRUE(QuarnEngine::readInfoSection(&in, infos));
	EXPECT_EQ(infos.playtime, 185u);
	EXPECT_EQ(infos.date, 9u << 24 | 3u << 16 | 2024);
	EXPECT_EQ(infos.time, 14 << 8 | 5);
}

// The size rule differs by version. Version 2 must have exactly 26 bytes, version 3 may be larger
// and its extra bytes are skipped, and version 1 needs 20 and has no date. In the accepted rows
// the stream must end at the section's stated size, or what follows would be read from the wrong
// place.
TEST(QuarnSaveFormat, InformationSectionsOfEveryVersionAndSize) {
	const std::string after = "after";
	const struct {
		const char *name;
		std::string section;
		bool ok;
		uint32 playtime, date;
		const char *warning; // "" for none
		std::string rest;    // what the stream holds after the read
	} rows[] = {
	    {"version 2", infoSection(), true, 180, 9u << 24 | 3u << 16 | 2024, "", after},
	    {"version 2 of size 30", infoSection(2, 30), false, 0, 0, "Info section is corrupt", ""},
	    {"version 3 of size 30: the new part is skipped", infoSection(3, 30) + "more", true, 180,
	     9u << 24 | 3u << 16 | 2024, "", after},
	    {"version 1 holds no date", "INFO" + be32(1) + be32(20) + be32(0) + be32(77), true, 77, 0, "", after},
	    {"version 1 of size 26 ends at its size", infoSection(1, 26), true, 180, 0, "", after},
	    {"version 3 smaller than its fields", infoSection(3, 10), false, 0, 0, "Info section is corrupt", ""},
	    {"version 3 larger than the file", infoSection(3, 1000), false, 0, 0, "Info section is corrupt", ""},
	    {"no section", "NFO!" + std::string(22, '\0'), false, 0, 0, "", ""},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		// A new harness for each row keeps the warnings of one row out of the next, which the
		// comparison with the full list below depends on.
		Harness h;
		const std::string bytes = r.section + after;
		ByteStream in(bytes);
		QuarnEngine::SaveStateMetaInfos infos;
		// A value of 1 that no row expects shows that the reader clears the structure even when it
		// refuses the section.
		infos.playtime = 1;
		EXPECT_EQ(QuarnEngine::readInfoSection(&in, infos), r.ok);
		EXPECT_EQ(infos.playtime, r.playtime);
		EXPECT_EQ(infos.date, r.date);
		if (*r.warning) {
			// Comparing the whole list, not just its last entry, also proves that the reader
			// warned once.
			EXPECT_EQ(h.warnings(), std::vector<std::string>{r.warning});
		} else {
			EXPECT_TRUE(h.warnings().empty());
		}
		// After a refusal the position is not part of the contract, so it is checked for accepted
		// sections, or where a row names a rest.
		if (r.ok || !r.rest.empty()) {
			EXPECT_EQ(bytes.substr((size_t)in.pos()), r.rest);
		}
	}
	// A section cut anywhere is no section.
	const std::string section = infoSection();
	for (size_t cut = 0; cut < section.size(); ++cut) {
		SCOPED_TRACE(cut);
		Harness h;
		ByteStream in(section.substr(0, cut));
		QuarnEngine::SaveStateMetaInfos infos;
		EXPECT_FALSE(QuarnEngine::readInfoSection(&in, infos));
		// Cuts after the play time field, such as at 20 bytes, have already passed the 180
		// seconds, and still none of it may stay in the result.
		EXPECT_EQ(infos.playtime, 0u);
	}
}

// What a frame must hold depends on its version. At 60 a thumbnail is required, at 124 it may be
// missing; at 55 no information section is expected, at 100 its absence refuses the file. Unlike
// the listing reader, this one accepts a byte-swapped version, and it reports play time in
// milliseconds, so 180 seconds become 180000.
TEST(QuarnSaveFormat, TheFrameTellsWhyAFileIsNoSave) {
	const std::string info = infoSection();
	const struct {
		const char *name;
		std::string bytes;
		const char *warning; // "" when it is a save
		uint32 version, playTime;
	} rows[] = {
	    {"a save", saveBytes(124, "ok", info), "", 124, 180000},
	    {"no thumbnail after version 74", saveBytes(124, "ok", info, false), "", 124, 180000},
	    {"version 7 reads as 8", saveBytes(7, "ok", "", false), "", 8, 0},
	    {"version 55 has no section", saveBytes(55, "ok", ""), "", 55, 0},
	    {"a byte-swapped version", "VNTR" + le32(0) + be32(124) + std::string(32, '\0') + info + "state", "", 124,
	     180000},
	    {"not a save", "not a save file of any kind at all, is it?", "Invalid savegame 'f'", 0, 0},
	    {"version 125", saveBytes(125, "x", info), "Invalid version of 'f'", 0, 0},
	    {"version 60 without thumbnail", saveBytes(60, "x", info, false), "Can not load thumbnail", 0, 0},
	    {"version 100 without section", saveBytes(100, "x", ""), "Info section could not be found", 0, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		QuarnEngine::SaveFrame frame;
		std::string rest;
		// An empty warning means the row is a valid save, so one field gives both the expected
		// result and the expected message.
		EXPECT_EQ(readFrame(r.bytes, frame, &rest), !*r.warning);
		if (*r.warning) {
			EXPECT_EQ(h.warnings().back(), r.warning);
			// The version, play time and rest have no expected values for a refused file; the
			// zeros in those rows are fillers.
			continue;
		}
		EXPECT_EQ(frame.version, r.version);
		EXPECT_EQ(frame.playTime, r.playTime);
		EXPECT_EQ(rest, "state") << "the stream is left at the state";
	}
}

// The test framework builds a new fixture for each test, so the files, the warnings and the
// refusal switch start afresh. Within a test the warnings pile up, which is why the checks look at
// the last one.
class QuarnSaveFiles : public testing::Test {
protected:
	std::string file(int slot, bool temporary = false) { return _h.saves().get(nameOf(slot, temporary)); }
	void put(int slot, const std::string &bytes) { _h.saves().put(nameOf(slot), bytes); }
	// Saves slot 3 of a version-5 engine as described; the file's bytes.
	std::string writeSave(QuarnEngine &vm, const char *description, bool temporary = false) {
		// The save takes its description from this engine field and not from an argument, so it
		// must be set before saveState() is called.
		vm._saveLoadDescription = description;
		Common::String fileName;
		// EXPECT is needed here because the ASSERT macros return without a value and cannot be
		// used in a function that returns a string.
		EXPECT_TRUE(vm.saveState(3, temporary, fileName));
		EXPECT_EQ(fileName.c_str(), nameOf(3, temporary));
		return file(3, temporary);
	}

	Harness _h;
};

TEST_F(QuarnSaveFiles, TheEngineWritesAFrameThatReadsBack) {
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	vm.setTotalPlayTime(61000);
	// The game's own menu took its picture before it opened.
	vm._useOriginalGUI = true;
	vm._gameMenuActive = true;
	// Together with the two flags above, this two-by-one picture in 16-bit colour gives the save a
	// thumbnail without a screen to copy. The next test sets none of this and gets a save without
	// one.
	vm._menuThumbnail.create(2, 1, Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0));
	const std::string bytes = writeSave(vm, "At the dock");
	EXPECT_TRUE(_h.saves().savedCompressed(nameOf(3)));
	const std::string thumbnail = QuarnTest::thumbnailBlock();
	// The engine's state follows the frame.
	ASSERT_GT(bytes.size(), 44 + thumbnail.size() + 26);
	EXPECT_EQ(bytes.substr(0, 44), saveHeader(124, "At the dock"));
	EXPECT_EQ(bytes.substr(44, 4), "THMB");
	const size_t info = bytes.find("INFO");
	ASSERT_NE(info, std::string::npos);
	// The play time lies 16 bytes into the section, after the tag, version, size and a zero word.
	// The 61000 milliseconds are stored as 61.
	EXPECT_EQ(bytes.substr(info + 16, 4), be32(61));

	QuarnEngine::SaveFrame frame;
	ASSERT_TRUE(readFrame(bytes, frame));
	EXPECT_EQ(frame.version, 124u);
	EXPECT_STREQ(frame.description.c_str(), "At the dock");
	// 61000 is a whole number of seconds, so it survives the trip through the file; a remainder
	// would be lost.
	EXPECT_EQ(frame.playTime, 61000u);

	// Cut anywhere before the state, the frame is refused.
	for (size_t cut = 0; cut < info + 26; ++cut) {
		// The cuts pass through the header, the thumbnail and the 26 bytes of the section. The end
		// of the section is excluded, because a frame with no state after it is already complete.
		SCOPED_TRACE(cut);
		EXPECT_FALSE(readFrame(bytes.substr(0, cut), frame));
	}
	// The queued save of the frame loop is this one.
	vm._saveLoadFlag = 1;
	vm._saveLoadSlot = 4;
	vm._saveLoadDescription = "queued";
	// The request is taken from the flag, slot and description fields, and the flag must drop to 0
	// afterwards, or the next pass of the loop would save again.
	vm.loopHandleSaveLoad();
	EXPECT_EQ(vm._saveLoadFlag, 0);
	EXPECT_EQ(file(4).substr(0, 44), saveHeader(124, "queued"));
}

TEST_F(QuarnSaveFiles, AScreenThatCannotBeTakenLeavesTheThumbnailOut) {
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	const std::string bytes = writeSave(vm, "no picture", true);
	// The section follows the 44-byte header directly. A missing picture costs a warning but not
	// the save, and the reader accepts the gap because version 124 does not require a thumbnail.
	EXPECT_EQ(bytes.substr(44, 4), "INFO");
	EXPECT_EQ(_h.warnings().back(), "Couldn't create thumbnail from screen, aborting thumbnail save");
	QuarnEngine::SaveFrame frame;
	EXPECT_TRUE(readFrame(bytes, frame));
}

TEST_F(QuarnSaveFiles, RefusedSavesNeverReplaceTheOldOne) {
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	const std::string good = writeSave(vm, "good");
	Common::String fileName;

	// A different description makes an overwritten file differ from the first one, so the
	// comparison below would notice it.
	vm._saveLoadDescription = "refused";
	_h.saves().refuseSaving = true;
	EXPECT_FALSE(vm.saveState(3, false, fileName));
	// Saving is allowed again so that the refusal of slots 256 and -1 comes from the range check
	// and not from the save manager.
	_h.saves().refuseSaving = false;
	EXPECT_EQ(file(3), good);

	vm._saveLoadDescription = "fine";
	EXPECT_FALSE(vm.saveState(256, false, fileName));
	EXPECT_EQ(_h.warnings().back(), "Save slot 256 is out of range (0 to 255)");
	EXPECT_FALSE(_h.saves().has(nameOf(256)));
	EXPECT_FALSE(vm.saveState(-1, false, fileName));

	_h.saves().refuseSaving = true;
	EXPECT_FALSE(vm.saveState(3, false, fileName));
	EXPECT_EQ(file(3), good);

	// Loading applies the same range as saving, with the same warning.
	EXPECT_FALSE(vm.loadState(256, false));
	EXPECT_EQ(_h.warnings().back(), "Save slot 256 is out of range (0 to 255)");
}

TEST_F(QuarnSaveFiles, LoadingReadsTheFrameAndLeavesTheGameAsItIs) {
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	vm.setupQuarnVars();
	vm.setTotalPlayTime(5000);
	// The header of this file is valid and holds the description "x"; the fault comes later, at
	// the absent section. That is how the test shows that nothing from the header is taken over
	// before the whole frame has been read.
	put(2, saveBytes(100, "x", ""));
	EXPECT_FALSE(vm.loadState(2, false));
	EXPECT_EQ(_h.warnings().back(), "Info section could not be found");
	EXPECT_EQ(vm.getTotalPlayTime() / 1000, 5u) << "the file's play time is not taken";
	EXPECT_EQ(vm._saveLoadDescription, "");
	// A whole save: its play time and description are the game's now.
	vm._saveLoadDescription = "fine";
	Common::String fileName;
	ASSERT_TRUE(vm.saveState(2, false, fileName));
	// The field is emptied and the play time moved to 9000, so that "fine" and 5 seconds can come
	// from the file alone.
	vm._saveLoadDescription.clear();
	vm.setTotalPlayTime(9000);
	EXPECT_TRUE(vm.loadState(2, false));
	EXPECT_EQ(vm._saveLoadDescription, "fine");
	// Dividing by 1000 compares whole seconds, so a few milliseconds counted in the meantime do
	// not matter.
	EXPECT_EQ(vm.getTotalPlayTime() / 1000, 5u);
	// No file: nothing to say.
	const size_t warnings = _h.warnings().size();
	// A missing file fails without a warning, unlike a file that is there but cannot be read.
	EXPECT_FALSE(vm.loadState(9, true));
	EXPECT_EQ(_h.warnings().size(), warnings);
}

TEST_F(QuarnSaveFiles, TheMenusListingAndNames) {
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	put(0, saveBytes(124, "zero", ""));
	put(7, saveBytes(124, "caf\xC3\xA9 \xE2\x82\xAC", ""));
	// This version is too old to load, yet slot 8 is marked below: the marks come from the file
	// names, not from the contents.
	put(8, saveBytes(6, "too old", ""));
	_h.saves().put(nameOf(100), saveBytes(124, "hundred", ""));
	_h.saves().put(nameOf(3, true), saveBytes(124, "temporary", ""));
	_h.saves().put("other.s05", saveBytes(124, "other target", ""));

	bool marks[10];
	// All marks start as true, so the false entries prove that the listing clears the array
	// itself. Slot 3 exists just as a temporary save and slot 5 just for another target; neither
	// may be marked.
	memset(marks, 1, sizeof(marks));
	vm.listSavegames(marks, 10);
	const bool want[10] = {true, false, false, false, false, false, false, true, true, false};
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(marks[i], want[i]) << i;
	bool few[5];
	vm.listSavegames(few, 5);
	EXPECT_TRUE(few[0]) << "the file of slot 100 marks slot 0 too";

	Common::String desc;
	EXPECT_TRUE(vm.getSavegameName(7, desc));
	// The file holds UTF-8. Code page 850 has the accented e at 82 but no euro sign, which becomes
	// a question mark.
	EXPECT_EQ(desc, "caf\x82 ?") << "in code page 850";
	EXPECT_FALSE(vm.getSavegameName(8, desc));
	EXPECT_EQ(desc, "Invalid version");
	EXPECT_FALSE(vm.getSavegameName(5, desc));
	// With no file the text is emptied, so the message from slot 8 does not remain in the reused
	// string.
	EXPECT_EQ(desc, "");
	EXPECT_FALSE(vm.getSavegameName(300, desc));
}

TEST_F(QuarnSaveFiles, RenamingASave) {
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	const std::string old = saveBytes(80, "old name", infoSection());
	put(1, old);
	ASSERT_TRUE(vm.changeSavegameName(1, "new name"));
	// Just the description field changes. The version stays 80, because writing 124 would make the
	// old state after the header be read as the wrong version.
	EXPECT_EQ(file(1), saveHeader(80, "new name") + old.substr(44)) << "the version and the rest stay";

	// The same name again writes nothing.
	_h.saves().refuseSaving = true;
	// With saving refused, success is possible only if no output file was opened; the different
	// name on the next line does need one and fails.
	EXPECT_TRUE(vm.changeSavegameName(1, "new name"));
	EXPECT_FALSE(vm.changeSavegameName(1, "newer"));
	EXPECT_EQ(_h.warnings().back(), "QuarnEngine::changeSavegameName(): Couldn't open output file, aborting...");
	_h.saves().refuseSaving = false;
	const std::string renamed = file(1);

	// 43 bytes are one short of a header, so the rename must stop before it writes anything.
	put(2, old.substr(0, 43));
	const struct {
		const char *name;
		int slot;
		std::string description;
		const char *warning;
	} refusals[] = {
	    {"no file", 4, "x", "QuarnEngine::changeSavegameName(): Could not open savegame 'quarn-test.s04', aborting..."},
	    {"a header cut short", 2, "x",
	     "QuarnEngine::changeSavegameName(): Invalid savegame 'quarn-test.s02', aborting..."},
	    {"a slot out of range", 256, "x", "Save slot 256 is out of range (0 to 255)"},
	};
	for (const auto &r : refusals) {
		SCOPED_TRACE(r.name);
		EXPECT_FALSE(vm.changeSavegameName(r.slot, r.description.c_str()));
		if (r.warning) {
			EXPECT_EQ(_h.warnings().back(), r.warning);
		}
	}
	EXPECT_EQ(file(1), renamed);
	EXPECT_EQ(file(2), old.substr(0, 43));
	// A rename must not create a file for a slot that had none.
	EXPECT_FALSE(_h.saves().has(nameOf(4)));

	// A name longer than the field keeps its first 31 bytes.
	EXPECT_TRUE(vm.changeSavegameName(1, std::string(32, 'n').c_str()));
	EXPECT_EQ(file(1), saveHeader(80, std::string(31, 'n')) + old.substr(44));
}

TEST(QuarnHEFiles, ScriptFileNames) {
	Harness h;
	ConfMan.addGameDomain("puttputt-win");
	ConfMan.setActiveDomain("puttputt-win");
	// The cast relies on the record asking for game version 6 with HE version 60, for which the
	// harness must build this engine class.
	auto &vm = static_cast<Quarn::QuarnEngine_v60he &>(h.createEngine(Harness::record(6, 60)));
	const struct {
		const char *script, *path, *save, *old;
	} rows[] = {
	    {"c:\\HE\\SAVE\\SCORES.DAT", "SCORES.DAT", "puttputt-win+SCORES.DAT", "SCORES.DAT"},
	    {"*\\MAP1.DAT", "MAP1.DAT", "puttputt-win+MAP1.DAT", "MAP1.DAT"},
	    {"*\\ABC\\LEVEL1.MAP", "ABC/LEVEL1.MAP", "puttputt-win+LEVEL1.MAP", "ABC\\LEVEL1.MAP"},
	    {":pics:a.pic", "pics/a.pic", "puttputt-win+a.pic", ""},
	    {"user\\prefs.ini", "prefs.ini", "puttputt-win+prefs.ini", "prefs.ini"},
	    {"a:", "a", "puttputt-win+a", ""},
	    {".\\data.dat", "data.dat", "puttputt-win+data.dat", ""},
	    {"c:\\game.sg1", "game.sg1", "puttputt-win+game.sg1", "puttputt-win.sg1"},
	    {"*data", "*data", "puttputt-win+*data", ""},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.script);
		// The path is joined with '/' so the expected text does not depend on the platform.
		// Directories survive here, as in "ABC/LEVEL1.MAP", but the save name keeps the last part
		// alone, behind the target and a '+'.
		EXPECT_EQ(vm.convertFilePath(r.script).toString('/'), r.path);
		EXPECT_EQ(vm.convertSavePath(r.script), r.save);
		// An empty result means there is no old-style name to look for. For "c:\\game.sg1" the old
		// name is built from the target and the extension, "puttputt-win.sg1".
		EXPECT_EQ(vm.convertOldSavePath(r.script), r.old);
	}
}

// Target names hold '-' and extend each other ("puttputt", "puttputt-win"). A file under the
// name this program gave it before, "target-NAME", is the game's own only where no other
// target's name, followed by '-' or a character no name holds, starts it.
TEST(QuarnHEFiles, TheEarlierNameIsTheGamesOwnOnlyWhereNoOtherTargetCanOwnIt) {
	// For target "puttputt", the script name "win-SCORES.DAT" would give
	// "puttputt-win-SCORES.DAT", which is also what "puttputt-win" would use for its own
	// SCORES.DAT, so the answer is empty. "winter.dat" is kept, because the 't' after
	// "puttputt-win" shows that another name goes on there.
	const struct {
		const char *target;
		std::vector<const char *> others;
		const char *script, *earlier;
	} rows[] = {
	    {"puttputt", {}, "SCORES.DAT", "puttputt-SCORES.DAT"},
	    {"puttputt", {"puttputt-win", "puttputt-2"}, "c:\\HE\\SCORES.DAT", "puttputt-SCORES.DAT"},
	    {"puttputt", {"puttputt-win"}, "win-SCORES.DAT", ""},
	    {"puttputt", {"puttputt-win"}, "win.s02", ""},
	    {"puttputt", {"puttputt-2"}, "2.s01", ""},
	    {"puttputt", {"PUTTPUTT-WIN"}, "win+MAP.DAT", ""},                   // names are the same in any case
	    {"puttputt", {"puttputt-win"}, "winter.dat", "puttputt-winter.dat"}, // a longer name's start
	    {"puttputt-2", {"puttputt"}, "SCORES.DAT", ""},                      // puttputt's "2-SCORES.DAT"
	    {"puttputt-2", {"putt"}, "SCORES.DAT", "puttputt-2-SCORES.DAT"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::string(r.target) + " " + r.script);
		Harness h;
		ConfMan.addGameDomain(r.target);
		ConfMan.setActiveDomain(r.target);
		// The other targets are known through their configuration domains, so they must be
		// registered before the name is asked for.
		for (const char *other : r.others)
			ConfMan.addGameDomain(other);
		auto &vm = static_cast<Quarn::QuarnEngine_v60he &>(h.createEngine(Harness::record(6, 60)));
		EXPECT_EQ(vm.ownEarlierSavePath(r.script), r.earlier);
	}
}

TEST(QuarnHEFiles, Slot255IsTheFileTheScriptNamed) {
	Harness h;
	auto &vm = static_cast<Quarn::QuarnEngine_v60he &>(h.createEngine(Harness::record(6, 60)));
	// For slot 255 the HE engine builds the file name from this field, so neither the slot number
	// nor the temporary flag shows in it.
	vm._saveLoadFileName = "c:\\game.sg1";
	vm._saveLoadDescription = "by script";
	Common::String fileName;
	ASSERT_TRUE(vm.saveState(255, true, fileName));
	EXPECT_EQ(fileName, "quarn-test+game.sg1");
	EXPECT_TRUE(h.saves().has("quarn-test+game.sg1"));
	EXPECT_FALSE(h.saves().has(nameOf(255)));
	EXPECT_FALSE(h.saves().has(nameOf(255, true)));

	// An older save is found when the new one is missing: under the name this program gave it
	// before, then under the old-style name.
	const std::string saved = h.saves().get("quarn-test+game.sg1");
	h.saves().removeSavefile("quarn-test+game.sg1");
	h.saves().put("quarn-test.sg1", saved);
	h.saves().put("quarn-test-game.sg1", saved);
	// Both older files exist at this point, so the name returned shows which is tried first. The
	// caller owns the stream and deletes it.
	delete vm.openSaveFileForReading(255, true, fileName);
	EXPECT_EQ(fileName, "quarn-test-game.sg1");
	h.saves().removeSavefile("quarn-test-game.sg1");
	delete vm.openSaveFileForReading(255, true, fileName);
	EXPECT_EQ(fileName, "quarn-test.sg1");
	// Other slots are the target's own.
	delete vm.openSaveFileForReading(12, false, fileName);
	// No file was stored for slot 12, yet its name is still reported.
	EXPECT_EQ(fileName.c_str(), nameOf(12));

	// Not HE: slot 255 is an ordinary slot.
	QuarnEngine &v6 = h.createEngine(Harness::record(6));
	v6._saveLoadDescription = "v6";
	ASSERT_TRUE(v6.saveState(255, false, fileName));
	EXPECT_EQ(fileName.c_str(), nameOf(255));
}

} // namespace
