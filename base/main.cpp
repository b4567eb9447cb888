#include "base/main.h"

#include "audio/mididrv.h"
#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"
#include "backends/platform/sdl/sdl.h"
#include "base/commandLine.h"
#include "base/engine_manager.h"
#include "base/music_manager.h"
#include "base/plugins.h"
#include "base/scaler_manager.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/system.h"
#include "common/text-to-speech.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"
#include "common/translation.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "graphics/cursorman.h"
#include "graphics/fontman.h"
#include "graphics/osd_message_queue.h"
#include "graphics/scalerplugin.h"
#include "gui/about.h"
#include "gui/dump-all-dialogs.h"
#include "gui/gui-manager.h"
#include "gui/launcher.h"
#include "gui/message.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Without a target the launcher picks one; it leaves the chosen one as the active domain, none
// for quitting. Without a window nothing can be picked: after a failed game, whose error has
// said why it could not run, the program just ends.
void launcherDialog(bool afterFailure = false) {
	GUI::GuiManager::setLaunched(true);
	do {
		if (Common::ConfigManager::Domain *transient = ConfMan.getDomain(Common::ConfigManager::kTransientDomain))
			transient->clear();
		if (!GUI::GuiManager::windowAvailable()) {
			if (!afterFailure) {
				printf("No game was given and the launcher needs a window: start a game with %s TARGET\n",
				       Base::programName());
				fflush(stdout);
			}
			return;
		}
		GUI::LauncherChooser chooser;
		chooser.selectLauncher();
		chooser.runModal();
	} while (g_system->hasFeature(OSystem::kFeatureNoQuit) && ConfMan.getActiveDomainName().empty() &&
	         !g_system->getEventManager()->shouldQuit());
}

void saveLastLaunchedTarget(const Common::String &target) {
	if (ConfMan.hasGameDomain(target)) {
		ConfMan.set(Settings::kLastselectedgame, target, Common::ConfigManager::kApplicationDomain);
		ConfMan.flushToDisk();
	}
}

// The first free name of "file.bak", "file.bak-1", ... beside the file.
Common::Path uniqueBackupName(const Common::Path &file) {
	Common::String base = file.toString('/') + ".bak";
	Common::String name = base;
	for (int i = 1; Common::FSNode(Common::Path(name)).exists(); ++i)
		name = Common::String::format("%s-%d", base.c_str(), i);
	return Common::Path(name);
}

bool copyFile(const Common::Path &from, const Common::Path &to) {
	Common::File in;
	if (!in.open(Common::FSNode(from)))
		return false;
	Common::DumpFile out;
	if (!out.open(to, false))
		return false;
	byte buf[4096];
	while (!in.eos() && !in.err()) {
		uint32 n = in.read(buf, sizeof(buf));
		if (n && out.write(buf, n) != n)
			return false;
		if (!n)
			break;
	}
	out.finalize();
	return !in.err() && !out.err();
}

// The question about a configuration file that could not be read. A console answers it
// where one can be read; a run without one keeps the file and ends.
bool askOverwriteBadConfig() {
	const Common::String question = Common::String(_("Bad config file format. overwrite?").encode());
	if (!isatty(STDIN_FILENO)) {
		printf("%s %s\n", question.c_str(), "No console to answer on: the file is left unchanged.");
		fflush(stdout);
		return false;
	}
	printf("%s [%s/%s] ", question.c_str(), _("Yes").encode().c_str(), _("Cancel").encode().c_str());
	fflush(stdout);
	char answer[64];
	if (!fgets(answer, sizeof(answer), stdin))
		return false;
	return answer[0] == 'y' || answer[0] == 'Y';
}

// The bad configuration file: "Yes" saves a backup first and lets the next flush rewrite the
// file; "Cancel" ends the program with status 1.
bool handleBadConfig() {
	if (!askOverwriteBadConfig())
		return false;
	const Common::Path file = ConfMan.getConfigFileName();
	const Common::Path backup = uniqueBackupName(file);
	if (!copyFile(file, backup)) {
		warning("Could not save a backup of the configuration file '%s'", file.toString('/').c_str());
		return false;
	}
	printf("The old configuration file was saved as '%s'\n", backup.toString('/').c_str());
	fflush(stdout);
	ConfMan.allowOverwrite();
	ConfMan.flushToDisk();
	return true;
}

