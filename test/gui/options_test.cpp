// The options dialogs' base over a backend that records what it is asked: loading a domain
// into the tabs, writing it back (with and without reconfiguring the backend), the shared
// commands and group switches, the tab builders and the achievements tab's wrapping.
#include "gui/support/gui_test_kit.h"

#include "audio/mididrv.h"
#include "audio/musicplugin.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/rendermode.h"
#include "common/translation.h"
#include "engines/achievements.h"
#include "gui/message.h"
#include "gui/options.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/scrollcontainer.h"
#include "gui/widgets/tab.h"
#include "support/fixture_bytes.h"
#include "support/memory_savefile_manager.h"
#include "test/gui/sheet/options_test_dialog.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using GUI::OptionsDialog;
using TestSupport::OptionsTestDialog;

// The same dialog class serves both domains: opened on kApp it edits the global options, on kGame
// those of one game.
const char *const kApp = Common::ConfigManager::kApplicationDomain;
const char *const kGame = "optgame";

// Graphics modes 1 "opengl" and 2 "surfacesdl" (the default); a transaction answers the
// failure bits the test sets, and refused switches keep their old state.
class GfxRecordingSystem : public TestSupport::GuiTestSystem {
public:
	// With these features on, the tabs get their checkboxes and sliders. Tests for a poorer
	// backend switch single features off before they create a dialog.
	GfxRecordingSystem() : GuiTestSystem(640, 480) {
		for (Feature f : {kFeatureFullscreen, kFeatureAspectCorrection, kFeatureLinearFiltering, kFeatureShaderPipeline,
		                  kFeaturePointerSpeed, kFeatureJoystickDeadZone})
			setFeature(f, true);
	}
	const GraphicsMode *getSupportedGraphicsModes() const override {
		// The entry with null names ends the list. It is static because callers receive a bare
		// pointer to it.
		static const GraphicsMode modes[] = {
		    {"opengl", "OpenGL", 1}, {"surfacesdl", "SDL Surface", 2}, {nullptr, nullptr, 0}};
		return modes;
	}
	int getDefaultGraphicsMode() const override { return 2; }
	int getGraphicsMode() const override { return mode; }
	// The request is recorded and answered with true even when it is set to fail. As in a real
	// transaction, the failure shows up in endGFXTransaction() and in the mode staying what it
	// was.
	bool setGraphicsMode(int m, uint = 0) override {
		calls.push_back("mode " + std::to_string(m));
		if (!(failBits & kTransactionModeFailed))
			mode = m;
		return true;
	}
	bool setShader(const Common::Path &path) override {
		calls.push_back("shader " + std::string(path.toString().c_str()));
		return true;
	}
	// Just the fullscreen switch can be refused, through its failure bit. Other features take the
	// new state at once.
	void setFeatureState(Feature f, bool on) override {
		calls.push_back("feature " + std::to_string((int)f) + (on ? " on" : " off"));
		if (!(f == kFeatureFullscreen && (failBits & kTransactionFullscreenFailed)))
			states[f] = on;
	}
	// A feature that was never set reads as off, because the map creates a false entry for it.
	bool getFeatureState(Feature f) override { return states[f]; }
	void beginGFXTransaction() override { ++transactions; }
	// The bits are handed back as the transaction's result. 0 means that everything was accepted.
	TransactionError endGFXTransaction() override { return (TransactionError)failBits; }
	void initSize(uint w, uint h, const Graphics::PixelFormat *) override {
		calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
	}
	void applyBackendOptions() override { calls.push_back("backend options"); }
	// Counts one flush for each request and swallows the text in memory, so no configuration file
	// is written.
	Common::WriteStream *createConfigWriteStream() override {
		++flushes;
		return new Common::MemoryWriteStreamDynamic(DisposeAfterUse::YES);
	}

	// Starts on the default mode. A choice of "<default>" therefore asks for no real change until
	// a test switches modes.
	int mode = 2;
	int failBits = 0;
	int transactions = 0;
	int flushes = 0;
	// Keyed by the feature's number. It lasts for the whole test, so later rows of a table see the
	// states that earlier ones left.
	std::map<int, bool> states;
	// The backend requests in the order they arrived. Tests clear it before the step they look at,
	// and compare the last entry where the order matters.
	std::vector<std::string> calls;
};

// Every key the shared groups read or write, cleared before and after each test.
const char *const kKeys[] = {"gfx_mode",
                             "render_mode",
                             "stretch_mode",
                             "scaler",
                             "scale_factor",
                             "rotation_mode",
                             "shader",
                             "fullscreen",
                             "filtering",
                             "aspect_ratio",
                             "vsync",
                             "renderer",
                             "antialiasing",
                             "music_driver",
                             "opl_driver",
                             "gm_device",
                             "mt32_device",
                             "multi_midi",
                             "midi_gain",
                             "soundfont",
                             "native_mt32",
                             "enable_gs",
                             "music_volume",
                             "sfx_volume",
                             "speech_volume",
                             "mute",
                             "subtitles",
                             "speech_mute",
                             "talkspeed",
                             "kbdmouse_speed",
                             "joystick_deadzone",
                             "touchpad_mouse_mode",
                             "guioptions"};

// Each test gets its own recording backend, the loaded music plugins and one empty game domain.
// The configuration is a global object, so both ends of the fixture clear it.
class OptionsTest : public testing::Test {
protected:
	// The system is created inside the argument for _rig, which owns it, while _sys remains as a
	// plain pointer for the checks.
	OptionsTest() : _rig(std::unique_ptr<TestSupport::GuiTestSystem>(_sys = new GfxRecordingSystem())) {
		clearKeys();
		ConfMan.addGameDomain(kGame);
		PluginMan.loadAllPlugins();
		// The message boxes run their own loop over the scripted events.
		GUI::GuiManager::setWindowAvailable(true);
	}
	~OptionsTest() override {
		GUI::GuiManager::setWindowAvailable(false);
		PluginManager::destroy();
		// The game's keys disappear with its domain, which is why clearKeys() covers just the
		// application and transient domains.
		ConfMan.removeGameDomain(kGame);
		// Some tests make the game the active domain. Left that way, writes without a domain would
		// aim at a domain that is gone.
		ConfMan.setActiveDomain("");
		clearKeys();
	}
	static void clearKeys() {
		for (const char *key : kKeys) {
			ConfMan.removeKey(key, kApp);
			ConfMan.removeKey(key, Common::ConfigManager::kTransientDomain);
		}
	}
	// Reads a single domain without any fallback, so an inherited value is not mistaken for a
	// stored one.
	static std::string value(const char *key, const char *domain) {
		const Common::ConfigManager::Domain *d = ConfMan.getDomain(domain);
		return d && d->contains(key) ? d->getVal(key).c_str() : "<none>";
	}
	GfxRecordingSystem *_sys;
	TestSupport::GuiRig _rig;
};

