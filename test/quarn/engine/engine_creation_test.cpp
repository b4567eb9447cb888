// Engine creation from a target: the folder check, the candidate narrowing by the target's
// settings, the options written back, and the version class each game gets.
#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "common/md5.h"
#include "common/memstream.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/metaengine.h"
#include "engines/quarn/quarn_v0.h"
#include "harness.h"
#include "support/fs_test_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The test is a dynamic_cast, so an object of a class derived from T passes as well, and a null
// engine gives false. A pass alone does not show which class was made; the table below therefore
// pairs it with a class that must not match.
template<class T>
bool is(Engine *e) {
	return dynamic_cast<T *>(e) != nullptr;
}

// The stream gets the size of the string, so zero bytes inside it do not end the data, as they
// would in a C string.
std::string md5Of(const std::string &bytes) {
	Common::MemoryReadStream s((const byte *)bytes.data(), bytes.size());
	return Common::computeStreamMD5AsString(s).c_str();
}

// A test describes the folder with putKnown() or writeTree(), sets what it needs in ConfMan and
// then calls create(), which builds the checksum table from the described files and keeps the
// engine made. _md5s and _rows go together by index: entry i of both belongs to the same file.
class EngineCreation : public testing::Test {
protected:
	// One file of the folder, known to the checksum table as that variant.
	void putKnown(const std::string &name, const char *gameid, const char *variant,
	              Common::Platform platform = Common::kPlatformUnknown, const char *extra = "") {
		// The length 6 is given because the literal holds zero bytes. Game, variant and file name
		// follow, as in "monkey2/SE/monkey2.000", so two files described differently also differ
		// in content and get different checksums.
		const std::string bytes = std::string("\xFF\xFE\x00\x00\x00\x00", 6) + gameid + "/" + variant + "/" + name;
		TestSupport::writeTree(*_tree, name, bytes);
		_md5s.push_back(md5Of(bytes));
		// The checksum stays null here. _md5s may move its strings as it grows, so create() fills
		// in the pointers once the list is complete.
		_rows.push_back({nullptr, gameid, variant, extra, -1, Common::kLangEnglish, platform});
	}

	// May be called several times in one test: a call builds the table anew from all files known
	// so far and replaces the engine of the call before.
	Common::Error create(const char *gameid) {
		ConfMan.set("gameid", gameid);
		// A path set by the test beforehand is kept, which is how FolderProblems passes a file in
		// place of a folder.
		if (!ConfMan.hasKey("path"))
			ConfMan.set("path", _tree->root().c_str());
		// The table must be sorted by checksum, and own its texts.
		std::vector<size_t> order(_rows.size());
		for (size_t i = 0; i < order.size(); ++i)
			order[i] = i;
		// Indices are sorted instead of the rows, so _rows and _md5s stay in step. Checksums
		// starting with "c", "a" and "b" give the order 1, 2, 0.
		std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return _md5s[a] < _md5s[b]; });
		_sorted.clear();
		for (size_t i : order) {
			_sorted.push_back(_rows[i]);
			// The pointer leads into _md5s and holds until the next putKnown() or reset().
			_sorted.back().md5 = _md5s[i].c_str();
		}
		// The table points into _sorted without owning it, so _sorted must not change while the
		// table is in use.
		_table = Quarn::MD5Table{_sorted.data(), (uint)_sorted.size()};
		QuarnMetaEngine meta(&_table);
		Engine *engine = nullptr;
		Common::Error err = meta.createInstance(&_h.system(), &engine, DetectedGame(), nullptr);
		// The pointer began as null, so a refusal that makes no engine leaves _engine empty, even
		// when an earlier call had filled it.
		_engine.reset(engine);
		return err;
	}

	// The cast is unchecked: call this only after create() has succeeded, which is why the tests
	// assert that first.
	QuarnEngine &vm() { return *static_cast<QuarnEngine *>(_engine.get()); }

	// Declared before _engine, so it is destroyed after it, and the system the engine was created
	// with is still there when the engine goes.
	Harness _h;
	// A new folder, with no file known.
	void reset() {
		_tree = std::make_unique<TestSupport::TempTree>();
		_rows.clear();
		_md5s.clear();
		// With the key gone, the next create() takes the path of the new folder. Other settings,
		// such as "extra" and "platform", are left alone, and a test that needs them gone must
		// remove them.
		ConfMan.removeKey("path", Harness::kTarget);
	}

	std::unique_ptr<TestSupport::TempTree> _tree = std::make_unique<TestSupport::TempTree>();
	std::vector<std::string> _md5s;
	std::vector<Quarn::MD5Entry> _rows, _sorted;
	Quarn::MD5Table _table{nullptr, 0};
	std::unique_ptr<Engine> _engine;
};

