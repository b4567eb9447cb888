// The engine object: which version class a record builds, what each class sets, screen
// sizes, render-mode fallbacks and buffers, the settings read at construction, and the
// context that fatal errors carry.
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/resource/file.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Quarn::DetectorResult;
using Quarn::QuarnEngine;
using QuarnTest::Harness;

// The cast goes through a pointer, so a mismatch gives null rather than an exception. It also
// succeeds for a class derived from T, so a true result alone does not fix the exact class. Each
// instantiation is a plain function and can be stored in the table below.
template<class T>
bool is(QuarnEngine &vm) {
	return dynamic_cast<T *>(&vm) != nullptr;
}

// One row of the class test: the fields from version to features are handed to Harness::record,
// and the rest, apart from the name used in the trace, are checked against the finished engine.
struct ClassCase {
	const char *name;
	int version, heversion;
	Common::Platform platform;
	uint32 features;
	bool (*isClass)(QuarnEngine &);
	bool (*notClass)(QuarnEngine &); // the next class down the chain, which it must not be
	// The feature bits after construction: those the record brought plus those the engine added.
	// The PC-Engine row passes 0x8000 and expects 0x8010, where the plain version-5 row passes 0
	// and expects 0x10.
	uint32 featuresAfter;
	int headerSize;
	const char *gdi;
};

// Stands in for rows that have no further class to rule out, so the test can call notClass on
// every row without a null check.
bool never(QuarnEngine &) {
	return false;
}

// Neighbouring rows often differ in one input to show what that input decides. Platform alone
// turns the version-1 row's GdiV1 into GdiNES, and feature bit 0x100 alone moves version 3 from
// QuarnEngine_v3old with a 4-byte header to QuarnEngine_v3 with a 6-byte one.
const ClassCase kClassCases[] = {
    {"v0", 0, 0, Common::kPlatformC64, 0, is<Quarn::QuarnEngine_v0>, never, 0xF0, 4, "GdiV1"},
    {"v1", 1, 0, Common::kPlatformDOS, 0, is<Quarn::QuarnEngine_v2>, is<Quarn::QuarnEngine_v0>, 0xF0, 4, "GdiV1"},
    {"v1 NES", 1, 0, Common::kPlatformNES, 0, is<Quarn::QuarnEngine_v2>, is<Quarn::QuarnEngine_v0>, 0xF0, 4, "GdiNES"},
    {"v2", 2, 0, Common::kPlatformDOS, 0, is<Quarn::QuarnEngine_v2>, is<Quarn::QuarnEngine_v0>, 0xF0, 4, "GdiV2"},
    {"v3 16 colours", 3, 0, Common::kPlatformDOS, 0, is<Quarn::QuarnEngine_v3old>, is<Quarn::QuarnEngine_v2>, 0xF0, 4,
     "Gdi"},
    {"v3 256 colours", 3, 0, Common::kPlatformDOS, 0x100, is<Quarn::QuarnEngine_v3>, is<Quarn::QuarnEngine_v3old>,
     0x120, 6, "Gdi"},
    {"v4", 4, 0, Common::kPlatformDOS, 0, is<Quarn::QuarnEngine_v4>, is<Quarn::QuarnEngine_v3>, 0x30, 6, "Gdi"},
    {"v5", 5, 0, Common::kPlatformDOS, 0, is<Quarn::QuarnEngine_v5>, is<Quarn::QuarnEngine_v4>, 0x10, 8, "Gdi"},
    {"v5 PC-Engine 16-bit", 5, 0, Common::kPlatformPCEngine, 0x8000, is<Quarn::QuarnEngine_v5>,
     is<Quarn::QuarnEngine_v4>, 0x8010, 8, "GdiPCEngine"},
    {"v6", 6, 0, Common::kPlatformDOS, 0, is<Quarn::QuarnEngine_v6>, is<Quarn::QuarnEngine_v60he>, 0, 8, "Gdi"},
    {"HE 60", 6, 60, Common::kPlatformDOS, 0, is<Quarn::QuarnEngine_v60he>, is<Quarn::QuarnEngine_v70he>, 0x4, 8,
     "GdiHE"},
    {"HE 61", 6, 61, Common::kPlatformWindows, 0, is<Quarn::QuarnEngine_v60he>, is<Quarn::QuarnEngine_v70he>, 0x4, 8,
     "GdiHE"},
    {"HE 70 16-bit", 6, 70, Common::kPlatformWindows, 0x8000, is<Quarn::QuarnEngine_v70he>, never, 0x8004, 8,
     "GdiHE16bit"},
};

