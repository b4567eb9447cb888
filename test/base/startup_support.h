#ifndef TEST_BASE_STARTUP_SUPPORT_H
#define TEST_BASE_STARTUP_SUPPORT_H

// Helpers of the start-up tests: a child process that runs code and reports its exit status
// and output, a system object whose backend starts, and a test engine plug-in.

#include "audio/mixer.h"
#include "backends/fs/posix/posix-fs-factory.h"
#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/text-to-speech.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "support/log_capture.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace StartupTest {

struct ChildResult {
	int status;      // exit status, or -1 when the child did not exit normally
	std::string out; // standard output and error, interleaved
};

// Runs the code in a forked child with its output captured; the child ends with status 0
// when the code returns. After each read, watch sees the output so far and may act on the
// child (send it input, or a signal through its process id).
// With idleMillis of 0 or more, watch is also called when the child has written nothing for that
// long, so a watcher can act on things other than the output.
inline ChildResult runInChildWatched(const std::function<void()> &code,
                                     const std::function<void(const std::string &, pid_t)> &watch,
                                     int idleMillis = -1) {
	fflush(nullptr);
	int fds[2];
	if (pipe(fds) != 0)
		return {-1, "pipe failed"};
	pid_t pid = fork();
	if (pid == 0) {
		close(fds[0]);
		dup2(fds[1], STDOUT_FILENO);
		dup2(fds[1], STDERR_FILENO);
		code();
		fflush(nullptr);
		_exit(0);
	}
	close(fds[1]);
	std::string out;
	char buf[4096];
	ssize_t n;
	for (;;) {
		if (idleMillis >= 0) {
			pollfd ready = {fds[0], POLLIN, 0};
			const int r = poll(&ready, 1, idleMillis);
			if (r < 0 && errno == EINTR)
				continue;
			if (r == 0) {
				watch(out, pid);
				continue;
			}
		}
		if ((n = read(fds[0], buf, sizeof(buf))) <= 0)
			break;
		out.append(buf, n);
		watch(out, pid);
	}
	close(fds[0]);
	int wstatus = 0;
	waitpid(pid, &wstatus, 0);
	return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, out};
}

// Runs the code in a child with its output captured; with a marker, the child gets the signal
// once its output holds it (as a user closing the program would send it).
inline ChildResult runInChildSignalledAt(const std::function<void()> &code, const std::string &marker, int sig) {
	bool sent = false;
	return runInChildWatched(code, [&](const std::string &out, pid_t pid) {
		if (!sent && !marker.empty() && out.find(marker) != std::string::npos) {
			kill(pid, sig);
			sent = true;
		}
	});
}

// Replaces the process with the program at path, given its whole argument list and
// environment; exit status 96 when that fails.
[[noreturn]] inline void execProgram(const char *path, std::vector<std::string> argv, std::vector<std::string> env) {
	std::vector<char *> cargv, cenv;
	for (std::string &a : argv)
		cargv.push_back(&a[0]);
	cargv.push_back(nullptr);
	for (std::string &e : env)
		cenv.push_back(&e[0]);
	cenv.push_back(nullptr);
	execve(path, cargv.data(), cenv.data());
	_exit(96);
}

inline ChildResult runInChild(const std::function<void()> &code) {
	return runInChildSignalledAt(code, std::string(), 0);
}

// Remembers what the event manager was asked.
class RecordingEventManager : public Common::EventManager {
public:
	bool pollEvent(Common::Event &) override { return false; }
	void pushEvent(const Common::Event &event) override { pushed.push_back(event.type); }
	void purgeMouseEvents() override { ++purges; }
	void purgeKeyboardEvents() override { ++purges; }
	Common::Point getMousePos() const override { return Common::Point(); }
	int getButtonState() const override { return 0; }
	int getModifierState() const override { return 0; }
	int shouldQuit() const override { return quit; }
	int shouldReturnToLauncher() const override { return returnToLauncher; }
	void resetReturnToLauncher() override { returnToLauncher = 0; }
	void resetQuit() override { quit = 0; }
	Common::Keymapper *getKeymapper() override { return keymapper; }
	Common::Keymap *getGlobalKeymap() override { return nullptr; }

