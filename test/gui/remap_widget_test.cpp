// The key-remapping tab over the test GUI's keymapper: its command codes and layout, capturing
// the next input through the input watcher (which events it takes, its priority, the
// timeout on the test clock), the row commands, saving, and the options dialog placing it.
#include "gui/support/gui_test_kit.h"

#include "backends/keymapper/input-watcher.h"
#include "backends/keymapper/keymapper.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "gui/remap-widget.h"
#include "gui/theme-eval.h"
#include "gui/widgets/tab.h"
#include "test/gui/sheet/options_test_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Common::RemapWidget;

const char *const kDomain = "remaptest";
const char *const kTimeoutKey = "remap_timeout_delay_ms";
const char *const kApp = Common::ConfigManager::kApplicationDomain;

// Remembers whether the on-screen keyboard was last switched on.
class KeyboardSystem : public TestSupport::GuiTestSystem {
public:
	KeyboardSystem() : GuiTestSystem(640, 480) {}
	void setFeatureState(Feature f, bool on) override {
		if (f == kFeatureVirtualKeyboard)
			keyboard = on;
	}
	// The options' apply flushes the configuration: into memory.
	Common::WriteStream *createConfigWriteStream() override {
		return new Common::MemoryWriteStreamDynamic(DisposeAfterUse::YES);
	}
	bool keyboard = false;
};

// Records what reaches it and consumes nothing.
class SeenObserver : public Common::EventObserver {
public:
	bool notifyEvent(const Common::Event &event) override {
		seen.push_back(event.type);
		return false;
	}
	std::vector<int> seen;
};

Common::Event keyEvent(Common::EventType type, Common::KeyCode code, byte flags = 0) {
	Common::Event e;
	e.type = type;
	e.kbd.keycode = code;
	e.kbd.flags = flags;
	return e;
}

Common::Keymap *makeKeymap(const char *id, const Common::U32String &description,
                           const std::vector<std::pair<const char *, std::vector<const char *>>> &actions) {
	Common::Keymap *keymap = new Common::Keymap(Common::Keymap::kKeymapTypeGame, id, description);
	for (const auto &a : actions) {
		Common::Action *action = new Common::Action(a.first, Common::U32String(a.first));
		for (const char *input : a.second)
			action->addDefaultInputMapping(input);
		keymap->addAction(action);
	}
	return keymap;
}

std::string text(const Common::U32String &s) {
	return s.encode().c_str();
}

class RemapWidgetTest : public testing::Test {
protected:
	RemapWidgetTest() : _rig(std::unique_ptr<TestSupport::GuiTestSystem>(_sys = new KeyboardSystem())) {
		ConfMan.addGameDomain(kDomain);
		ConfMan.removeKey(kTimeoutKey, kApp);
		mapper()->registerHardwareInputSet(Common::createStandardHardwareInputSet(true), nullptr);
	}
	~RemapWidgetTest() override {
		drop();
		ConfMan.removeKey(kTimeoutKey, kApp);
		ConfMan.removeGameDomain(kDomain);
	}
	// The dialog's chain owns its widgets: out of it first.
	void drop() {
		if (!_widget)
			return;
		_boss.removeWidget(_widget);
		delete _widget;
		_widget = nullptr;
	}
	Common::Keymapper *mapper() { return _rig.events().getKeymapper(); }
	Common::EventDispatcher *dispatcher() { return _rig.events().getDispatcher(); }
	Common::ConfigManager::Domain *domain() { return ConfMan.getDomain(kDomain); }