void enableDebugChannels(const Common::String &debugFlags, bool warnUnknown) {
	Common::StringTokenizer tokenizer(debugFlags, " ,");
	while (!tokenizer.empty()) {
		Common::String token = tokenizer.nextToken();
		if (token.equalsIgnoreCase("all"))
			DebugMan.enableAllDebugChannels();
		else if (!DebugMan.enableDebugChannel(token) && warnUnknown)
			warning("Engine does not support debug level '%s'", token.c_str());
	}
}

// The command line; arguments that the system adds (an autorun file) are parsed in a second
// pass, which never overwrites a key or the command of the real command line.
Common::String parseArguments(OSystem &system, int argc, const char *const *argv, Common::StringMap &settings) {
	Common::String command = Base::parseCommandLine(settings, argc, argv);

	Common::String executable;
	if (argc > 0 && argv && argv[0]) {
		const char *name = strrchr(argv[0], '/');
		if (!name)
			name = strrchr(argv[0], '\\');
		executable = name ? name + 1 : argv[0];
	}

	Common::StringArray additionalArgs;
	system.updateStartSettings(executable, command, settings, additionalArgs);

	if (!additionalArgs.empty()) {
		additionalArgs.insert_at(0, executable);
		Common::Array<const char *> args;
		for (uint i = 0; i < additionalArgs.size(); ++i)
			args.push_back(additionalArgs[i].c_str());
		Common::StringMap moreSettings;
		Common::String moreCommand = Base::parseCommandLine(moreSettings, (int)args.size(), args.data());
		if (command.empty())
			command = moreCommand;
		for (Common::StringMap::const_iterator it = moreSettings.begin(); it != moreSettings.end(); ++it) {
			if (!settings.contains(it->_key))
				settings[it->_key] = it->_value;
		}
	}
	return command;
}

// False when an existing configuration file cannot be read.
bool loadConfiguration(Common::StringMap &settings) {
	Common::Path initialConfig;
	if (settings.contains("initial-cfg"))
		initialConfig = Common::Path::fromConfig(settings["initial-cfg"]);

	bool readable;
	if (settings.contains(Settings::kConfig))
		readable = ConfMan.loadConfigFile(Common::Path::fromConfig(settings[Settings::kConfig]), initialConfig);
	else
		readable = ConfMan.loadDefaultConfigFile(initialConfig);

	ConfMan.set(Settings::kVersioninfo, Base::versionString(), Common::ConfigManager::kApplicationDomain);
	ConfMan.removeKey(Settings::kDumperForceResize, Common::ConfigManager::kApplicationDomain);
	return readable;
}

// The debug level and channels of the command line, else of the configuration. Returns the
// debug flags, which each game's own channels are enabled from too.
Common::String setUpDebugging(Common::StringMap &settings) {
	if (settings.contains(Settings::kDebuglevel)) {
		g_debugLevel = (int)strtol(settings[Settings::kDebuglevel].c_str(), nullptr, 10);
		printf("Debuglevel (from command line): %d\n", g_debugLevel);
		fflush(stdout);
		settings.erase(Settings::kDebuglevel);
	} else if (ConfMan.hasKey(Settings::kDebuglevel)) {
		g_debugLevel = ConfMan.getInt(Settings::kDebuglevel);
	}

	Common::String debugFlags;
	if (settings.contains(Settings::kDebugflags)) {
		debugFlags = settings[Settings::kDebugflags];
		settings.erase(Settings::kDebugflags);
	} else if (ConfMan.hasKey(Settings::kDebugflags)) {
		debugFlags = ConfMan.get(Settings::kDebugflags);
	}

	// A switch: "--no-debug-channels-only" leaves it off.
	if (settings.contains("debug-channels-only") && settings["debug-channels-only"] == "true")
		g_debugChannelsOnly = true;

	enableDebugChannels(debugFlags, false);
	return debugFlags;
}

void checkMusicDriver(Common::StringMap &settings) {
	if (!settings.contains("music-driver"))
		return;
	MidiDriver::DeviceHandle handle = MidiDriver::getDeviceHandle(settings["music-driver"]);
	if (MidiDriver::getMusicType(handle) == MT_INVALID) {
		warning("Unrecognized music driver '%s'. Switching to default device", settings["music-driver"].c_str());
		settings["music-driver"] = "auto";
	}
}

