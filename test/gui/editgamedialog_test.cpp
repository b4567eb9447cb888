// The options of one target: which tabs and popups a game gets, the override checkboxes on
// open, what OK writes (paths, language, platform, hotspots), the game ID's checks and the
// rename, Cancel, and a target whose engine is gone.
#include "gui/support/gui_test_kit.h"

#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/translation.h"
#include "gui/editgamedialog.h"
#include "gui/message.h"
#include "gui/widget.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/tab.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using GUI::EditGameDialog;

const char *const kApp = Common::ConfigManager::kApplicationDomain;

// Sends the saved configuration into a growing memory buffer that the stream frees itself, so
// pressing OK in these tests writes no configuration file.
class MemoryConfigSystem : public TestSupport::GuiTestSystem {
public:
	MemoryConfigSystem() : GuiTestSystem(640, 480) {}
	Common::WriteStream *createConfigWriteStream() override {
		return new Common::MemoryWriteStreamDynamic(DisposeAfterUse::YES);
	}
};

// Global because the responder is a plain function that cannot carry a fixture pointer. The
// fixture's constructor empties it, so a test starts without messages from the one before.
std::vector<std::string> g_messages;
int recordMessage(const GUI::MessageDialog &box) {
	g_messages.push_back(box.message().encode().c_str());
	return 0;
}

// Builds the GUI first and loads the plugins after it, then leaves the shared configuration
// without game sections or a global save path, so the tests do not depend on their order.
class EditGameTest : public testing::Test {
protected:
	EditGameTest() : _rig(std::unique_ptr<TestSupport::GuiTestSystem>(new MemoryConfigSystem())) {
		PluginMan.loadAllPlugins();
		g_messages.clear();
		GUI::MessageDialog::setResponder(recordMessage);
		ConfMan.removeKey("savepath", kApp);
	}
	~EditGameTest() override {
		GUI::MessageDialog::setResponder(nullptr);
		PluginManager::destroy();
		// The names are copied out first, because removing a domain while walking the map of
		// domains would pull the entry from under the iterator.
		std::vector<Common::String> games;
		for (const auto &d : ConfMan.getGameDomains())
			games.push_back(d._key);
		for (const Common::String &g : games)
			ConfMan.removeGameDomain(g);
		ConfMan.removeKey("savepath", kApp);
	}
	// The listed keys are set last, so a list can also replace the engine or game ID given here. A
	// list that leaves them out gets "quarn" and "monkey".
	void game(const char *target, std::initializer_list<std::pair<const char *, const char *>> keys,
	          const char *engine = "quarn") {
		ConfMan.addGameDomain(target);
		ConfMan.set("engineid", engine, target);
		ConfMan.set("gameid", "monkey", target);
		for (const auto &kv : keys)
			ConfMan.set(kv.first, kv.second, target);
	}
	// Copies the section into an ordered map, so a test can compare its whole state before and
	// after a dialog with one EXPECT_EQ. An unknown target gives an empty map.
	static std::map<std::string, std::string> keys(const char *target) {
		std::map<std::string, std::string> out;
		const Common::ConfigManager::Domain *d = ConfMan.getDomain(target);
		if (d)
			for (const auto &kv : *d)
				out[kv._key.c_str()] = kv._value.c_str();
		return out;
	}
	static std::string value(const char *target, const char *key) {
		const auto all = keys(target);
		const auto it = all.find(key);
		return it == all.end() ? "<none>" : it->second;
	}
	static std::string text(const Common::U32String &s) { return s.encode().c_str(); }
	static bool hasTab(EditGameDialog &d, const char *title) {
		for (int i = 0; i < d._tabWidget->getTabCount(); ++i)
			if (text(d._tabWidget->getTabTitle(i)) == title)
				return true;
		return false;
	}
	// Hands the dialog the OK command directly, without a sender, so no button has to be found or
	// clicked.
	static void ok(EditGameDialog &d) { d.handleCommand(nullptr, GUI::kOKCmd, 0); }

	TestSupport::GuiRig _rig;
};

