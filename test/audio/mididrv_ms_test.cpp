// The multi-source driver's fades, user volumes and controller defaults, on a driver that
// writes down every volume it is asked to apply.
#include "audio/mididrv_ms.h"
#include "common/config-manager.h"
#include "support/audio/chip_system.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using testing::ElementsAre;

// The output calls are stubs, while volume updates and note stops are written down for the tests
// to compare. No timer drives it: the tests call onTimer() themselves, and each call counts as
// _timerRate microseconds.
class VolumeDriver : public MidiDriver_Multisource {
public:
	explicit VolumeDriver(uint32 timerRate) { _timerRate = timerRate; }

	int open() override { return 0; }
	bool isOpen() const override { return true; }
	void close() override {}
	uint32 getBaseTempo() override { return _timerRate; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }
	using MidiDriver_Multisource::send;
	void send(int8, uint32) override {}
	// Source and channel share one number: source 2 with channel 0xFF becomes 2255. A channel is
	// at most 255, so the two cannot run into each other.
	void stopSourceNotes(uint8 source, uint8 channel) override { stops.push_back(source * 1000 + channel); }
	void updateSourceVolume(uint8 source) override {
		updates.push_back(source);
		// A number past the table, such as the 0xFF that syncSoundSettings() passes, goes into
		// updates only; reading _sources with it would run off the array.
		if (source < MAXIMUM_SOURCES)
			applied.push_back(_sources[source].volume);
	}

	uint16 volume(uint8 source) const { return _sources[source].volume; }
	uint32 scaled(int8 source, uint32 value) const { return applySourceVolume(source, value); }
	uint16 userMusicVolume() const { return _userMusicVolume; }
	uint16 userSfxVolume() const { return _userSfxVolume; }
	const ControllerDefaults &defaults() const { return _controllerDefaults; }

	std::vector<int> updates, stops;
	std::vector<uint16> applied;
};

// The source starts at volume 255, and 1000 ms at 4000 us a call takes 1000000 / 4000 = 250 calls.
// Calls land on multiples of 4 ms, so a wait of 25 ms means at least seven calls, 28 ms, between
// two changes.
TEST(MultisourceFade, FullFadeOutOnTheChipTimerEndsOnTimeAndChangesAtMostEvery25Ms) {
	VolumeDriver driver(4000);
	driver.startFade(0, 1000, 0);
	ASSERT_TRUE(driver.isFading(0));
	EXPECT_FALSE(driver.isFading(1));

	std::vector<int> changedAt; // microseconds
	uint16 last = 255;
	int steps = 0;
	// The cap keeps a fade that does not end from hanging the test; the count of 250 below would
	// then fail.
	while (driver.isFading(0) && steps < 1000) {
		driver.onTimer();
		++steps;
		if (steps == 1)
			EXPECT_EQ(driver.volume(0), 254);
		if (driver.volume(0) != last)
			changedAt.push_back(steps * 4000);
		ASSERT_LE(driver.volume(0), last);
		last = driver.volume(0);
	}
	EXPECT_EQ(steps, 250);
	EXPECT_EQ(driver.volume(0), 0);
	ASSERT_GE(changedAt.size(), 2u);
	// Every change but the last, which comes when the fade's time is up, waits 25 ms.
	for (size_t i = 1; i + 1 < changedAt.size(); ++i)
		EXPECT_GE(changedAt[i] - changedAt[i - 1], 25000) << i;
}

// 15000 calls of 4000 us make exactly the 60000 ms of the fade. At its end 60000000 us times a
// range of 255 is about 15.3 billion, more than 32 bits hold, so a product that wrapped would show
// as a drop in the volume.
TEST(MultisourceFade, AMinuteLongFadeRisesSteadilyWithoutOverflow) {
	VolumeDriver driver(4000);
	driver.setSourceVolume(0, 0);
	driver.startFade(0, 60000, 255);
	uint16 last = 0;
	for (int i = 0; i < 15000; ++i) {
		driver.onTimer();
		ASSERT_GE(driver.volume(0), last) << i;
		last = driver.volume(0);
	}
	EXPECT_EQ(last, 255);
	EXPECT_FALSE(driver.isFading());
}