TEST(QuarnEngineObject, EachVersionClassBuildsFromATestRecord) {
	for (const ClassCase &c : kClassCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(c.version, c.heversion, c.platform, c.features));
		// Both checks are needed to pin the class: a later class in the chain would pass the first
		// one too, and the second rejects it.
		EXPECT_TRUE(c.isClass(vm));
		EXPECT_FALSE(c.notClass(vm));
		EXPECT_EQ(vm._game.features, c.featuresAfter);
		EXPECT_EQ(vm._resourceHeaderSize, c.headerSize);
		EXPECT_STREQ(vm._gdi->name(), c.gdi);
		EXPECT_STREQ(vm._game.gameid, Harness::kTestGameId);
		// The checksum arrives as text and is kept as 16 bytes. Looking at the first and the last
		// byte catches a conversion that is shifted, reversed or cut short.
		EXPECT_EQ(vm._gameMD5[0], 0x01);
		EXPECT_EQ(vm._gameMD5[15], 0xef);
		EXPECT_EQ(vm.getTargetName(), Harness::kTarget);
	}
}

// One harness builds several engines in turn here, and the checks on each are finished before
// createEngine is called for the next.
TEST(QuarnEngineObject, VersionClassesSetTheirOwnState) {
	Harness h;
	QuarnEngine &v4 = h.createEngine(Harness::record(4));
	EXPECT_EQ(v4._menuColors[2], 11);
	EXPECT_EQ(v4._menuColors[25], 5);
	EXPECT_TRUE(v4._applyShadowPalette);
	EXPECT_EQ(v4._flashlight.xStrips, 7);

	QuarnEngine &v2 = h.createEngine(Harness::record(2));
	EXPECT_FALSE(v2._applyShadowPalette);
	EXPECT_EQ(v2._flashlight.xStrips, 6);
	EXPECT_EQ(v2._flashlight.yStrips, 4);

	// The mode has to be in the configuration before createEngine, since the engine picks its
	// render mode while it is constructed.
	ConfMan.set("render_mode", "macintoshbw", Harness::kTarget);
	QuarnEngine &v3 = h.createEngine(Harness::record(3, 0, Common::kPlatformMacintosh, 0x100, Quarn::GID_LOOM));
	EXPECT_EQ(v3._renderMode, Common::kRenderMacintoshBW);
	EXPECT_FALSE(v3._applyShadowPalette) << "the version-3 rule adds macintoshbw";

	// createEngine returns the base class, and static_cast checks nothing at run time. It is valid
	// because a version 6, HE 60 record builds this class, which the class table above confirms.
	auto &he = static_cast<Quarn::QuarnEngine_v60he &>(h.createEngine(Harness::record(6, 60)));
	EXPECT_EQ(he._heDrawWidth, 640);
	EXPECT_EQ(he._heDrawHeight, 480);
	auto &he70 = static_cast<Quarn::QuarnEngine_v70he &>(h.createEngine(Harness::record(6, 70)));
	// An assertion rather than an expectation, because the loop below would read through a null
	// pointer if the test went on.
	ASSERT_NE(he70._storedRecords, nullptr);
	// Goes over all 2800 elements, and ASSERT_EQ stops at the first that is not zero instead of
	// reporting thousands of failures.
	for (int i = 0; i < 100 * 28; ++i)
		ASSERT_EQ(he70._storedRecords[i], 0);
}

// One row of the screen test: a record and two settings go in, and the mode, dimensions and buffer
// sizes expected of the engine follow.
struct ScreenCase {
	const char *name;
	int version;
	byte id;
	Common::Platform platform;
	uint32 features;
	const char *renderMode; // null: none set
	bool trim;
	Common::RenderMode expectedMode;
	int width, height;
	// compositeSize is width times height times bytes per pixel: 320 x 200 gives 64000 at one byte
	// and 128000 at two, and the NES row's 256 x 240 gives 61440. A scaleBufSize of 0 also means
	// that no scale buffer is allocated.
	uint32 compositeSize, scaleBufSize;
};

