// The plug-in lists, the engine manager, and the music and scaler managers.
#include "audio/mididrv.h"
#include "base/engine_manager.h"
#include "base/music_manager.h"
#include "base/plugins.h"
#include "base/scaler_manager.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "engines/advancedDetector.h"
#include "graphics/scalerplugin.h"
#include "support/log_capture.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;

// Drives the plug-in registry and the managers that read from it, comparing lists by name, order
// and object identity. PluginsTest rebuilds registry and configuration before a test and destroys
// both after it, so a test may replace, narrow or drop plug-in lists. EngineManagerTest loads a
// test engine instead and inherits the teardown. Tests that upgrade targets also put a
// StartupSystem in scope, with its configuration file in a temporary folder. Fatal paths run as
// death tests, whose statement executes in a child process, so the parent's registry is untouched
// by them.
std::vector<std::string> namesOf(PluginType type) {
	std::vector<std::string> names;
	for (const Plugin *p : PluginMan.getPlugins(type))
		names.push_back(p->getName());
	return names;
}

class PluginsTest : public testing::Test {
protected:
	void SetUp() override {
		// Both singletons go before the load, so that a list narrowed or a domain added by an
		// earlier test cannot show up in this one.
		PluginManager::destroy();
		Common::ConfigManager::destroy();
		PluginMan.loadAllPlugins();
		MusicManager::instance();
	}
	void TearDown() override {
		PluginManager::destroy();
		Common::ConfigManager::destroy();
	}
};

TEST_F(PluginsTest, ListsHoldThePluginsInTableOrder) {
	EXPECT_THAT(namesOf(PLUGIN_TYPE_ENGINE_DETECTION), ElementsAre("quarn"));
	EXPECT_THAT(namesOf(PLUGIN_TYPE_ENGINE), ElementsAre("quarn"));
	// Position matters here: index 0 is "<default>" and index 3 "AdLib emulator", and later tests
	// fetch music plug-ins by those numbers. The ids checked at the end of this test belong to the
	// same fourteen plug-ins in the same order.
	EXPECT_THAT(namesOf(PLUGIN_TYPE_MUSIC),
	            ElementsAre("<default>", "No music", "MT-32 emulator", "AdLib emulator", "PC Speaker emulator",
	                        "IBM PCjr emulator", "Creative Music System emulator", "C64 Audio emulator",
	                        "Amiga Audio emulator", "Apple II GS emulator (NOT IMPLEMENTED)", "Apple Macintosh Audio",
	                        "FM-Towns Audio", "PC-98 Audio", "SegaCD Audio"));
	// A type given by its bare number, for which nothing was loaded, has an empty list.
	EXPECT_TRUE(PluginMan.getPlugins((PluginType)3).empty());
	EXPECT_THAT(namesOf(PLUGIN_TYPE_SCALER), ElementsAre("normal", "hq", "edge", "advmame", "sai", "supersai",
	                                                     "supereagle", "pm", "dotmatrix", "tv"));

	// One scaler list: the plug-in manager shows the graphics output's own objects, in its order.
	const PluginList &scalers = ScalerMan.getPlugins();
	// Fatal on purpose: the loop below indexes the second list with positions of the first. It
	// compares addresses, so an equal copy of a scaler would not pass.
	ASSERT_EQ(getScalerPlugins().size(), scalers.size());
	for (uint i = 0; i < scalers.size(); ++i)
		EXPECT_EQ(&scalers[i]->get<ScalerPluginObject>(), getScalerPlugins()[i]) << i;
	EXPECT_EQ(3u, ScalerMan.findScalerPluginIndex("advmame"));

	std::vector<std::string> ids;
	for (const Plugin *p : MusicMan.getPlugins())
		ids.push_back(p->get<MusicPluginObject>().getId());
	EXPECT_THAT(ids, ElementsAre("auto", "null", "mt32", "adlib", "pcspk", "pcjr", "cms", "C64", "amiga", "appleIIgs",
	                             "mac", "towns", "pc98", "segacd"));
}

