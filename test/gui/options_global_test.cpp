// The launcher's global options: what its own tabs show for the stored settings, what apply
// writes back (paths, scale, seed, debug level, autosave), the theme's rollback, the rebuild
// after a language change, and the check of ordinary saves in the autosave slot.
#include "gui/support/gui_test_kit.h"

#include "backends/fs/temp_tree.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/memstream.h"
#include "common/translation.h"
#include "engines/metaengine.h"
#include "gui/launcher.h"
#include "gui/message.h"
#include "gui/options-global.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/groupedlist.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/tab.h"
#include "support/memory_savefile_manager.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using GUI::GlobalOptionsDialog;

// apply writes to the application domain, while the other two domains carry values of a single
// run. Many tests put a value into one of them and then check which domain holds it afterwards.
const char *const kApp = Common::ConfigManager::kApplicationDomain;
const char *const kTransient = Common::ConfigManager::kTransientDomain;
const char *const kSession = Common::ConfigManager::kSessionDomain;

// Every request for a config stream counts as one flush. The text goes into a memory buffer, so a
// test can tell that the configuration was written out without touching a file.
class FlushCountingSystem : public TestSupport::GuiTestSystem {
public:
	FlushCountingSystem() : GuiTestSystem(640, 480) {}
	Common::WriteStream *createConfigWriteStream() override {
		++flushes;
		return new Common::MemoryWriteStreamDynamic(DisposeAfterUse::YES);
	}
	int flushes = 0;
};

// An engine whose saves are plain texts: a save's description is its file's contents.
class TextSaveEngine : public MetaEngine {
public:
	const char *getName() const override { return "textsave"; }
	Common::Error createInstance(OSystem *, Engine **, const DetectedGame &, const void *) override {
		// No game is ever started here. The dialog needs the engine just for its slot numbers and
		// save descriptions.
		return Common::Error(Common::kUnsupportedGameidError);
	}
	// The highest slot, counted from 0. Four saves (0 to 3) therefore leave a game without a free
	// slot, which the failing move test depends on.
	int getMaximumSaveSlot() const override { return 3; }
	// Reads the slot's file byte by byte and hands the whole text back as the description, so a
	// test chooses what the dialog sees (an ordinary save or "Autosave 3") by what it writes into
	// the file.
	SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const override {
		Common::InSaveFile *in = g_system->getSavefileManager()->openForLoading(getSavegameFile(slot, target));
		// A slot without a file answers an empty descriptor, which tells the caller that nothing
		// is stored there.
		if (!in)
			return SaveStateDescriptor();
		Common::String text;
		while (!in->eos()) {
			const byte b = in->readByte();
			// eos() turns true only once a read has run past the end, so the last readByte()
			// brings no data. Without this second check each description would end in a stray
			// character.
			if (!in->eos())
				text += (char)b;
		}
		// openForLoading() hands the stream to its caller, so it is deleted here, after the last
		// read.
		delete in;
		return SaveStateDescriptor(this, slot, text);
	}
};

// The saves work as in the base class, but slot -1 says that the engine has no autosave slot. An
// ordinary save in slot 0 is then no conflict.
class NoAutosaveEngine : public TextSaveEngine {
public:
	const char *getName() const override { return "noautosave"; }
	int getAutosaveSlot() const override { return -1; }
};

// Makes both engines known under the names that game domains carry in "engineid". An id such as
// "gone" matches neither of them and plays the engine that is no longer installed.
class TextSaveProvider : public PluginProvider {
public:
	PluginList getPlugins() override {
		PluginList plugins;
		plugins.push_back(new StaticPlugin(new TextSaveEngine(), PLUGIN_TYPE_ENGINE));
		plugins.push_back(new StaticPlugin(new NoAutosaveEngine(), PLUGIN_TYPE_ENGINE));
		return plugins;
	}
};

