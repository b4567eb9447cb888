/*
 * Checks how an OPL emulator is chosen from the settings and the requested chip type, that only
 * one chip exists at a time, and how writes meant for two OPL2 chips are adapted to one OPL3.
 * Config::detect turns settings into a driver id, and Config::create turns an id into a chip or
 * null, calling on detection when the id is automatic or invalid. The configuration and the chip
 * slot are global, so the tests reset the first and let each chip go before the next is made. The
 * filter tests use a chip that records register writes in place of playing them.
 */
#include "audio/fmopl.h"

#include "audio/softsynth/opl/dosbox.h"
#include "audio/softsynth/opl/mame.h"
#include "audio/softsynth/opl/nuked.h"
#include "common/config-manager.h"
#include "support/audio/chip_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using OPL::Config;
using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::ChipSystem;

// The configuration outlives a test, so it is destroyed on both sides: before, to drop what an
// earlier test left, and after, so that nothing set here reaches the next one.
class OplSelection : public testing::Test {
protected:
	void SetUp() override { Common::ConfigManager::destroy(); }
	void TearDown() override { Common::ConfigManager::destroy(); }

	// "opl_driver" in a game's domain (made active) and in the application domain; an
	// empty text leaves the key out.
	void setDriver(const char *game, const char *application) {
		// The game domain is created and made active even when both texts are empty, so such rows
		// test a running game without a driver setting.
		ConfMan.addGameDomain("game");
		ConfMan.setActiveDomain("game");
		if (*game)
			ConfMan.set("opl_driver", game, "game");
		if (*application)
			ConfMan.set("opl_driver", application, Common::ConfigManager::kApplicationDomain);
	}

	// Supplies the log and the timer the tests look at. As a member it is built before SetUp and
	// outlives TearDown.
	ChipSystem system;
};

TEST_F(OplSelection, TheDriverTable) {
	const Config::DriverEntry *d = Config::getAvailable();
	std::vector<std::string> rows;
	// The table ends with an entry whose name is null. The flags are a bit set of the chip types a
	// driver can play: 7 covers all three, while the MAME driver's 1 is OPL2 alone. No driver has
	// id 4, which is why looking it up gives null.
	for (; d->name; ++d)
		rows.push_back(std::string(d->name) + "|" + d->description + "|" + std::to_string(d->id) + "|" +
		               std::to_string(d->flags));
	EXPECT_THAT(rows, ElementsAre("auto|<default>|1|7", "null|None|0|7", "mame|MAME OPL emulator|2|1",
	                              "db|DOSBox OPL emulator|3|7", "nuked|Nuked OPL emulator|5|7"));
	// Names are matched without regard to case, and an unknown one gives -1.
	EXPECT_EQ(Config::parse("NuKeD"), 5);
	EXPECT_EQ(Config::parse("opl"), -1);
	EXPECT_EQ(Config::findDriver(4), nullptr);
	EXPECT_STREQ(Config::findDriver(3)->name, "db");
}

TEST_F(OplSelection, DetectByTheSettingAndItsFallbacks) {
	struct Row {
		const char *game, *application;
		Config::OplType type;
		Config::DriverId expected;
		std::vector<std::string> warnings;
	};
	// With no setting, OPL2 goes to driver 2 and the other types to driver 3. The game's own
	// setting comes before the global one unless it is "auto". A named driver that can't play the
	// type gives -1 and a warning; it is not quietly replaced by another.
	const Row rows[] = {
	    {"", "", Config::kOpl2, 2, {}},
	    {"", "", Config::kDualOpl2, 3, {}},
	    {"", "", Config::kOpl3, 3, {}},
	    {"adlib", "", Config::kOpl2, 2, {}}, // a word not in the table: the automatic choice
	    {"MAME", "", Config::kOpl2, 2, {}},
	    {"mame",
	     "",
	     Config::kOpl3,
	     -1,
	     {"Your selected OPL driver \"MAME OPL emulator\" does not support type 2 emulation, which is requested "
	      "by your game"}},
	    {"auto", "nuked", Config::kOpl2, 5, {}}, // a game's "auto" defers to the global choice
	    {"", "db", Config::kOpl2, 3, {}},
	    {"null", "nuked", Config::kOpl3, 0, {}},
	    {"auto", "auto", Config::kDualOpl2, 3, {}},
	    {"", "", (Config::OplType)3, -1, {}}, // no driver has that type
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(std::string(row.game) + "/" + row.application + "/" + std::to_string(row.type));
		// setDriver leaves out empty keys but does not remove old ones, so without this a row
		// would inherit the settings of the row before.
		Common::ConfigManager::destroy();
		system.clearLog();
		setDriver(row.game, row.application);
		EXPECT_EQ(Config::detect(row.type), row.expected);
		// The whole list is compared, so a row with no warnings also demands silence.
		EXPECT_EQ(system.warnings(), row.warnings);
	}
}

