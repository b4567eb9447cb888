/*
 * Tests the process-wide channel registry behind DebugMan and the debugChannel calls that consult
 * it. The fixture puts the registry back to its global channels around each test, reads it through
 * two small lookup helpers, and captures log output so that warnings and printed lines can be
 * compared. The first tests cover registration, clashes and resets. The later ones cover how the
 * debug level and a channel's state together decide what is printed, what a log watcher receives,
 * and concurrent use. Since registry and debug level are global, a test must set the state it
 * relies on itself.
 */
#include "common/debug-channels.h"

#include "common/debug.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

enum { kScripts = 2, kOpcodes = 3, kSound = 7 };

// The rows are deliberately not in alphabetical order, so a listing that shows OPCODES before
// SCRIPTS proves that the registry sorts them.
const Common::DebugChannelDef kEngineChannels[] = {{kScripts, "SCRIPTS", "Track script execution"},
                                                   {kOpcodes, "OPCODES", "Track opcode execution"},
                                                   {kSound, "SOUND", "Sound related debug"},
                                                   DEBUG_CHANNEL_END};

// The registry is process-wide: every test starts from the global channels, all disabled.
class DebugChannels : public testing::Test {
protected:
	// Both calls are needed. Setting no table drops the engine channels but leaves the states of
	// global ones alone, so a "gaudio" enabled by one test would stay enabled in the next without
	// the second call.
	void SetUp() override {
		DebugMan.setDebugChannels(nullptr);
		DebugMan.disableAllDebugChannels();
	}
	void TearDown() override { SetUp(); }

	// Keeps the registry's own order, so the ElementsAre checks test sorting as well as content.
	std::vector<std::string> names() {
		std::vector<std::string> out;
		for (const Common::DebugManager::DebugChannel &c : DebugMan.getDebugChannels())
			out.push_back(c.name.c_str());
		return out;
	}
	const Common::DebugManager::DebugChannel *find(const char *name) {
		// The match is copied here so that the returned pointer outlives the loop. Each successful
		// call overwrites the same object, so a pointer from an earlier call then shows the newer
		// channel: finish with one result before looking up the next.
		static Common::DebugManager::DebugChannel found;
		for (const Common::DebugManager::DebugChannel &c : DebugMan.getDebugChannels())
			if (c.name.equalsIgnoreCase(name)) {
				found = c;
				return &found;
			}
		return nullptr;
	}

	TestSupport::LogCapture log;
};

using DebugChannelsDeathTest = DebugChannels;

} // namespace

TEST_F(DebugChannels, GlobalChannelsAreListedByName) {
	EXPECT_THAT(names(), ElementsAre("detection", "eventrec", "gaudio", "ggraphics", "gvideo", "imgui", "macgui",
	                                 "mactoolbox", "maingui"));
	const Common::DebugManager::DebugChannel *audio = find("gaudio");
	ASSERT_NE(audio, nullptr);
	EXPECT_EQ(audio->channel, 100007u);
	EXPECT_STREQ(audio->description.c_str(), "debug messages for global audio");
	ASSERT_NE(find("detection"), nullptr);
	EXPECT_EQ(find("detection")->channel, 100000u);
	EXPECT_STREQ(find("imgui")->description.c_str(), "Show ImGui debug window (if available)");
}