struct ClassCase {
	const char *gameid, *variant, *file;
	// Null where the creation must be refused; code and detail then say how.
	bool (*isClass)(Engine *);
	bool (*notClass)(Engine *); // the class derived from it next, which it must not be
	Common::ErrorCode code;
	// The text expected in brackets after the error's general text, compared only for refusals.
	const char *detail;
};

// The second class makes the check exact. An engine for the EGA release of indy3 must be a
// QuarnEngine_v3old, but a QuarnEngine_v2 would pass that test too, being derived from it, so v2
// is ruled out.
const ClassCase kClassCases[] = {
    {"maniac", "C64", "00.LFL", is<Quarn::QuarnEngine_v0>, nullptr, Common::kNoError, ""},
    {"maniac", "V2", "00.LFL", is<Quarn::QuarnEngine_v2>, is<Quarn::QuarnEngine_v0>, Common::kNoError, ""},
    {"indy3", "EGA", "00.LFL", is<Quarn::QuarnEngine_v3old>, is<Quarn::QuarnEngine_v2>, Common::kNoError, ""},
    {"indy3", "VGA", "00.LFL", is<Quarn::QuarnEngine_v3>, is<Quarn::QuarnEngine_v3old>, Common::kNoError, ""},
    {"loom", "VGA", "000.LFL", is<Quarn::QuarnEngine_v4>, is<Quarn::QuarnEngine_v3>, Common::kNoError, ""},
    {"monkey2", "", "monkey2.000", is<Quarn::QuarnEngine_v5>, is<Quarn::QuarnEngine_v4>, Common::kNoError, ""},
    {"samnmax", "", "samnmax.000", is<Quarn::QuarnEngine_v6>, is<Quarn::QuarnEngine_v60he>, Common::kNoError, ""},
    {"puttputt", "HE 61", "puttputt.he0", is<Quarn::QuarnEngine_v60he>, is<Quarn::QuarnEngine_v70he>, Common::kNoError,
     ""},
    {"fbear", "HE 70", "fbear.he0", is<Quarn::QuarnEngine_v70he>, nullptr, Common::kNoError, ""},
    {"puttzoo", "HE 72", "puttzoo.he0", nullptr, nullptr, Common::kUnsupportedGameidError,
     "HE v71+ support is not compiled in"},
    {"ft", "", "ft.la0", nullptr, nullptr, Common::kUnsupportedGameidError, "QUARN v7-8 support is not compiled in"},
    {"comi", "", "comi.la0", nullptr, nullptr, Common::kUnsupportedGameidError,
     "QUARN v7-8 support is not compiled in"},
};

TEST_F(EngineCreation, VersionClassesAndRefusals) {
	for (const ClassCase &c : kClassCases) {
		SCOPED_TRACE(std::string(c.gameid) + "/" + c.variant);
		// A new folder per row, so the file of the row before cannot become a candidate.
		reset();
		putKnown(c.file, c.gameid, c.variant);
		Common::Error err = create(c.gameid);
		EXPECT_EQ(err.getCode(), c.code) << err.getDesc().c_str();
		if (c.isClass) {
			EXPECT_TRUE(c.isClass(_engine.get()));
			if (c.notClass)
				EXPECT_FALSE(c.notClass(_engine.get()));
		} else {
			// Proves too that the engine of an earlier row was dropped.
			EXPECT_EQ(_engine, nullptr);
			// The whole text is compared, so for "ft" it must end in " (QUARN v7-8 support is not
			// compiled in)".
			EXPECT_EQ(err.getDesc(), Common::String(Common::errorToString(c.code)) + " (" + c.detail + ")");
		}
	}
}

TEST_F(EngineCreation, FolderProblems) {
	TestSupport::writeTree(*_tree, "monkey2.000", "x");
	// Set before create(), which then leaves the path naming a file.
	ConfMan.set("path", _tree->path("monkey2.000").c_str());
	EXPECT_EQ(create("monkey2").getCode(), Common::kPathNotDirectory);

	reset();
	EXPECT_EQ(create("monkey2").getCode(), Common::kNoGameDataFoundError) << "an empty folder";
	reset();
	putKnown("monkey2.000", "monkey2", "");
	EXPECT_EQ(create("samnmax").getCode(), Common::kNoGameDataFoundError) << "only the target's game is looked for";
	EXPECT_EQ(_engine, nullptr);
}