TEST_F(PluginsTest, LoadingATypeAgainReplacesInPlaceAndLeavesTheOthers) {
	// oldEngine is kept as an address to compare with after the reload, not as an object to use.
	const Plugin *oldEngine = PluginMan.getPlugins(PLUGIN_TYPE_ENGINE)[0];
	const Plugin *music = PluginMan.getPlugins(PLUGIN_TYPE_MUSIC)[3];
	TestSupport::LogCapture log;
	// The replacement is reported as a debug line, so the level is raised and the capture is in
	// place before the reload.
	g_debugLevel = 1;
	PluginMan.loadAllPluginsOfType(PLUGIN_TYPE_ENGINE);
	EXPECT_THAT(namesOf(PLUGIN_TYPE_ENGINE), ElementsAre("quarn"));
	EXPECT_NE(PluginMan.getPlugins(PLUGIN_TYPE_ENGINE)[0], oldEngine);
	// The same address at index 3 shows that the music list was not rebuilt along with the
	// engines.
	EXPECT_EQ(PluginMan.getPlugins(PLUGIN_TYPE_MUSIC)[3], music);
	EXPECT_EQ(PluginMan.getPlugins(PLUGIN_TYPE_MUSIC).size(), 14u);
	EXPECT_THAT(log.debugLines(), ElementsAre("Replaced the duplicated plugin: 'quarn'\n"));
}

TEST_F(PluginsTest, NarrowingKeepsOnlyTheListedPlugin) {
	const Plugin *engine = PluginMan.getPlugins(PLUGIN_TYPE_ENGINE)[0];
	// With a single engine loaded this call has nothing to remove; it shows that the plug-in named
	// as the exception survives.
	PluginMan.unloadPluginsExcept(PLUGIN_TYPE_ENGINE, engine);
	EXPECT_THAT(namesOf(PLUGIN_TYPE_ENGINE), ElementsAre("quarn"));

	// This plug-in has the right type but was not put in the registry. Keeping only it empties the
	// list: the exception is not added when it is missing.
	StaticPlugin stranger(new StartupTest::TestMetaEngine(), PLUGIN_TYPE_ENGINE);
	PluginMan.unloadPluginsExcept(PLUGIN_TYPE_ENGINE, &stranger);
	EXPECT_TRUE(PluginMan.getPlugins(PLUGIN_TYPE_ENGINE).empty());
}

TEST_F(PluginsTest, EngineIdsCompareExactly) {
	// The same id is looked up in two places: the registry's engine list here, the detection
	// plug-ins through EngineMan below. In both a difference in case alone gives null.
	EXPECT_NE(PluginMan.findEnginePlugin("quarn"), nullptr);
	EXPECT_EQ(PluginMan.findEnginePlugin("Quarn"), nullptr);
	EXPECT_EQ(PluginMan.findEnginePlugin("nosuch"), nullptr);
	EXPECT_NE(EngineMan.findDetectionPlugin("quarn"), nullptr);
	EXPECT_EQ(EngineMan.findDetectionPlugin("QUARN"), nullptr);
}

TEST_F(PluginsTest, TakingAnObjectAsTheWrongClassIsFatal) {
	const Plugin *music = PluginMan.getPlugins(PLUGIN_TYPE_MUSIC)[0];
	EXPECT_DEATH(music->get<MetaEngine>(), "Invalid cast of plugin <default>");
	EXPECT_DEATH(StaticPlugin(nullptr, PLUGIN_TYPE_ENGINE), "pluginobject");
	// PLUGIN_TYPE_MAX is itself out of range: a valid type lies below it.
	EXPECT_DEATH(StaticPlugin(new StartupTest::TestMetaEngine(), PLUGIN_TYPE_MAX), "type < PLUGIN_TYPE_MAX");
}

TEST_F(PluginsTest, MusicDevicesAreFoundByDriverOrCompleteId) {
	EXPECT_EQ(MidiDriver::getMusicType(MidiDriver::getDeviceHandle("adlib")), MT_ADLIB);
	EXPECT_EQ(MidiDriver::getMusicType(MidiDriver::getDeviceHandle("C64")), MT_C64);
	// Handle 0 means that no device was found, and its music type is MT_INVALID, so a failed
	// lookup can be passed on to getMusicType.
	EXPECT_EQ(MidiDriver::getDeviceHandle("nosuch"), 0u);
	EXPECT_EQ(MidiDriver::getMusicType(0), MT_INVALID);
	EXPECT_EQ(MidiDriver::getDeviceString(MidiDriver::getDeviceHandle("mt32"), MidiDriver::kDeviceId), "mt32");
}

