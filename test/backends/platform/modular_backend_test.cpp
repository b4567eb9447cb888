/*
 * Tests the layered backend classes without real devices. Backend puts the modular layers over
 * stubs that record calls in public fields, so a test drives the backend and then reads what
 * reached the output. SdlSystemTest asks a POSIX system object that is never initialised, so its
 * answers come from settings and built-in knowledge. The last part counts destructor calls through
 * g_deleted to show that the system object owns its managers.
 */
#include "backends/audiocd/null/null-audiocd.h"
#include "backends/modular-backend.h"
#include "backends/null_graphics.h"
#include "backends/platform/sdl/posix/posix.h"
#include "support/log_capture.h"
#include "support/null_event_manager.h"

#include "common/config-manager.h"
#include "common/printman.h"
#include "common/savefile.h"
#include "common/text-to-speech.h"
#include "common/timer.h"
#include "graphics/surface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using testing::HasSubstr;

namespace {

// A graphics output that counts what the backend asks of it.
class CountingGraphics : public NullGraphicsManager {
public:
	Graphics::Surface *lockScreen() override {
		++locks;
		// A null surface still counts as a lock, so a fill that finds no surface must unlock all
		// the same to keep both counters equal.
		return giveSurface ? NullGraphicsManager::lockScreen() : nullptr;
	}
	void unlockScreen() override { ++unlocks; }
	bool setScaler(uint mode, int factor) override {
		lastScaler = (int)mode;
		lastFactor = factor;
		return true;
	}
	uint getDefaultScaler() const override { return 7; }
	// Stores how many purges had happened when the warp arrived: 1 means the purge came first, 0
	// would mean it came later or not at all. -1 marks a missing counter and the initial -2 a warp
	// that never came.
	void warpMouse(int, int) override { warpedAfterPurges = purges ? *purges : -1; }