// Twenty calls of 25 ms are 500 ms, half the fade, so the volume is halfway from 200 to 0 when the
// fade is aborted. The three results, 0, 200 and 100, tell the types apart.
TEST(MultisourceFade, AbortingLeavesTheVolumeWhereTheTypeSays) {
	const struct {
		MidiDriver_Multisource::FadeAbortType type;
		uint16 volume;
		bool updated;
	} cases[] = {{MidiDriver_Multisource::kFadeAbortToEndVolume, 0, true},
	             {MidiDriver_Multisource::kFadeAbortToStartVolume, 200, true},
	             {MidiDriver_Multisource::kFadeAbortKeepVolume, 100, false}};
	for (const auto &c : cases) {
		VolumeDriver driver(25000); // a volume change every step
		driver.setSourceVolume(3, 200);
		driver.startFade(3, 1000, 0);
		for (int i = 0; i < 20; ++i)
			driver.onTimer();
		ASSERT_EQ(driver.volume(3), 100) << c.type;
		// The steps before have recorded updates of their own; only those of abortFade() count
		// here. Keeping the volume changes nothing, so it must ask for none.
		driver.updates.clear();
		driver.abortFade(3, c.type);
		EXPECT_FALSE(driver.isFading(3));
		EXPECT_EQ(driver.volume(3), c.volume) << c.type;
		EXPECT_EQ(driver.updates.size(), c.updated ? 1u : 0u) << c.type;
	}
}

// No timer call is made, so the fade has not begun to move; the release takes the volume straight
// to its end value of 10 and stops the notes once, with channel 0xFF.
TEST(MultisourceFade, ReleasingASourceEndsItsFadeAndItsNotes) {
	VolumeDriver driver(4000);
	driver.startFade(2, 500, 10);
	driver.releaseSource(2);
	EXPECT_FALSE(driver.isFading());
	EXPECT_EQ(driver.volume(2), 10);
	EXPECT_THAT(driver.stops, ElementsAre(2 * 1000 + 0xFF));
}

// The callback is a plain function that ignores its argument, so it counts in a global; each test
// that installs it sets the count back to 0 first.
int g_clientCalls = 0;
void clientTimer(void *) {
	++g_clientCalls;
}

TEST(MultisourceTimer, TheClientRunsAfterEveryStepOnceBothAreSet) {
	VolumeDriver driver(4000);
	g_clientCalls = 0;
	// A callback with a null parameter is not called, so the next step leaves the count at 0.
	driver.setTimerCallback(nullptr, clientTimer);
	driver.onTimer();
	EXPECT_EQ(g_clientCalls, 0);
	driver.setTimerCallback(&driver, clientTimer);
	driver.onTimer();
	driver.onTimer();
	EXPECT_EQ(g_clientCalls, 2);
}

TEST(MultisourceVolume, UserVolumesAndMutesScaleBySourceKind) {
	TestSupport::LogCapture log;
	VolumeDriver driver(4000);
	// Passing 0xFFFF reads the property without changing it.
	EXPECT_EQ(driver.property(MidiDriver_Multisource::PROPERTY_USER_VOLUME_SCALING, 0xFFFF), 0u);
	driver.property(MidiDriver_Multisource::PROPERTY_USER_VOLUME_SCALING, 1);
	EXPECT_EQ(driver.property(MidiDriver_Multisource::PROPERTY_USER_VOLUME_SCALING, 0xFFFF), 1u);

	// 300 is above the top of the range and is cut to 256, which is full volume.
	ConfMan.setInt("music_volume", 300, Common::ConfigManager::kSessionDomain);
	ConfMan.setInt("sfx_volume", 128, Common::ConfigManager::kSessionDomain);
	ConfMan.setBool("sfx_mute", false, Common::ConfigManager::kSessionDomain);
	driver.syncSoundSettings();
	EXPECT_EQ(driver.userMusicVolume(), 256);
	EXPECT_EQ(driver.userSfxVolume(), 128);
	EXPECT_EQ(driver.updates.back(), 0xFF);

	driver.setSourceVolume(0, 127); // half of the neutral 255
	// 100 * 127 / 255 is 49.8, cut to 49, with the music volume at full. Source -1 gets the same
	// result as source 0.
	EXPECT_EQ(driver.scaled(0, 100), 49u);
	EXPECT_EQ(driver.scaled(-1, 100), 49u);
	EXPECT_EQ(driver.scaled(1, 100), 50u); // an effect at the effects' half volume

	// The mute follows the source's type, not its number: source 0 keeps its 49 until it is made
	// an effects source.
	ConfMan.setBool("sfx_mute", true, Common::ConfigManager::kSessionDomain);
	driver.syncSoundSettings();
	EXPECT_EQ(driver.scaled(1, 100), 0u);
	EXPECT_EQ(driver.scaled(0, 100), 49u);
	driver.setSourceType(0, MidiDriver_Multisource::kSourceTypeSfx);
	EXPECT_EQ(driver.scaled(0, 100), 0u);

	driver.setSourceNeutralVolume(4, 0); // never a division by zero
	EXPECT_EQ(driver.scaled(4, 100), 0u);
	// The settings went into the process-wide configuration, so they are dropped before another
	// test reads them.
	Common::ConfigManager::destroy();
}