TEST_F(PluginsTest, DeviceLookupBeforeThePluginsLoadIsFatal) {
	// TearDown calls destroy once more with no registry left in this process, so destroy has to
	// accept a repeated call.
	PluginManager::destroy();
	EXPECT_DEATH(MidiDriver::getDeviceHandle("adlib"),
	             "MidiDriver::getDeviceHandle: Music plugins must be loaded prior to calling this method");
}

TEST_F(PluginsTest, ScalersAreNumberedByListPosition) {
	EXPECT_EQ(ScalerMan.findScalerPluginIndex("normal"), 0u);
	EXPECT_EQ(ScalerMan.findScalerPluginIndex("tv"), 9u);
	// An unknown name gives 0, which is also the position of "normal": the index alone does not
	// tell a caller that the lookup failed.
	EXPECT_EQ(ScalerMan.findScalerPluginIndex("nosuch"), 0u);
	// The expected maximum is worked out from the list, so a new scaler that needs more extra
	// pixels requires no change here.
	uint widest = 0;
	for (const Plugin *p : ScalerMan.getPlugins())
		widest = std::max(widest, p->get<ScalerPluginObject>().extraPixels());
	EXPECT_EQ(ScalerMan.getMaxExtraPixels(), widest);
}

TEST_F(PluginsTest, OldGraphicsModesBecomeScalerAndFactor) {
	int rows = 0;
	// The table ends with an entry whose oldName is null; that entry is not among the 24 rows.
	for (const ScalerManager::LegacyGraphicsMode *m = ScalerManager::legacyGraphicsModes(); m->oldName; ++m)
		++rows;
	EXPECT_EQ(rows, 24);
	EXPECT_TRUE(ScalerMan.isOldGraphicsSetting("hq3x"));
	EXPECT_FALSE(ScalerMan.isOldGraphicsSetting("HQ3X"));
	EXPECT_FALSE(ScalerMan.isOldGraphicsSetting("opengl"));

	// Four starting points: "old" holds a legacy mode, "gl" a mode that is no scaler, "caps" a
	// legacy name in the wrong case, and the application domain a legacy mode of its own. Only the
	// first and the last are converted.
	ConfMan.addGameDomain("old");
	ConfMan.set("gfx_mode", "hq3x", "old");
	ConfMan.addGameDomain("gl");
	ConfMan.set("gfx_mode", "opengl", "gl");
	ConfMan.addGameDomain("caps");
	ConfMan.set("gfx_mode", "HQ3X", "caps");
	ConfMan.set("gfx_mode", "2x", Common::ConfigManager::kApplicationDomain);

	TestSupport::LogCapture log;
	ScalerMan.updateOldSettings();
	// "hq3x" splits into the scaler "hq" and the factor "3". The old key is removed, so a second
	// run finds nothing left to convert here.
	EXPECT_EQ(ConfMan.get("scaler", "old"), "hq");
	EXPECT_EQ(ConfMan.get("scale_factor", "old"), "3");
	EXPECT_FALSE(ConfMan.hasKey("gfx_mode", "old"));
	EXPECT_EQ(ConfMan.get("gfx_mode", "gl"), "opengl");
	EXPECT_EQ(ConfMan.get("gfx_mode", "caps"), "HQ3X");
	// The application domain is reported before the game domain, and the two domains left alone
	// add no line.
	EXPECT_THAT(log.warnings(), ElementsAre("vantrel: 2x -> normal@2x", "old: hq3x -> hq@3x"));
	// The application domain is converted in place like every game domain.
	EXPECT_EQ(ConfMan.get("scaler", Common::ConfigManager::kApplicationDomain), "normal");
	EXPECT_EQ(ConfMan.get("scale_factor", Common::ConfigManager::kApplicationDomain), "2");
	EXPECT_FALSE(ConfMan.hasKey("gfx_mode", Common::ConfigManager::kApplicationDomain));
	EXPECT_FALSE(ConfMan.hasKey("scaler", "gl")) << "no game domain gets another domain's values";

	// A value of the command line stays in the session, out of the file.
	ConfMan.set("gfx_mode", "hq2x", Common::ConfigManager::kSessionDomain);
	// With "gl" active, a conversion that wrote to the active game instead of the session would
	// leave a "scaler" key in "gl", which the last check of this test would find.
	ConfMan.setActiveDomain("gl");
	ScalerMan.updateOldSettings();
	EXPECT_EQ(ConfMan.get("scaler"), "hq");
	EXPECT_EQ(ConfMan.get("scale_factor", Common::ConfigManager::kSessionDomain), "2");
	EXPECT_FALSE(ConfMan.getDomain("gl")->contains("scaler"));
}