// The settings that the command processor left for the backend to read as it starts.
void applyStartSettings(const Common::StringMap &settings, const ScalerManager::LegacyGraphicsMode *legacyMode) {
	// A switch: "--no-dump-midi" leaves the default alone.
	if (settings.contains("dump-midi") && settings.getVal("dump-midi") == "true")
		ConfMan.registerDefault(Settings::kDumpMidi, true);

	if (settings.contains(Settings::kLastWindowWidth)) {
		ConfMan.setInt(Settings::kLastWindowWidth,
		               (int)strtol(settings.getVal(Settings::kLastWindowWidth).c_str(), nullptr, 10),
		               Common::ConfigManager::kApplicationDomain);
		ConfMan.setInt(Settings::kLastWindowHeight,
		               (int)strtol(settings.getVal(Settings::kLastWindowHeight).c_str(), nullptr, 10),
		               Common::ConfigManager::kApplicationDomain);
	}

	if (legacyMode) {
		ConfMan.set(Settings::kGfxMode, "default", Common::ConfigManager::kSessionDomain);
		if (!settings.contains(Settings::kScaler))
			ConfMan.set(Settings::kScaler, legacyMode->scaler, Common::ConfigManager::kSessionDomain);
		if (!settings.contains("scale-factor"))
			ConfMan.setInt(Settings::kScaleFactor, legacyMode->factor, Common::ConfigManager::kSessionDomain);
	}
}

// The graphics mode named on the command line, once the backend lists its modes.
void applyRequestedGraphicsMode(OSystem &system, const Common::String &requested, Common::StringMap &settings) {
	bool found = false;
	for (const OSystem::GraphicsMode *mode = system.getSupportedGraphicsModes(); mode && mode->name; ++mode) {
		if (requested.equalsIgnoreCase(mode->name)) {
			found = true;
			settings["gfx-mode"] = mode->name;
			system.beginGFXTransaction();
			system.setGraphicsMode(mode->name);
			system.endGFXTransaction();
			break;
		}
	}
	if (!found)
		warning("Unrecognized graphics mode '%s'. Switching to default mode", requested.c_str());
	ConfMan.set(Settings::kGfxMode, requested, Common::ConfigManager::kSessionDomain);
}

// The keymapper gets the system's hardware inputs and every global keymap.
void setUpKeymapper(OSystem &system, Common::EventManager &eventMan) {
	Common::Keymapper *keymapper = eventMan.getKeymapper();
	if (!keymapper)
		return;
	keymapper->clear();
	keymapper->registerHardwareInputSet(system.getHardwareInputSet(), system.getKeymapperDefaultBindings());
	if (Common::Keymap *globalKeymap = eventMan.getGlobalKeymap())
		keymapper->addGlobalKeymap(globalKeymap);
	Common::KeymapArray globalKeymaps = system.getGlobalKeymaps();
	for (uint i = 0; i < globalKeymaps.size(); ++i)
		keymapper->addGlobalKeymap(globalKeymaps[i]);
}

void reportCpuExtensions(OSystem &system) {
	debug(0, "CPU extensions:");
	debug(0, "SSE2(%s) AVX2(%s) NEON(%s)", system.hasFeature(OSystem::kFeatureCpuSSE2) ? "enabled" : "disabled",
	      system.hasFeature(OSystem::kFeatureCpuAVX2) ? "enabled" : "disabled", "not supported");
}

// A game speaks in a text-to-speech state of its own; the launcher's comes back after it.
Common::Error runGameInItsOwnSpeechState(const Plugin *enginePlugin, OSystem &system, const DetectedGame &game,
                                         const void *descriptor) {
	Common::TextToSpeechManager *tts = system.getTextToSpeechManager();
	if (tts)
		tts->pushState();
	Common::Error err = runGame(enginePlugin, system, game, descriptor);
	if (tts)
		tts->popState();
	return err;
}

} // namespace