// Each chip sits in its own scope because only one may exist; it must be destroyed before the next
// is created.
TEST_F(OplSelection, CreateMakesTheChosenEmulator) {
	{
		std::unique_ptr<OPL::OPL> chip(Config::create(Config::kOpl2));
		EXPECT_NE(dynamic_cast<OPL::MAME::OPL *>(chip.get()), nullptr);
	}
	{
		std::unique_ptr<OPL::OPL> chip(Config::create(Config::kOpl3));
		EXPECT_NE(dynamic_cast<OPL::DOSBox::OPL *>(chip.get()), nullptr);
	}
	{
		std::unique_ptr<OPL::OPL> chip(Config::create(5, Config::kDualOpl2));
		EXPECT_NE(dynamic_cast<OPL::NUKED::OPL *>(chip.get()), nullptr);
	}
	{
		std::unique_ptr<OPL::OPL> chip(Config::create(0, Config::kOpl3));
		EXPECT_NE(dynamic_cast<OPL::NullOPL *>(chip.get()), nullptr);
	}
	// Checked before the invalid id below, which is the only case here that is meant to warn.
	EXPECT_THAT(system.warnings(), IsEmpty());
	{
		std::unique_ptr<OPL::OPL> chip(Config::create(-1, Config::kOpl2));
		EXPECT_NE(dynamic_cast<OPL::MAME::OPL *>(chip.get()), nullptr);
		EXPECT_THAT(system.warnings(),
		            ElementsAre("Invalid OPL driver selected, trying to detect a fallback emulator"));
	}
}

// Ids 4 and 6 are not in the table, and id 2 is known but can't play the type. In the last row id
// 1 is the automatic choice: detection fails on the setting and warns, then create adds a warning
// of its own.
TEST_F(OplSelection, CreateRefusals) {
	struct Row {
		const char *setting;
		Config::DriverId id;
		Config::OplType type;
		std::vector<std::string> warnings;
	};
	const Row rows[] = {
	    {"", 4, Config::kOpl2, {"Unsupported OPL emulator 4"}},
	    {"", 6, Config::kOpl3, {"Unsupported OPL emulator 6"}},
	    {"", 2, Config::kDualOpl2, {"MAME OPL emulator only supports OPL2 emulation"}},
	    {"mame",
	     1,
	     Config::kOpl3,
	     {"Your selected OPL driver \"MAME OPL emulator\" does not support type 2 emulation, which is requested "
	      "by your game",
	      "No OPL emulator available for type 2"}},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.id);
		Common::ConfigManager::destroy();
		system.clearLog();
		setDriver(row.setting, "");
		EXPECT_EQ(Config::create(row.id, row.type), nullptr);
		EXPECT_EQ(system.warnings(), row.warnings);
		// A refusal must not leave the single slot taken, or no chip could be created afterwards.
		EXPECT_FALSE(OPL::OPL::instanceExists());
	}
}

// Music players take their timing from the chip's callback, so it has to run even when no sound is
// made. Five calls at 250 Hz are 20 ms, so each of the two ticks stands for 10 ms, or two and a
// half calls; the half is carried over and not lost.
TEST_F(OplSelection, TheNullChipKeepsTickingSilently) {
	setDriver("null", "");
	std::unique_ptr<OPL::OPL> chip(Config::create(Config::kOpl2));
	ASSERT_NE(chip, nullptr);
	EXPECT_TRUE(chip->init());
	int calls = 0;
	struct Count : Common::Functor0<void> {
		// The count is kept outside the functor, which is handed over to the chip; the pointer
		// also lets the const call operator change it.
		int *calls;
		bool isValid() const override { return true; }
		void operator()() const override { ++*calls; }
	};
	Count *count = new Count();
	count->calls = &calls;
	chip->start(count, 250);
	chip->writeReg(0xB0, 0x31);
	system.timer().tick();
	system.timer().tick();
	EXPECT_EQ(calls, 5);
	// Destroying the chip has to take its timer out as well, or the timer would go on calling into
	// a dead object.
	chip.reset();
	EXPECT_TRUE(system.timer().installed.empty());
}

TEST(OplSingleInstance, ACreatedChipFreesItsSlot) {
	ChipSystem system;
	EXPECT_FALSE(OPL::OPL::instanceExists());
	{
		OPL::NullOPL chip;
		EXPECT_TRUE(OPL::OPL::instanceExists());
	}
	EXPECT_FALSE(OPL::OPL::instanceExists());
}

// The two chips are of different classes, so the slot is shared by all of them. Everything is
// built inside the statement because it runs in a child process, which the fatal error ends.
TEST(OplSingleInstanceDeathTest, ASecondChipIsFatal) {
	EXPECT_DEATH(
	    {
		    ChipSystem system;
		    OPL::NullOPL first;
		    OPL::NUKED::OPL second(Config::kOpl3);
	    },
	    "There are multiple OPL output instances running");
}