TEST_F(OptionsTest, LoadShowsTheDomainsOwnValuesOrInheritsThemAsEachKeyAsks) {
	ConfMan.set("gfx_mode", "OPENGL", kApp);
	ConfMan.set("fullscreen", "true", kApp);
	ConfMan.set("soundfont", "/global/font.sf2", kApp);
	ConfMan.set("shader", "/global/crt.glslp", kApp);
	ConfMan.set("music_driver", "null", kApp);

	struct Case {
		const char *domain;
		int gfxEntry;
		bool fullscreen;
		const char *soundFont;
		const char *shader;
		bool shaderClear;
	} cases[] = {
	    // The global options see their own mode (case ignored) and font.
	    {kApp, 2, true, "/global/font.sf2", "/global/crt.glslp", true},
	    // A game without its own mode shows <default>, inherits fullscreen, not the font; the
	    // inherited shader is shown but cannot be cleared there.
	    {kGame, 0, true, "", "/global/crt.glslp", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.domain);
		OptionsTestDialog d(c.domain);
		d.build();
		// Positions, not modes: "<default>" is at 0, "opengl" at 2 and "surfacesdl" at 3. The
		// stored "OPENGL" therefore has to give 2.
		EXPECT_EQ(d._gfxModePopUp->getSelected(), c.gfxEntry);
		EXPECT_EQ(d._fullscreenCheckbox->getState(), c.fullscreen);
		EXPECT_EQ(std::string(d._soundFontPath->getLabel().toString().c_str()), c.soundFont);
		EXPECT_EQ(std::string(d._shaderPath->getLabel().toString().c_str()), c.shader);
		EXPECT_EQ(d._shaderClearButton->isEnabled(), c.shaderClear);
		// "music_driver" comes from the application domain for both.
		EXPECT_EQ(d._midiPopUp->getSelected() >= 0, true);
	}
}

TEST_F(OptionsTest, LoadRepairsAndClampsWhatItCannotShow) {
	ConfMan.set("subtitles", "false", kApp);
	ConfMan.set("speech_mute", "true", kApp);
	ConfMan.set("talkspeed", "255", kApp);
	ConfMan.set("kbdmouse_speed", "9", kApp);
	OptionsTestDialog d(kApp);
	// The widgets are made ahead of build(), so that values can be planted in them and the load
	// can be seen to change or keep them.
	d.createTabs();
	d._subSpeedSlider->setMaxValue(9);
	d._kbdMouseSpeedSlider->setValue(3);
	// Counted before build(), because the rig may already hold such a warning. The difference
	// belongs to this build.
	const int before = _rig.warningsContaining("Both subtitles and speech are off");
	d.build();
	// Both off: subtitles only, warned once per build.
	EXPECT_EQ(d._subToggleGroup->getValue(), GUI::kSubtitleModeSubtitlesOnly);
	EXPECT_EQ(_rig.warningsContaining("Both subtitles and speech are off") - before, 1);
	// The stored speed runs from 0 to 255 whatever the slider's range. 255 is the top of that
	// scale and lands on this slider's maximum, 9.
	EXPECT_EQ(d._subSpeedSlider->getValue(), 9);
	// A speed outside the labels leaves the slider where it was.
	EXPECT_EQ(d._kbdMouseSpeedSlider->getValue(), 3);
	// Without "mute" the load stores false where a write without domain goes, unflushed.
	EXPECT_EQ(value("mute", kApp), "false");
	// Repairing values while loading must not write the configuration out. That is left to apply.
	EXPECT_EQ(_sys->flushes, 0);
}

TEST_F(OptionsTest, LoadOfAGameWithoutMuteWritesTheActiveDomain) {
	// With the game active, a write without a domain goes to the game. The test before this one
	// has no active game, and there the same write ends up in the application domain.
	ConfMan.setActiveDomain(kGame);
	OptionsTestDialog d(kGame);
	d.build();
	EXPECT_EQ(value("mute", kGame), "false");
	EXPECT_EQ(value("mute", kApp), "<none>");
}

TEST_F(OptionsTest, MalformedAndUnknownValuesLoadAsDefaultsAndApplyWritesValidOnes) {
	// Each value is wrong in its own way: names no table knows, a rotation that is no quarter
	// turn, words where a number or a boolean belongs, and a number far above its range.
	for (const auto &kv : std::vector<std::pair<const char *, const char *>>{{"gfx_mode", "warp9"},
	                                                                         {"stretch_mode", "wobble"},
	                                                                         {"scaler", "nonesuch"},
	                                                                         {"opl_driver", "vapour"},
	                                                                         {"music_driver", "ghost"},
	                                                                         {"rotation_mode", "45"},
	                                                                         {"music_volume", "loud"},
	                                                                         {"fullscreen", "maybe"},
	                                                                         {"talkspeed", "2000000000"}})
		ConfMan.set(kv.first, kv.second, kApp);
	OptionsTestDialog d(kApp);
	d.build();
	// Position 0 is "<default>", so an unknown mode is shown as if none were stored, and apply
	// then removes the key.
	EXPECT_EQ(d._gfxModePopUp->getSelected(), 0);
	EXPECT_FALSE(d._fullscreenCheckbox->getState());
	EXPECT_EQ(d._midiPopUp->getSelected(), 0);
	EXPECT_EQ(d._oplPopUp->getSelectedTag(), 1u); // "<default>"
	d.apply();
	EXPECT_EQ(value("gfx_mode", kApp), "<none>");
	EXPECT_EQ(value("fullscreen", kApp), "false");
	EXPECT_EQ(value("opl_driver", kApp), "auto");
	// The stored text has to equal its own reading as a number, which "loud" could not. The check
	// does not depend on what the default volume is.
	EXPECT_EQ(value("music_volume", kApp), std::to_string(ConfMan.getInt("music_volume")));
	// 2000000000 is cut down to the top of the 0 to 255 scale and not wrapped around.
	EXPECT_EQ(value("talkspeed", kApp), "255");
	// One apply means one write of the configuration, however many keys it repaired.
	EXPECT_EQ(_sys->flushes, 1);
}

// A group that is switched off hands its keys back to the global options by removing them from the
// game. The rows differ in which of the three groups is off, and name keys that must go and keys
// that must stay.
TEST_F(OptionsTest, ApplyWithAGroupSwitchedOffRemovesItsKeysAndLeavesTheBackendAlone) {
	struct Case {
		bool graphics, audio, midi;
		std::vector<const char *> gone, kept;
	} cases[] = {
	    {false,
	     true,
	     true,
	     {"fullscreen", "filtering", "aspect_ratio", "gfx_mode", "render_mode", "vsync", "shader"},
	     {}},
	    {true, true, false, {"gm_device", "multi_midi", "midi_gain", "soundfont"}, {"music_driver"}},
	    // MIDI without audio: its own keys are written, the GM device is left as it was.
	    {true, false, true, {"music_driver"}, {"gm_device", "multi_midi", "midi_gain", "soundfont"}},
	};
	for (const Case &c : cases) {
		// Filled again for every row, since an apply removes keys. Without a value beforehand, a
		// missing key would prove nothing.
		for (const char *key : {"filtering", "aspect_ratio", "gfx_mode", "render_mode", "vsync", "shader", "soundfont"})
			ConfMan.set(key, "x", kGame);
		ConfMan.set("fullscreen", "true", kGame);
		ConfMan.set("gm_device", "null", kGame);
		ConfMan.set("music_driver", "null", kGame);
		OptionsTestDialog d(kGame);
		d.build();
		// The switches are set after build(), because loading the domain sets the groups from the
		// keys it finds.
		d.setGraphicSettingsState(c.graphics);
		d.setAudioSettingsState(c.audio);
		d.setMIDISettingsState(c.midi);
		// These three give the MIDI group something to write, so its keys can be told to exist in
		// the rows that keep them.
		d._multiMidiCheckbox->setState(true);
		d._midiGainSlider->setValue(150);
		d._soundFontPath->setLabel(Common::Path("/my.sf2"));
		d.apply();
		for (const char *key : c.gone)
			EXPECT_EQ(value(key, kGame), "<none>") << key;
		for (const char *key : c.kept)
			EXPECT_NE(value(key, kGame), "<none>") << key;
	}
	// The value after the last row, where audio is off and MIDI is on: "gm_device" is still the
	// one planted before the apply.
	EXPECT_EQ(value("gm_device", kGame), "null");
	// Three applies for a game and no graphics transaction: a game's options are stored, while the
	// running backend keeps its settings.
	EXPECT_EQ(_sys->transactions, 0);
}