	// Keymap "first" with actions A (a), B (b and the joystick's A) and keymap "second" with C
	// (c), bound to the test domain: rows 0 to 2.
	RemapWidget &make(int width = 600, const Common::U32String &firstTitle = Common::U32String("First")) {
		drop();
		_first = makeKeymap("first", firstTitle, {{"A", {"a"}}, {"B", {"b", "JOY_A"}}});
		_second = makeKeymap("second", Common::U32String("Second"), {{"C", {"c"}}});
		Common::KeymapArray keymaps;
		keymaps.push_back(_first);
		keymaps.push_back(_second);
		for (Common::Keymap *k : keymaps)
			mapper()->initKeymap(k, domain());
		_widget = new RemapWidget(&_boss, "GlobalOptions_KeyMapper_Container.Container", keymaps);
		_widget->resize(0, 0, width, 400, false);
		_widget->load();
		return *_widget;
	}
	std::string label(int row) { return text(_widget->rows()[row].mappingButton->getLabel()); }
	std::string tooltip(int row) { return text(_widget->rows()[row].mappingButton->getTooltip()); }
	std::string ids(Common::Keymap *keymap, const char *action) {
		std::string out;
		for (const Common::HardwareInput &i : keymap->inputsOfAction(keymap->actionById(action)))
			out += (out.empty() ? "" : " ") + std::string(i.id.c_str());
		return out;
	}
	void command(uint32 cmd) { _widget->handleCommand(nullptr, cmd, 0); }
	void deliver(const Common::Event &e) { dispatcher()->deliverEvent(e); }
	// Presses and releases a key as a user does, then lets the GUI tick.
	void press(Common::KeyCode code) {
		deliver(keyEvent(Common::EVENT_KEYDOWN, code));
		deliver(keyEvent(Common::EVENT_KEYUP, code));
		_widget->handleTickle();
	}

	KeyboardSystem *_sys;
	TestSupport::GuiRig _rig;
	TestSupport::RecordingDialog _boss;
	RemapWidget *_widget = nullptr;
	Common::Keymap *_first = nullptr, *_second = nullptr;
};

TEST_F(RemapWidgetTest, CommandCodesAddTheRowAndCodesPastTheRowsGoToTheBoss) {
	struct Case {
		uint32 code, decimal;
	};
	const Case cases[] = {{RemapWidget::kRemapCmd, 1380273488u},
	                      {RemapWidget::kClearCmd, 1129071954u},
	                      {RemapWidget::kResetActionCmd, 1381253443u},
	                      {RemapWidget::kResetKeymapCmd, 1381256013u}};
	make();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.decimal);
		EXPECT_EQ(c.code, c.decimal);
		_boss.commands.clear();
		command(c.code + 3);
		ASSERT_EQ(_boss.commands.size(), 1u);
		EXPECT_EQ(_boss.commands[0].cmd, c.code + 3);
	}
	// Each code reaches its row: the buttons and entries were made with them.
	for (uint i = 0; i < 3; ++i) {
		const GUI::DropdownButtonWidget *button = _widget->rows()[i].mappingButton;
		EXPECT_EQ(button->getCmd(), RemapWidget::kRemapCmd + i);
		ASSERT_EQ(button->entries().size(), 2u);
		EXPECT_EQ(text(button->entries()[0].label), "Reset to defaults");
		EXPECT_EQ(button->entries()[0].cmd, RemapWidget::kResetActionCmd + i);
		EXPECT_EQ(text(button->entries()[1].label), "Clear mapping");
		EXPECT_EQ(button->entries()[1].cmd, RemapWidget::kClearCmd + i);
	}
	// The second keymap's reset names its first row.
	EXPECT_EQ(_widget->titleRow(_second)->resetAllButton->getCmd(), RemapWidget::kResetKeymapCmd + 2);
	EXPECT_EQ(text(_widget->titleRow(_second)->resetAllButton->getLabel()), "Reset");
	EXPECT_EQ(text(_widget->titleRow(_second)->resetAllButton->getTooltip()), "Reset to defaults");
	command(RemapWidget::kClearCmd + 2);
	EXPECT_EQ(label(2), "-");
	EXPECT_TRUE(_boss.commands.size() == 1u);
}