// The program's shutdown, in this order; nothing else tears it down.
// 1. The threads that call back into the program stop (OSystem::stopThreads): the audio device
//    first, whose thread mixes, then the timer thread, which runs the timer procedures and
//    paces the silent mixer. From then on the main thread alone runs the program's code, so
//    nothing below goes while another thread still reaches it.
// 2. The process-wide managers, each null once it is gone: plug-ins, GUI, configuration, debug
//    channels, on-screen messages, search path, translations, music, cursors, fonts, engines.
// 3. The entry destroys the system object (OSystem::destroy): its own managers in the order of
//    ~OSystem_SDL, SDL, then those of the base.
// A quit from the backend runs steps 1 and 3 and leaves the managers to the end of the process.
void teardown() {
	if (g_system)
		g_system->stopThreads();

	PluginManager::destroy();
	GUI::GuiManager::destroy();
	Common::ConfigManager::destroy();
	Common::DebugManager::destroy();
	Common::OSDMessageQueue::destroy();
	Common::SearchManager::destroy();
	Common::MainTranslationManager::destroy();
	MusicManager::destroy();
	Graphics::CursorManager::destroy();
	Graphics::FontManager::destroy();
	EngineManager::destroy();
}

namespace {

// The scaler and factor of the settings as the output is asked for them. --help lists old
// names such as "tv2x" beside the scalers' own: they stand for their scaler at their factor
// unless a factor is given. A name no scaler has asks for the default scaler.
struct ScalerRequest {
	Common::String name;
	int factor;
	bool known;
};

ScalerRequest scalerRequest() {
	ScalerRequest request = {ConfMan.get(Settings::kScaler), ConfMan.getInt(Settings::kScaleFactor), true};
	if (request.name.equalsIgnoreCase("default") || findScalerPluginByName(request.name.c_str()) >= 0)
		return request;
	if (const ScalerManager::LegacyGraphicsMode *old = ScalerManager::findLegacyGraphicsMode(request.name)) {
		request.name = old->scaler;
		if (request.factor == -1)
			request.factor = old->factor;
		return request;
	}
	request.known = false;
	return request;
}

// What the output took in place of a scaler or factor it does not have is said once a run.
void reportScalerTaken(OSystem &system, const ScalerRequest &request) {
	const ScalerPluginArray &plugins = getScalerPlugins();
	const uint index = system.getScaler();
	if (index >= plugins.size())
		return;
	const char *taken = plugins[index]->getName();
	const uint factor = system.getScaleFactor();
	Common::String text;
	if (!request.known)
		text = Common::String::format("Unknown scaler '%s'; the scaler '%s' at factor %u is used",
		                              ConfMan.get(Settings::kScaler).c_str(), taken, factor);
	else if (request.factor != -1 && (uint)request.factor != factor)
		text = Common::String::format("The scaler '%s' has no factor %d; factor %u is used", taken, request.factor,
		                              factor);
	static Common::String said;
	if (!text.empty() && text != said) {
		said = text;
		warning("%s", text.c_str());
	}
}

} // namespace

void setupGraphics(OSystem &system) {
	const ScalerRequest scaler = scalerRequest();
	system.beginGFXTransaction();
	system.setGraphicsMode(ConfMan.get(Settings::kGfxMode).c_str());
	system.setStretchMode(ConfMan.get(Settings::kStretchMode).c_str());
	system.setScaler(scaler.known ? scaler.name.c_str() : "default", scaler.factor);
	system.setShader(ConfMan.getPath(Settings::kShader));
	system.setRotationMode(ConfMan.getInt(Settings::kRotationMode));
	system.initSize(320, 200);
	system.setFeatureState(OSystem::kFeatureAspectCorrection, ConfMan.getBoolOr(Settings::kAspectRatio, false));
	system.setFeatureState(OSystem::kFeatureFullscreen, ConfMan.getBool(Settings::kFullscreen));
	system.setFeatureState(OSystem::kFeatureLinearFiltering, ConfMan.getBool(Settings::kFiltering));
	system.setFeatureState(OSystem::kFeatureVerticalSync, ConfMan.getBoolOr(Settings::kVsync, false));
	system.endGFXTransaction();
	reportScalerTaken(system, scaler);
	system.setWindowCaption(Base::fullVersion().decode());
	system.fillScreen(0);
}