// A mode that the game cannot use ends as kRenderDefault, with no scale buffer. An accepted mode
// does not always bring a buffer: "ega" gives 256000 bytes on the dithering version-5 row but none
// on the 16-colour version-4 row, though both end in kRenderEGA.
const ScreenCase kScreenCases[] = {
    {"v5 DOS default", 5, 255, Common::kPlatformDOS, 0, nullptr, false, Common::kRenderDefault, 320, 200, 64000, 0},
    {"hercGreen on a v5 DOS game falls back", 5, 255, Common::kPlatformDOS, 0, "hercGreen", false,
     Common::kRenderDefault, 320, 200, 64000, 0},
    {"hercGreen on the EGA Monkey Island stays", 4, Quarn::GID_MONKEY_EGA, Common::kPlatformDOS, 0, "hercGreen", false,
     Common::kRenderHercG, 320, 200, 64000, 252000},
    {"hercAmber on a v2 DOS game stays", 2, 255, Common::kPlatformDOS, 0, "hercAmber", false, Common::kRenderHercA, 320,
     200, 64000, 252000},
    {"hercGreen on a v2 Amiga game falls back", 2, 255, Common::kPlatformAmiga, 0, "hercGreen", false,
     Common::kRenderDefault, 320, 200, 64000, 0},
    {"FM-Towns Zak runs at 240 rows", 3, Quarn::GID_ZAK, Common::kPlatformFMTowns, 0x100, "fmtowns", false,
     Common::kRenderFMTowns, 320, 240, 320 * 240 * 2, 0},
    {"FM-Towns Zak trimmed to 200 rows", 3, Quarn::GID_ZAK, Common::kPlatformFMTowns, 0x100, nullptr, true,
     Common::kRenderDefault, 320, 200, 320 * 200 * 2, 0},
    {"FM-Towns Loom keeps 240 rows when trimmed", 3, Quarn::GID_LOOM, Common::kPlatformFMTowns, 0x100, nullptr, true,
     Common::kRenderDefault, 320, 240, 320 * 240 * 2, 0},
    {"fmtowns off FM-Towns falls back", 5, 255, Common::kPlatformDOS, 0, "fmtowns", false, Common::kRenderDefault, 320,
     200, 64000, 0},
    {"NES", 1, Quarn::GID_MANIAC, Common::kPlatformNES, 0, nullptr, false, Common::kRenderDefault, 256, 240, 61440, 0},
    {"cgaBW on a v1 DOS game", 1, 255, Common::kPlatformDOS, 0, "cgaBW", false, Common::kRenderCGA_BW, 320, 200, 64000,
     256000},
    {"cgaComp on a v2 DOS game falls back", 2, 255, Common::kPlatformDOS, 0, "cgaComp", false, Common::kRenderDefault,
     320, 200, 64000, 0},
    {"ega with EGA dithering", 5, Quarn::GID_MONKEY, Common::kPlatformDOS, 0, "ega", false, Common::kRenderEGA, 320,
     200, 64000, 256000},
    {"ega on a 256-colour v5 game without dithering", 5, 255, Common::kPlatformDOS, 0, "ega", false,
     Common::kRenderDefault, 320, 200, 64000, 0},
    {"ega on a 16-colour v4 game", 4, Quarn::GID_MONKEY_EGA, Common::kPlatformDOS, 0x80, "ega", false,
     Common::kRenderEGA, 320, 200, 64000, 0},
    {"ega on the Amiga VGA Monkey Island", 5, Quarn::GID_MONKEY_VGA, Common::kPlatformAmiga, 0, "ega", false,
     Common::kRenderEGA, 320, 200, 64000, 0},
    {"cga on a 256-colour v3 release falls back", 3, 255, Common::kPlatformDOS, 0x100, "cga", false,
     Common::kRenderDefault, 320, 200, 64000, 0},
    {"cga on a v3 16-colour DOS game", 3, 255, Common::kPlatformDOS, 0, "cga", false, Common::kRenderCGA, 320, 200,
     64000, 0},
    {"amiga on Amiga", 4, 255, Common::kPlatformAmiga, 0, "amiga", false, Common::kRenderAmiga, 320, 200, 64000, 0},
    {"amiga on DOS falls back", 4, 255, Common::kPlatformDOS, 0, "amiga", false, Common::kRenderDefault, 320, 200,
     64000, 0},
    {"macintoshbw on Indiana Jones", 3, Quarn::GID_INDY3, Common::kPlatformMacintosh, 0x100, "macintoshbw", false,
     Common::kRenderMacintoshBW, 320, 200, 64000, 0},
    {"macintoshbw on another Macintosh game falls back", 5, 255, Common::kPlatformMacintosh, 0, "macintoshbw", false,
     Common::kRenderDefault, 320, 200, 64000, 0},
    {"cpc is always allowed", 5, 255, Common::kPlatformDOS, 0, "cpc", false, Common::kRenderCPC, 320, 200, 64000, 0},
    {"16-bit colour", 6, 255, Common::kPlatformWindows, 0x8000, nullptr, false, Common::kRenderDefault, 320, 200,
     128000, 0},
};