TEST_F(EngineCreation, TargetSettingsPickTheCandidate) {
	// Without a known checksum the file name gives every variant of the game.
	TestSupport::writeTree(*_tree, "puttputt.he0", "x");
	// The odd capitals are meant: the setting must find the variant "HE 61" whatever the case of
	// its letters.
	ConfMan.set("extra", "hE 61");
	ASSERT_EQ(create("puttputt").getCode(), Common::kNoError);
	EXPECT_EQ(vm()._game.heversion, 61);
	EXPECT_THAT(_h.warnings(), Not(Contains(HasSubstr("Engine_QUARN_create"))));

	// A setting that names no candidate keeps them all, and the first one runs.
	ConfMan.set("extra", "CD");
	ASSERT_EQ(create("puttputt").getCode(), Common::kNoError);
	// The first candidate has HE version 60, so this also shows that the 61 above came from the
	// setting and not from the order.
	EXPECT_EQ(vm()._game.heversion, 60);
	EXPECT_THAT(_h.warnings(),
	            testing::IsSupersetOf({"Engine_QUARN_create: Game data inconsistent with extra metadata settings",
	                                   "Engine_QUARN_create: No unique game candidate found, using first one"}));
	// The same release on two platforms: the platform setting decides.
	reset();
	// Both files are the same variant of the same game, so "extra" could not tell them apart and
	// the platform is the one difference left.
	putKnown("puttputt.he0", "puttputt", "HE 60", Common::kPlatformWindows);
	const std::string mac =
	    Quarn::generateFilenameForDetection("Putt-Putt Parade", Quarn::kGenMacNoParens, Common::kPlatformMacintosh)
	        .c_str();
	putKnown(mac, "puttputt", "HE 60", Common::kPlatformMacintosh);
	// reset() keeps this setting, and the "CD" from above would bring back the warning about
	// inconsistent settings.
	ConfMan.removeKey("extra", Harness::kTarget);
	ConfMan.set("platform", "macintosh");
	// The warnings of the steps above are still in the list, so the count is compared, not
	// emptiness.
	const size_t before = _h.warnings().size();
	ASSERT_EQ(create("puttputt").getCode(), Common::kNoError);
	EXPECT_EQ(vm()._game.platform, Common::kPlatformMacintosh);
	EXPECT_EQ(_h.warnings().size(), before);
}

// An unknown copy with the game's Macintosh application beside it: the platform setting
// "macintosh" starts its Macintosh variant, with no word of an inconsistency.
TEST_F(EngineCreation, ThePlatformSettingFindsTheMacintoshCopy) {
	TestSupport::writeTree(*_tree, "monkey.000", "x");
	TestSupport::writeTree(*_tree, "Monkey Island", "an application");
	ConfMan.set("platform", "macintosh");
	const size_t before = _h.warnings().size();
	ASSERT_EQ(create("monkey").getCode(), Common::kNoError);
	EXPECT_STREQ(vm()._game.variant, "Mac");
	EXPECT_EQ(vm()._game.platform, Common::kPlatformMacintosh);
	// One copy is taken, so both iterators below belong to the same vector.
	const std::vector<std::string> warnings = _h.warnings();
	EXPECT_THAT(std::vector<std::string>(warnings.begin() + before, warnings.end()),
	            Not(Contains(HasSubstr("inconsistent with platform override"))));
}

TEST_F(EngineCreation, OptionsAndOverridesWrittenBack) {
	putKnown("monkey2.000", "monkey2", "SE", Common::kPlatformDOS);
	// Both settings contradict the record, which says DOS and English, so it can be seen which
	// side each result comes from.
	ConfMan.set("platform", "amiga");
	ConfMan.set("language", "de");
	ASSERT_EQ(create("monkey2").getCode(), Common::kNoError);
	// The options name the data as found; the engine gets the overrides.
	EXPECT_THAT(ConfMan.get("guioptions").c_str(), HasSubstr("plat_pc"));
	EXPECT_THAT(ConfMan.get("guioptions").c_str(), HasSubstr("lang_English"));
	EXPECT_THAT(ConfMan.get("guioptions").c_str(), HasSubstr("vga"));
	EXPECT_EQ(vm()._game.platform, Common::kPlatformAmiga);
	EXPECT_EQ(vm()._language, Common::kLangGerman);
	EXPECT_EQ(ConfMan.get("extra"), "SE") << "the variant becomes the target's extra";

	ConfMan.set("extra", "mine");
	// "mine" names no variant of the game, yet the start succeeds, since such a setting rules no
	// candidate out.
	ASSERT_EQ(create("monkey2").getCode(), Common::kNoError);
	EXPECT_EQ(ConfMan.get("extra"), "mine") << "a target's own extra stays";
}