TEST_F(EditGameTest, TheGamesOptionsDecideItsTabsPopupsAndOverrides) {
	struct Case {
		const char *name;
		std::initializer_list<std::pair<const char *, const char *>> keys;
		// What the dialog should show on open: whether the language popup and the two MIDI tabs
		// exist, and whether the graphics and MIDI override boxes start checked.
		bool language, midiTabs, graphicsOn, midiOn;
	} cases[] = {
	    {"plain", {}, true, true, false, false},
	    {"noLang", {{"guioptions", "noLang"}}, false, true, false, false},
	    {"sndNoMIDI", {{"guioptions", "sndNoMIDI"}}, true, false, false, false},
	    {"sndNoMusic", {{"guioptions", "sndNoMusic"}}, true, false, false, false},
	    // Only the listed keys check a box.
	    {"fullscreen alone", {{"fullscreen", "true"}}, true, true, true, false},
	    {"gm_device alone", {{"gm_device", "null"}}, true, true, false, false},
	    {"soundfont", {{"soundfont", "/x.sf2"}}, true, true, false, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		game("g", c.keys);
		{
			// The inner scope destroys the dialog before its target is removed below.
			EditGameDialog d("g");
			d.open();
			EXPECT_EQ(d._languagePopUp != nullptr, c.language);
			EXPECT_EQ(hasTab(d, "MIDI"), c.midiTabs);
			EXPECT_EQ(hasTab(d, "MT-32"), c.midiTabs);
			EXPECT_EQ(d._midiOverride != nullptr, c.midiTabs);
			EXPECT_EQ(d._graphicsOverride->getState(), c.graphicsOn);
			// The box needs both the checked override and a backend that can switch to fullscreen,
			// so the expected value asks the running system instead of assuming one.
			EXPECT_EQ(d._fullscreenCheckbox->isEnabled(),
			          c.graphicsOn && g_system->hasFeature(OSystem::kFeatureFullscreen));
			// Without the MIDI tabs there is no override box: the pointer is null, and the check
			// above has already covered that.
			if (d._midiOverride) {
				EXPECT_EQ(d._midiOverride->getState(), c.midiOn);
			}
			EXPECT_FALSE(hasTab(d, "Backend"));
			d.close();
		}
		ConfMan.removeGameDomain("g");
	}
}

TEST_F(EditGameTest, OkWritesTheGamesPathsAndLeavesGlobalOnesGlobal) {
	ConfMan.set("savepath", "/global/saves", kApp);
	game("g", {{"path", "/games/monkey"}, {"extrapath", "/extra"}});
	EditGameDialog d("g");
	d.open();
	// The global save path exists, but the field shows "Default" because the game has none of its
	// own. After OK the section must still lack the key, or the global path would have been copied
	// into it.
	EXPECT_EQ(text(d._savePathField->getLabelText()), "Default");
	EXPECT_EQ(text(d._extraPathField->getLabelText()), "/extra");
	d.handleCommand(nullptr, GUI::kCmdExtraPathClear, 0);
	EXPECT_EQ(text(d._extraPathField->getLabelText()), "None");
	// An emptied game path is not stored: after OK the section still holds "/games/monkey". The
	// cleared extra path, by contrast, loses its key.
	d._gamePathField->setLabel(Common::Path());
	ok(d);
	EXPECT_EQ(value("g", "savepath"), "<none>");
	EXPECT_EQ(value("g", "extrapath"), "<none>");
	EXPECT_EQ(value("g", "path"), "/games/monkey");
	// A title stored empty shows the one detection gives, and OK writes it.
	EXPECT_EQ(value("g", "description"), "The Secret of Monkey Island");
}

TEST_F(EditGameTest, TheGameIdIsCheckedBeforeAnythingIsWritten) {
	const char *const taken = "This game ID is already taken. Please choose another one.";
	const char *const alphabet = "The game ID may only hold letters, digits, '-' and '_'. Please choose another one.";
	// An empty ID, a leading underscore, the names "vantrel" and "keymapper" and another target's
	// name count as taken, and capitals make no difference: "OTHER" collides with "other". A
	// space, a dot or an accented letter gets the alphabet message instead.
	struct Case {
		const char *id;
		const char *message;
	} cases[] = {
	    {"", taken},      {"_x", taken},    {"vantrel", taken}, {"VANTREL", taken},    {"keymapper", taken},
	    {"other", taken}, {"OTHER", taken}, {"a b", alphabet},  {"beach.2", alphabet}, {"caf\xC3\xA9", alphabet},
	};
	game("other", {});
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id);
		g_messages.clear();
		game("g", {{"description", "Beach"}});
		const auto before = keys("g");
		EditGameDialog d("g");
		d.open();
		// Pasted: the field's filter does not see it.
		d._gameIdField->setEditString(Common::U32String(c.id));
		// A second edit beside the bad ID: if OK stored anything before checking the ID, the
		// description would differ from the copy in before.
		d._descriptionField->setEditString(Common::U32String("Changed"));
		ok(d);
		// An ASSERT, since the next line reads the first element.
		ASSERT_EQ(g_messages.size(), 1u);
		EXPECT_EQ(g_messages[0], c.message);
		EXPECT_EQ(d._domain, "g");
		EXPECT_EQ(keys("g"), before);
		// The refused OK has set no result; the dialog keeps its target and is closed by hand
		// below.
		EXPECT_EQ(d.getResult(), 0);
		d.close();
	}
	// A free ID renames the game, and the settings of that OK land under the new name.
	EditGameDialog d("g");
	d.open();
	d._gameIdField->setEditString(Common::U32String("beach2"));
	d._descriptionField->setEditString(Common::U32String("Beach two"));
	ok(d);
	// The list was last cleared in the final refused case, so its one message is still there. A
	// count of 1 means the rename added none.
	EXPECT_TRUE(g_messages.size() == 1u);
	EXPECT_FALSE(ConfMan.hasGameDomain("g"));
	EXPECT_EQ(d._domain, "beach2");
	EXPECT_EQ(value("beach2", "description"), "Beach two");
	// The engine ID was never edited, so finding it here shows that the old section's keys moved
	// along with the rename.
	EXPECT_EQ(value("beach2", "engineid"), "quarn");
}