TEST_F(OptionsTest, TheBackendTakesOverItsOwnOptionsOnlyWhenTheApplicationsWereSaved) {
	// Stands in for a backend's own tab. Its save() gives the answer the row asks for and counts
	// how often it was called.
	struct SavingTab : GUI::OptionsContainerWidget {
		SavingTab(GUI::GuiObject *boss, const Common::String &domain, bool answer)
		    : OptionsContainerWidget(boss, "GlobalOptions_Backend_Container", domain), answer(answer) {}
		bool save() override {
			++saves;
			return answer;
		}
		bool answer;
		int saves = 0;
	};
	struct Case {
		const char *domain;
		bool saved;
		size_t taken;
	} cases[] = {{kApp, true, 1}, {kApp, false, 0}, {kGame, true, 0}};
	for (const Case &c : cases) {
		_sys->calls.clear();
		OptionsTestDialog d(c.domain);
		d.build();
		SavingTab *tab = new SavingTab(&d, c.domain, c.saved);
		// Put in place after build(), so the dialog finds it when apply comes to the backend's
		// options.
		d._backendOptions = tab;
		d.apply();
		// The tab is saved in each row, for a game too. What differs is whether the backend is
		// then told to take the options over.
		EXPECT_EQ(tab->saves, 1) << c.domain;
		EXPECT_EQ(std::count(_sys->calls.begin(), _sys->calls.end(), "backend options"), (long)c.taken)
		    << c.domain << " saved " << c.saved;
	}
}

TEST_F(OptionsTest, GlobalApplyReconfiguresTheBackendOnlyForARealChange) {
	OptionsTestDialog d(kApp);
	d.build();
	d.apply();
	EXPECT_EQ(_sys->transactions, 1) << "the first apply stores the shader";
	// Only the render mode: written, no transaction.
	d._renderModePopUp->setSelectedTag(Common::kRenderEGA);
	// The render mode belongs to the games and not to the screen, so storing it must not restart
	// the graphics.
	d.apply();
	EXPECT_EQ(value("render_mode", kApp), "ega");
	// <default> while the backend is on its default mode: the key goes, no transaction.
	ConfMan.set("gfx_mode", "surfacesdl", kApp);
	// The stored name is the mode the backend already runs, so removing the key below changes the
	// configuration but not the screen.
	d.build();
	d._gfxModePopUp->setSelected(0);
	d.apply();
	EXPECT_EQ(value("gfx_mode", kApp), "<none>");
	EXPECT_EQ(_sys->transactions, 1);
	// A new mode reconfigures.
	d._gfxModePopUp->setSelected(2);
	// Position 2 is "opengl", which is mode 1. It differs from the running mode 2, so the
	// transaction count goes from 1 to 2.
	d.apply();
	EXPECT_EQ(value("gfx_mode", kApp), "opengl");
	EXPECT_EQ(_sys->transactions, 2);
	EXPECT_EQ(_sys->mode, 1);
}

// Answers the first message box that opens with its default button, keeping its text.
class MessageCatcher {
public:
	// Arms itself at once, so it has to be created before the call that opens the box. The queued
	// call uses this object, which must live until the box is closed.
	explicit MessageCatcher(TestSupport::GuiRig &rig) : _rig(rig) { arm(); }
	void arm() {
		// The previous loop's exhausted script asked to quit.
		_rig.events().resetQuit();
		// Runs inside the box's own event loop, when the box is the topmost dialog. The cast below
		// relies on that dialog being a message box.
		_rig.events().call([this] {
			if (GUI::Dialog *top = g_gui.getTopDialog()) {
				text = static_cast<GUI::MessageDialog *>(top)->message().encode().c_str();
				top->handleCommand(nullptr, GUI::kDefaultButtonCmd, 0);
			}
		});
	}
	// Stays empty when no box was open at the time of the queued call.
	std::string text;

private:
	TestSupport::GuiRig &_rig;
};

TEST_F(OptionsTest, ARefusedSwitchIsReportedAndStoredAsTheBackendHasIt) {
	struct Case {
		int bits;
		bool mode;
		std::vector<std::string> lines;
	} cases[] = {
	    {GfxRecordingSystem::kTransactionFullscreenFailed, false, {"the fullscreen setting could not be changed"}},
	    {GfxRecordingSystem::kTransactionFullscreenFailed | GfxRecordingSystem::kTransactionModeFailed,
	     true,
	     {"the video mode could not be changed", "the fullscreen setting could not be changed"}},
	};
	for (const Case &c : cases) {
		// The second row must not load what the first one stored, or its switch would be no
		// change.
		clearKeys();
		_sys->failBits = c.bits;
		OptionsTestDialog d(kApp);
		d.build();
		d._fullscreenCheckbox->setState(true);
		if (c.mode)
			d._gfxModePopUp->setSelected(2);
		MessageCatcher catcher(_rig);
		d.apply();
		// The message is one heading with a line for each failure. With both bits set, the video
		// mode comes before fullscreen.
		std::string expected = "Failed to apply some of the graphic options changes:";
		for (const std::string &l : c.lines)
			expected += "\n" + l;
		EXPECT_EQ(catcher.text, expected);
		// The configuration follows the backend, which is still windowed, while the checkbox keeps
		// what the user asked for.
		EXPECT_EQ(value("fullscreen", kApp), "false");
		EXPECT_TRUE(d._fullscreenCheckbox->getState());
		// "opengl" was chosen but the backend stayed on mode 2, so the name of that mode is
		// stored.
		if (c.mode)
			EXPECT_EQ(value("gfx_mode", kApp), "surfacesdl");
	}
}

// Answers the shader question: Yes, No, or no answer until the countdown ends.
enum class Answer { kYes, kNo, kTimeout };