TEST(QuarnEngineObject, ScreenSizesRenderModeFallbacksAndBuffers) {
	for (const ScreenCase &c : kScreenCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		if (c.renderMode)
			ConfMan.set("render_mode", c.renderMode, Harness::kTarget);
		// Written for every row, false included, so that the result does not hang on the setting's
		// default.
		ConfMan.setBool("trim_fmtowns_to_200_pixels", c.trim, Harness::kTarget);
		// The rows carry no HE version, so it is derived: bit 0x8000 on Windows means HE 70,
		// anything else 0. Just the last row, "16-bit colour", meets both conditions.
		const int heversion = (c.features & 0x8000) && c.platform == Common::kPlatformWindows ? 70 : 0;
		QuarnEngine &vm = h.createEngine(Harness::record(c.version, heversion, c.platform, c.features, c.id));
		EXPECT_EQ(vm._renderMode, c.expectedMode);
		EXPECT_EQ(vm._screenWidth, c.width);
		EXPECT_EQ(vm._screenHeight, c.height);
		EXPECT_EQ(vm._compositeBufSize, c.compositeSize);
		EXPECT_EQ(vm._hercCGAScaleBufSize, c.scaleBufSize);
		// Pointer and size must agree: the buffer exists exactly when its size is not zero.
		EXPECT_EQ(vm._hercCGAScaleBuf != nullptr, c.scaleBufSize != 0);
		// The colour table follows the mode left after any fallback, not the one asked for:
		// hercGreen on the version-5 DOS row must give the default here as well.
		EXPECT_EQ(vm._v1ColorTableMode, (int)c.expectedMode);
	}
}

TEST(QuarnEngineObject, AspectRatioOnFMTownsAsksForTrimming) {
	Harness h;
	ConfMan.setBool("aspect_ratio", true, Harness::kTarget);
	QuarnEngine &vm = h.createEngine(Harness::record(3, 0, Common::kPlatformFMTowns, 0x100, Quarn::GID_ZAK));
	// The dialog text is encoded to a byte string to be searched, and a result other than npos
	// means that the phrase was found.
	EXPECT_NE(vm._lastMessageDialogText.encode().find("doesn't allow aspect ratio correction"), Common::String::npos);

	// The setting is unchanged and just the game id differs. Loom gets no message, in line with
	// the screen table, where it keeps 240 rows even when trimming is set.
	QuarnEngine &loom = h.createEngine(Harness::record(3, 0, Common::kPlatformFMTowns, 0x100, Quarn::GID_LOOM));
	EXPECT_TRUE(loom._lastMessageDialogText.empty());
}