// SetUp replaces the one of PluginsTest rather than extending it, so the plug-ins come from
// loadPluginsWithTestEngine alone.
class EngineManagerTest : public PluginsTest {
protected:
	void SetUp() override {
		Common::ConfigManager::destroy();
		StartupTest::loadPluginsWithTestEngine();
	}
};

TEST_F(EngineManagerTest, TargetsGetUniqueNamesAndOnlyTheirKnownValues) {
	// Both the plain name and the first numbered one are taken, so the new target has to become
	// "testgame-2".
	ConfMan.addGameDomain("testgame");
	ConfMan.addGameDomain("testgame-1");
	DetectedGame game("testengine", "testgame", "Test Game", Common::kLangUnknown, Common::kPlatformAmiga);
	game.path = Common::Path("/games/test/");
	game.additionalSettings["extra_key"] = "1";
	// An empty setting is not written to the domain, and neither is the unknown language. The
	// known platform is stored and also added to the description.
	game.additionalSettings["empty_key"] = "";
	const Common::String target = EngineMan.createTargetForGame(game);
	EXPECT_EQ(target, "testgame-2");
	const Common::ConfigManager::Domain *d = ConfMan.getDomain(target);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(d->getValOrDefault("engineid"), "testengine");
	EXPECT_EQ(d->getValOrDefault("platform"), "amiga");
	EXPECT_EQ(d->getValOrDefault("description"), "Test Game (Amiga)");
	EXPECT_FALSE(d->contains("language"));
	EXPECT_FALSE(d->contains("empty_key"));
	EXPECT_EQ(d->getValOrDefault("extra_key"), "1");
	EXPECT_EQ(ConfMan.getPath("path", target), Common::Path("/games/test/"));
}

TEST_F(EngineManagerTest, TargetsResolveOnlyWithBothIds) {
	ConfMan.addGameDomain("mine");
	ConfMan.set("gameid", "testgame", "mine");
	EXPECT_TRUE(EngineMan.findTarget("mine").gameId.empty()) << "no engine id";
	ConfMan.set("engineid", "testengine", "mine");
	QualifiedGameDescriptor q = EngineMan.findTarget("mine");
	EXPECT_EQ(q.engineId, "testengine");
	// The domain holds no description, so this text comes from the engine's own game list.
	EXPECT_EQ(q.description, "Test Game");

	// An empty engine id does not limit the search to one engine. With "quarn" named, a game of
	// another engine is not found.
	EXPECT_EQ(EngineMan.findGame("", "othergame").size(), 1u);
	EXPECT_EQ(EngineMan.findGame("quarn", "othergame").size(), 0u);
}