// Prepares the reply before the question exists, because the question's event loop runs inside
// apply. The text is written through shown, so the caller's string has to live until apply
// returns.
void answerShaderTest(TestSupport::GuiRig &rig, Answer answer, std::string *shown) {
	rig.events().resetQuit();
	// Runs once the question is open. In the timeout case it just notes the text and leaves the
	// box standing.
	rig.events().call([&rig, answer, shown] {
		GUI::Dialog *top = g_gui.getTopDialog();
		*shown = static_cast<GUI::MessageDialog *>(top)->message().encode().c_str();
		if (answer == Answer::kYes)
			top->handleCommand(nullptr, GUI::kDefaultButtonCmd, 0);
		else if (answer == Answer::kNo)
			top->handleCommand(nullptr, GUI::kAltButtonCmd + 1, 0);
	});
	// Idles long enough for the countdown to run out on its own, so the box closes without a
	// button.
	if (answer == Answer::kTimeout)
		rig.events().idle(10001);
}

// The countdown protects a user whose picture the new shader has ruined: no answer counts as No. A
// rejected shader gives way to the earlier one, or to none.
TEST_F(OptionsTest, ANewShaderIsKeptOnlyWhenTheUserSaysYes) {
	struct Case {
		Answer answer;
		const char *previous;
		const char *stored, *shown;
		bool clear;
	} cases[] = {
	    {Answer::kYes, nullptr, "/new.glslp", "/new.glslp", true},
	    {Answer::kNo, "/old.glslp", "/old.glslp", "/old.glslp", true},
	    {Answer::kTimeout, nullptr, "<none>", "", false},
	};
	for (const Case &c : cases) {
		clearKeys();
		if (c.previous)
			ConfMan.set("shader", c.previous, kApp);
		OptionsTestDialog d(kApp);
		d.build();
		// As a choice in the shader browser leaves them.
		d._shaderPath->setLabel(Common::Path("/new.glslp"));
		// Set by hand along with the label. After a rejection without an earlier shader the button
		// has to be disabled again, which shows only if it was enabled before.
		d._shaderClearButton->setEnabled(true);
		std::string shown;
		answerShaderTest(_rig, c.answer, &shown);
		// Drops what build() asked of the backend, so the calls checked below come from apply.
		_sys->calls.clear();
		d.apply();
		EXPECT_EQ(shown, "A test pattern should be displayed.\nDo you want to keep these shader scaler settings?");
		// After a rejection with no earlier shader the key exists and is empty. That row is
		// compared with "" here, so its own stored text is not used.
		if (c.previous || c.answer == Answer::kYes)
			EXPECT_EQ(value("shader", kApp), c.stored);
		else
			EXPECT_EQ(value("shader", kApp), "");
		EXPECT_EQ(std::string(d._shaderPath->getLabel().toString().c_str()), c.shown);
		EXPECT_EQ(d._shaderClearButton->isEnabled(), c.clear);
		// The test card's screen; a rejected shader is taken back in the backend.
		EXPECT_EQ(_sys->calls.size() > 0 &&
		              std::find(_sys->calls.begin(), _sys->calls.end(), "size 320x240") != _sys->calls.end(),
		          true);
		// The last request to the backend has to be the return to the earlier shader, or to the
		// empty path if there was none. Any later one would leave the rejected shader running.
		if (c.answer != Answer::kYes)
			EXPECT_EQ(_sys->calls.back(), std::string("shader ") + (c.previous ? c.previous : ""));
	}
}

TEST_F(OptionsTest, ApplyWritesTheSoundGroupsAsTheWidgetsStand) {
	// A value of the domain itself is loaded into the checkbox, which keeps it while the key is
	// removed in each round below.
	ConfMan.set("native_mt32", "false", kApp);
	OptionsTestDialog d(kApp);
	d.build();
	// Mute stays on through all rows, so it must be stored as "true" whatever the subtitle mode
	// does.
	d._muteCheckbox->setState(true);
	struct Case {
		int mode, speed, max;
		const char *subtitles, *speechMute, *talkspeed;
	} cases[] = {
	    {GUI::kSubtitleModeBoth, 255, 255, "true", "false", "255"},
	    {GUI::kSubtitleModeSpeechOnly, 9, 9, "false", "false", "255"},
	    {GUI::kSubtitleModeSubtitlesOnly, 0, 7, "true", "true", "0"},
	};
	for (const Case &c : cases) {
		d._subToggleGroup->setValue(c.mode);
		// The range changes from row to row to show the scaling: 9 of 9 is stored as 255 just like
		// 255 of 255, and 0 of 7 as 0.
		d._subSpeedSlider->setMaxValue(c.max);
		d._subSpeedSlider->setValue(c.speed);
		// Removed before each apply, so finding "false" afterwards shows that this apply wrote it.
		ConfMan.removeKey("native_mt32", kApp);
		d.apply();
		EXPECT_EQ(value("subtitles", kApp), c.subtitles);
		EXPECT_EQ(value("speech_mute", kApp), c.speechMute);
		EXPECT_EQ(value("talkspeed", kApp), c.talkspeed);
		EXPECT_EQ(value("mute", kApp), "true");
		EXPECT_EQ(value("native_mt32", kApp), "false") << "stored every time";
	}
}

TEST_F(OptionsTest, VolumeSlidersFollowMuteTheGamesOptionsAndTheirLinks) {
	// The game has no music at all, and its speech follows the effects volume. The first part
	// disables a slider for good, the second ties two together.
	ConfMan.set("guioptions", "sndNoMusic sndLinkSpeechToSfx", kGame);
	OptionsTestDialog d(kGame);
	d.build();
	d.setVolumeSettingsState(true);
	d._muteCheckbox->setState(true); // sends "mute"
	EXPECT_FALSE(d._sfxVolumeSlider->isEnabled());
	EXPECT_FALSE(d._speechVolumeSlider->isEnabled());
	// Unmuting brings back the sliders the game allows. Music stays off because of the game's own
	// options, not because of mute.
	d._muteCheckbox->setState(false);
	EXPECT_FALSE(d._musicVolumeSlider->isEnabled());
	EXPECT_TRUE(d._sfxVolumeSlider->isEnabled());
	EXPECT_TRUE(d._speechVolumeSlider->isEnabled());
	// Subtitles only: no speech volume; both: back.
	d._subToggleGroup->setValue(GUI::kSubtitleModeSubtitlesOnly);
	EXPECT_FALSE(d._speechVolumeSlider->isEnabled());
	d._subToggleGroup->setValue(GUI::kSubtitleModeBoth);
	EXPECT_TRUE(d._speechVolumeSlider->isEnabled());
	// Speech linked to effects: the effects slider moves speech, music moves nothing else.
	d._sfxVolumeSlider->setValue(40);
	// The command is sent by hand with the slider already at 40, so the handler takes the new
	// volume from the widget and copies it to the linked slider.
	d.handleCommand(nullptr, GUI::kSfxVolumeChanged, 0);
	EXPECT_EQ(d._speechVolumeSlider->getValue(), 40);
	d._musicVolumeSlider->setValue(90);
	d.handleCommand(nullptr, GUI::kMusicVolumeChanged, 0);
	// Still 40 although music went to 90: music has no link in this game's options.
	EXPECT_EQ(d._sfxVolumeSlider->getValue(), 40);
}