TEST_F(RemapWidgetTest, RowsAreLaidOutByTheThemesSpacingAndWidths) {
	GUI::ThemeEval *eval = _rig.gui().xmlEval();
	const int H = eval->getVar("Globals.Button.Height", 0), F = _rig.gui().getFontHeight();
	ASSERT_EQ(eval->getVar("Globals.KeyMapper.Spacing"), 10);
	ASSERT_EQ(eval->getVar("Globals.KeyMapper.ButtonWidth"), 140);
	ASSERT_EQ(eval->getVar("Globals.KeyMapper.ResetWidth"), 80);
	const int T = (H - F - 2) / 2;
	const Common::U32String longTitle("A keymap whose description is far wider than the room for it");
	const int longWidth = _rig.gui().getStringWidth(longTitle);
	const int firstWidth = _rig.gui().getStringWidth(Common::U32String("First"));
	struct Case {
		int width;
		bool longTitle;
		int titleX, titleW, resetX, labelW;
	};
	// The room for the title is w - 260: the reset button ends 10 short of the right edge.
	const Case cases[] = {{600, false, 160, 340, 510, 440},
	                      {300, false, 160, 40, 210, 140},
	                      {300, true, 160 + 40 - longWidth, longWidth, 210, 140},
	                      // No room at all: the title is as wide as none, the label as well.
	                      {100, false, 160 + -160 - firstWidth, firstWidth, 10, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.width) + (c.longTitle ? " long" : ""));
		if (c.width == 300 && !c.longTitle)
			ASSERT_LE(firstWidth, 40);
		make(c.width, c.longTitle ? longTitle : Common::U32String("First"));
		const RemapWidget::KeymapTitleRow *title = _widget->titleRow(_first);
		EXPECT_EQ(title->title->getRelX(), c.titleX);
		EXPECT_EQ(title->title->getWidth(), c.titleW);
		EXPECT_EQ(title->title->getRelY(), 10 + T);
		EXPECT_EQ(title->title->getHeight(), F + 2);
		EXPECT_EQ(title->resetAllButton->getRelX(), c.resetX);
		EXPECT_EQ(title->resetAllButton->getRelY(), 10);
		EXPECT_EQ(title->resetAllButton->getWidth(), 80);
		EXPECT_EQ(title->resetAllButton->getHeight(), H);
		// Row 1 is the first keymap's second action; row 2 follows the second title.
		const int rowY[] = {20 + H, 30 + 2 * H, 50 + 4 * H};
		for (int i = 0; i < 3; ++i) {
			SCOPED_TRACE(i);
			const RemapWidget::ActionRow &row = _widget->rows()[i];
			EXPECT_EQ(row.mappingButton->getRelX(), 10);
			EXPECT_EQ(row.mappingButton->getRelY(), rowY[i]);
			EXPECT_EQ(row.mappingButton->getWidth(), 140);
			EXPECT_EQ(row.mappingButton->getHeight(), H);
			EXPECT_EQ(row.label->getRelX(), 160);
			EXPECT_EQ(row.label->getRelY(), rowY[i] + T);
			EXPECT_EQ(row.label->getWidth(), c.labelW);
			EXPECT_EQ(row.label->getHeight(), F + 2);
		}
		EXPECT_EQ(_widget->titleRow(_second)->resetAllButton->getRelY(), 40 + 3 * H);
	}
}