// The message boxes answer with this and record what they said.
int g_answer = 0;
// Kept in the order the boxes appeared: a question comes before the error that follows from its
// answer. The fixture empties it, and tests with several rows empty it again for each row.
std::vector<std::string> g_messages;
// Stands in for the user: the box's text is kept as a plain string and g_answer becomes the box's
// result. For the autosave question 0 moves the saves, 1 ignores the conflict and 2 leaves
// autosave off.
int recordMessage(const GUI::MessageDialog &box) {
	g_messages.push_back(box.message().encode().c_str());
	return g_answer;
}

// The keys that clearKeys() removes from all three domains. A test that sets another key for one
// run, such as "music_volume", has to remove it itself.
const char *const kKeys[] = {"savepath",    "themepath",       "iconspath",    "extrapath",
                             "gui_scale",   "gui_theme",       "gui_renderer", "gui_language",
                             "random_seed", "autosave_period", "logfile",      "browser_lastpath"};

// Gives each test a fresh system, save manager and plugin list, and puts the process-wide state
// (configuration, debug level, message responder) back afterwards, because ConfMan and
// g_debugLevel outlive a single test.
class GlobalOptionsTest : public testing::Test {
protected:
	// _sys is assigned while the argument for _rig is built, so the rig owns the system and the
	// fixture keeps a plain pointer to it. This needs _sys to have no initializer of its own that
	// could run later and overwrite the pointer.
	GlobalOptionsTest() : _rig(std::unique_ptr<TestSupport::GuiTestSystem>(_sys = new FlushCountingSystem())) {
		clearKeys();
		_saves = new TestSupport::MemorySaveFileManager();
		// The fixture keeps _saves to plant and inspect files, but does not delete it.
		_sys->installSaves(_saves);
		// The provider has to be registered before loadAllPlugins(), which collects the plugins
		// from the providers known at that moment.
		PluginMan.addPluginProvider(new TextSaveProvider());
		PluginMan.loadAllPlugins();
		g_messages.clear();
		g_answer = 0;
		// From here on message boxes are answered by recordMessage() and do not wait for input.
		GUI::MessageDialog::setResponder(recordMessage);
		_debugLevel = g_debugLevel;
	}
	~GlobalOptionsTest() override {
		g_debugLevel = _debugLevel;
		GUI::MessageDialog::setResponder(nullptr);
		PluginManager::destroy();
		// The names are copied first, because removing a domain while walking the map of domains
		// would pull the entry out from under the iterator.
		std::vector<Common::String> games;
		for (const auto &d : ConfMan.getGameDomains())
			games.push_back(d._key);
		for (const Common::String &g : games)
			ConfMan.removeGameDomain(g);
		clearKeys();
	}
	static void clearKeys() {
		for (const char *key : kKeys)
			for (const char *domain : {kApp, kTransient, kSession})
				ConfMan.removeKey(key, domain);
	}
	static std::string value(const char *key, const char *domain = kApp) {
		const Common::ConfigManager::Domain *d = ConfMan.getDomain(domain);
		return d && d->contains(key) ? d->getVal(key).c_str() : "<none>";
	}
	static std::string text(const Common::U32String &s) { return s.encode().c_str(); }
	// Gives the tag of the chosen entry. No selection answers -2, because a tag of 0xFFFFFFFF
	// becomes -1 in the cast and the two could not be told apart otherwise.
	static int selected(GUI::PopUpWidget *p) { return p->getSelected() < 0 ? -2 : (int)p->getSelectedTag(); }
	// Finds a tab by its visible, translated title. -1 means that the tab is absent, which some
	// tests expect.
	static int tabIndex(GlobalOptionsDialog &d, const char *title) {
		for (int i = 0; i < d._tabWidget->getTabCount(); ++i)
			if (text(d._tabWidget->getTabTitle(i)) == title)
				return i;
		return -1;
	}
	void game(const char *target, const char *engine) {
		ConfMan.addGameDomain(target);
		ConfMan.set("engineid", engine, target);
	}
	// The file name comes from the engine itself, so a planted save lies exactly where
	// querySaveMetaInfos() looks for it. NoAutosaveEngine inherits the same naming.
	static std::string file(const std::string &target, int slot) {
		return TextSaveEngine().getSavegameFile(slot, target.c_str()).c_str();
	}
	void save(const std::string &target, int slot, const std::string &desc) { _saves->put(file(target, slot), desc); }