// Each block has a harness of its own, destroyed at the closing brace before the next block makes
// another.
TEST(QuarnEngineObject, SettingsReadAtConstruction) {
	{
		Harness h;
		// The old key has the opposite sense, so true must be converted to subtitles = false. With
		// speech not muted, that gives voice mode 0.
		ConfMan.setBool("nosubtitles", true, Harness::kTarget);
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		EXPECT_TRUE(ConfMan.hasKey("subtitles"));
		EXPECT_FALSE(ConfMan.getBool("subtitles"));
		EXPECT_EQ(vm._voiceMode, 0);
		bool logged = false;
		for (const TestSupport::LogLine &line : h.system().logLines())
			if (line.text.find("Configuration key 'nosubtitles' is deprecated. Converting to 'subtitles'") !=
			    std::string::npos)
				logged = true;
		EXPECT_TRUE(logged);
	}
	{
		Harness h;
		// The test sets no subtitles key, yet it must read as true; together with muted speech
		// this gives voice mode 2.
		ConfMan.setBool("speech_mute", true, Harness::kTarget);
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		EXPECT_TRUE(ConfMan.getBool("subtitles"));
		EXPECT_EQ(vm._voiceMode, 2);
	}
	{
		Harness h;
		ConfMan.setInt("boot_param", 7, Harness::kTarget);
		ConfMan.setBool("enable_demo_mode", true, Harness::kTarget);
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		EXPECT_EQ(vm._bootParam, 7);
		EXPECT_TRUE(vm._debugMode);
		EXPECT_TRUE(vm._game.features & Quarn::GF_DEMO);
	}
	{
		Harness h;
		// No setting asks for the demo here: the detection file's name in the record is enough to
		// turn the demo bit on.
		Quarn::DetectorResult dr = Harness::record(0, 0, Common::kPlatformC64);
		dr.fp.pattern = "maniacdemo.d64";
		dr.fp.genMethod = Quarn::kGenUnchanged;
		EXPECT_TRUE(h.createEngine(dr)._game.features & Quarn::GF_DEMO);
	}
	{
		// A platform key counts only in the target's own domain.
		Harness h;
		ConfMan.set("c64_sid_type", "pal", Common::ConfigManager::kApplicationDomain);
		EXPECT_FALSE(h.createEngine(Harness::record(0, 0, Common::kPlatformC64))._useC64PALSystem);
		// Same key, value and record as just before, so the domain alone accounts for the change
		// from false to true.
		ConfMan.set("c64_sid_type", "pal", Harness::kTarget);
		EXPECT_TRUE(h.createEngine(Harness::record(0, 0, Common::kPlatformC64))._useC64PALSystem);
	}
	{
		Harness h;
		Quarn::DetectorResult dr = Harness::record(5, 0, Common::kPlatformDOS, 0, Quarn::GID_MONKEY2);
		dr.language = Common::kLangHebrew;
		EXPECT_TRUE(h.createEngine(dr)._isRTL);
		// The language stays Hebrew, so this bit alone switches right-to-left off.
		dr.game.features = Quarn::GF_NO_HEBREW_RTL;
		EXPECT_FALSE(h.createEngine(dr)._isRTL);
		// Assigning a new record replaces the language too, so Hebrew has to be set again for the
		// HE 60 check to mean anything.
		dr = Harness::record(6, 60);
		dr.language = Common::kLangHebrew;
		EXPECT_FALSE(h.createEngine(dr)._isRTL);
	}
}

TEST(QuarnEngineObjectDeathTest, AnUnknownSidTypeIsFatal) {
	// The statement runs in a child process, so the exit with code 1 does not end the test
	// program. The last argument is a pattern searched for in the child's error output.
	EXPECT_EXIT(
	    {
		    Harness h;
		    ConfMan.set("c64_sid_type", "sid6581", Harness::kTarget);
		    h.createEngine(Harness::record(0, 0, Common::kPlatformC64));
	    },
	    testing::ExitedWithCode(1), "parseSidType: Unknown SID type 'sid6581'!");
}

TEST(QuarnEngineObject, AnEmptyChecksumLeavesTheGameMD5Cleared) {
	Harness h;
	Quarn::DetectorResult dr = Harness::record(5);
	dr.md5.clear();
	QuarnEngine &vm = h.createEngine(dr);
	// An absent checksum is not an error. The loop covers the whole array, so no byte may be left
	// unset.
	for (byte b : vm._gameMD5)
		EXPECT_EQ(b, 0);
}

TEST(QuarnEngineObject, DecorateErrorMessage) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	char buf[64];
	vm.decorateErrorMessage("no script runs", buf, sizeof(buf));
	EXPECT_STREQ(buf, "no script runs");
	char small[6];
	// Six bytes hold five characters and the terminator, so "abcdefgh" is cut to "abcde" and never
	// written past the end.
	vm.decorateErrorMessage("abcdefgh", small, sizeof(small));
	EXPECT_STREQ(small, "abcde");

	// Static, because the engine keeps pointers into this array and the harness, declared first,
	// is destroyed after the function's other locals.
	static const byte code[64] = {};
	// The prefix is room, script number and offset. The number comes from the current slot, so it
	// is 201 and not 3, and the offset is _scriptPointer minus _scriptBase, here 0x2A; both must
	// point into the same array.
	vm._currentScript = 3;
	vm._slots[3].number = 201;
	vm._roomResource = 12;
	vm._scriptBase = code;
	vm._scriptPointer = code + 0x2A;
	vm.decorateErrorMessage("Illegal opcode", buf, sizeof(buf));
	EXPECT_STREQ(buf, "(12:201:0x2A): Illegal opcode");
}