	Common::Keymapper *keymapper = nullptr; // none unless the test gives one
	std::vector<int> pushed;
	int purges = 0;
	int quit = 0;
	int returnToLauncher = 0;
};

// A test system whose backend starts: an event manager, and a screen-change id the test sets.
class StartupSystem : public TestSupport::TestSystem {
public:
	StartupSystem() {
		_eventManager = new RecordingEventManager();
		_fsFactory = new POSIXFilesystemFactory();
	}
	~StartupSystem() override { delete mixer; }
	Common::Path getDefaultConfigFileName() override { return Common::Path(configFile.c_str()); }
	Audio::Mixer *getMixer() override { return mixer; }
	void initBackend() override {
		_isInitialized = true;
		++initCount;
	}
	int getScreenChangeID() const override { return screenChangeId; }
	bool hasFeature(Feature f) override { return f == kFeatureNoQuit ? noQuit : false; }
	void setWindowCaption(const Common::U32String &caption) override { lastCaption = caption.encode().c_str(); }
	void engineInit() override { events.push_back("engineInit"); }
	// Stands for an autorun file: arguments given when the command line has no command.
	void updateStartSettings(const Common::String &, Common::String &command, Common::StringMap &,
	                         Common::StringArray &additionalArgs) override {
		if (!command.empty())
			return;
		for (const std::string &a : startArgs)
			additionalArgs.push_back(a.c_str());
	}
	std::vector<std::string> startArgs;
	Common::KeymapArray getGlobalKeymaps() override {
		Common::KeymapArray keymaps;
		if (withGlobalKeymap)
			keymaps.push_back(new Common::Keymap(Common::Keymap::kKeymapTypeGlobal, "test-global", "Test"));
		return keymaps;
	}
	bool withGlobalKeymap = false;
	void engineDone() override { events.push_back("engineDone"); }
	// A text-to-speech manager, which the system object then owns.
	Common::TextToSpeechManager &installSpeech() {
		_textToSpeechManager = new Common::TextToSpeechManager();
		return *_textToSpeechManager;
	}
	RecordingEventManager &eventManager() { return *static_cast<RecordingEventManager *>(_eventManager); }

	std::string configFile = "/nonexistent/vantrel.ini";
	Audio::Mixer *mixer = nullptr; // owned; none unless the test makes one
	int screenChangeId = 0;
	int initCount = 0;
	bool noQuit = false;
	std::string lastCaption;
	std::vector<std::string> events;
};

// Installs a system object as g_system for a scope.
class SystemScope {
public:
	explicit SystemScope(OSystem *system) : _previous(g_system) { g_system = system; }
	~SystemScope() { g_system = _previous; }

private:
	OSystem *_previous;
};

inline std::vector<std::string> warningsOf(const TestSupport::TestSystem &system) {
	return TestSupport::warningTexts(system);
}

// What the test engine did, and what it is told to do.
struct TestEngineScript {
	Common::Error result = Common::kNoError;
	std::vector<std::pair<std::string, int>> chain; // targets pushed while running
	std::vector<std::string> runs;                  // "target:save_slot key=value..." of each run
	std::vector<std::string> probe;                 // keys whose values each run reports
	bool withGameKeymap = false;
	int deletes = 0;
	bool returnToLauncher = false;
	bool listsNoSaves = false;       // the meta engine says it cannot list saves
	std::function<void()> duringRun; // runs inside the engine's run
};

inline TestEngineScript &engineScript() {
	static TestEngineScript script;
	return script;
}