	FlushCountingSystem *_sys;
	TestSupport::GuiRig _rig;
	TestSupport::MemorySaveFileManager *_saves;
	// The level before the test. The dialog's apply changes the global one.
	int _debugLevel;
};

// Follows one key, "gui_scale", from the configuration into the pop-up and back. Unset and "0"
// both show 100, and apply then stores that as "100".
TEST_F(GlobalOptionsTest, GuiAndMiscTabsShowTheStoredValuesAndApplyWritesThemBack) {
	struct Case {
		const char *scale;
		int entries;
		int shown; // the selected entry's scale; the fifth is "100% - Medium"
		int entry;
		const char *written;
	} cases[] = {
	    {nullptr, 8, 100, 4, "100"},
	    {"0", 8, 100, 4, "100"},
	    {"175", 8, 175, 1, "175"},
	    // Outside the table: a custom entry, kept as it was.
	    {"90", 9, 90, 8, "90"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.scale ? c.scale : "unset");
		clearKeys();
		if (c.scale)
			ConfMan.set("gui_scale", c.scale, kApp);
		GlobalOptionsDialog d(nullptr);
		d.build();
		// The table has eight entries, at positions 0 to 7. A stored 90 is not among them and is
		// appended at position 8, which makes nine.
		EXPECT_EQ(d._guiBasePopUp->numEntries(), c.entries);
		EXPECT_EQ(selected(d._guiBasePopUp), c.shown);
		EXPECT_EQ(d._guiBasePopUp->getSelected(), c.entry);
		d.apply();
		EXPECT_EQ(value("gui_scale"), c.written);
	}
}

TEST_F(GlobalOptionsTest, MiscTabReadsAutosaveSeedAndDebugLevel) {
	ConfMan.set("autosave_period", "120", kApp);
	// As a signed 32-bit number -1 has all bits set, and the field shows the same bits unsigned:
	// 4294967295.
	ConfMan.set("random_seed", "-1", kApp);
	ConfMan.set("gui_language", "xx_YY", kApp);
	g_debugLevel = 3;
	GlobalOptionsDialog d(nullptr);
	d.build();
	// A period outside the five shows the default, stored without asking (the old one is on).
	EXPECT_EQ(selected(d._autosavePeriodPopUp), 300);
	EXPECT_EQ(text(d._randomSeed->getEditString()), "4294967295");
	EXPECT_EQ(selected(d._debugLevelPopUp), 3);
	EXPECT_EQ(selected(d._guiLanguagePopUp), (int)Common::kTranslationBuiltinId);
	// Without the control features there is no Control tab; the renderer offers two modes.
	EXPECT_EQ(tabIndex(d, "Control"), -1);
	EXPECT_EQ(d._rendererPopUp->numEntries(), 2);
	// No log file anywhere: nothing to view.
	EXPECT_EQ(text(d._logPath->getLabel()), "Vantrel log path: ");
	EXPECT_FALSE(d._viewLogButton->isEnabled());

	// setSelected() takes a position, not a level: the first entry stands for level -1, as the
	// check of g_debugLevel below shows.
	d._debugLevelPopUp->setSelected(0);
	// The warnings so far are counted first and subtracted later, so the check concerns this apply
	// alone.
	const int warned = _rig.warningsContaining("Debug level set to -1");
	d.apply();
	EXPECT_EQ(g_debugLevel, -1);
	EXPECT_EQ(_rig.warningsContaining("Debug level set to -1") - warned, 1);
	EXPECT_EQ(value("autosave_period"), "300");
	// The seed was not touched: the stored -1 is the same number.
	EXPECT_EQ(value("random_seed"), "-1");
	EXPECT_TRUE(g_messages.empty());
}

