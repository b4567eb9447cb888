/*
 * Runs the real POSIX system object through start-up, use and shutdown in a temporary home folder,
 * and checks which managers exist at each step and in what order they go. The wrappers and hooks
 * append lines to the shared g_events, so that a test compares one list with the order it expects.
 * A test's path is start(), initBackend(), then destroy(). The audio tests choose an SDL driver
 * through the environment before start(), then check whether the device or the timer pulls the
 * mixer.
 */
#include "backends/audiocd/null/null-audiocd.h"
#include "backends/events/default/default-events.h"
#include "backends/events/sdl/sdl-events.h"
#include "backends/fs/posix/posix-fs-factory.h"
#include "backends/fs/temp_tree.h"
#include "backends/mixer/null/null-mixer.h"
#include "backends/mixer/sdl/sdl-mixer.h"
#include "backends/null_graphics.h"
#include "backends/platform/sdl/posix/posix.h"
#include "backends/platform/sdl/sdl-window.h"
#include "backends/platform/test_home.h"
#include "backends/rerun_self.h"
#include "backends/saves/posix/posix-saves.h"
#include "backends/timer/sdl/sdl-timer.h"
#include "backends/watched_stream.h"
#include "support/outside_tool.h"

#include "common/config-manager.h"
#include "common/events.h"
#include "common/printman.h"
#include "common/savefile.h"
#include "common/timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Global because the destructors that write to it have no link to the fixture. The fixture's
// constructor empties it, so one test's entries don't reach the next.
std::vector<std::string> g_events;

// A manager of type T that notes its destruction.
template<class T>
class Noted : public T {
public:
	template<class... Args>
	explicit Noted(const char *name, Args &&...args) : T(std::forward<Args>(args)...), _name(name) {}
	// This body runs before T's own destructor, so the line marks the start of a manager's
	// teardown, not its end.
	~Noted() override { g_events.push_back(std::string("delete ") + _name); }

private:
	// Only the pointer is kept, so the text must outlive the manager; the callers here pass string
	// literals.
	const char *_name;
};

// Notes when the log writer deletes the file's stream, which it does after its closing line.
class NotedLogStream : public Common::WriteStream {
public:
	// Takes ownership of the file stream and deletes it in the destructor.
	explicit NotedLogStream(Common::WriteStream *file) : _file(file) {}
	~NotedLogStream() override {
		delete _file;
		g_events.push_back("delete log file");
	}
	uint32 write(const void *data, uint32 size) override { return _file->write(data, size); }
	bool flush() override { return _file->flush(); }
	int64 pos() const override { return _file->pos(); }

private:
	Common::WriteStream *_file;
};

// The last thing the system object deletes; by then SDL must have been stopped.
class NotedFactory : public POSIXFilesystemFactory {
public:
	~NotedFactory() override {
		// SDL_WasInit() gives zero for a subsystem that is not running. The two texts differ, so
		// the expected list checks SDL's state together with the order.
		g_events.push_back(SDL_WasInit(SDL_INIT_VIDEO) ? "delete file-system factory, SDL running"
		                                               : "delete file-system factory after SDL_Quit");
	}
};