Common::Error detectPlugin(const Common::String &debugFlags, const Plugin **detectionPlugin, DetectedGame &game,
                           const void **descriptor) {
	const Common::String engineId = ConfMan.get(Settings::kEngineid);
	const Common::String gameId = ConfMan.get(Settings::kGameid);
	const Common::String target = ConfMan.getActiveDomainName();

	printf("User picked target '%s' (engine ID '%s', game ID '%s')...\n", target.c_str(), engineId.c_str(),
	       gameId.c_str());
	fflush(stdout);

	*detectionPlugin = nullptr;
	if (engineId.empty()) {
		warning("The engine ID is not set for target '%s'", target.c_str());
		return Common::kUnknownError;
	}
	if (gameId.empty()) {
		warning("The game ID is not set for target '%s'", target.c_str());
		return Common::kUnknownError;
	}

	*detectionPlugin = EngineMan.findDetectionPlugin(engineId);
	if (!*detectionPlugin) {
		warning("'%s' is an invalid engine ID. Use the --list-engines command to list supported engine IDs",
		        engineId.c_str());
		return Common::kMetaEnginePluginNotFound;
	}

	MetaEngineDetection &metaEngine = (*detectionPlugin)->get<MetaEngineDetection>();
	DebugMan.setDebugChannels(metaEngine.getDebugChannels());
	enableDebugChannels(debugFlags, true);

	Common::Error err = metaEngine.identifyGame(game, descriptor);
	if (err.getCode() != Common::kNoError) {
		warning("Couldn't identify game '%s' for the engine '%s'.", gameId.c_str(), engineId.c_str());
		if (ConfMan.hasKey(Settings::kIdCameFromCommandLine))
			ConfMan.removeGameDomain(target);
	}
	return err;
}

namespace {

// The add-on scan reaches the engine manager through this.
class EngineManagerAddOns : public Engine::AddOnTargetRegistry {
public:
	MetaEngineDetection *findDetection(const Common::String &engineId) override {
		const Plugin *plugin = EngineMan.findDetectionPlugin(engineId);
		return plugin ? &plugin->get<MetaEngineDetection>() : nullptr;
	}
	Common::String createTarget(const DetectedGame &game) override { return EngineMan.createTargetForGame(game); }
};

// The about box lists the engines of the plug-ins in memory: all of them in the launcher, the
// running one's in a game.
Common::Array<GUI::AboutEngine> listAboutEngines(bool inGame) {
	Common::Array<GUI::AboutEngine> engines;
	for (const Plugin *plugin : PluginMan.getPlugins(PLUGIN_TYPE_ENGINE)) {
		const Plugin *detection = EngineMan.findDetectionPlugin(plugin->getName());
		if (!detection) {
			if (!inGame)
				warning("Cannot find plugin for %s", plugin->getName());
			continue;
		}
		const MetaEngineDetection &meta = detection->get<MetaEngineDetection>();
		engines.push_back(GUI::AboutEngine{meta.getEngineName(), meta.getOriginalCopyright()});
	}
	return engines;
}

} // namespace