// Which events the watcher takes while it watches: presses and releases (a release that
// names no input included) are consumed, all else passes on.
TEST_F(RemapWidgetTest, TheWatcherConsumesPressesAndReleasesAndCapturesOnRelease) {
	struct Case {
		Common::EventType type;
		bool consumed;
		bool captures;
	};
	const Case cases[] = {{Common::EVENT_KEYDOWN, true, false},
	                      {Common::EVENT_KEYUP, true, true},
	                      {Common::EVENT_MOUSEMOVE, false, false},
	                      {Common::EVENT_LBUTTONDOWN, true, false},
	                      {Common::EVENT_LBUTTONUP, true, true},
	                      {Common::EVENT_RBUTTONDOWN, true, false},
	                      {Common::EVENT_RBUTTONUP, true, true},
	                      {Common::EVENT_WHEELUP, true, true},
	                      {Common::EVENT_WHEELDOWN, true, true},
	                      {Common::EVENT_QUIT, false, false},
	                      {Common::EVENT_MBUTTONDOWN, true, false},
	                      {Common::EVENT_MBUTTONUP, true, true},
	                      {Common::EVENT_MAINMENU, false, false},
	                      {Common::EVENT_JOYAXIS_MOTION, true, true},
	                      {Common::EVENT_JOYBUTTON_DOWN, true, false},
	                      {Common::EVENT_JOYBUTTON_UP, true, true},
	                      {Common::EVENT_CUSTOM_BACKEND_HARDWARE, true, false},
	                      {Common::EVENT_X1BUTTONDOWN, true, false},
	                      {Common::EVENT_X1BUTTONUP, true, true},
	                      {Common::EVENT_X2BUTTONDOWN, true, false},
	                      {Common::EVENT_X2BUTTONUP, true, true},
	                      {Common::EVENT_CUSTOM_BACKEND_ACTION_AXIS, false, false},
	                      {Common::EVENT_INPUT_CHANGED, false, false},
	                      {Common::EVENT_HOTSPOTS_OFF, false, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE((int)c.type);
		Common::InputWatcher watcher(dispatcher(), mapper());
		watcher.startWatching();
		EXPECT_FALSE(mapper()->isEnabled());
		Common::Event e = keyEvent(c.type, Common::KEYCODE_a);
		e.joystick.axis = 0;
		e.joystick.position = 32767;
		e.joystick.button = 1;
		EXPECT_EQ(watcher.notifyEvent(e), c.consumed);
		EXPECT_EQ(watcher.isActive(), !c.captures);
		EXPECT_EQ(mapper()->isEnabled(), c.captures);
		EXPECT_EQ(watcher.takeCapturedInput().type != Common::kHardwareInputTypeInvalid, c.captures);
		EXPECT_EQ(watcher.takeCapturedInput().type, Common::kHardwareInputTypeInvalid);
		if (watcher.isActive())
			watcher.endWatching();
	}
	// No table row, an axis moved too little, no custom input at all: the capture goes on.
	Common::InputWatcher watcher(dispatcher(), mapper());
	watcher.startWatching();
	Common::Event axis;
	axis.type = Common::EVENT_JOYAXIS_MOTION;
	axis.joystick.position = 100;
	for (const Common::Event &e : {keyEvent(Common::EVENT_KEYUP, Common::KEYCODE_LAST), axis}) {
		EXPECT_TRUE(watcher.notifyEvent(e));
		EXPECT_TRUE(watcher.isActive());
	}
	watcher.endWatching();
	EXPECT_TRUE(mapper()->isEnabled());
}

TEST_F(RemapWidgetTest, TheWatcherIsAskedBeforeLowerPrioritiesOnlyWhileItWatches) {
	SeenObserver above, below;
	dispatcher()->registerObserver(&above, Common::InputWatcher::kObserverPriority + 1, false);
	dispatcher()->registerObserver(&below, Common::InputWatcher::kObserverPriority - 1, false);
	make();
	command(RemapWidget::kRemapCmd + 0);
	deliver(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_z));
	Common::Event move;
	move.type = Common::EVENT_MOUSEMOVE;
	deliver(move);
	deliver(keyEvent(Common::EVENT_KEYUP, Common::KEYCODE_z));
	// The release ended the watch: the next events reach everyone.
	deliver(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_y));
	EXPECT_EQ(above.seen, (std::vector<int>{Common::EVENT_KEYDOWN, Common::EVENT_MOUSEMOVE, Common::EVENT_KEYUP,
	                                        Common::EVENT_KEYDOWN}));
	EXPECT_EQ(below.seen, (std::vector<int>{Common::EVENT_MOUSEMOVE, Common::EVENT_KEYDOWN}));
	_widget->handleTickle();
	EXPECT_EQ(ids(_first, "A"), "a z");
	dispatcher()->unregisterObserver(&above);
	dispatcher()->unregisterObserver(&below);
}

TEST_F(RemapWidgetTest, ModifiersCountAsHeldWhenTheKeyIsReleased) {
	make();
	// Ctrl, then a, a released first: C+a.
	command(RemapWidget::kRemapCmd + 0);
	EXPECT_EQ(label(0), "...");
	EXPECT_EQ(tooltip(0), "");
	EXPECT_TRUE(_sys->keyboard);
	deliver(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_LCTRL, Common::KBD_CTRL));
	deliver(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_a, Common::KBD_CTRL));
	deliver(keyEvent(Common::EVENT_KEYUP, Common::KEYCODE_a, Common::KBD_CTRL));
	_widget->handleTickle();
	EXPECT_FALSE(_widget->isCapturing());
	EXPECT_FALSE(_sys->keyboard);
	EXPECT_EQ(ids(_first, "A"), "C+a a");
	EXPECT_EQ(label(0), "Ctrl+a, a");
	EXPECT_EQ(tooltip(0), "Ctrl+a, a");
	// Ctrl released before a: the Ctrl key itself.
	command(RemapWidget::kRemapCmd + 2);
	deliver(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_LCTRL, Common::KBD_CTRL));
	deliver(keyEvent(Common::EVENT_KEYDOWN, Common::KEYCODE_a, Common::KBD_CTRL));
	deliver(keyEvent(Common::EVENT_KEYUP, Common::KEYCODE_LCTRL));
	_widget->handleTickle();
	EXPECT_EQ(ids(_second, "C"), "LCTRL c");
	EXPECT_TRUE(mapper()->isEnabled());
}