	bool giveSurface = true;
	int locks = 0, unlocks = 0, lastScaler = -1, lastFactor = 0, warpedAfterPurges = -2;
	const int *purges = nullptr;
};

class CountingEvents : public TestSupport::NullEventManager {
public:
	void purgeMouseEvents() override { ++purges; }
	int purges = 0;
};

// The modular layers over the counting output, without SDL.
class Backend : public ModularMixerBackend, public ModularGraphicsBackend {
public:
	Backend() {
		// Each object is held twice: by the base class, which deletes its managers, and by a typed
		// pointer for the tests. No mixer manager is set, which the death test below relies on.
		_graphicsManager = graphics = new CountingGraphics();
		_eventManager = events = new CountingEvents();
		graphics->purges = &events->purges;
	}
	uint32 getMillis(bool) override { return 0; }
	void delayMillis(uint) override {}
	void getTimeAndDate(TimeDate &, bool) const override {}
	Common::MutexInternal *createMutex() override { return nullptr; }
	void quit() override {}
	void logMessage(LogMessageType::Type, const char *) override {}
	CountingGraphics *graphics;
	CountingEvents *events;
};

TEST(ModularBackend, ScreenFillsAlwaysUnlockAndScalersAreChosenByName) {
	Backend backend;
	backend.initSize(8, 4);
	// The rectangle reaches past the 8 pixel wide screen and must be clipped. Its right and bottom
	// edges are exclusive, so columns 2 to 7 of rows 1 and 2 are filled: (7, 2) is the last pixel
	// inside and (1, 2) lies just left of it.
	backend.fillScreen(Common::Rect(2, 1, 20, 3), 9);
	Graphics::Surface *screen = backend.lockScreen();
	EXPECT_EQ(*(const byte *)screen->getBasePtr(7, 2), 9);
	EXPECT_EQ(*(const byte *)screen->getBasePtr(1, 2), 0);
	backend.unlockScreen();
	backend.graphics->giveSurface = false;
	// The qualified calls bypass virtual dispatch and run the base class's own fills, here with a
	// null surface.
	backend.BaseBackend::fillScreen(3);
	backend.BaseBackend::fillScreen(Common::Rect(1, 1), 3);
	EXPECT_EQ(backend.graphics->unlocks, backend.graphics->locks);

	// "DEFAULT" is not in the list below; it stands for the output's getDefaultScaler(), which is
	// 7 here.
	EXPECT_TRUE(backend.setScaler("DEFAULT", 3));
	EXPECT_EQ(backend.graphics->lastScaler, 7);
	EXPECT_EQ(backend.graphics->lastFactor, 3);
	// Every name of the scaler list, in any case, gives its index in that list ("hq" too: the
	// output decides what it can use).
	const struct {
		const char *name;
		int index;
	} names[] = {{"normal", 0},   {"hq", 1},         {"Edge", 2}, {"ADVMAME", 3},   {"sai", 4},
	             {"supersai", 5}, {"supereagle", 6}, {"pm", 7},   {"dotmatrix", 8}, {"tv", 9}};
	for (const auto &n : names) {
		EXPECT_TRUE(backend.setScaler(n.name, 2)) << n.name;
		EXPECT_EQ(backend.graphics->lastScaler, n.index) << n.name;
	}
	// Reset first, so that a refused name which still reached the output would show.
	backend.graphics->lastScaler = -1;
	EXPECT_FALSE(backend.setScaler("no-such-scaler", 2));
	EXPECT_FALSE(backend.setScaler((const char *)nullptr, 2));
	EXPECT_EQ(backend.graphics->lastScaler, -1);
}

TEST(ModularBackend, OverlayAreaWarpAndPaletteGoToTheOutput) {
	Backend backend;
	int16 w = 0, h = 0;
	EXPECT_EQ(backend.getOverlayArea(&w, &h), Common::Rect(640, 480));
	EXPECT_EQ(w, 640);
	EXPECT_EQ(h, 480);
	backend.warpMouse(1, 2);
	EXPECT_EQ(backend.graphics->warpedAfterPurges, 1) << "queued motion is dropped before the warp";
	// Two colours of three bytes each fill entries 254 and 255, so the range ends exactly at the
	// end of a 256 colour palette.
	const byte colours[6] = {1, 2, 3, 4, 5, 6};
	backend.getPaletteManager()->setPalette(colours, 254, 2);
	byte back[6] = {};
	backend.getPaletteManager()->grabPalette(back, 254, 2);
	EXPECT_EQ(std::string((const char *)back, 6), std::string((const char *)colours, 6));
	EXPECT_EQ(backend.getSupportedGraphicsModes()[0].name, std::string("NONE"));
	EXPECT_EQ(backend.getSupportedGraphicsModes()[1].name, nullptr);
	EXPECT_TRUE(backend.setGraphicsMode(0));
	EXPECT_FALSE(backend.setGraphicsMode(1));
}

TEST(ModularBackendDeathTest, AMissingMixerManagerIsABrokenInvariant) {
	Backend backend;
	// The pattern is matched against the assertion text of a child process, so it needs a build
	// with assertions on and follows the member's name.
	EXPECT_DEATH(backend.getMixer(), "Assertion `_mixerManager' failed");
}

class SdlSystemTest : public testing::Test {
protected:
	// Members are built before this body runs and destroyed after the destructor's, so the
	// settings are dropped while _system exists, and no test sees those of another.
	SdlSystemTest() { Common::ConfigManager::destroy(); }
	~SdlSystemTest() override { Common::ConfigManager::destroy(); }
	TestSupport::LogCapture _log;
	OSystem_POSIX _system;
};

TEST_F(SdlSystemTest, DoubleClickTimeFeaturesAndHelp) {
	EXPECT_EQ(_system.getDoubleClickTime(), 0u);
	ConfMan.set("double_click_time", "450");
	EXPECT_EQ(_system.getDoubleClickTime(), 450u);

	EXPECT_TRUE(_system.hasFeature(OSystem::kFeatureOpenUrl));
	EXPECT_TRUE(_system.hasFeature(OSystem::kFeatureDisplayLogFile));
	EXPECT_TRUE(_system.hasFeature(OSystem::kFeatureClipboardSupport));
	EXPECT_EQ(_system.hasFeature(OSystem::kFeatureCpuSSE2), (bool)SDL_HasSSE2());
	EXPECT_FALSE(_system.hasFeature(OSystem::kFeatureFullscreen)) << "asked of the (absent) output";
	// The state is kept as a setting, written as the text "true" and read back from there.
	_system.setFeatureState(OSystem::kFeatureTouchpadMouse, true);
	EXPECT_EQ(std::string(ConfMan.get("touchpad_mouse_mode").c_str()), "true");
	EXPECT_TRUE(_system.getFeatureState(OSystem::kFeatureTouchpadMouse));

	const char *const *help = _system.getBackendHelpPages();
	ASSERT_NE(help, nullptr);
	EXPECT_STREQ(help[0], "Keyboard");
	EXPECT_STREQ(help[1], "");
	EXPECT_THAT(help[2], testing::StartsWith("## Keyboard shortcuts"));
	EXPECT_THAT(help[2], HasSubstr("Default shortcuts are shown in the table."));
	EXPECT_THAT(help[2], HasSubstr("| Ctrl+Alt+d | Opens the Vantrel debugger |"));
	EXPECT_EQ(help[3], nullptr);
}

// Makes the inherited static function public, so it can be called without building a system
// object.
class LocaleSystem : public OSystem_POSIX {
public:
	using OSystem_SDL::languageOfLocale;
};

TEST(SdlSystem, LanguageFromTheLocaleName) {
	const struct {
		const char *locale;
		const char *expected;
	} cases[] = {{"", "en_US"},
	             {"C", "en_US"},
	             {"POSIX", "en_US"},
	             {"de_DE.UTF-8", "de_DE"},
	             {"sr_RS@latin", "sr_RS"},
	             {"fr_FR", "fr_FR"},
	             {"pt_BR euro", "pt_BR"}};
	// The name is cut at the first '.', '@' or space, so "sr_RS@latin" gives "sr_RS"; "C" and
	// "POSIX" name no language and give "en_US".
	for (const auto &c : cases)
		EXPECT_EQ(std::string(LocaleSystem::languageOfLocale(c.locale).c_str()), c.expected) << c.locale;
}

} // namespace