Common::Error runGame(const Plugin *enginePlugin, OSystem &system, const DetectedGame &game, const void *descriptor) {
	assert(enginePlugin);

	const Common::FSNode dir(ConfMan.getPath(Settings::kPath));
	const Common::String target = ConfMan.getActiveDomainName();

	Common::Error err = Common::kNoError;
	Engine *engine = nullptr;

	system.beginGFXTransaction();
	system.setGraphicsMode(ConfMan.get(Settings::kGfxMode).c_str());
	if (system.endGFXTransaction() != OSystem::kTransactionSuccess) {
		warning("Switching graphics mode to '%s' failed", ConfMan.get(Settings::kGfxMode).c_str());
		return Common::kUnknownError;
	}

	if (!dir.exists())
		err = Common::kPathDoesNotExist;
	else if (!dir.isDirectory())
		err = Common::kPathNotDirectory;

	MetaEngine &metaEngine = enginePlugin->get<MetaEngine>();
	if (err.getCode() == Common::kNoError) {
		metaEngine.registerDefaultSettings(target);
		err = metaEngine.createInstance(&system, &engine, game, descriptor);
		if (engine && err.getCode() == Common::kNoError && engine->handlesAddOns()) {
			EngineManagerAddOns addOns;
			err = engine->updateAddOnTargets(metaEngine, addOns);
		}
	}

	if (!engine || err.getCode() != Common::kNoError) {
		warning("%s failed to instantiate engine: %s (target '%s', path '%s')", game.engineId.c_str(),
		        err.getDesc().c_str(), target.c_str(), dir.getPath().toString('/').c_str());
		if (ConfMan.hasKey(Settings::kIdCameFromCommandLine))
			ConfMan.removeGameDomain(target);
		metaEngine.deleteInstance(engine, game, descriptor);
		if (err.getCode() == Common::kNoError)
			err = Common::kUnknownError;
		return err;
	}

	engine->setMetaEngine(&metaEngine);

	Common::String caption = ConfMan.get(Settings::kDescription);
	if (caption.empty())
		caption = game.description;
	if (caption.empty())
		caption = target;
	if (!caption.empty())
		system.setWindowCaption(caption.decode());

	engine->addGamePathToSearch(dir);

	if (ConfMan.hasKey(Settings::kExtrapath)) {
		Common::FSNode extraPath(ConfMan.getPath(Settings::kExtrapath));
		SearchMan.addDirectory(extraPath, 0, 1, false);
	}
	if (ConfMan.hasKey(Settings::kExtrapath, Common::ConfigManager::kApplicationDomain)) {
		Common::Path extraPath = ConfMan.getPath(Settings::kExtrapath, Common::ConfigManager::kApplicationDomain);
		if (!SearchMan.hasArchive(extraPath.toString('/')))
			SearchMan.addDirectory(Common::FSNode(extraPath), 0, 1, false);
	}

	const Common::String previousLanguage = TransMan.currentLanguageCode();
	if (ConfMan.getBool(Settings::kGuiUseGameLanguage) && ConfMan.hasKey(Settings::kLanguage)) {
		TransMan.setLanguage(ConfMan.get(Settings::kLanguage));
		if (Common::TextToSpeechManager *tts = system.getTextToSpeechManager())
			tts->setSpeechLanguage(ConfMan.get(Settings::kLanguage));
	}

	Common::EventManager *eventMan = system.getEventManager();
	Common::Keymapper *keymapper = eventMan ? eventMan->getKeymapper() : nullptr;
	Common::KeymapArray gameKeymaps = metaEngine.initKeymaps(target.c_str());
	for (uint i = 0; i < gameKeymaps.size(); ++i) {
		if (keymapper)
			keymapper->addGameKeymap(gameKeymaps[i]);
		else
			delete gameKeymaps[i];
	}

	system.engineInit();
	if (eventMan) {
		eventMan->purgeKeyboardEvents();
		eventMan->purgeMouseEvents();
	}

	err = engine->run();

	if (!engine->hasFeature(Engine::kSupportsReturnToLauncher))
		ConfMan.setBool(Settings::kGuiReturnToLauncherAtExit, false, Common::ConfigManager::kTransientDomain);

	system.engineDone();
	if (eventMan) {
		eventMan->purgeKeyboardEvents();
		eventMan->purgeMouseEvents();
	}

	if (keymapper)
		keymapper->cleanupGameKeymaps();
	metaEngine.deleteInstance(engine, game, descriptor);
	SearchMan.clear();
	TransMan.setLanguage(previousLanguage);
	return err;
}