// Both setters ask for their group to be switched on. What the game declares has the last word,
// except in the global dialog, where the list of drivers does not restrict the AdLib emulator.
TEST_F(OptionsTest, TheGamesOptionsFixGroupsWhateverTheSettersAreGiven) {
	struct Case {
		const char *guioptions;
		const char *domain;
		bool midi, opl;
	} cases[] = {
	    {"sndNoMIDI", kGame, false, true},
	    // Drivers named without AdLib: no AdLib emulator in the game's dialog, but globally.
	    {"midiPCSpk midiMt32", kGame, true, false},
	    {"midiPCSpk midiMt32", kApp, true, true},
	};
	for (const Case &c : cases) {
		ConfMan.set("guioptions", c.guioptions, c.domain);
		OptionsTestDialog d(c.domain);
		d.build();
		d.setMIDISettingsState(true);
		d.setAudioSettingsState(true);
		EXPECT_EQ(d._enableMIDISettings, c.midi) << c.guioptions;
		EXPECT_EQ(d._gmDevicePopUp->isEnabled(), c.midi) << c.guioptions;
		EXPECT_EQ(d._oplPopUp->isEnabled(), c.opl) << c.guioptions << " " << c.domain;
		// Removed so that the row for the application domain is not mixed with one from the
		// game's.
		ConfMan.removeKey("guioptions", c.domain);
	}
}

TEST_F(OptionsTest, CloseAfterApplyKeepsWhatApplyWroteAndOkAppliesAgain) {
	OptionsTestDialog d(kApp);
	d.open();
	d._musicVolumeSlider->setValue(77);
	d.handleCommand(nullptr, GUI::kApplyCmd, 0);
	EXPECT_EQ(value("music_volume", kApp), "77");
	// Changed after the apply and then closed: the 12 must be lost, and the 77 that apply stored
	// must not be rolled back.
	d._musicVolumeSlider->setValue(12);
	d.handleCommand(nullptr, GUI::kCloseCmd, 0);
	EXPECT_EQ(value("music_volume", kApp), "77");
	d.open();
	d._musicVolumeSlider->setValue(12);
	// OK has to apply and store once more even after an earlier apply in the same dialog, and must
	// write the configuration exactly once.
	const int flushes = _sys->flushes;
	d.handleCommand(nullptr, GUI::kOKCmd, 0);
	EXPECT_EQ(value("music_volume", kApp), "12");
	EXPECT_EQ(_sys->flushes, flushes + 1);
}

// A backend can gain features while the dialog is open, for example after a switch of the graphics
// mode. The reflow command then has to build the tabs anew, because the scaler pop-up was not made
// the first time.
TEST_F(OptionsTest, ABackendGainingScalersRebuildsOnTheSameTab) {
	OptionsTestDialog d(kApp);
	d.build();
	d.reflowLayout();
	EXPECT_EQ(d._scalerPopUp, nullptr);
	// Neither the first tab nor one chosen by the dialog, so the check at the end shows that the
	// index was carried over.
	d._tabWidget->setActiveTab(3);
	_sys->setFeature(GfxRecordingSystem::kFeatureScalerPlugins, true);
	// The test dialog counts its builds. One more, and not two, means that the command caused a
	// single rebuild.
	const int builds = d.builds();
	d.handleCommand(nullptr, GUI::kGraphicsTabContainerReflowCmd, 0);
	EXPECT_NE(d._scalerPopUp, nullptr);
	EXPECT_EQ(d.builds(), builds + 1);
	EXPECT_EQ(d._tabWidget->getActiveTab(), 3);
	// The old widgets wait for the next frame, which this test does not run.
	g_gui.emptyTrash(nullptr);
}

TEST_F(OptionsTest, TheGraphicsTabHoldsWhatTheBackendOffers) {
	// The minimal backend: no stretch, scaler, rotation, renderer, anti-aliasing or shaders.
	for (GfxRecordingSystem::Feature f :
	     {GfxRecordingSystem::kFeatureShaderPipeline, GfxRecordingSystem::kFeatureLinearFiltering,
	      GfxRecordingSystem::kFeatureAspectCorrection})
		_sys->setFeature(f, false);
	// Nothing is loaded here: the test looks at which widgets exist. A control the backend cannot
	// serve stays a null pointer, so code that loads or applies has to check for it.
	OptionsTestDialog d(kApp);
	d.createTabs();
	EXPECT_NE(d._gfxModePopUp, nullptr);
	EXPECT_NE(d._renderModePopUp, nullptr);
	EXPECT_NE(d._fullscreenCheckbox, nullptr);
	for (GUI::Widget *w :
	     std::vector<GUI::Widget *>{d._stretchModePopUp, d._scalerPopUp, d._rotationModePopUp, d._antiAliasPopUp,
	                                d._filteringCheckbox, d._aspectCheckbox, d._vsyncCheckbox})
		EXPECT_EQ(w, nullptr);
	// The shader controls are the exception: they are created without the feature too, one
	// disabled and one hidden, so they may be used without a null check.
	EXPECT_FALSE(d._shaderButton->isEnabled());
	EXPECT_FALSE(d._shaderClearButton->isVisible());
	// "<default>" of the render modes carries 0, of the graphics modes -1; the global options
	// list the whole render table.
	EXPECT_EQ(d._renderModePopUp->numEntries(), 2 + 22);
	// Two entries stand before the render modes, which explains the 2 in the sum above. A game
	// that names no modes shows just those two.
	d._renderModePopUp->setSelected(0);
	EXPECT_EQ(d._renderModePopUp->getSelectedTag(), 0u);
	d._gfxModePopUp->setSelected(0);
	// Tags are unsigned, so -1 comes back as 0xFFFFFFFF. A comparison with a plain negative number
	// needs a cast first.
	EXPECT_EQ(d._gfxModePopUp->getSelectedTag(), 0xFFFFFFFFu);
	// Position 3 is "surfacesdl", whose mode is 2. The tag is the backend's mode number and not
	// the place in the list.
	d._gfxModePopUp->setSelected(3);
	EXPECT_EQ(d._gfxModePopUp->getSelectedTag(), 2u);
	// An empty control tab would still be a control tab.
	EXPECT_TRUE(d._enableControlSettings);
}