TEST_F(EditGameTest, TheIdFieldTakesOnlyTheIdsAlphabetFromTheKeyboard) {
	game("g", {});
	EditGameDialog d("g");
	d.open();
	d._gameIdField->setEditString(Common::U32String());
	// Of the seven characters the space, the dot and 0xE9 are refused, which leaves "a-_7" in
	// typing order. The key code is invalid throughout, so the character alone decides.
	for (uint16 c : {(uint16)'a', (uint16)' ', (uint16)'.', (uint16)0xE9, (uint16)'-', (uint16)'_', (uint16)'7'})
		d._gameIdField->handleKeyDown(Common::KeyState(Common::KEYCODE_INVALID, c));
	EXPECT_EQ(text(d._gameIdField->getEditString()), "a-_7");
	d.close();
}

TEST_F(EditGameTest, HotspotsLanguageAndPlatformLoadAndStore) {
	struct Case {
		const char *name;
		std::initializer_list<std::pair<const char *, const char *>> keys;
		// A game with a single language has its popup disabled, yet OK keeps the "en" it had. A
		// platform outside the offered ones, or a value that names no language or platform, loses
		// its key on OK.
		bool languageEnabled;
		const char *languageWritten;
		const char *platformWritten;
	} cases[] = {
	    {"one language", {{"guioptions", "lang_English"}, {"language", "en"}}, false, "en", "<none>"},
	    {"a platform it does not offer", {{"guioptions", "plat_pc"}, {"platform", "amiga"}}, true, "<none>", "<none>"},
	    {"an offered platform", {{"guioptions", "plat_pc"}, {"platform", "pc"}}, true, "<none>", "pc"},
	    {"values that mean nothing", {{"language", "klingon"}, {"platform", "toaster"}}, true, "<none>", "<none>"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		game("g", c.keys);
		{
			EditGameDialog d("g");
			d.open();
			EXPECT_EQ(d._languagePopUp->isEnabled(), c.languageEnabled);
			EXPECT_EQ(d._languagePopUpDesc->isEnabled(), c.languageEnabled);
			// No hotspot keys: labels on, the crosshair, and all three off with the display.
			EXPECT_TRUE(d._hotspotLabelsCheckbox->getState());
			EXPECT_EQ(d._hotspotMarkerPopUp->getSelectedTag(), 0u);
			EXPECT_FALSE(d._hotspotMarkerPopUp->isEnabled());
			// Setting the box is enough to enable the marker and label controls; no command is
			// sent by hand.
			d._hotspotsCheckbox->setState(true);
			EXPECT_TRUE(d._hotspotMarkerDesc->isEnabled());
			EXPECT_TRUE(d._hotspotMarkerPopUp->isEnabled());
			EXPECT_TRUE(d._hotspotLabelsCheckbox->isEnabled());
			ok(d);
		}
		EXPECT_EQ(value("g", "language"), c.languageWritten);
		EXPECT_EQ(value("g", "platform"), c.platformWritten);
		// None of the three hotspot keys existed before, so OK writes the defaults shown on open
		// together with the box just checked.
		EXPECT_EQ(value("g", "enable_hotspots"), "true");
		EXPECT_EQ(value("g", "hotspot_marker"), "0");
		EXPECT_EQ(value("g", "show_hotspot_text"), "true");
		ConfMan.removeGameDomain("g");
	}
}

TEST_F(EditGameTest, CancelWritesNothing) {
	game("g", {{"path", "/games/monkey"}, {"fullscreen", "true"}, {"description", "Mine"}});
	// The whole section is compared, so an edit that reached the configuration before OK would
	// show up whichever key it touched.
	const auto before = keys("g");
	EditGameDialog d("g");
	d.open();
	d.handleCommand(nullptr, GUI::kCmdSavePathClear, 0);
	d._graphicsOverride->setState(false);
	d._hotspotsCheckbox->setState(true);
	d._descriptionField->setEditString(Common::U32String("Other"));
	d.handleCommand(nullptr, GUI::kCloseCmd, 0);
	EXPECT_EQ(keys("g"), before);
}

// A value given on the command line holds for the run only: accepting the game's options
// without touching it leaves the game's section as it was and the run's value in place.
TEST_F(EditGameTest, ValuesGivenForThisRunAreNotStoredInTheGamesSection) {
	const char *const kSession = Common::ConfigManager::kSessionDomain;
	const char *const kTransient = Common::ConfigManager::kTransientDomain;
	struct Case {
		const char *domain, *key, *value;
	} cases[] = {
	    {kSession, "savepath", "/run/saves"}, {kSession, "extrapath", "/run/extra"}, {kSession, "music_volume", "50"},
	    {kSession, "fullscreen", "true"},     {kSession, "subtitles", "false"},      {kSession, "talkspeed", "200"},
	    {kSession, "multi_midi", "true"},     {kSession, "native_mt32", "true"},     {kSession, "opl_driver", "db"},
	    {kSession, "gfx_mode", "opengl"},     {kTransient, "aspect_ratio", "false"}, {kTransient, "language", "de"},
	};
	// Opens a fresh dialog on each call, so the values are loaded again with the current session
	// or transient setting in place, then accepted untouched.
	const auto accepted = [this] {
		EditGameDialog d("g");
		d.open();
		ok(d);
	};
	game("g", {{"path", "/games/monkey"}, {"description", "Mine"}});
	// The first OK adds keys of its own, so the copy to compare with is taken after it. Taken
	// earlier, it would differ in the first case already.
	accepted();
	// What OK writes of the untouched dialog (the hotspot settings, say).
	const auto before = keys("g");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		ConfMan.set(c.key, c.value, c.domain);
		accepted();
		EXPECT_EQ(keys("g"), before);
		EXPECT_EQ(std::string(ConfMan.get(c.key, c.domain).c_str()), c.value);
		// Removed before the next round, so a case sees just its own value for the run.
		ConfMan.removeKey(c.key, c.domain);
	}
	// Changed in the dialog, the value is the game's own.
	ConfMan.set("savepath", "/run/saves", kSession);
	{
		EditGameDialog d("g");
		d.open();
		d._savePathField->setLabel(Common::Path("/mine"));
		ok(d);
	}
	EXPECT_EQ(value("g", "savepath"), "/mine");
	// The fixture's destructor clears game sections and the global save path but not the session
	// domain, so the test does this itself.
	ConfMan.removeKey("savepath", kSession);
}