// The real system object, which notes what exists when its hooks run.
class ProbeSystem : public OSystem_POSIX {
public:
	void init() override {
		// The base method runs first, so the note describes what init() leaves behind, not what it
		// started with.
		OSystem_POSIX::init();
		g_events.push_back(std::string("init: factory ") + (_fsFactory ? "yes" : "no") + ", window " +
		                   (_window ? "yes" : "no") + ", SDL video " + (SDL_WasInit(SDL_INIT_VIDEO) ? "yes" : "no"));
	}
	// Installs noted managers where the system object would make its own.
	void installNotedManagers() {
		// Call this between init() and initBackend(): init() has already made a factory and a
		// window, and both are deleted here before their pointers are replaced, or they would
		// leak.
		delete _fsFactory;
		_fsFactory = new NotedFactory();
		_savefileManager = new Noted<POSIXSaveFileManager>("save-file manager");
		_graphicsManager = new Noted<NullGraphicsManager>("graphics manager");
		delete _window;
		_window = new Noted<SdlWindow>("window");
		_eventSource = new Noted<SdlEventSource>("event source");
		// The event manager is built with the event source, so the source has to be made first;
		// destroy() is expected to delete them the other way round.
		_eventManager = new Noted<DefaultEventManager>("event manager", _eventSource);
		Noted<SdlMixerManager> *mixer = new Noted<SdlMixerManager>("mixer manager");
		mixer->init();
		_mixerManager = mixer;
		_timerManager = new Noted<SdlTimerManager>("timer manager");
	}
	// Lists the managers whose pointers are set, in this fixed order. The text says what exists at
	// that moment, not in which order it was made.
	Common::String present() const {
		Common::String s;
		s += _eventSource ? " source" : "";
		s += _eventManager ? " events" : "";
		s += _graphicsManager ? " graphics" : "";
		s += _savefileManager ? " saves" : "";
		s += _mixerManager ? " mixer" : "";
		s += _timerManager ? " timer" : "";
		s += _audiocdManager ? " cd" : "";
		s += _printingManager ? " printing" : "";
		return s;
	}
	MixerManager *mixerManager() { return _mixerManager; }
	// Before the first graphics set-up there is no SDL window; the first test stops there, so
	// SDL_GetRenderer() is not asked about a null window.
	bool hasRenderer() const { return _window->getSDLWindow() && SDL_GetRenderer(_window->getSDLWindow()); }
	// The main routine's first graphics set-up, in short.
	void firstGraphicsSetup() {
		beginGFXTransaction();
		initSize(320, 200);
		endGFXTransaction();
	}

protected:
	Common::WriteStream *createLogFile() override {
		// Noted before the file is made, so the entry appears even when no log can be opened.
		g_events.push_back(std::string("log file; present:") + present().c_str());
		Common::WriteStream *file = OSystem_POSIX::createLogFile();
		// A null file is passed on as null. Wrapped, it would look like a usable log and crash at
		// the first write.
		return file ? new NotedLogStream(file) : nullptr;
	}
	AudioCDManager *createAudioCDManager() override {
		// Runs inside initBackend(). The first test expects all managers except the audio-CD and
		// printing ones to exist by now.
		g_events.push_back(std::string("audio CD; present:") + present().c_str());
		return new Noted<NullAudioCDManager>("audio-CD manager");
	}
};

class SystemLifecycleTest : public testing::Test {
protected:
	// destroy() sets g_system to null, so the earlier value is kept here and put back by the
	// destructor.
	SystemLifecycleTest() : _home(_tree, "disk"), _previous(g_system) {
		// Drops the settings held by the singleton, so that this test starts without those an
		// earlier one made.
		Common::ConfigManager::destroy();
		g_events.clear();
	}
	~SystemLifecycleTest() override {
		g_system = _previous;
		Common::ConfigManager::destroy();
	}

	// As the program's entry does.
	ProbeSystem *start() {
		ProbeSystem *system = new ProbeSystem();
		// Set before init(), because common code reaches the system through g_system. The tests
		// finish the object with destroy() and don't use the pointer after that.
		g_system = system;
		system->init();
		return system;
	}

	// Must stay declared before _home, whose constructor makes folders in it; members are built in
	// this order and destroyed in reverse.
	TestSupport::TempTree _tree;
	TestSupport::TestHome _home;
	OSystem *_previous;
};

TEST_F(SystemLifecycleTest, InitAndInitBackendMakeTheManagersInOrder) {
	ProbeSystem *system = start();
	system->initBackend();
	EXPECT_TRUE(system->isBackendInitialized());
	EXPECT_NE(dynamic_cast<POSIXSaveFileManager *>(system->getSavefileManager()), nullptr);
	EXPECT_NE(dynamic_cast<SdlMixerManager *>(system->mixerManager()), nullptr);
	EXPECT_NE(system->getMixer(), nullptr);
	EXPECT_NE(system->getTimerManager(), nullptr);
	EXPECT_NE(system->getEventManager(), nullptr);
	ASSERT_NE(system->getPrintingManager(), nullptr);
	EXPECT_EQ(std::string(system->getPrintingManager()->jobName().c_str()), "Vantrel");
	EXPECT_EQ(system->getPrintingManager()->copies(), 1);
	EXPECT_EQ(std::string(ConfMan.get("iconspath").c_str()), _tree.path("home/.cache/vantrel/icons"));
	EXPECT_EQ(std::string(ConfMan.get("dlcspath").c_str()), _tree.path("home/.cache/vantrel/dlcs"));
	EXPECT_FALSE(ConfMan.hasKey("iconspath")) << "only the default is set";
	system->destroy();
	EXPECT_EQ(g_system, nullptr);
	// Only the log stream and the audio-CD manager are wrapped here, since installNotedManagers()
	// is not called; the other managers go without leaving a line.
	EXPECT_THAT(g_events, ElementsAre("init: factory yes, window yes, SDL video yes", "log file; present: saves",
	                                  "audio CD; present: source events graphics saves mixer timer",
	                                  "delete audio-CD manager", "delete log file"));
}