TEST_F(DebugChannels, EngineTableJoinsTheGlobalOnes) {
	DebugMan.setDebugChannels(kEngineChannels);
	// Sorting ignores case: "maingui" comes before "OPCODES", whereas a plain byte comparison
	// would put the capitals first.
	EXPECT_THAT(names(), ElementsAre("detection", "eventrec", "gaudio", "ggraphics", "gvideo", "imgui", "macgui",
	                                 "mactoolbox", "maingui", "OPCODES", "SCRIPTS", "SOUND"));
	DebugMan.setDebugChannels(nullptr);
	EXPECT_EQ(names().size(), 9u);
	EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST_F(DebugChannels, RegistrationRules) {
	// The reserved name is matched in any case, and the warning shows it in lower case. Nothing is
	// registered.
	EXPECT_FALSE(DebugMan.addDebugChannel(50, "ALL", "everything"));
	EXPECT_EQ(find("all"), nullptr);
	EXPECT_THAT(log.warnings(), ElementsAre("Debug channel 'all' is reserved for internal use"));
	log.clear();

	// A second "maingui" under another id warns and replaces the entry.
	EXPECT_TRUE(DebugMan.addDebugChannel(51, "MainGUI", "again"));
	EXPECT_THAT(log.warnings(), ElementsAre("Duplicate declaration of engine debug channel 'MainGUI'"));
	ASSERT_NE(find("maingui"), nullptr);
	EXPECT_EQ(find("maingui")->channel, 51u);
	EXPECT_STREQ(find("maingui")->description.c_str(), "again");
	// Still nine, because the new entry took the place of the old one.
	EXPECT_EQ(names().size(), 9u);
	log.clear();

	// A table holding just its terminator is accepted but warned about.
	static const Common::DebugChannelDef empty[] = {DEBUG_CHANNEL_END};
	DebugMan.addDebugChannels(empty);
	EXPECT_THAT(log.warnings(),
	            ElementsAre("DebugManager::addDebugChannels(): No debug channels were added, list is empty"));
}

// Unlike a repeated name, a repeated id ends the process. EXPECT_EXIT runs the call in a child
// process, so the registry of the parent is unchanged. The DeathTest suffix makes googletest run
// this suite ahead of the ordinary ones, before they start threads.
TEST_F(DebugChannelsDeathTest, DuplicateIdIsFatal) {
	EXPECT_EXIT(DebugMan.addDebugChannel(100000, "other", ""), testing::ExitedWithCode(1),
	            "Duplicate engine debug channel id '100000' for flag 'other'!");
	// The same row twice repeats its id too.
	EXPECT_EXIT(DebugMan.addDebugChannel(100007, "gaudio", ""), testing::ExitedWithCode(1),
	            "Duplicate engine debug channel id '100007' for flag 'gaudio'!");
}

TEST_F(DebugChannels, EnablingByNameAndById) {
	DebugMan.setDebugChannels(kEngineChannels);
	EXPECT_FALSE(DebugMan.enableDebugChannel("nosuch"));
	EXPECT_FALSE(DebugMan.disableDebugChannel("nosuch"));
	EXPECT_TRUE(DebugMan.enableDebugChannel("scripts")); // any case
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(kScripts));
	EXPECT_TRUE(DebugMan.disableDebugChannel("Scripts"));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kScripts));

	// By id the state is set even for an id no channel has.
	EXPECT_TRUE(DebugMan.enableDebugChannel(999u));
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(999));
	EXPECT_TRUE(DebugMan.disableDebugChannel(999u));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(999));

	// Covers engine and global channels alike, hence one id of each kind below.
	DebugMan.enableAllDebugChannels();
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(kSound));
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(100008));
	DebugMan.disableAllDebugChannels();
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kSound));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(100008));
}

// Setting a table again is a fresh registration whatever happened in between: the engine
// channels' states go and channels added since go with them.
TEST_F(DebugChannels, SettingTheSameTableAgainRegistersItAfresh) {
	DebugMan.setDebugChannels(kEngineChannels);
	// If the first registration were still in place, its ids would clash and end the process. The
	// count stays at 9 global + 3 engine = 12.
	DebugMan.setDebugChannels(kEngineChannels);
	EXPECT_EQ(names().size(), 12u);
	// The next three rounds enable a channel by name, by id and all at once, as no way of enabling
	// may survive a new registration.
	DebugMan.enableDebugChannel("SOUND");
	DebugMan.setDebugChannels(kEngineChannels);
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kSound));
	DebugMan.enableDebugChannel(kScripts);
	DebugMan.setDebugChannels(kEngineChannels);
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kScripts));
	DebugMan.enableAllDebugChannels();
	DebugMan.setDebugChannels(kEngineChannels);
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kOpcodes));
	// Global channels are not part of the table, so their state from enableAllDebugChannels() is
	// kept.
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(100007));
	DebugMan.addDebugChannel(40, "EXTRA", "");
	DebugMan.setDebugChannels(kEngineChannels);
	EXPECT_EQ(find("EXTRA"), nullptr);
	DebugMan.clearEngineDebugChannels();
	DebugMan.setDebugChannels(kEngineChannels);
	EXPECT_NE(find("SOUND"), nullptr);
	EXPECT_THAT(log.warnings(), IsEmpty());

	// A table that clashed with a global name is set, and warns, each time.
	static const Common::DebugChannelDef clash[] = {{60, "MainGUI", ""}, DEBUG_CHANNEL_END};
	// Each call first brings back the global "maingui", which row 60 then replaces again with a
	// warning: two calls, two warnings. Were the first row still there, the second call would die
	// on the duplicate id 60.
	DebugMan.setDebugChannels(clash);
	DebugMan.setDebugChannels(clash);
	EXPECT_EQ(log.warnings().size(), 2u);
	EXPECT_EQ(find("maingui")->channel, 60u);
}

TEST_F(DebugChannels, ClearingKeepsOnlyTheGlobalStates) {
	DebugMan.setDebugChannels(kEngineChannels);
	DebugMan.enableDebugChannel("gaudio");
	DebugMan.enableDebugChannel("SOUND");
	// No channel has this id, yet its state must be dropped too, or a channel later registered
	// under 999 would start enabled.
	DebugMan.enableDebugChannel(999u);
	DebugMan.clearEngineDebugChannels();
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(100007));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kSound));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(999));
	EXPECT_EQ(find("SOUND"), nullptr);
	// A channel registered anew starts disabled.
	DebugMan.setDebugChannels(kEngineChannels);
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kSound));
}