namespace {

int g_deleted = 0;

// Adds one to g_deleted when the wrapped manager is destroyed, also through a base pointer, since
// the destructor is virtual.
template<class T>
class Counted : public T {
public:
	~Counted() override { ++g_deleted; }
};

class NoSaves : public Common::SaveFileManager {
public:
	Common::OutSaveFile *openForSaving(const Common::String &, bool) override { return nullptr; }
	Common::InSaveFile *openForLoading(const Common::String &) override { return nullptr; }
	Common::InSaveFile *openRawFile(const Common::String &) override { return nullptr; }
	bool removeSavefile(const Common::String &) override { return false; }
	Common::StringArray listSavefiles(const Common::String &) override { return Common::StringArray(); }
	void updateSavefilesList(Common::StringArray &) override {}
	bool exists(const Common::String &) override { return false; }
};

class NoTimer : public Common::TimerManager {
public:
	bool installTimerProc(TimerProc, int32, void *, const Common::String &) override { return false; }
	void removeTimerProc(TimerProc) override {}
};

class ManagedSystem : public TestSupport::TestSystem {
public:
	ManagedSystem() {
		_audiocdManager = new Counted<NullAudioCDManager>();
		_eventManager = new Counted<TestSupport::NullEventManager>();
		_timerManager = new Counted<NoTimer>();
		_savefileManager = new Counted<NoSaves>();
		_printingManager = new Counted<Common::PrintingManager>();
		_textToSpeechManager = new Counted<Common::TextToSpeechManager>();
	}
};

TEST(SystemObject, DeletesEveryManagerItHolds) {
	g_deleted = 0;
	delete new ManagedSystem();
	// One for each manager set in the constructor above; a manager that is not deleted leaves the
	// count short. A new manager there must raise this number.
	EXPECT_EQ(g_deleted, 6);
}

} // namespace