TEST_F(EditGameTest, AMissingEngineWarnsAndLeavesOutItsTabs) {
	struct Case {
		const char *engine;
	} cases[] = {{"nosuch"}, {""}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.engine);
		game("lost", {{"description", "Lost"}}, c.engine);
		// Turns the empty name into a target with no engineid key at all, a different case from
		// the unknown engine "nosuch".
		if (!*c.engine)
			ConfMan.removeKey("engineid", "lost");
		// The rig's count runs on across both cases, so the check takes the difference: one new
		// warning per dialog.
		const int before = _rig.warningsContaining("Engine Plugin for target \"lost\" not found!");
		{
			EditGameDialog d("lost");
			d.open();
			EXPECT_EQ(_rig.warningsContaining("Engine Plugin for target \"lost\" not found!") - before, 1);
			EXPECT_EQ(d._engineOptionsWidget, nullptr);
			EXPECT_FALSE(hasTab(d, "Keymaps"));
			EXPECT_FALSE(hasTab(d, "Achievements"));
			EXPECT_TRUE(hasTab(d, "Game"));
			// OK must also work while the engine's widget is null, and the description has to
			// survive it.
			ok(d);
		}
		EXPECT_EQ(value("lost", "description"), "Lost");
		ConfMan.removeGameDomain("lost");
	}
}

} // namespace
