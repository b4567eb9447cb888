// The adventure engine's saves as its meta engine lists and describes them, and the feature
// answers of the meta engine and the engine.
#include "common/config-manager.h"
#include "common/gui_options.h"
#include "common/memstream.h"
#include "engines/quarn/metaengine.h"
#include "graphics/surface.h"
#include "graphics/thumbnail.h"
#include "harness.h"
#include "save_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QuarnTest::Harness;

std::string save(uint32 version, const std::string &description, const std::string &info, bool thumbnail = true) {
	return QuarnTest::saveBytes(version, description, info, thumbnail);
}

// The default 26 is the whole section's length, tag included: 4 for the tag, five 32-bit words,
// and 2 bytes for hour and minute. The size is only declared, so another value leaves the bytes
// themselves as they are.
std::string info(uint32 version = 2, uint32 size = 26) {
	return QuarnTest::infoSection(version, size);
}

class QuarnMetaSaves : public testing::Test {
protected:
	// Nothing checks the bytes, so damaged saves go in as easily as good ones. The name is that of
	// an ordinary save, not a temporary one.
	void put(int slot, const std::string &bytes) {
		_h.saves().put(Quarn::QuarnEngine::makeSavegameName(Harness::kTarget, slot, false).c_str(), bytes);
	}

	Harness _h;
	QuarnMetaEngine _meta;
};

TEST_F(QuarnMetaSaves, ListingSkipsWhatIsNoSave) {
	// Slot 7 goes in before slot 3, while the listing is expected in ascending slot order.
	put(7, save(124, "seven", info()));
	put(3, save(124, "three", info()));
	// The tag is right, but the version field at offset 8 holds the letters "a sa", and the 33
	// bytes fall short of the 44-byte header.
	put(5, "VNTRnot a save of a known version");
	put(6, save(200, "future", info()));
	// Named by hand with three digits, one past the highest slot, 99. The content is a good save,
	// so the name alone must keep it out.
	_h.saves().put(std::string(Harness::kTarget) + ".s100", save(124, "hundred", info()));
	SaveStateList saves = _meta.listSaves(Harness::kTarget);
	ASSERT_EQ(saves.size(), 2u);
	EXPECT_EQ(saves[0].getSaveSlot(), 3);
	EXPECT_EQ(saves[0].getDescription(), "three");
	EXPECT_EQ(saves[1].getSaveSlot(), 7);

	EXPECT_TRUE(_meta.removeSaveState(Harness::kTarget, 7));
	EXPECT_EQ(_meta.listSaves(Harness::kTarget).size(), 1u);
}

TEST_F(QuarnMetaSaves, MetaInformationFromTheInfoSection) {
	put(1, save(124, "with info", info()));
	SaveStateDescriptor d = _meta.querySaveMetaInfos(Harness::kTarget, 1);
	EXPECT_EQ(d.getSaveSlot(), 1);
	EXPECT_EQ(d.getDescription(), "with info");
	// The section stores 180 seconds, reported here in milliseconds.
	EXPECT_EQ(d.getPlayTimeMillis(), 180000u);
	EXPECT_FALSE(d.getSaveDate().empty());
	EXPECT_FALSE(d.getSaveTime().empty());
	ASSERT_NE(d.getThumbnail(), nullptr);
	EXPECT_EQ(d.getThumbnail()->w, 2);
	EXPECT_EQ(*(const uint16 *)d.getThumbnail()->getBasePtr(1, 0), 0xF800);

	// Versions 53 to 57 have no section: description only.
	put(2, save(55, "old", ""));
	d = _meta.querySaveMetaInfos(Harness::kTarget, 2);
	EXPECT_EQ(d.getDescription(), "old");
	EXPECT_TRUE(d.getSaveDate().empty());
	EXPECT_EQ(d.getPlayTimeMillis(), 0u);

	// A later version needs its section; a damaged one makes the save unreadable.
	put(3, save(124, "no info", ""));
	EXPECT_EQ(_meta.querySaveMetaInfos(Harness::kTarget, 3).getSaveSlot(), -1);
	// Version 2 is held to exactly 26 bytes. The file still has 31 from the tag on (26 and
	// "state"), so a size of 30 is refused for its value and not for missing data.
	put(4, save(124, "bad info", info(2, 30)));
	EXPECT_EQ(_meta.querySaveMetaInfos(Harness::kTarget, 4).getSaveSlot(), -1);
	EXPECT_EQ(_h.warnings().back(), "Info section is corrupt");
	// Version 3 may declare a longer section: 30 is the known 26 plus the 4 bytes of "more", and
	// the play time still reads the same.
	put(5, save(124, "longer info", info(3, 30) + "more"));
	EXPECT_EQ(_meta.querySaveMetaInfos(Harness::kTarget, 5).getPlayTimeMillis(), 180000u);
	EXPECT_EQ(_meta.querySaveMetaInfos(Harness::kTarget, 9).getSaveSlot(), -1) << "no file";

	// A thumbnail whose header reads but whose pixels cannot makes the save unreadable.
	std::string bad = save(124, "bad picture", info());
	// Byte 57 of the file: 44 for the save header, then 13 into the thumbnail block. The picture
	// was made with 2 bytes per pixel.
	bad[44 + 13] = 3; // bytes per pixel
	put(6, bad);
	EXPECT_EQ(_meta.querySaveMetaInfos(Harness::kTarget, 6).getSaveSlot(), -1);
	EXPECT_EQ(_h.warnings().back(), "trying to load thumbnail with unsupported bit depth 3");
}

TEST_F(QuarnMetaSaves, FeatureAnswers) {
	for (int f = 0; f <= 8; ++f)
		EXPECT_EQ(_meta.hasFeature((MetaEngine::MetaEngineFeature)f), f <= 6) << f;
	EXPECT_EQ(_meta.getMaximumSaveSlot(), 99);
	EXPECT_EQ(_meta.getSavegameFile(4, "monkey"), "monkey.s04");
	EXPECT_STREQ(_meta.getName(), "quarn");

	Quarn::DetectorResult record = Harness::record(5);
	record.game.guioptions = GUIO_GAMEOPTIONS6;
	Quarn::QuarnEngine &vm = _h.createEngine(record);
	for (Engine::EngineFeature f :
	     {Engine::kSupportsSubtitleOptions, Engine::kSupportsReturnToLauncher, Engine::kSupportsLoadingDuringRuntime,
	      Engine::kSupportsSavingDuringRuntime, Engine::kSupportsHelp, Engine::kSupportsChangingOptionsDuringRuntime})
		EXPECT_TRUE(vm.hasFeature(f)) << f;
	EXPECT_FALSE(vm.hasFeature(Engine::kSupportsArbitraryResolutions));

	// Options and platform change together, so the answers below don't show which of the two
	// decides.
	record.game.guioptions = "";
	record.game.platform = Common::kPlatformNES;
	Quarn::QuarnEngine &nes = _h.createEngine(record);
	EXPECT_FALSE(nes.hasFeature(Engine::kSupportsChangingOptionsDuringRuntime));
	EXPECT_FALSE(nes.hasFeature(Engine::kSupportsQuitDialogOverride));
	ChainedGamesMan.push("next");
	EXPECT_TRUE(nes.hasFeature(Engine::kSupportsQuitDialogOverride)) << "a chained game waits";
	// The list of chained games outlives this engine, so it is emptied for the tests that follow.
	ChainedGamesMan.clear();
}

} // namespace