// A backend without a key mapper has no keys to remap: the dialog opens and closes without the
// Keymaps tab (the remap widget needs the mapper).
TEST_F(GlobalOptionsTest, WithoutAKeyMapperTheKeymapsTabIsLeftOut) {
	{
		// The counter-check: with the mapper present the tab exists. The block ends this dialog's
		// life before the mapper is taken away.
		GlobalOptionsDialog d(nullptr);
		d.build();
		EXPECT_GE(tabIndex(d, "Keymaps"), 0);
	}
	_rig.events().dropKeymapper();
	GlobalOptionsDialog d(nullptr);
	// open() and close() are used in place of build() so that the whole life of a dialog runs
	// without a mapper.
	d.open();
	EXPECT_EQ(tabIndex(d, "Keymaps"), -1);
	EXPECT_GE(tabIndex(d, "Misc"), 0);
	d.close();
}

// Leading digits count and the rest is dropped, an empty field removes the key, and the number is
// stored in its signed form: 4294967295 becomes "-1".
TEST_F(GlobalOptionsTest, TheSeedFieldIsReadAsAnUnsigned32BitNumber) {
	struct Case {
		const char *stored;       // in the application domain, or null
		const char *sessionValue; // given for this run only, or null
		const char *typed;
		const char *app;
		const char *transient;
		int messages;
	} cases[] = {
	    {nullptr, nullptr, "12abc", "12", "<none>", 0},
	    {"5", nullptr, "", "<none>", "<none>", 0},
	    {nullptr, nullptr, "", "<none>", "<none>", 0},
	    {"7", nullptr, "4294967295", "-1", "<none>", 0},
	    // Too large: refused with a message, the old seed kept.
	    {"7", nullptr, "99999999999", "7", "<none>", 1},
	    // The same number as a run's seed is not copied into the file.
	    {nullptr, "-1", "4294967295", "<none>", "-1", 0},
	    // Another one replaces the run's seed in the file.
	    {nullptr, "3", "4", "4", "<none>", 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.typed);
		clearKeys();
		g_messages.clear();
		if (c.stored)
			ConfMan.set("random_seed", c.stored, kApp);
		// Despite its name, sessionValue goes into the transient domain, not into kSession.
		if (c.sessionValue)
			ConfMan.set("random_seed", c.sessionValue, kTransient);
		GlobalOptionsDialog d(nullptr);
		d.build();
		d._randomSeed->setEditString(Common::U32String(c.typed));
		d.apply();
		EXPECT_EQ(value("random_seed"), c.app);
		EXPECT_EQ(value("random_seed", kTransient), c.transient);
		EXPECT_EQ((int)g_messages.size(), c.messages);
		// After a refused number the field shows the stored seed again, here "7", not the text
		// that was typed.
		if (c.messages) {
			EXPECT_EQ(text(d._randomSeed->getEditString()), c.stored);
		}
	}
}

TEST_F(GlobalOptionsTest, PathsOfThisRunAreShownButNotStored) {
	struct Case {
		const char *domain;
		bool clear;
		const char *shown;
		bool override;
		const char *app;
	} cases[] = {
	    // Only for this run: the placeholder in the override colour; apply stores nothing.
	    {kTransient, false, "Default", true, "<none>"},
	    // From the session: its folder, still nothing written.
	    {kSession, false, "/run/saves", true, "<none>"},
	    {kApp, false, "/run/saves", false, "/run/saves"},
	    // Cleared: the key goes.
	    {kApp, true, "Default", false, "<none>"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.domain) + (c.clear ? " cleared" : ""));
		clearKeys();
		ConfMan.set("savepath", "/run/saves", c.domain);
		GlobalOptionsDialog d(nullptr);
		d.build();
		// Checked before the clear command, so the last row too describes the colour right after
		// loading.
		EXPECT_EQ(d._savePath->getFontColor() == GUI::ThemeEngine::kFontColorOverride, c.override);
		if (c.clear)
			d.handleCommand(nullptr, GUI::kSavePathClearCmd, 0);
		EXPECT_EQ(text(d._savePath->getLabelText()), c.shown);
		d.apply();
		EXPECT_EQ(value("savepath"), c.app);
		// Not writing the path to the file is half of the rule. The session's own value has to
		// outlast the apply as well.
		if (c.domain == kSession) {
			EXPECT_EQ(value("savepath", kSession), "/run/saves");
		}
	}
}