// Takes every register write instead of a chip.
class RecordingOPL : public OPL::OPL {
public:
	bool init() override { return true; }
	void reset() override {}
	void write(int, int) override {}
	// The filter and the preparation are inherited from the base class and send their replacement
	// writes through this virtual method, which is how the tests get to see them.
	void writeReg(int reg, int value) override { writes.push_back({reg, value}); }
	void setCallbackFrequency(int) override {}

	std::vector<std::pair<int, int>> writes;

protected:
	void startCallbacks(int) override {}
	void stopCallbacks() override {}
};

// True means the caller's own write may go ahead; false means it was dropped or already replaced
// by the recorded ones. Waveforms keep two bits, so 0x05 becomes 0x01. In the 0xC0 registers the
// first chip gets side bit 0x20 and the second 0x10, so 0x3F on the second becomes 0x1F.
TEST(DualOpl2Filter, RewritesWhatAnOpl3CanNotPlayAsTwoOpl2s) {
	ChipSystem system;
	RecordingOPL chip;
	using W = std::vector<std::pair<int, int>>;
	struct Row {
		int reg, value;
		Config::OplType type;
		bool passes;
		W writes;
	};
	// The order of the rows matters, as one chip goes through them all and remembers values. 0x01
	// and 0x24 sent to 0xC6 and 0xC7 come back as 0x31 and 0x34 when rhythm starts, while 0xC8,
	// not yet written, gets the bare 0x30. The 0x05 sent there later returns as 0x25 when rhythm
	// ends.
	const Row rows[] = {
	    {0x104, 0x3F, Config::kOpl3, true, {}}, // other types pass everything
	    {0x101, 0x20, Config::kDualOpl2, false, {}},
	    {0x104, 0x01, Config::kDualOpl2, false, {}},
	    {0x105, 0x01, Config::kDualOpl2, true, {}},
	    {0x105, 0x00, Config::kDualOpl2, false, {}},
	    {0xE3, 0x05, Config::kDualOpl2, false, {{0xE3, 0x01}}},
	    {0x1F5, 0x06, Config::kDualOpl2, false, {{0x1F5, 0x02}}},
	    {0xE3, 0x03, Config::kDualOpl2, true, {}},
	    {0x1C3, 0x3F, Config::kDualOpl2, false, {{0x1C3, 0x1F}}},
	    {0xC3, 0x2F, Config::kDualOpl2, true, {}},
	    {0xC6, 0x01, Config::kDualOpl2, false, {{0xC6, 0x21}}},
	    {0xC7, 0x24, Config::kDualOpl2, true, {}},
	    // Rhythm on: channels 6-8 of the first chip go to both sides.
	    {0xBD, 0x20, Config::kDualOpl2, true, {{0xC6, 0x31}, {0xC7, 0x34}, {0xC8, 0x30}}},
	    {0xC8, 0x05, Config::kDualOpl2, false, {{0xC8, 0x35}}},
	    {0x1BD, 0x20, Config::kDualOpl2, false, {{0xBD, 0x20}}},
	    // Rhythm off through the second chip's register, which lives on the first chip.
	    {0x1BD, 0x00, Config::kDualOpl2, false, {{0xC6, 0x21}, {0xC7, 0x24}, {0xC8, 0x25}, {0xBD, 0x00}}},
	    {0xA0, 0x44, Config::kDualOpl2, true, {}},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << std::hex << row.reg << "=" << row.value);
		// Clears only the record; what the filter remembers about channels and rhythm stays for
		// the next row.
		chip.writes.clear();
		EXPECT_EQ(chip.filterDualOpl2Write(row.reg, row.value, row.type), row.passes);
		EXPECT_EQ(chip.writes, row.writes);
	}
}

// For plain OPL3 nothing may be written. For dual OPL2 the mode register comes first, then both
// sides of each of the 9 channels in turn, 19 writes in all, and the comparison holds them to that
// order.
TEST(DualOpl2Filter, PrepareSetsOpl3ModeAndTheSides) {
	ChipSystem system;
	RecordingOPL chip;
	chip.prepareDualOpl2Mode(Config::kOpl3);
	EXPECT_THAT(chip.writes, IsEmpty());
	chip.prepareDualOpl2Mode(Config::kDualOpl2);
	std::vector<std::pair<int, int>> expected = {{0x105, 1}};
	for (int ch = 0; ch < 9; ++ch) {
		expected.push_back({0xC0 + ch, 0x20});
		expected.push_back({0x1C0 + ch, 0x10});
	}
	EXPECT_EQ(chip.writes, expected);
}

} // namespace