TEST_F(RemapWidgetTest, ACaptureTimesOutAfterTheSettingOrThreeSecondsAtLeast) {
	struct Case {
		const char *setting; // null: unset
		uint32 timeout;
		bool warns;
	};
	const Case cases[] = {{nullptr, 3000, false}, {"0", 3000, false},         {"2000", 3000, false},
	                      {"5000", 5000, false},  {"-1", 3000, false},        {"abc", 3000, true},
	                      {"12x", 3000, true},    {"99999999999", 3000, true}};
	make();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.setting ? c.setting : "unset");
		if (c.setting)
			ConfMan.set(kTimeoutKey, c.setting, kApp);
		else
			ConfMan.removeKey(kTimeoutKey, kApp);
		const int warned = _rig.warningsContaining("remap_timeout_delay_ms");
		const uint32 start = _rig.clock().getMillis();
		command(RemapWidget::kRemapCmd + 1);
		EXPECT_EQ(_widget->remapDeadline() - start, c.timeout);
		EXPECT_EQ(_rig.warningsContaining("remap_timeout_delay_ms") - warned, c.warns ? 1 : 0);
		_rig.clock().advance(c.timeout);
		_widget->handleTickle();
		EXPECT_TRUE(_widget->isCapturing());
		_rig.clock().advance(1);
		_widget->handleTickle();
		EXPECT_FALSE(_widget->isCapturing());
		EXPECT_TRUE(mapper()->isEnabled());
		EXPECT_EQ(ids(_first, "B"), "b JOY_A");
	}
	// A deadline past the clock's wrap is still three seconds away.
	ConfMan.removeKey(kTimeoutKey, kApp);
	_rig.clock().set(0xffffffffu - 1000);
	command(RemapWidget::kRemapCmd + 1);
	_widget->handleTickle();
	EXPECT_TRUE(_widget->isCapturing());
	_rig.clock().advance(3001);
	_widget->handleTickle();
	EXPECT_FALSE(_widget->isCapturing());
}

TEST_F(RemapWidgetTest, ASecondClickOrAMousePressEndsTheCaptureWithoutChange) {
	make();
	command(RemapWidget::kRemapCmd + 0);
	command(RemapWidget::kRemapCmd + 1);
	EXPECT_FALSE(_widget->isCapturing());
	EXPECT_TRUE(mapper()->isEnabled());
	EXPECT_EQ(label(0), "a");
	command(RemapWidget::kRemapCmd + 1);
	_widget->handleMouseDown(5, 5, 1, 1);
	EXPECT_FALSE(_widget->isCapturing());
	EXPECT_FALSE(_sys->keyboard);
	// Not capturing, a press does nothing, and the widget never saw a change.
	_widget->handleMouseDown(5, 5, 1, 1);
	EXPECT_FALSE(_widget->save());
	// A click between the rows reaches the widget itself.
	EXPECT_EQ(_widget->findWidget(595, 395), _widget);
}

// A dialog closed while a capture runs leaves the key mapper on and no watcher behind.
TEST_F(RemapWidgetTest, AWidgetDeletedWhileCapturingEndsTheCapture) {
	make();
	command(RemapWidget::kRemapCmd + 0);
	drop();
	EXPECT_TRUE(mapper()->isEnabled());
	EXPECT_FALSE(_sys->keyboard);
	deliver(keyEvent(Common::EVENT_KEYUP, Common::KEYCODE_a));
}

TEST_F(RemapWidgetTest, CapturedInputsAddToTheActionAndMayBindSeveralActions) {
	make();
	// Already bound to A: nothing new.
	command(RemapWidget::kRemapCmd + 0);
	press(Common::KEYCODE_a);
	EXPECT_EQ(ids(_first, "A"), "a");
	// B's key for A: both have it.
	command(RemapWidget::kRemapCmd + 0);
	press(Common::KEYCODE_b);
	EXPECT_EQ(ids(_first, "A"), "a b");
	EXPECT_EQ(ids(_first, "B"), "b JOY_A");
	// The keyboard's input first, then the joystick's.
	EXPECT_EQ(label(1), "b, Joy A");
	EXPECT_EQ(tooltip(1), "b, Joy A");
}