// The list of factors depends on the chosen scaler, so it has to be refilled whenever the scaler
// changes, both while loading and after a choice by the user.
TEST_F(OptionsTest, TheFactorPopUpFollowsTheScalerAndBadValuesFallBack) {
	_sys->setFeature(GfxRecordingSystem::kFeatureScalerPlugins, true);
	_sys->setFeature(GfxRecordingSystem::kFeatureScreenRotation, true);
	OptionsTestDialog d(kApp);
	d.createTabs();
	// No scaler chosen: the one "<default>" entry.
	ASSERT_EQ(d._scaleFactorPopUp->numEntries(), 1);
	EXPECT_EQ(d._scaleFactorPopUp->getSelectedTag(), 0xFFFFFFFFu);

	// A factor the scaler lacks leaves its default factor; rotation 45 is no rotation.
	ConfMan.set("scaler", "AdvMame", kApp);
	// 7 is not among this scaler's factors. The load then selects 2, as checked below, and does
	// not leave the pop-up empty.
	ConfMan.set("scale_factor", "7", kApp);
	ConfMan.set("rotation_mode", "45", kApp);
	d.build();
	EXPECT_EQ(d._scalerPopUp->getSelectedTag(), 3u);
	EXPECT_GT(d._scaleFactorPopUp->numEntries(), 1);
	EXPECT_EQ(d._scaleFactorPopUp->getSelectedTag(), 2u);
	EXPECT_EQ(d._rotationModePopUp->getSelectedTag(), 0u);

	// Choosing the running scaler selects the running factor.
	d._scalerPopUp->setSelectedTag(0);
	// Selecting an entry from code does not tell the dialog about it. The command is what refills
	// the factors for the new scaler.
	d.handleCommand(nullptr, GUI::kScalerPopUpCmd, 0);
	EXPECT_EQ(d._scaleFactorPopUp->getSelectedTag(), 1u);
	d.apply();
	// The 45 from the configuration is replaced by the 0 that the pop-up fell back to.
	EXPECT_EQ(value("rotation_mode", kApp), "0");
	EXPECT_EQ(value("scaler", kApp), "normal");
	EXPECT_EQ(value("scale_factor", kApp), "1");
}

// Two fixed entries come first, then one for each mode the game names: none gives 2, "ega vga"
// gives 2 + 2 = 4.
TEST_F(OptionsTest, AGamesRenderModesAreThoseItNames) {
	for (const auto &c : std::vector<std::pair<const char *, int>>{{"", 2}, {"ega vga", 4}}) {
		ConfMan.set("guioptions", c.first, kGame);
		OptionsTestDialog d(kGame);
		d.createTabs();
		EXPECT_EQ(d._renderModePopUp->numEntries(), c.second) << c.first;
	}
}

// The music types of a popup's entries, by their device handles.
std::vector<int> typesOf(const GUI::PopUpWidget &popup) {
	// A pop-up reveals just the tag of its selected entry, so each entry is selected in turn and
	// its device handle turned into a music type. The widget is changed on the way, hence the
	// const_cast.
	std::vector<int> types;
	GUI::PopUpWidget &p = const_cast<GUI::PopUpWidget &>(popup);
	const int selected = p.getSelected();
	for (int i = 0; i < p.numEntries(); ++i) {
		p.setSelected(i);
		types.push_back((int)MidiDriver::getMusicType(p.getSelectedTag()));
	}
	// Puts the selection back, so that looking at a pop-up does not change what a later apply
	// would store.
	p.setSelected(selected);
	return types;
}

bool hasType(const std::vector<int> &types, int type) {
	return std::find(types.begin(), types.end(), type) != types.end();
}

TEST_F(OptionsTest, EachDevicePopUpOffersTheDevicesItsDialogAndGameAllow) {
	OptionsTestDialog global(kApp);
	global.createTabs();
	const std::vector<int> all = typesOf(*global._midiPopUp);
	// The devices from MT_C64 to MT_MACINTOSH belong to particular old machines, so the global
	// list leaves the whole range out.
	for (int type = MT_C64; type <= MT_MACINTOSH; ++type)
		EXPECT_FALSE(hasType(all, type)) << type;
	EXPECT_TRUE(hasType(all, MT_AUTO));
	EXPECT_TRUE(hasType(all, MT_NULL));
	EXPECT_TRUE(hasType(all, MT_ADLIB));

	ConfMan.set("guioptions", "midiAdLib midiMt32", kGame);
	OptionsTestDialog game(kGame);
	game.createTabs();
	// Besides the two kinds the game names, the automatic and silent entries may appear, and GM
	// devices as well. Anything else would be a device this game cannot play on.
	for (int type : typesOf(*game._midiPopUp))
		EXPECT_TRUE(type == MT_AUTO || type == MT_NULL || type == MT_ADLIB || type == MT_MT32 || type == MT_GM) << type;
	EXPECT_TRUE(hasType(typesOf(*game._midiPopUp), MT_MT32));
	// The device rows of a game wait for its MIDI and MT-32 switches.
	EXPECT_FALSE(game._gmDevicePopUp->isEnabled());
	EXPECT_FALSE(game._mt32DevicePopUp->isEnabled());

	// GM: "don't use", "first available", then MIDI devices but no MT-32 one; MT-32 lists both.
	const std::vector<int> gm = typesOf(*global._gmDevicePopUp);
	// An ASSERT, because the next two checks index into the list.
	ASSERT_GE(gm.size(), 2u);
	EXPECT_EQ(gm[0], MT_NULL);
	EXPECT_EQ(gm[1], MT_AUTO);
	EXPECT_FALSE(hasType(gm, MT_MT32));
	EXPECT_TRUE(hasType(typesOf(*global._mt32DevicePopUp), MT_MT32));
}

TEST_F(OptionsTest, ABackendWithoutControlFeaturesGivesAnEmptyControlTab) {
	for (GfxRecordingSystem::Feature f :
	     {GfxRecordingSystem::kFeaturePointerSpeed, GfxRecordingSystem::kFeatureJoystickDeadZone})
		_sys->setFeature(f, false);
	OptionsTestDialog d(kApp);
	d.createTabs();
	EXPECT_TRUE(d._enableControlSettings);
	EXPECT_EQ(d._touchpadCheckbox, nullptr);
	EXPECT_EQ(d._kbdMouseSpeedSlider, nullptr);
	EXPECT_EQ(d._joystickDeadzoneSlider, nullptr);
	// Loading and applying have to cope with the three missing widgets, and apply must not invent
	// a value for a slider that does not exist.
	d.build();
	d.apply();
	EXPECT_EQ(value("kbdmouse_speed", kApp), "<none>");
}