class TestEngine : public Engine {
public:
	explicit TestEngine(OSystem *syst) : Engine(syst) {}
	Common::Error run() override {
		TestEngineScript &script = engineScript();
		std::string run = std::string(_targetName.c_str()) + ":" + ConfMan.get("save_slot").c_str();
		Common::Keymapper *keymapper = g_system->getEventManager()->getKeymapper();
		if (keymapper)
			run += keymapper->getKeymap("test-game") ? " game-keymap" : " no-game-keymap";
		for (const std::string &key : script.probe)
			run += " " + key + "=" + ConfMan.get(key.c_str()).c_str();
		script.runs.push_back(run);
		if (script.duringRun)
			script.duringRun();
		for (const auto &game : script.chain)
			ChainedGamesMan.push(game.first.c_str(), game.second);
		script.chain.clear();
		return script.result;
	}
	bool hasFeature(EngineFeature f) const override {
		return f == kSupportsReturnToLauncher && engineScript().returnToLauncher;
	}
};

const PlainGameDescriptor kTestGames[] = {{"testgame", "Test Game"}, {"othergame", "Other Game"}, {nullptr, nullptr}};

class TestMetaEngineDetection : public MetaEngineDetection {
public:
	const char *getName() const override { return "testengine"; }
	const char *getEngineName() const override { return "Test engine"; }
	const char *getOriginalCopyright() const override { return "Test"; }
	PlainGameList getSupportedGames() const override { return PlainGameList(kTestGames, 2); }
	PlainGameDescriptor findGame(const char *gameId) const override { return findGameID(gameId, kTestGames); }
	Common::Error identifyGame(DetectedGame &game, const void **descriptor) override {
		*descriptor = nullptr;
		PlainGameDescriptor pgd = findGame(ConfMan.get("gameid").c_str());
		if (!pgd.gameId)
			return Common::kNoGameDataFoundError;
		game = DetectedGame(getName(), pgd);
		return Common::kNoError;
	}
	DetectedGames detectGames(const Common::FSList &, uint32, bool) override { return DetectedGames(); }
	uint getMD5Bytes() const override { return 5000; }
};

class TestMetaEngine : public MetaEngine {
public:
	const char *getName() const override { return "testengine"; }
	Common::Error createInstance(OSystem *syst, Engine **engine, const DetectedGame &, const void *) override {
		*engine = new TestEngine(syst);
		return Common::kNoError;
	}
	Common::KeymapArray initKeymaps(const char *) const override {
		Common::KeymapArray keymaps;
		if (engineScript().withGameKeymap)
			keymaps.push_back(new Common::Keymap(Common::Keymap::kKeymapTypeGame, "test-game", "Test"));
		return keymaps;
	}
	bool hasFeature(MetaEngineFeature f) const override {
		return !(f == kMetaFeatureListSaves && engineScript().listsNoSaves) && MetaEngine::hasFeature(f);
	}
	void deleteInstance(Engine *engine, const DetectedGame &game, const void *descriptor) override {
		++engineScript().deletes;
		MetaEngine::deleteInstance(engine, game, descriptor);
	}
};

class TestPluginProvider : public PluginProvider {
public:
	PluginList getPlugins() override {
		PluginList plugins;
		plugins.push_back(new StaticPlugin(new TestMetaEngine(), PLUGIN_TYPE_ENGINE));
		plugins.push_back(new StaticPlugin(new TestMetaEngineDetection(), PLUGIN_TYPE_ENGINE_DETECTION));
		return plugins;
	}
};

// A fresh plug-in manager with the program's plug-ins and the test engine.
// A save of the adventure engine's format: header, description, an information section.
inline std::string quarnSave(const std::string &description) {
	std::string bytes = std::string("VNTR") + std::string(4, '\0') + std::string("\x7C\0\0\0", 4);
	std::string desc = description;
	desc.resize(32, '\0');
	bytes += desc;
	const std::string info("INFO\0\0\0\x02\0\0\0\x1A\0\0\0\0\0\0\0\xB4\x09\x03\x07\xE8\x0E\x05", 26);
	return bytes + info + "state";
}

inline void loadPluginsWithTestEngine() {
	PluginManager::destroy();
	PluginMan.addPluginProvider(new TestPluginProvider());
	PluginMan.loadAllPlugins();
}

} // namespace StartupTest

#endif