// What the detector learnt of one folder is not taken for another: a detection drops the
// opened archives, and an upgrade that detects starts with empty checksum and size caches.
TEST_F(EngineManagerTest, DetectionAndTheUpgradeEmptyTheDetectorsCaches) {
	// A writable array, because mkdtemp replaces the X characters in place.
	char tmpl[] = "/tmp/vantrel-cache-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	StartupTest::StartupSystem system;
	system.configFile = std::string(tmpl) + "/vantrel.ini";
	StartupTest::SystemScope scope(&system);
	const Common::Path folder(tmpl);
	Common::String md5;
	int64 size = 0;
	ADCacheMan.store("a.dat", "0123", 4);
	ADCacheMan.storeArchive(folder, new Common::FSDirectory(Common::FSNode(folder)));
	// Even a detection over an empty file list clears both the opened archives and the stored
	// checksums.
	EXPECT_TRUE(EngineMan.detectGames(Common::FSList()).listDetectedGames().empty());
	EXPECT_EQ(ADCacheMan.findArchive(folder), nullptr);
	EXPECT_FALSE(ADCacheMan.lookup("a.dat", md5, size));

	ConfMan.addGameDomain("byengine");
	// The game id is the engine's own id, which names no single game, so the upgrade has to detect
	// in the folder.
	ConfMan.set("gameid", "testengine", "byengine");
	ConfMan.setPath("path", folder, "byengine");
	// Stored anew because the detection above emptied the cache; without this the check after the
	// upgrade would pass with nothing to clear.
	ADCacheMan.store("a.dat", "0123", 4);
	EngineMan.upgradeTargetIfNecessary("byengine");
	EXPECT_FALSE(ADCacheMan.lookup("a.dat", md5, size));
	EXPECT_FALSE(ConfMan.hasKey("engineid", "byengine")) << "the empty folder holds no game";
	// The result is ignored, as the file need not have been written. It has to be gone before
	// rmdir, which removes only an empty folder.
	unlink(system.configFile.c_str());
	rmdir(tmpl);
}

TEST_F(EngineManagerTest, ATargetWithoutEngineIdIsUpgradedByItsGameId) {
	char tmpl[] = "/tmp/vantrel-up-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	StartupTest::StartupSystem system;
	system.configFile = std::string(tmpl) + "/vantrel.ini";
	StartupTest::SystemScope scope(&system);
	ConfMan.addGameDomain("old");
	ConfMan.set("gameid", "testgame", "old");
	ConfMan.set("path", "/games/old", "old");
	EngineMan.upgradeTargetIfNecessary("old");
	EXPECT_EQ(ConfMan.get("engineid", "old"), "testengine");
	EXPECT_FALSE(ConfMan.hasKey("oldgameid", "old")) << "same game id";

	ConfMan.addGameDomain("lost");
	ConfMan.set("gameid", "unknowngame", "lost");
	ConfMan.set("path", "/games/lost", "lost");
	EngineMan.upgradeTargetIfNecessary("lost");
	EXPECT_FALSE(ConfMan.hasKey("engineid", "lost"));

	ConfMan.addGameDomain("nopath");
	ConfMan.set("gameid", "testgame", "nopath");
	// The game id is known, as in "old", but an empty path stops the upgrade with a warning of its
	// own.
	ConfMan.set("path", "", "nopath");
	EngineMan.upgradeTargetIfNecessary("nopath");
	EXPECT_THAT(StartupTest::warningsOf(system),
	            ElementsAre("No matching engine was found when upgrading target 'lost'",
	                        "The game path is required to upgrade target 'nopath'"));
	unlink(system.configFile.c_str());
	rmdir(tmpl);
}

} // namespace

// A program that lost the table of its plug-ins in its link stops when the registry is made,
// rather than finding no engine and saying nothing.
TEST(PluginTableLink, ARegistryWithNoTableNorDeclarationIsAnInternalError) {
	// Both ways to a valid registry are closed first: the table is removed and the declaration
	// withdrawn. The expected text is a regular expression, hence the escaped parentheses.
	EXPECT_DEATH(
	    {
		    PluginManager::setStaticProviderMaker(nullptr);
		    PluginManager::declareNoStaticPlugins(false);
		    PluginManager registry;
	    },
	    "Internal error: the plug-in registry was made and no table of the program's plug-ins is installed \\(link the "
	    "start-up library, or declare a program without it with PluginManager::declareNoStaticPlugins\\)!");
	// With the declaration made, the registry starts without a table. The child exits with 0 only
	// if its engine list is empty.
	EXPECT_EXIT(
	    {
		    PluginManager::setStaticProviderMaker(nullptr);
		    PluginManager::declareNoStaticPlugins();
		    PluginManager registry;
		    exit(registry.getPlugins(PLUGIN_TYPE_ENGINE).empty() ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "");
}