// Every key is tried twice, once given for this run and once stored in the application domain. The
// same value has to look different in the two cases, since only the origin decides the colour.
TEST_F(OptionsTest, OnlyAValueGivenForThisRunShowsItsDescriptionInTheOverrideColour) {
	using GUI::ThemeEngine;
	struct Case {
		const char *key, *value;
		// A pointer to member, so that each row can name the description it is about before any
		// dialog exists.
		GUI::StaticTextWidget *OptionsDialog::*desc;
		bool storedByApply; // apply stores it unchanged and so returns its colour to normal
	} cases[] = {
	    {"gfx_mode", "opengl", &OptionsDialog::_gfxModePopUpDesc, true},
	    {"opl_driver", "db", &OptionsDialog::_oplPopUpDesc, true},
	    {"music_volume", "100", &OptionsDialog::_musicVolumeDesc, false},
	    {"subtitles", "true", &OptionsDialog::_subToggleDesc, false},
	    {"midi_gain", "150", &OptionsDialog::_midiGainDesc, false},
	};
	for (const char *domain : {Common::ConfigManager::kTransientDomain, kApp}) {
		// This compares pointers and not texts. It holds because the loop itself takes kApp from
		// the same constant.
		const bool forThisRun = domain != kApp;
		clearKeys();
		for (const Case &c : cases)
			ConfMan.set(c.key, c.value, domain);
		// The two paths have no description column in the table: their own labels carry the
		// colour.
		ConfMan.set("shader", "/run/crt.glslp", domain);
		ConfMan.set("soundfont", "/run/font.sf2", domain);
		OptionsTestDialog d(kApp);
		d.build();
		const ThemeEngine::FontColor shown =
		    forThisRun ? ThemeEngine::kFontColorOverride : ThemeEngine::kFontColorNormal;
		for (const Case &c : cases)
			EXPECT_EQ((d.*c.desc)->getFontColor(), shown) << c.key << " in " << domain;
		EXPECT_EQ(d._shaderPath->getFontColor(), shown) << domain;
		EXPECT_EQ(d._soundFontPath->getFontColor(), shown) << domain;
		d.apply();
		// A value that apply has stored is no longer just this run's, so its colour returns to
		// normal. One that was not stored keeps the override colour.
		for (const Case &c : cases)
			EXPECT_EQ((d.*c.desc)->getFontColor(), c.storedByApply ? ThemeEngine::kFontColorNormal : shown)
			    << c.key << " applied from " << domain;
		// Moving the slider is a change of the value: the colour goes.
		d._musicVolumeSlider->setValue(40);
		// The handler has to drop the colour on a real change. In the second round, with the value
		// from the application domain, it is normal before and after.
		d.handleCommand(d._musicVolumeSlider, GUI::kMusicVolumeChanged, 40);
		EXPECT_EQ(d._musicVolumeDesc->getFontColor(), ThemeEngine::kFontColorNormal) << domain;
	}
}

TEST_F(OptionsTest, TheSoundFontPlaceholderSaysDefaultOnlyWhenADefaultIsRegistered) {
	// The first half expects "None", so a default registered elsewhere in this process would break
	// it. Stopping here gives the reason directly.
	ASSERT_FALSE(ConfMan.hasDefault("soundfont")) << "this test's start needs no default registered";
	{
		OptionsTestDialog d(kApp);
		d.build();
		EXPECT_EQ(std::string(d._soundFontPath->getLabelText().encode().c_str()), "None");
	}
	// A default cannot be registered and taken back: its half runs in a process of its own.
	EXPECT_EXIT(
	    {
		    ConfMan.registerDefault("soundfont", "/usr/share/sounds/sf2/default.sf2");
		    OptionsTestDialog d(kApp);
		    d.build();
		    // Shown as the placeholder, the default's path is no value of the domain.
		    exit(d._soundFontPath->getLabelText().encode() == "Default" && d._soundFontPath->getLabel().empty() ? 0
		                                                                                                        : 1);
	    },
	    testing::ExitedWithCode(0), "");
}

// The texts of a tab's scroll container in the order they were made, a checkbox as
// "[x] title" or "[ ] title".
std::vector<std::string> containerTexts(GUI::Widget *tab) {
	// Looks through the active tab's widgets for scroll containers and collects the texts inside
	// them. The chain of widgets starts with the one made last, so each text is put in front to
	// get the order of creation back.
	std::vector<std::string> texts;
	for (GUI::Widget *w = tab->getFirstWidget(); w; w = w->_next) {
		if (w->getType() != GUI::kScrollContainerWidget)
			continue;
		for (GUI::Widget *c = w->getFirstWidget(); c; c = c->_next) {
			if (c->getType() == GUI::kCheckboxWidget) {
				GUI::CheckboxWidget *box = static_cast<GUI::CheckboxWidget *>(c);
				// An enabled checkbox would get " on" at its end. The expected texts have no such
				// ending, which also checks that a player cannot tick an achievement by hand.
				texts.insert(texts.begin(), std::string(box->getState() ? "[x] " : "[ ] ") +
				                                box->getLabel().encode().c_str() + (box->isEnabled() ? " on" : ""));
			} else if (c->getType() == GUI::kStaticTextWidget) {
				texts.insert(texts.begin(), static_cast<GUI::StaticTextWidget *>(c)->getLabel().encode().c_str());
			}
		}
	}
	return texts;
}

// Three achievements cover the three kinds: "Shy" is unlocked and shown by name, "Winner" is
// locked but visible, and the third is hidden and appears in a count alone.
TEST_F(OptionsTest, AchievementsListTheUnlockedFirstAndCountTheHiddenOnes) {
	// The achievement data is looked up through "extrapath". Set in the transient domain it
	// reaches the fixture files for this test, and it is removed at the end because the fixture's
	// key list does not contain it.
	ConfMan.set("extrapath", TestSupport::fixturePath("engines/achievements/good").c_str(),
	            Common::ConfigManager::kTransientDomain);
	_sys->installSaves(new TestSupport::MemorySaveFileManager());
	AchievementsGameInfo info;
	info.platform = 1;
	info.appId = "42";
	// Has to succeed before the tabs are filled, because the controls are made from the
	// achievements of the active domain.
	ASSERT_TRUE(AchMan.setActiveDomain(info));
	AchMan.setAchievement("SHY");

	OptionsTestDialog d(kGame);
	d.createTabs();
	d._tabWidget->addTab(Common::U32String("Achievements"), "GameOptions_Achievements");
	d.addAchievementsControls(d._tabWidget, "GameOptions_Achievements.");
	d._tabWidget->addTab(Common::U32String("Statistics"), "GameOptions_Achievements");
	d.addStatisticsControls(d._tabWidget, "GameOptions_Achievements.");
	// Both tabs were added at the end, so the achievements are second to last and the statistics
	// last. containerTexts() sees the active tab, which is why it is switched before each check.
	d._tabWidget->setActiveTab(d._tabWidget->getTabCount() - 2);
	// The one unlocked (of index 1) first, then the visible locked one with its comment; the
	// summary comes last of all, at the top.
	EXPECT_EQ(containerTexts(d._tabWidget),
	          (std::vector<std::string>{"[x] Shy", "[ ] Winner", "Finish the game", "1 hidden achievements remaining",
	                                    "Achievements unlocked: 1/3"}));
	// A statistic without a comment goes by its id.
	d._tabWidget->setActiveTab(d._tabWidget->getTabCount() - 1);
	EXPECT_EQ(containerTexts(d._tabWidget), (std::vector<std::string>{"Steps taken: 0", "SPEED: 1.5"}));

	AchMan.unsetActiveDomain();
	// The manager is a singleton. Destroying it keeps the unlocked entry out of the next test.
	Common::AchievementsManager::destroy();
	ConfMan.removeKey("extrapath", Common::ConfigManager::kTransientDomain);
}