TEST_F(RemapWidgetTest, ClearAndResetChangeTheirRowOrKeymapAndReachTheDomainOnlyOnSave) {
	make();
	command(RemapWidget::kClearCmd + 0);
	EXPECT_EQ(label(0), "-");
	EXPECT_EQ(tooltip(0), "");
	for (int row : {1, 2}) {
		command(RemapWidget::kRemapCmd + row);
		press(Common::KEYCODE_z);
	}
	EXPECT_EQ(ids(_first, "B"), "b z JOY_A");
	EXPECT_EQ(ids(_second, "C"), "c z");
	EXPECT_FALSE(domain()->contains("keymap_first_A"));
	// The second keymap's title: C only.
	command(RemapWidget::kResetKeymapCmd + 2);
	EXPECT_EQ(ids(_second, "C"), "c");
	EXPECT_EQ(ids(_first, "B"), "b z JOY_A");
	EXPECT_EQ(label(0), "-");
	command(RemapWidget::kResetActionCmd + 1);
	EXPECT_EQ(ids(_first, "B"), "b JOY_A");
	// A row command ends a capture too.
	command(RemapWidget::kRemapCmd + 2);
	command(RemapWidget::kResetActionCmd + 2);
	EXPECT_FALSE(_widget->isCapturing());
	EXPECT_TRUE(_widget->save());
	ASSERT_TRUE(domain()->contains("keymap_first_A"));
	EXPECT_EQ(std::string(domain()->getVal("keymap_first_A").c_str()), "");
	EXPECT_FALSE(domain()->contains("keymap_first_B"));
	EXPECT_FALSE(domain()->contains("keymap_second_C"));
	// Saved: nothing more to write.
	EXPECT_FALSE(_widget->save());
}

TEST_F(RemapWidgetTest, SavingWithoutChangesWritesNothing) {
	make();
	domain()->setVal("keymap_first_A", "q");
	EXPECT_FALSE(_widget->save());
	EXPECT_EQ(std::string(domain()->getVal("keymap_first_A").c_str()), "q");
	EXPECT_FALSE(domain()->contains("keymap_first_B"));
}

TEST_F(RemapWidgetTest, ChangedHardwareInputsRebindTheRowsAndTheCaptureGoesOn) {
	make();
	domain()->setVal("keymap_first_A", "w");
	command(RemapWidget::kRemapCmd + 1);
	_widget->handleInputChanged();
	EXPECT_TRUE(_widget->isCapturing());
	EXPECT_EQ(label(0), "w");
	press(Common::KEYCODE_y);
	EXPECT_EQ(ids(_first, "B"), "b y JOY_A");
}

// The options dialog places the widget on its keymap tab; OK stores what changed and has the
// key mapper load it into the keymaps it holds.
TEST_F(RemapWidgetTest, TheOptionsKeymapTabShowsTheGuiKeymapAndOkStoresAClearedAction) {
	Common::ConfigManager::Domain *keymapper = ConfMan.getDomain(Common::ConfigManager::kKeymapperDomain);
	Common::Keymap *live = GUI::GuiManager::initKeymap();
	mapper()->addGlobalKeymap(live);
	ASSERT_FALSE(live->getActions().empty());
	Common::Action *first = live->getActions()[0];
	const std::string key = std::string("keymap_gui_") + first->id;
	ASSERT_FALSE(live->inputsOfAction(first).empty());
	{
		TestSupport::OptionsTestDialog dialog(kApp);
		dialog.build();
		ASSERT_GE(dialog.keymapTabId(), 0);
		RemapWidget *remap = dialog.remapWidget();
		ASSERT_NE(remap, nullptr);
		ASSERT_EQ(remap->rows().size(), live->getActions().size());
		EXPECT_EQ(std::string(remap->rows()[0].action->id), first->id);
		EXPECT_NE(text(remap->rows()[0].mappingButton->getLabel()), "-");
		remap->handleCommand(nullptr, RemapWidget::kClearCmd + 0, 0);
		EXPECT_FALSE(keymapper->contains(key.c_str()));
		dialog.apply();
		ASSERT_TRUE(keymapper->contains(key.c_str()));
		EXPECT_EQ(std::string(keymapper->getVal(key.c_str()).c_str()), "");
		// The key mapper's own keymap took the stored binding.
		EXPECT_TRUE(live->inputsOfAction(first).empty());
		// Applied again without a change: the binding stays as stored.
		keymapper->setVal(key.c_str(), "F9");
		dialog.apply();
		EXPECT_EQ(std::string(keymapper->getVal(key.c_str()).c_str()), "F9");
	}
	keymapper->erase(key.c_str());
	mapper()->reloadAllMappings();
}

} // namespace