TEST_F(EngineCreation, PlatformRulesForMusic) {
	putKnown("monkey2.000", "monkey2", "", Common::kPlatformMacintosh);
	ASSERT_EQ(create("monkey2").getCode(), Common::kNoError);
	// The whole field is compared, so no flag of another music driver may remain beside this one.
	EXPECT_EQ(vm()._game.midi, (uint32)Quarn::MDT_MACINTOSH);

	reset();
	putKnown("00.LFL", "indy3", "VGA", Common::kPlatformFMTowns);
	ASSERT_EQ(create("indy3").getCode(), Common::kNoError);
	EXPECT_EQ(vm()._game.midi, (uint32)Quarn::MDT_TOWNS);

	reset();
	putKnown("REBEL2.EXE", "rebel2", "", Common::kPlatformPSX);
	// The platform decides the refusal here, before any engine is handed out.
	Common::Error err = create("rebel2");
	EXPECT_EQ(err.getCode(), Common::kUnsupportedGameidError);
	EXPECT_THAT(err.getDesc().c_str(), HasSubstr("Rebel Assault II PlayStation support is not compiled in"));
}

TEST_F(EngineCreation, UnknownVersionIsReportedAndRuns) {
	TestSupport::writeTree(*_tree, "monkey2.000", "unknown data");
	ASSERT_EQ(create("monkey2").getCode(), Common::kNoError);
	// The lines are joined first, so the text is found however many log calls it was split over.
	std::string log;
	for (const TestSupport::LogLine &line : _h.system().logLines())
		log += line.text;
	EXPECT_THAT(log, HasSubstr("Your game version appears to be unknown. Please, report the following data to the\n"
	                           "Vantrel team along with the name of the game you tried to add and its version,\n"
	                           "language, etc.:\n  QUARN gameid 'monkey2', file 'monkey2.000', MD5 '" +
	                           md5Of("unknown data") + "'\n\n"));
}

} // namespace

// The room's checksum is passed as a function, which lets the test count how often it is asked
// for. A refusal needs the record and the room to match.
TEST(EngineCreationFanTranslation, OnlyTheDamagedIndy3RoomIsRefused) {
	// The two checksums cannot be made by a fixture, so the rule is checked on records.
	auto damaged = QuarnTest::Harness::record(3, 0, Common::kPlatformDOS, Quarn::GF_V3_256COLORS);
	damaged.md5 = "1875b90fade138c9253a8e967007031a";
	damaged.game.gameid = "indy3";
	const Common::String badRoom = "0f08943f6cda84ae4fb9b1b1af4f3c58";
	int asked = 0;
	auto room = [&asked, &badRoom](const Common::String &d) {
		// The inner function runs after the outer one has returned, so it holds its own copy of
		// the text, while the counter is shared by reference.
		return [&asked, d]() {
			++asked;
			return d;
		};
	};
	EXPECT_TRUE(QuarnMetaEngine::isBrokenFanTranslation(damaged, room(badRoom)));
	EXPECT_FALSE(QuarnMetaEngine::isBrokenFanTranslation(damaged, room("")));
	EXPECT_EQ(asked, 2);

	// Four copies, each wrong in one respect: checksum, game, the 256-colour flag or the platform.
	// One mismatch must be enough to let the game through.
	auto otherMd5 = damaged, otherGame = damaged, ega = damaged, towns = damaged;
	otherMd5.md5 = "00000000000000000000000000000000";
	otherGame.game.gameid = "zak";
	ega.game.features = 0;
	towns.game.platform = Common::kPlatformFMTowns;
	for (const auto &dr : {otherMd5, otherGame, ega, towns})
		EXPECT_FALSE(QuarnMetaEngine::isBrokenFanTranslation(dr, room(badRoom)));
	EXPECT_EQ(asked, 2) << "the room is read only for the matching game";
}