// Whatever apply writes for untouched widgets, a value given on the command line for this run
// changes none of it and stays the run's value.
TEST_F(GlobalOptionsTest, ValuesGivenForThisRunAreNotStoredByApply) {
	// A copy in a std::map is sorted by key, so two snapshots compare equal whatever order the
	// domain iterates in.
	const auto appKeys = [] {
		std::map<std::string, std::string> out;
		for (const auto &kv : *ConfMan.getDomain(kApp))
			out[kv._key.c_str()] = kv._value.c_str();
		return out;
	};
	{
		GlobalOptionsDialog d(nullptr);
		d.build();
		d.apply();
	}
	// Taken after a first apply with no run values, because that apply already writes keys for
	// untouched widgets. A snapshot from before it would make those keys look like leaked run
	// values.
	const auto before = appKeys();
	struct Case {
		const char *domain, *key, *value;
	} cases[] = {
	    {kSession, "music_volume", "50"},      {kSession, "sfx_volume", "60"},
	    {kSession, "speech_volume", "70"},     {kSession, "fullscreen", "true"},
	    {kSession, "subtitles", "false"},      {kSession, "talkspeed", "200"},
	    {kSession, "multi_midi", "true"},      {kSession, "native_mt32", "true"},
	    {kSession, "random_seed", "77"},       {kSession, "themepath", "/run/themes"},
	    {kTransient, "aspect_ratio", "false"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		// One value at a time: it is set, applied over and removed again below, so a failure names
		// the single key that leaked.
		ConfMan.set(c.key, c.value, c.domain);
		{
			GlobalOptionsDialog d(nullptr);
			d.build();
			d.apply();
		}
		EXPECT_EQ(appKeys(), before);
		EXPECT_EQ(std::string(ConfMan.get(c.key, c.domain).c_str()), c.value);
		ConfMan.removeKey(c.key, c.domain);
	}
}

TEST_F(GlobalOptionsTest, ACancelledThemeChangesNothingAndEachApplyReloadsTheTheme) {
	const std::string before = value("gui_theme");
	{
		GlobalOptionsDialog d(nullptr);
		d.build();
		// The choice is placed straight into _newTheme, which holds a picked theme until apply
		// takes it over.
		d._newTheme = "builtin";
		d.handleCommand(nullptr, GUI::kCloseCmd, 0);
		EXPECT_EQ(value("gui_theme"), before);
	}
	GlobalOptionsDialog d(nullptr);
	d.build();
	d._newTheme = "builtin";
	GUI::ThemeEngine *first = g_gui.theme();
	const int flushes = _sys->flushes;
	d.handleCommand(nullptr, GUI::kApplyCmd, 0);
	EXPECT_EQ(value("gui_theme"), "builtin");
	EXPECT_NE(g_gui.theme(), first);
	// An applied choice is used up. The second apply below therefore has no new theme to take, yet
	// it must still replace the theme object.
	EXPECT_TRUE(d._newTheme.empty());
	GUI::ThemeEngine *second = g_gui.theme();
	d.handleCommand(nullptr, GUI::kApplyCmd, 0);
	EXPECT_NE(g_gui.theme(), second);
	EXPECT_GT(_sys->flushes, flushes);
}

TEST_F(GlobalOptionsTest, ABrokenThemeIsRolledBackWithItsRendererAndLanguage) {
	if (!TestSupport::requireTool("zip"))
		GTEST_SKIP() << "zip not installed";
	TestSupport::TempTree tree;
	// A valid archive with no theme in it: the zip can be opened, so the failure comes from its
	// content.
	tree.file("readme.txt", "not a theme");
	ASSERT_EQ(TestSupport::runTool("cd " + TestSupport::shellQuote(tree.root()) + " && zip -q broken.zip readme.txt"),
	          0);
	ConfMan.set("gui_renderer", "normal", kApp);
	GlobalOptionsDialog d(nullptr);
	d.build();
	const std::string themeName = text(d._curTheme->getLabel());
	d._newTheme = tree.path("broken.zip").c_str();
	// Theme, renderer and language change in the same apply, so the rollback has to undo all three
	// and not just the theme that failed.
	d._rendererPopUp->setSelectedTag(GUI::ThemeEngine::kGfxAntialias);
	d._guiLanguagePopUp->setSelectedTag(Common::kTranslationBuiltinId);
	d.apply();
	ASSERT_EQ(g_messages.size(), 1u);
	EXPECT_EQ(g_messages[0], "Theme cannot be loaded!\nMisc settings will be restored.");
	EXPECT_EQ(value("gui_renderer"), "normal");
	EXPECT_EQ(value("gui_theme"), "builtin");
	// The key is present but empty, which value() tells apart from a missing key.
	EXPECT_EQ(value("gui_language"), "");
	ASSERT_NE(g_gui.theme(), nullptr);
	EXPECT_EQ(g_gui.theme()->getThemeId(), "builtin");
	EXPECT_EQ(g_gui.theme()->getGraphicsMode(), GUI::ThemeEngine::kGfxStandard);
	// The language changed and came back: the dialog was made again, in the old state.
	EXPECT_EQ(selected(d._rendererPopUp), (int)GUI::ThemeEngine::kGfxStandard);
	EXPECT_EQ(text(d._curTheme->getLabel()), themeName);
}

// Adds a real French translation to the base fixture. The data file is built from a .po file for
// each test, so python3 is needed and the tests are skipped without it.
class GlobalOptionsLanguageTest : public GlobalOptionsTest {
protected:
	void SetUp() override {
		if (!TestSupport::requireTool("python3"))
			GTEST_SKIP() << "python3 not installed";
		_tree.dir("translations");
		ASSERT_EQ(TestSupport::runTool(
		              "python3 " +
		              TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/create_translations.py") +
		              " -o " + TestSupport::shellQuote(_tree.path("translations/translations.dat")) + " " +
		              TestSupport::shellQuote(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/po/fr.po")),
		          0);
		// The translation manager is pointed at the temporary folder through "themepath". In the
		// transient domain the path applies to this run, and the base fixture clears it.
		ConfMan.set("themepath", _tree.path("translations").c_str(), kTransient);
		// The manager is a singleton that may already have loaded its languages. It is destroyed
		// after the path is set, so that the next use of TransMan reads the new file.
		Common::MainTranslationManager::destroy();
		TransMan.setLanguage("");
	}
	// GoogleTest calls this after a skipped SetUp() as well, so it must not rely on the
	// translations having been built.
	void TearDown() override {
		TransMan.setLanguage("en");
		Common::MainTranslationManager::destroy();
	}
	TestSupport::TempTree _tree;
};

TEST_F(GlobalOptionsLanguageTest, AnotherLanguageRebuildsTheDialogAndTheLauncherOnTheSameTab) {
	for (const char *name : {"alpha", "beta"}) {
		ConfMan.addGameDomain(name);
		ConfMan.set("description", Common::String("Game ") + name, name);
	}
	GUI::LauncherSimple launcher;
	launcher.selectTarget("beta");
	ASSERT_EQ(launcher.list()->getList().size(), 2u);
	const Common::U32StringArray rows = launcher.list()->getList();
	const int beta = launcher.getSelected();
	GlobalOptionsDialog d(&launcher);
	d.build();
	const int misc = tabIndex(d, "Misc");
	ASSERT_GE(misc, 0);
	// Leaves the first tab, so that coming back to the same one after the rebuild proves
	// something.
	d._tabWidget->setActiveTab(misc);
	// The old pointers serve for comparison only. After the rebuild they must not be dereferenced.
	GUI::TabWidget *oldTabs = d._tabWidget;
	GUI::Widget *oldLauncherWidget = launcher.getFirstWidget();

	// The language already in use: nothing is made again.
	d.apply();
	EXPECT_EQ(d._tabWidget, oldTabs);

	const int french = TransMan.findLanguageId("fr");
	ASSERT_NE(french, (int)Common::kTranslationBuiltinId);
	d._guiLanguagePopUp->setSelectedTag((uint32)french);
	// Pressed as a user presses it: the rebuild trashes the button rather than freeing it
	// under its own call.
	d.reflowLayout();
	// Looked up by name just before the click, since the rebuild replaces the button together with
	// the other widgets.
	GUI::Widget *apply = GUI::Widget::findWidgetInChain(d.getFirstWidget(), "GlobalOptions.Apply");
	ASSERT_NE(apply, nullptr);
	apply->handleMouseDown(1, 1, 1, 1);
	apply->handleMouseUp(1, 1, 1, 1);
	EXPECT_EQ(value("gui_language"), "fr");
	EXPECT_NE(d._tabWidget, oldTabs);
	EXPECT_NE(launcher.getFirstWidget(), oldLauncherWidget);
	// The launcher's new list holds the same games, the same one selected.
	EXPECT_EQ(launcher.list()->getList(), rows);
	EXPECT_EQ(launcher.getSelected(), beta);
	EXPECT_EQ(d._tabWidget->getActiveTab(), misc);
	// The tab is reached by its old index, because its title is now the French one and tabIndex(d,
	// "Misc") would no longer find it.
	EXPECT_EQ(text(d._tabWidget->getTabTitle(misc)), "Divers");
	EXPECT_EQ(selected(d._guiLanguagePopUp), french);
}

// --- the autosave-slot check ---

TEST_F(GlobalOptionsTest, SwitchingAutosaveOnAsksOnlyAboutOrdinarySavesInTheAutosaveSlot) {
	struct Case {
		const char *name;
		int oldPeriod;
		int newPeriod;
		const char *slot0;
		const char *engine;
		bool asked;
	} cases[] = {
	    {"5 to 10 minutes", 300, 600, "My save", "textsave", false},
	    {"never stays never", 0, 0, "My save", "textsave", false},
	    {"no save", 0, 300, nullptr, "textsave", false},
	    {"an autosave", 0, 300, "Autosave 3", "textsave", false},
	    {"an engine without an autosave slot", 0, 300, "My save", "noautosave", false},
	    {"an engine that is gone", 0, 300, "My save", "gone", false},
	    {"an ordinary save", 0, 300, "My save", "textsave", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		g_messages.clear();
		ConfMan.setInt("autosave_period", c.oldPeriod, kApp);
		game("one", c.engine);
		if (c.slot0)
			save("one", 0, c.slot0);
		GlobalOptionsDialog d(nullptr);
		// Called directly, without building the tabs: the old period comes from the configuration
		// and the new one from the argument. It answers true in each row, also when the question
		// was asked and answered with Move.
		EXPECT_TRUE(d.checkAutosaveSlots(c.newPeriod));
		ASSERT_EQ(g_messages.size(), c.asked ? 1u : 0u);
		if (c.asked) {
			EXPECT_NE(g_messages[0].find("List of games:\none: My save"), std::string::npos) << g_messages[0];
		}
		// Game and save go before the next row, which would otherwise find the conflict of this
		// one.
		ConfMan.removeGameDomain("one");
		_saves->removeSavefile(file("one", 0).c_str());
	}
}

TEST_F(GlobalOptionsTest, MoveCopiesTheTenListedSavesToFreeSlots) {
	ConfMan.setInt("autosave_period", 0, kApp);
	// Eleven games in conflict: ten are listed, then "And more...".
	for (int i = 0; i < 11; ++i) {
		const std::string target = "g" + std::to_string(i);
		game(target.c_str(), "textsave");
		save(target, 0, "Save of " + target);
	}
	g_answer = 0; // Move
	GlobalOptionsDialog d(nullptr);
	EXPECT_TRUE(d.checkAutosaveSlots(300));
	ASSERT_EQ(g_messages.size(), 1u);
	const std::string &question = g_messages[0];
	int lines = 0;
	// The search starts one past the last hit, so each listed line counts once and the loop ends
	// when no more follow.
	for (size_t at = 0; (at = question.find(": Save of g", at + 1)) != std::string::npos;)
		++lines;
	EXPECT_EQ(lines, 10);
	const std::string tail = "\nAnd more...";
	EXPECT_EQ(question.substr(question.size() - tail.size()), tail);
	// Which game is left over is not fixed. The loop checks that each emptied slot 0 reappears in
	// slot 1, the first free one, and counts ten of them.
	int moved = 0;
	for (int i = 0; i < 11; ++i) {
		const std::string target = "g" + std::to_string(i);
		if (!_saves->has(file(target, 0))) {
			EXPECT_EQ(_saves->get(file(target, 1)), "Save of " + target);
			++moved;
		}
	}
	// The one beyond the tenth stays where it was.
	EXPECT_EQ(moved, 10);
}

TEST_F(GlobalOptionsTest, AMoveWithoutAFreeSlotFailsAndKeepsTheSave) {
	ConfMan.setInt("autosave_period", 0, kApp);
	game("full", "textsave");
	// All four slots are taken, and just slot 0 carries the text that the error has to quote.
	for (int slot = 0; slot <= 3; ++slot)
		save("full", slot, slot ? "other" : "Mine");
	game("fine", "textsave");
	save("fine", 0, "Yours");
	g_answer = 0;
	GlobalOptionsDialog d(nullptr);
	EXPECT_TRUE(d.checkAutosaveSlots(600));
	// The question first, then one error for the games that could not be moved. The failure of one
	// game does not keep the other from moving.
	ASSERT_EQ(g_messages.size(), 2u);
	EXPECT_EQ(g_messages[1], "ERROR: Failed to move the following saved games:\nfull: Mine");
	EXPECT_EQ(_saves->get(file("full", 0)), "Mine");
	EXPECT_FALSE(_saves->has(file("fine", 0)));
	EXPECT_EQ(_saves->get(file("fine", 1)), "Yours");
}

TEST_F(GlobalOptionsTest, DisableKeepsAutosaveOffAndIgnoreStoresThePeriod) {
	game("one", "textsave");
	save("one", 0, "My save");
	// Answer 1 is Ignore, which stores the new period. Answer 2 is Disable, which stores 0 and
	// sets the pop-up back to match. Neither touches the save.
	struct Case {
		int answer;
		const char *stored;
		int shown;
	} cases[] = {{1, "300", 300}, {2, "0", 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.answer);
		// Reset for each row: the Ignore row leaves 300 behind, and with autosave already on the
		// question would not come up again.
		ConfMan.setInt("autosave_period", 0, kApp);
		g_answer = c.answer;
		GlobalOptionsDialog d(nullptr);
		d.build();
		d._autosavePeriodPopUp->setSelectedTag(300);
		d.apply();
		EXPECT_EQ(value("autosave_period"), c.stored);
		EXPECT_EQ(selected(d._autosavePeriodPopUp), c.shown);
		EXPECT_EQ(_saves->get(file("one", 0)), "My save");
	}
}

} // namespace