TEST_F(SystemLifecycleTest, DestroyTearsDownInOrderAndDeletesEveryManager) {
	ProbeSystem *system = start();
	system->installNotedManagers();
	system->initBackend();
	// Drops the start-up entries, so the list below holds the teardown alone.
	g_events.clear();
	system->destroy();
	EXPECT_THAT(g_events, ElementsAre("delete save-file manager", "delete graphics manager", "delete window",
	                                  "delete event manager", "delete event source", "delete audio-CD manager",
	                                  "delete mixer manager", "delete timer manager", "delete log file",
	                                  "delete file-system factory after SDL_Quit"));
	// With a mask of 0, SDL_WasInit() returns the flags of all running subsystems, so 0 means that
	// none is left.
	EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST_F(SystemLifecycleTest, AMissingAudioDriverInstallsTheNullMixerAndTheTimerDrivesIt) {
	// Replaces the "disk" driver set by the fixture. It must come before start(), and _home
	// restores the variable when the test ends.
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
	ProbeSystem *system = start();
	system->initBackend();
	ASSERT_TRUE(system->mixerManager()->isNullDevice());
	ASSERT_NE(system->getMixer(), nullptr);
	EXPECT_EQ(system->getMixer()->getOutputRate(), 22050u);
	// Nothing pulls the mixer but the timer, and a sound still plays to its end: 0.1 s at 22050 Hz.
	TestSupport::WatchedStream *sound =
	    new TestSupport::WatchedStream(std::vector<int16_t>(4410, 100), 22050, true, 4410);
	Audio::SoundHandle handle;
	// The 4410 samples are stereo, so they make 2205 frames, and 2205 / 22050 is 0.1 s. With
	// DisposeAfterUse::NO the test still owns the stream and can ask it how far it was read.
	system->getMixer()->playStream(Audio::Mixer::kPlainSoundType, &handle, sound, -1, Audio::Mixer::kMaxChannelVolume,
	                               0, DisposeAfterUse::NO, false, false);
	EXPECT_TRUE(sound->waitUntilReached());
	system->getMixer()->stopHandle(handle);
	system->destroy();
	// Deleted only after destroy(), when no mixer is left that could read from it.
	delete sound;
}

// The device's thread reads SDL's hints as it starts, which the renderer's making changes: the
// device opens only once the first graphics set-up has made the window and its renderer.
TEST_F(SystemLifecycleTest, TheAudioDeviceOpensAfterTheFirstGraphicsSetUpAtTheRateAskedFor) {
	TestSupport::TempFile file("", ".raw");
	// SDL's disk driver writes the sound to the file named by SDL_DISKAUDIOFILE, so a real device
	// opens without any sound hardware.
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", file.path().c_str(), 1);
	ProbeSystem *system = start();
	system->initBackend();
	ASSERT_NE(system->getMixer(), nullptr);
	EXPECT_FALSE(system->mixerManager()->isNullDevice());
	EXPECT_EQ(system->getMixer()->getOutputRate(), 44100u) << "known before the device opens";
	EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED) << "no device before the window";
	EXPECT_FALSE(system->hasRenderer());
	system->firstGraphicsSetup();
	EXPECT_TRUE(system->hasRenderer());
	EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
	system->destroy();
	setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A device that cannot be opened once the mixer exists: the mixer that its users hold plays
// on, at its rate, pulled by the timer.
TEST_F(SystemLifecycleTest, ADeviceThatFailsToOpenLeavesTheMixerToTheTimer) {
	// The driver itself exists, so initBackend() succeeds and the failure comes only when the
	// device opens and its file can't be created in the missing folder.
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", _tree.path("no/such/folder/out.raw").c_str(), 1);
	ProbeSystem *system = start();
	system->initBackend();
	Audio::Mixer *mixer = system->getMixer();
	ASSERT_NE(mixer, nullptr);
	system->firstGraphicsSetup();
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	ASSERT_TRUE(system->mixerManager()->isNullDevice());
	// Must be the same object: code that took the pointer before the failure goes on using it. Its
	// rate stays 44100 too, unlike the 22050 of the mixer made when the driver is missing from the
	// start.
	EXPECT_EQ(system->getMixer(), mixer);
	EXPECT_EQ(mixer->getOutputRate(), 44100u);
	// 0.1 s at 44100 Hz.
	TestSupport::WatchedStream *sound =
	    new TestSupport::WatchedStream(std::vector<int16_t>(8820, 100), 44100, true, 8820);
	Audio::SoundHandle handle;
	// Here 8820 stereo samples make 4410 frames, and 4410 / 44100 is 0.1 s.
	mixer->playStream(Audio::Mixer::kPlainSoundType, &handle, sound, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                  DisposeAfterUse::NO, false, false);
	EXPECT_TRUE(sound->waitUntilReached());
	mixer->stopHandle(handle);
	system->destroy();
	delete sound;
	EXPECT_THAT(_tree.read("home/.cache/vantrel/logs/vantrel.log"),
	            HasSubstr("WARNING: Could not open audio device: "));
}

TEST_F(SystemLifecycleTest, LogFileHoldsBannerStampedLinesAndClosingLineUnderAFakeClock) {
	// The parent starts this same test again behind faketime and returns; the child finds the
	// marker variable set and runs the body below. A failing child is reported by
	// rerunCurrentTest().
	if (!TestSupport::inRerun("VANTREL_FAKETIME")) {
		if (!TestSupport::requireTool("faketime"))
			GTEST_SKIP() << "faketime is not installed";
		// The wall clock is fixed; SDL's tick counter keeps running.
		TestSupport::rerunCurrentTest("env TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 "
		                              "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 "
		                              "faketime -f '2021-01-02 03:04:05'",
		                              "VANTREL_FAKETIME");
		return;
	}
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	ProbeSystem *system = start();
	system->initBackend();
	warning("from the game");
	debug("two\nlines");
	// Taken while the system exists, since it can't be asked after destroy().
	const Common::Path logPath = system->getLogFilePath();
	EXPECT_EQ(std::string(logPath.toString().c_str()), _tree.path("home/.cache/vantrel/logs/vantrel.log"));
	system->destroy();

	std::ifstream in(_tree.path("home/.cache/vantrel/logs/vantrel.log"));
	std::vector<std::string> lines;
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	// Seven lines are the least there can be: banner, features, opening line, the warning, "two",
	// "lines" and the closing line. The assertion also protects the indexing below.
	ASSERT_GE(lines.size(), 7u);
	const std::string s = "[2021-01-02 03:04:05] ";
	EXPECT_THAT(lines[0], testing::StartsWith(s + "Vantrel "));
	EXPECT_EQ(lines[1], s + "RGB SDL2 OpenGL (with shaders) ");
	EXPECT_EQ(lines[2], s + "--- Log opened.");
	EXPECT_THAT(lines, testing::Contains(s + "WARNING: from the game!"));
	EXPECT_THAT(lines, testing::Contains(s + "two"));
	EXPECT_THAT(lines, testing::Contains(s + "lines"));
	EXPECT_EQ(lines.back(), s + "--- Log closed successfully.");
	for (const std::string &line : lines)
		EXPECT_EQ(line.compare(0, s.size(), s), 0) << line;
}

TEST_F(SystemLifecycleTest, TheLogfileSettingPlacesTheLogAndAnUnwritableOneMeansNoLog) {
	ConfMan.set("logfile", _tree.path("mine.log").c_str());
	ProbeSystem *system = start();
	system->initBackend();
	EXPECT_EQ(std::string(system->getLogFilePath().toString().c_str()), _tree.path("mine.log"));
	system->destroy();
	EXPECT_THAT(_tree.read("mine.log"), HasSubstr("--- Log closed successfully."));

	ConfMan.set("logfile", _tree.path("no/such/folder/x.log").c_str());
	// A second system object in the same process: start() has to work again after the first one
	// was destroyed.
	system = start();
	system->initBackend();
	// An empty path stands for "no log". The backend still starts, and displayLogFile() has
	// nothing to show and returns false.
	EXPECT_TRUE(system->getLogFilePath().empty());
	EXPECT_FALSE(system->displayLogFile());
	system->destroy();
}

// Runs on SDL's timer thread; error() ends the whole process from there.
void failOnTheTimerThread(void *) {
	error("Timer procedure failed");
}

using SystemLifecycleDeathTest = SystemLifecycleTest;

// Each block runs in a child process, so its environment and its exit don't touch this one.
// exit(2) is reached only if the fatal error did not happen, which the expected status 1 tells
// apart. In the second block the interval of 1000 microseconds is 1 ms, and the long delay merely
// keeps the main thread waiting for it.
TEST_F(SystemLifecycleDeathTest, FatalErrorsEndTheProcessWithStatusOneAndTheirMessage) {
	EXPECT_EXIT(
	    {
		    // The program's entry starts SDL's video before it reads anything.
		    setenv("SDL_VIDEODRIVER", "no-such-video", 1);
		    start();
		    exit(2);
	    },
	    testing::ExitedWithCode(1), "Could not initialize SDL: no-such-video not available!");
	// Raised under the timer's lock on SDL's timer thread: no teardown may wait for that lock.
	EXPECT_EXIT(
	    {
		    ProbeSystem *system = start();
		    system->initBackend();
		    system->getTimerManager()->installTimerProc(failOnTheTimerThread, 1000, nullptr, "fail");
		    SDL_Delay(60000);
		    exit(2);
	    },
	    testing::ExitedWithCode(1), "Timer procedure failed!");
}

} // namespace