// The error handler must end the run, never wait for a console that no one can type into.
TEST(QuarnEngineObjectDeathTest, AFatalErrorInAScriptEndsAHeadlessRunWithItsPosition) {
	// The parentheses are escaped because the expected text is a regular expression. Slot 5 holds
	// script 42, so the position reads 7:42:0x1A.
	EXPECT_EXIT(
	    {
		    Harness h;
		    QuarnEngine &vm = h.createEngine(Harness::record(5));
		    static const byte code[32] = {};
		    vm._currentScript = 5;
		    vm._slots[5].number = 42;
		    vm._roomResource = 7;
		    vm._scriptBase = code;
		    vm._scriptPointer = code + 0x1A;
		    error("Illegal access to variable %s in file %s, line %d", "VAR_CHARINC", "script.cpp", 10);
	    },
	    testing::ExitedWithCode(1),
	    "\\(7:42:0x1A\\): Illegal access to variable VAR_CHARINC in file script.cpp, line 10!");
}

TEST(QuarnEngineObjectDeathTest, ARoleVariableTheVersionLacksIsFatal) {
	// roleVar has to end the run before it returns, so the assignment through its result is never
	// reached. The name, file and line passed in come back in the message.
	EXPECT_EXIT(
	    {
		    Harness h;
		    QuarnEngine &vm = h.createEngine(Harness::record(2));
		    *vm.roleVar(vm.VAR_TMR_1, "VAR_TMR_1", "quarn.cpp", 99) = 1;
	    },
	    testing::ExitedWithCode(1), "Illegal access to variable VAR_TMR_1 in file quarn.cpp, line 99!");
}

// The engine's own access names its file from the source root.
TEST(QuarnEngineObjectDeathTest, TheFatalMessageNamesTheFileFromTheSourceRoot) {
	// With its index overwritten by 0xFF, the variable counts as missing even in a version-5
	// engine. The line number is matched loosely so that edits to the source file do not break the
	// test, while "in file engines/" leaves no room for a longer path in front.
	EXPECT_EXIT(
	    {
		    Harness h;
		    QuarnEngine &vm = h.createEngine(Harness::record(5));
		    vm.VAR_CURRENT_LIGHTS = 0xFF;
		    vm.getCurrentLights();
	    },
	    testing::ExitedWithCode(1),
	    "Illegal access to variable VAR_CURRENT_LIGHTS in file engines/quarn/gfx/room_image\\.cpp, line [0-9]+!");
}

TEST(QuarnEngineObject, EveryClassIsTornDownWithoutLeaks) {
	// AddressSanitizer's leak check holds the destructors to their promise.
	Harness h;
	for (const ClassCase &c : kClassCases) {
		SCOPED_TRACE(c.name);
		// constructEngine hands over a raw pointer, and the unique_ptr destroys the engine at the
		// end of each pass, while the harness whose system it was given still lives.
		std::unique_ptr<QuarnEngine> vm(
		    Harness::constructEngine(&h.system(), Harness::record(c.version, c.heversion, c.platform, c.features)));
		ASSERT_TRUE(vm);
		vm->createSoundFrontEnd();
	}
	// The class rows set no render mode, so this engine is added to have a scale buffer for the
	// destructor to release. The check below makes sure that it really was allocated.
	ConfMan.set("render_mode", "hercGreen", Harness::kTarget);
	std::unique_ptr<QuarnEngine> herc(Harness::constructEngine(&h.system(), Harness::record(2)));
	EXPECT_NE(herc->_hercCGAScaleBuf, nullptr);
}

} // namespace

namespace {

// Both files come from the same record and differ in the container bit alone, so that bit decides
// which reader instantiateFile returns. The caller owns the result.
TEST(EngineFiles, PakGamesReadTheirFilesThroughTheContainer) {
	Harness h;
	Quarn::DetectorResult record = Harness::record(5);
	std::unique_ptr<Quarn::BaseQuarnFile> plain(h.createEngine(record).instantiateFile(false));
	EXPECT_EQ(dynamic_cast<Quarn::QuarnPAKFile *>(plain.get()), nullptr);
	// Needed beside the check above, which a null pointer would pass as well.
	EXPECT_NE(dynamic_cast<Quarn::QuarnFile *>(plain.get()), nullptr);
	record.game.features |= Quarn::GF_PAK_CONTAINER;
	std::unique_ptr<Quarn::BaseQuarnFile> pak(h.createEngine(record).instantiateFile(false));
	EXPECT_NE(dynamic_cast<Quarn::QuarnPAKFile *>(pak.get()), nullptr);
}

} // namespace
