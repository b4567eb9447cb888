// The end of a run: the backend's threads stop before the first manager goes, and every
// manager of the run goes.
#include "base/engine_manager.h"
#include "base/main.h"
#include "base/music_manager.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/searchman.h"
#include "common/translation.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "graphics/osd_message_queue.h"
#include "gui/gui-manager.h"
#include "test/backends/platform/shutdown_probe.h"
#include "test/base/startup_support.h"
#include "test/support/allocation_probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

namespace {

using testing::ElementsAre;

// Which managers there are, in the order in which the run's end destroys them.
std::vector<bool> managersPresent() {
	return {PluginManager::hasInstance(),
	        GUI::GuiManager::hasInstance(),
	        Common::ConfigManager::hasInstance(),
	        Common::DebugManager::hasInstance(),
	        Common::OSDMessageQueue::hasInstance(),
	        Common::SearchManager::hasInstance(),
	        Common::MainTranslationManager::hasInstance(),
	        MusicManager::hasInstance(),
	        Graphics::CursorManager::hasInstance(),
	        Graphics::FontManager::hasInstance(),
	        EngineManager::hasInstance()};
}

void makeEveryManager() {
	PluginManager::instance();
	GUI::GuiManager::instance();
	Common::ConfigManager::instance();
	Common::DebugManager::instance();
	Common::OSDMessageQueue::instance();
	Common::SearchManager::instance();
	Common::MainTranslationManager::instance();
	MusicManager::instance();
	Graphics::CursorManager::instance();
	Graphics::FontManager::instance();
	EngineManager::instance();
}

// Notes which managers were still there when the threads were asked to stop.
class StoppingSystem : public StartupTest::StartupSystem {
public:
	void stopThreads() override { atStop.push_back(managersPresent()); }
	std::vector<std::vector<bool>> atStop;
};

TEST(Teardown, DestroysTheManagersInItsOrder) {
	if (!TestSupport::AllocationProbe::available())
		GTEST_SKIP() << "needs the sanitizer runtime's free hook";
	StoppingSystem system;
	StartupTest::SystemScope scope(&system);
	makeEveryManager();
	// Plug-ins, GUI, configuration, debug channels, on-screen messages, search path,
	// translations, music, cursors, fonts, engines.
	const std::vector<const void *> managers = {&PluginManager::instance(),
	                                            &GUI::GuiManager::instance(),
	                                            &Common::ConfigManager::instance(),
	                                            &Common::DebugManager::instance(),
	                                            &Common::OSDMessageQueue::instance(),
	                                            &Common::SearchManager::instance(),
	                                            &Common::MainTranslationManager::instance(),
	                                            &MusicManager::instance(),
	                                            &Graphics::CursorManager::instance(),
	                                            &Graphics::FontManager::instance(),
	                                            &EngineManager::instance()};
	std::vector<int> order;
	{
		TestSupport::FreeOrder watch(managers);
		teardown();
		order = watch.order();
	}
	EXPECT_THAT(order, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
}

TEST(Teardown, StopsTheThreadsFirstThenDestroysEveryManager) {
	StoppingSystem system;
	StartupTest::SystemScope scope(&system);
	makeEveryManager();
	teardown();
	EXPECT_THAT(system.atStop, ElementsAre(std::vector<bool>(11, true)));
	EXPECT_EQ(managersPresent(), std::vector<bool>(11, false));
}

// The real system with sounds and a timer procedure that use the managers which other threads
// may reach: none of them runs once the first manager has gone.
TEST(Teardown, NoCallbackMeetsAManagerThatHasGone) {
	for (int i = 0; i < TestSupport::ShutdownProbe::kRounds && !testing::Test::HasFailure(); ++i) {
		PluginManager::instance();
		Common::OSDMessageQueue::instance();
		std::atomic<bool> late(false);
		TestSupport::ProbeCallbacks callbacks;
		callbacks.onMix = [&] {
			late = late || !PluginManager::hasInstance();
			debugChannel(Common::kDebugGlobalAudio, "mixing");
		};
		callbacks.onTimer = [&] {
			late = late || !PluginManager::hasInstance();
			Common::OSDMessageQueue::instance().addMessage(Common::U32String("tick"));
		};
		TestSupport::ShutdownProbe(i % 2 ? "dummy" : "no-such-driver", callbacks).round([](OSystem_POSIX &system) {
			teardown();
			system.destroy();
		});
		EXPECT_FALSE(late) << "round " << i;
	}
}

} // namespace