// Without a value, setControllerDefault() takes the standard one for the type, such as 8192, the
// centre of the 14-bit pitch bend. A single program reaches the last of the 16 channels as well,
// and -1 means no default.
TEST(MultisourceDefaults, StandardValuesAndRefusedTypes) {
	TestSupport::LogCapture log;
	VolumeDriver driver(4000);
	driver.setControllerDefault(MidiDriver_Multisource::kControllerDefaultPitchBend);
	driver.setControllerDefault(MidiDriver_Multisource::kControllerDefault10);
	driver.setControllerDefault(MidiDriver_Multisource::kControllerDefaultVolume);
	driver.setControllerDefault(MidiDriver_Multisource::kControllerDefaultProgram, 5);
	EXPECT_EQ(driver.defaults().pitchBend, 8192);
	EXPECT_EQ(driver.defaults().type10, 0x7F7F);
	EXPECT_EQ(driver.defaults().volume, 100);
	EXPECT_EQ(driver.defaults().program[15], 5);
	driver.clearControllerDefault(MidiDriver_Multisource::kControllerDefaultVolume);
	EXPECT_EQ(driver.defaults().volume, -1);

	// The programs all differ, so reading 10 back at index 9 shows that the array is taken channel
	// by channel.
	int16 programs[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
	driver.setControllerDefaults(MidiDriver_Multisource::kControllerDefaultProgram, programs);
	EXPECT_EQ(driver.defaults().program[9], 10);
	driver.setControllerDefaults(MidiDriver_Multisource::kControllerDefaultVolume, programs);
	driver.setControllerDefault((MidiDriver_Multisource::ControllerDefaultType)14, 1);
	EXPECT_THAT(log.warnings(),
	            ElementsAre("MidiDriver_Multisource::setControllerDefaults - Unsupported controller default type 6",
	                        "MidiDriver_Multisource::setControllerDefault - Unknown controller default type 14"));
}

} // namespace

namespace {

// open() installs a procedure of 10000 us, so ten ticks make the 100 ms of the fade, and the
// client runs once in each. close() has to take the procedure out again, or the timer would go on
// calling a closed driver.
TEST(MultisourceNull, FadesAndTheClientRunOnTheTimerManagerUntilClosed) {
	TestSupport::ChipSystem system;
	MidiDriver_NULL_Multisource driver;
	ASSERT_EQ(driver.open(), 0);
	ASSERT_EQ(system.timer().installed.size(), 1u);
	EXPECT_EQ(system.timer().installed[0].interval, 10000);
	EXPECT_EQ(system.timer().installed[0].id, "MidiDriver_NULL_Multisource");
	g_clientCalls = 0;
	driver.setTimerCallback(&driver, clientTimer);
	driver.startFade(0, 100, 0);
	for (int i = 0; i < 10; ++i)
		system.timer().tick();
	EXPECT_FALSE(driver.isFading());
	EXPECT_EQ(g_clientCalls, 10);
	driver.close();
	EXPECT_TRUE(system.timer().installed.empty());
}

} // namespace