int vantrel_main(int argc, const char *const *argv) {
	assert(g_system);
	OSystem &system = *g_system;

	Base::registerDefaults();

	Common::StringMap settings;
	Common::String command = parseArguments(system, argc, argv, settings);
	const bool configReadable = loadConfiguration(settings);
	const Common::String debugFlags = setUpDebugging(settings);

	ConfMan.registerDefault(Settings::kAlwaysRunFallbackDetectionExtern);

	PluginMan.init();
	PluginMan.loadAllPlugins();
	GUI::AboutDialog::setEngineLister(listAboutEngines);
	// The host of the music-device functions, which the check below already asks.
	MusicManager::instance();
	checkMusicDriver(settings);

	// A legacy graphics mode names a scaler and a factor; the backend's graphics mode stays.
	Common::String requestedGfxMode;
	const ScalerManager::LegacyGraphicsMode *legacyMode = nullptr;
	if (settings.contains("gfx-mode")) {
		requestedGfxMode = settings["gfx-mode"];
		legacyMode = ScalerManager::findLegacyGraphicsMode(requestedGfxMode);
		if (legacyMode)
			settings["gfx-mode"] = "default";
	}

	Common::Error result(Common::kUnknownError);
	if (Base::processSettings(command, settings, result)) {
		if (result.getCode() != Common::kNoError)
			warning("%s", result.getDesc().c_str());
		PluginManager::destroy();
		return result.getCode();
	}

	applyStartSettings(settings, legacyMode);

	// The graphics manager that the backend creates reads "scaler" and "scale_factor", never
	// an old "gfx_mode": convert them first.
	ScalerMan.updateOldSettings();
	system.initBackend();
	if (!requestedGfxMode.empty() && !legacyMode)
		applyRequestedGraphicsMode(system, requestedGfxMode, settings);
	setupGraphics(system);
	// The driver SDL chose, not the one asked for: without a display SDL falls back to one that
	// shows nothing, where the launcher and message boxes would wait for a user who sees nothing.
	GUI::GuiManager::setWindowAvailable(OSystem_SDL::videoDriverShowsWindows());

	if (!configReadable && !handleBadConfig())
		return 1;

	Common::DebugManager::instance();

	Common::EventManager *eventMan = system.getEventManager();
	eventMan->init();
	Common::OSDMessageQueue::instance().registerEventSource();
	setUpKeymapper(system, *eventMan);

	const bool dumpAllDialogs = ConfMan.getBool(Settings::kDumpAllDialogs);
	if (dumpAllDialogs)
		GUI::dumpAllDialogs("test");

	reportCpuExtensions(system);

	if (ConfMan.getActiveDomainName().empty() && !dumpAllDialogs)
		launcherDialog();

	// A failed game goes back to the launcher; the status still says that it failed.
	bool lastGameFailed = false;
	while (!ConfMan.getActiveDomainName().empty() && !dumpAllDialogs) {
		const Common::String target = ConfMan.getActiveDomainName();
		saveLastLaunchedTarget(target);
		EngineMan.upgradeTargetIfNecessary(target);

		DetectedGame game;
		const Plugin *detectionPlugin = nullptr;
		const void *descriptor = nullptr;
		Common::Error err = detectPlugin(debugFlags, &detectionPlugin, game, &descriptor);

		const Plugin *enginePlugin = nullptr;
		if (err.getCode() == Common::kNoError) {
			enginePlugin = PluginMan.findEnginePlugin(detectionPlugin->getName());
			if (!enginePlugin)
				err = Common::kEnginePluginNotFound;
		}

		if (enginePlugin && err.getCode() == Common::kNoError) {
			PluginMan.unloadPluginsExcept(PLUGIN_TYPE_ENGINE, enginePlugin);
			err = runGameInItsOwnSpeechState(enginePlugin, system, game, descriptor);
			DebugMan.clearEngineDebugChannels();
			lastGameFailed = err.getCode() != Common::kNoError && err.getCode() != Common::kUserCanceled;

			if (lastGameFailed)
				GUI::displayErrorDialog(err, _("Error running game:"));

			if (err.getCode() == Common::kNoError && !eventMan->shouldReturnToLauncher() &&
			    !system.hasFeature(OSystem::kFeatureNoQuit) && !ConfMan.getBool(Settings::kGuiReturnToLauncherAtExit))
				break;

			eventMan->resetReturnToLauncher();
			eventMan->resetQuit();

			Common::String chainedTarget;
			int slot = -1;
			if (!ChainedGamesMan.pop(chainedTarget, slot))
				chainedTarget.clear();
			if (Common::ConfigManager::Domain *transient = ConfMan.getDomain(Common::ConfigManager::kTransientDomain))
				transient->clear();
			if (!chainedTarget.empty()) {
				if (slot != -1)
					ConfMan.setInt(Settings::kSaveSlot, slot, Common::ConfigManager::kTransientDomain);
				ConfMan.setActiveDomain(chainedTarget);
			} else {
				ConfMan.setActiveDomain("");
			}
			PluginMan.loadAllPluginsOfType(PLUGIN_TYPE_ENGINE);
		} else {
			DebugMan.clearEngineDebugChannels();
			GUI::displayErrorDialog(err, _("Error running game:"));
			ConfMan.setActiveDomain("");
			lastGameFailed = true;
		}

		setupGraphics(system);
		if (ConfMan.getActiveDomainName().empty())
			launcherDialog(lastGameFailed);
	}

	teardown();
	return lastGameFailed ? 1 : 0;
}