TEST_F(OptionsTest, TenAchievementsWithThreeUnlockedAndTwoHiddenLocked) {
	ConfMan.set("extrapath", TestSupport::fixturePath("engines/achievements/ten").c_str(),
	            Common::ConfigManager::kTransientDomain);
	_sys->installSaves(new TestSupport::MemorySaveFileManager());
	AchievementsGameInfo info;
	info.platform = 1;
	info.appId = "45";
	ASSERT_TRUE(AchMan.setActiveDomain(info));
	// Unlocked in the order 9, 2, 5 on purpose: the list has to follow the order of the data and
	// not that of the unlocking.
	for (const char *id : {"ACH9", "ACH2", "ACH5"})
		AchMan.setAchievement(id);

	OptionsTestDialog d(kGame);
	d.createTabs();
	d._tabWidget->addTab(Common::U32String("Achievements"), "GameOptions_Achievements");
	d.addAchievementsControls(d._tabWidget, "GameOptions_Achievements.");
	d._tabWidget->setActiveTab(d._tabWidget->getTabCount() - 1);
	// The unlocked in their order, then the visible locked ones; hidden deeds 6 and 8 are counted.
	EXPECT_EQ(containerTexts(d._tabWidget),
	          (std::vector<std::string>{"[x] Deed 2", "[x] Deed 5", "[x] Deed 9", "[ ] Deed 0", "[ ] Deed 1",
	                                    "[ ] Deed 3", "[ ] Deed 4", "[ ] Deed 7", "2 hidden achievements remaining",
	                                    "Achievements unlocked: 3/10"}));
	// The sum has to add up: 3 unlocked, 5 visible locked and 2 hidden make 10. The bar takes its
	// value and its maximum from the same counts.
	const GUI::SliderWidget *progress = nullptr;
	for (GUI::Widget *w = d._tabWidget->getFirstWidget(); w; w = w->_next)
		if (w->getType() == GUI::kScrollContainerWidget)
			for (GUI::Widget *c = w->getFirstWidget(); c; c = c->_next)
				if (c->getType() == GUI::kSliderWidget)
					progress = static_cast<GUI::SliderWidget *>(c);
	// Without this stop a missing bar would crash the two checks after it.
	ASSERT_NE(progress, nullptr);
	EXPECT_EQ(progress->getValue(), 3);
	EXPECT_EQ(progress->getMaxValue(), 10);

	AchMan.unsetActiveDomain();
	Common::AchievementsManager::destroy();
	ConfMan.removeKey("extrapath", Common::ConfigManager::kTransientDomain);
}

// Just above and at the limit: up to a width of 320 the short title is used, from 321 on the long
// one. The rig sets the width, so it has to exist before the dialog.
TEST(OptionsLayoutTest, TheGraphicsTabIsTitledByTheBaseWidth) {
	for (const auto &c : std::vector<std::pair<int16, const char *>>{{320, "GFX"}, {321, "Graphics"}}) {
		TestSupport::GuiRig rig(c.first, 240);
		OptionsTestDialog d(kApp);
		d.createTabs();
		d.reflowLayout();
		EXPECT_EQ(std::string(d._tabWidget->getTabTitle(d._graphicsTabId).encode().c_str()), c.second);
	}
}

// At 320x200 the labels are shortened to fit, while the tooltips keep the full wording, so the
// meaning of "Spch" can still be found.
TEST(OptionsLayoutTest, LowResolutionLabels) {
	TestSupport::GuiRig rig(320, 200);
	OptionsTestDialog d(kApp);
	d.createTabs();
	EXPECT_EQ(std::string(d._shaderButton->getLabel().encode().c_str()), "Shader Path:");
	EXPECT_EQ(std::string(d._subToggleSpeechOnly->getLabel().encode().c_str()), "Spch");
	EXPECT_EQ(std::string(d._subToggleSpeechOnly->getTooltip().encode().c_str()), "Speech");
	EXPECT_EQ(std::string(d._subToggleSubBoth->getTooltip().encode().c_str()), "Show subtitles and play speech");
}

TEST(OptionsLayoutTest, TheAchievementsCommentIndentAndBarWidthFollowTheMode) {
	struct Case {
		int16 w, h;
		int indent, bar;
	} cases[] = {{320, 200, 20, 130}, {640, 480, 30, 240}};
	// This test has no fixture, so every row builds its own rig and takes back its achievements
	// and its path at the end.
	for (const Case &c : cases) {
		TestSupport::GuiRig rig(c.w, c.h);
		ConfMan.set("extrapath", TestSupport::fixturePath("engines/achievements/good").c_str(),
		            Common::ConfigManager::kTransientDomain);
		rig.system().installSaves(new TestSupport::MemorySaveFileManager());
		AchievementsGameInfo info;
		info.platform = 1;
		info.appId = "42";
		ASSERT_TRUE(AchMan.setActiveDomain(info));
		OptionsTestDialog d(kApp);
		d.createTabs();
		d._tabWidget->addTab(Common::U32String("Achievements"), "GameOptions_Achievements");
		d.addAchievementsControls(d._tabWidget, "GameOptions_Achievements.");
		// The comment is indented by one text line plus a fixed amount of 20 or 30. The line
		// height comes from the theme, so it is asked for and not written down as a number.
		const int line = g_gui.xmlEval()->getVar("Globals.Line.Height");
		// -1 stands for a widget that was not found, and no expected value matches it.
		int commentX = -1, barW = -1;
		for (GUI::Widget *w = d._tabWidget->getFirstWidget(); w; w = w->_next) {
			// The type is tested in the loop's condition, so the children of other widgets are
			// skipped altogether.
			for (GUI::Widget *child = w->getFirstWidget(); child && w->getType() == GUI::kScrollContainerWidget;
			     child = child->_next) {
				if (child->getType() == GUI::kSliderWidget)
					barW = child->getWidth();
				else if (child->getType() == GUI::kStaticTextWidget &&
				         static_cast<GUI::StaticTextWidget *>(child)->getLabel() ==
				             Common::U32String("Finish the game"))
					commentX = child->getRelX();
			}
		}
		EXPECT_EQ(commentX, line + c.indent) << c.w;
		EXPECT_EQ(barW, c.bar) << c.w;
		// Before the rig of this row goes away, and so that the next row loads the data again
		// under its own screen size.
		Common::AchievementsManager::destroy();
		ConfMan.removeKey("extrapath", Common::ConfigManager::kTransientDomain);
	}
}

// A line holds at most n characters. "aaa bbb" has 7 and does not fit into 6, so each word stands
// alone, and the space at a break is dropped. A run longer than the line is cut hard: 12 letters
// at 5 give 5, 5 and 2.
TEST(OptionsWrapTest, CommentsBreakAtSpacesAndLongRunsAtTheLineLength) {
	struct Case {
		const char *comment;
		uint n;
		std::vector<std::string> pieces;
	} cases[] = {
	    {"aaa bbb ccc ddd", 6, {"aaa", "bbb", "ccc", "ddd"}},
	    {"short", 6, {"short"}},
	    {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
	    {"ab abcdefghij c", 5, {"ab", "abcde", "fghij", "c"}},
	};
	// The last row mixes both rules: "ab" ends at its space, the ten letters after it are cut into
	// 5 and 5, and "c" starts a line of its own.
	for (const Case &c : cases) {
		std::vector<std::string> got;
		for (const Common::U32String &p : OptionsDialog::wrapComment(Common::U32String(c.comment), c.n))
			got.push_back(p.encode().c_str());
		EXPECT_EQ(got, c.pieces) << c.comment;
	}
}

} // namespace