TEST_F(DebugChannels, ChannelFormsGating) {
	struct Case {
		int debugLevel;
		bool channelsOnly;
		bool enabled;
		int level; // -100: the form without a level
		bool prints;
	};
	// A row prints if debugLevel is 11, or if the channel is enabled and the level, when given, is
	// not above debugLevel. So with debugLevel 1 an enabled channel prints level 1 but not 2,
	// while at 11 even level 50 on a disabled channel prints.
	const Case cases[] = {
	    {-1, false, true, -100, true},                                // no level: the channel alone decides
	    {-1, false, false, -100, false}, {-1, false, true, 0, false}, // a level above -1 never passes
	    {1, false, true, 1, true},       {1, false, true, 2, false},
	    {1, false, false, 1, false},     {11, false, false, -100, true}, // 11 lets every channel through
	    {11, false, false, 11, true},    {11, false, false, 50, true},
	    {1, true, true, 1, true}, // channels only does not touch the channel forms
	    {-1, true, true, -100, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "debugLevel " << c.debugLevel << " channelsOnly " << c.channelsOnly
		                                << " enabled " << c.enabled << " level " << c.level);
		// Drops the lines of the previous row, so the comparison at the end sees this row's output
		// alone.
		log.clear();
		g_debugLevel = c.debugLevel;
		g_debugChannelsOnly = c.channelsOnly;
		if (c.enabled)
			DebugMan.enableDebugChannel(kSound);
		else
			DebugMan.disableDebugChannel(kSound);
		if (c.level == -100) {
			debugChannel(kSound, "a%d", 1);
			debugChannelNoNewline(kSound, "b%d", 2);
		} else {
			debugChannel(c.level, kSound, "a%d", 1);
			debugChannelNoNewline(c.level, kSound, "b%d", 2);
			EXPECT_EQ(debugChannelEnabled(c.level, kSound), c.prints);
		}
		// Just debugChannel() ends its line with a newline. For a row that must not print, the
		// list stays empty.
		std::vector<std::string> expected;
		if (c.prints)
			expected = {"a1\n", "b2"};
		EXPECT_EQ(log.debugLines(), expected);
	}
}

// At level 11 the plain query says yes for a disabled channel. Passing true as second argument, or
// -1 as level to debugChannelEnabled(), asks for the stored state instead.
TEST_F(DebugChannels, ExactStateIgnoresLevelEleven) {
	g_debugLevel = 11;
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(kSound));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kSound, true));
	EXPECT_FALSE(debugChannelEnabled(-1, kSound));
	EXPECT_TRUE(debugChannelEnabled(3, kSound));
	DebugMan.enableDebugChannel(kSound);
	EXPECT_TRUE(debugChannelEnabled(-1, kSound));
	g_debugLevel = -1;
	EXPECT_TRUE(debugChannelEnabled(-1, kSound)); // the level is ignored at -1
	EXPECT_FALSE(debugChannelEnabled(0, kSound));
}

namespace {
// The watcher is a plain function and can't capture anything, so what it sees is collected here.
// The test must empty it first.
std::vector<std::pair<int, uint32>> g_channelWatched;
void watchChannel(LogMessageType::Type, int level, uint32 channel, const char *) {
	g_channelWatched.push_back({level, channel});
}
} // namespace

TEST_F(DebugChannels, WatcherGetsLevelAndChannel) {
	g_debugLevel = 5;
	DebugMan.enableDebugChannel(kSound);
	g_channelWatched.clear();
	Common::installLogWatcher(watchChannel);
	debugChannel(4, kSound, "x");
	debugChannel(kSound, "y");
	// The form without a level reaches the watcher as level 0. The casts are needed because the
	// pairs must have the vector's element type, not one holding the enum.
	EXPECT_THAT(g_channelWatched, ElementsAre(std::make_pair(4, (uint32)kSound), std::make_pair(0, (uint32)kSound)));
}

// Debug output on the audio or timer thread asks the channels while the main thread changes
// them between games.
TEST_F(DebugChannels, AnotherThreadAsksWhileTheMainThreadChangesThem) {
	std::mutex lock;
	std::condition_variable started;
	bool asking = false;
	std::atomic<bool> done(false);
	std::thread other([&] {
		// The body runs at least once, so the flag the main thread waits for is set in any case.
		// The answers are not checked, as they depend on timing; the test is that the calls
		// survive the changes.
		do {
			DebugMan.isDebugChannelEnabled(kSound);
			debugChannel(kOpcodes, "never enabled");
			DebugMan.getDebugChannels();
			std::lock_guard<std::mutex> guard(lock);
			asking = true;
			started.notify_all();
		} while (!done);
	});
	{
		// Waits for one full pass, so the changes below really overlap with the queries. The
		// predicate covers a notification sent before the wait began. The block releases the lock
		// before the loop; otherwise the other thread would hang on it and join() would never
		// return.
		std::unique_lock<std::mutex> guard(lock);
		started.wait(guard, [&] { return asking; });
	}
	for (int i = 0; i < 500; ++i) {
		DebugMan.setDebugChannels(kEngineChannels);
		DebugMan.enableDebugChannel("SOUND");
		DebugMan.clearEngineDebugChannels();
	}
	done = true;
	other.join();
	// The last round ended with a clear, so the state is certain once the thread has been joined.
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(kSound));
}
