/*
 * Checks which events SdlEventSource makes of joysticks and game controllers, and how it picks,
 * follows and maps the device it uses. Tests set inputs on virtual SDL devices, and drain() polls
 * the source, which lets SDL notice the change and returns the resulting events as text. Hat moves
 * take another path: the source pushes them to the event manager of g_system, where pushed()
 * collects them. Settings and mapping files are read when a source is built, so they must be in
 * place before makeSource(). The source has to be gone before the devices are closed and detached.
 */
#include "backends/events/default/default-events.h"
#include "backends/events/sdl/sdl-events.h"
#include "backends/fs/temp_tree.h"
#include "backends/keymapper/hardware-input.h"
#include "backends/keymapper/keymapper.h"
#include "support/null_event_manager.h"
#include "support/outside_tool.h"

#include "common/config-manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

using Common::Event;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Raw buttons follow a table of their own, for example raw 4 gives 10 and raw 6 gives 5, while
// controller buttons are SDL's number plus one. Anything outside either range, -1 included, gives
// -1.
TEST(SdlJoystickTables, RawAndControllerButtons) {
	const int raw[] = {1, 2, 3, 4, 10, 11, 5, 7, 8, 9};
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(SdlEventSource::mapJoystickButton(i), raw[i]) << i;
	for (int i : {10, 11, 31, -1})
		EXPECT_EQ(SdlEventSource::mapJoystickButton(i), -1) << i;
	// The 15 buttons from A (0) to D-pad right (14) become 1 to 15.
	for (int i = 0; i < 15; ++i)
		EXPECT_EQ(SdlEventSource::mapControllerButton(i), i + 1) << i;
	for (int i : {(int)SDL_CONTROLLER_BUTTON_MISC1, (int)SDL_CONTROLLER_BUTTON_TOUCHPAD, -1})
		EXPECT_EQ(SdlEventSource::mapControllerButton(i), -1) << i;
}

// Keeps what the source pushes into the event manager's own queue.
struct PushedEvents : TestSupport::NullEventManager {
	std::vector<Event> pushed;
	void pushEvent(const Event &event) override { pushed.push_back(event); }
};

// Offers the joystick inputs while the source has a device open, as the SDL system does.
struct JoystickSystem : TestSupport::PosixFsSystem {
	PushedEvents events;
	SdlEventSource *source = nullptr;
	// The base class keeps a pointer to a member of this class. The destructor clears it because
	// members are destroyed before the base destructor runs.
	JoystickSystem() { _eventManager = &events; }
	~JoystickSystem() override { _eventManager = nullptr; }
	Common::HardwareInputSet *getHardwareInputSet() override {
		// While source is null the set comes without joystick inputs, just as with no device open.
		return Common::createStandardHardwareInputSet(source && source->isJoystickConnected());
	}
};

// Types without a case are still written out by number, so an unexpected event fails a comparison
// instead of vanishing.
std::string describe(const Event &e) {
	switch (e.type) {
		case Common::EVENT_JOYBUTTON_DOWN:
			return "down " + std::to_string(e.joystick.button);
		case Common::EVENT_JOYBUTTON_UP:
			return "up " + std::to_string(e.joystick.button);
		case Common::EVENT_JOYAXIS_MOTION:
			return "axis " + std::to_string(e.joystick.axis) + " " + std::to_string(e.joystick.position);
		case Common::EVENT_INPUT_CHANGED:
			return "changed";
		default:
			return "type " + std::to_string((int)e.type);
	}
}

// Virtual SDL devices: a game controller, or a raw joystick with 2 axes, 12 buttons and a
// hat. The test holds a handle of each to move its inputs.
class SdlJoystickTest : public testing::Test {
protected:
	// The configuration is dropped here and again at the end, so no test sees the settings of
	// another. The debug level is raised so that the messages debugLines() looks for get logged.
	SdlJoystickTest() : _previous(g_system) {
		g_system = &system;
		Common::ConfigManager::destroy();
		g_debugLevel = 5;
	}
	void SetUp() override {
		// ASSERT_EQ returns from the function it is in, which a constructor does not allow, so
		// this step is in SetUp.
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
	}
	// The order matters: the source lets go of its device, the test closes its own handles, and
	// then the devices are detached before the subsystems stop.
	~SdlJoystickTest() override {
		source.reset();
		for (SDL_Joystick *handle : handles)
			SDL_JoystickClose(handle);
		// Index 0 is detached each time because the remaining devices move down. This also covers
		// devices that a test attached without opening a handle.
		while (SDL_NumJoysticks() > 0)
			SDL_JoystickDetachVirtual(0);
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
		// Events left in the queue would otherwise reach the source of the next test.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		Common::ConfigManager::destroy();
		g_debugLevel = 0;
		g_system = _previous;
	}

	// The handle stays in handles until the destructor closes it, so callers must not close it
	// themselves.
	SDL_Joystick *attach(bool controller) {
		const int index = controller ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0)
		                             : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 12, 1);
		EXPECT_GE(index, 0) << SDL_GetError();
		SDL_Joystick *handle = SDL_JoystickOpen(index);
		EXPECT_NE(handle, nullptr) << SDL_GetError();
		handles.push_back(handle);
		return handle;
	}

	// SDL announces devices that are already attached. Draining here takes those events away, so
	// the next drain() shows the test's own input.
	void makeSource() {
		source.reset(new SdlEventSource());
		drain();
	}

	std::vector<std::string> drain() {
		std::vector<std::string> out;
		Event e;
		while (source->pollEvent(e))
			out.push_back(describe(e));
		return out;
	}
	// Empties the record as it reads it, so each call shows what came since the one before.
	std::vector<std::string> pushed() {
		std::vector<std::string> out;
		for (const Event &e : system.events.pushed)
			out.push_back(describe(e));
		system.events.pushed.clear();
		return out;
	}
	// Covers the log since the last clearLog(), with warnings left out.
	std::vector<std::string> debugLines() const {
		std::vector<std::string> out;
		for (const TestSupport::LogLine &line : system.logLines())
			if (line.type == LogMessageType::kDebug)
				out.push_back(line.text);
		return out;
	}

	JoystickSystem system;
	OSystem *_previous;
	std::vector<SDL_Joystick *> handles;
	std::unique_ptr<SdlEventSource> source;
};

TEST_F(SdlJoystickTest, AGameControllerGivesItsButtonsAndAxesInTheStandardLayout) {
	SDL_Joystick *pad = attach(true);
	makeSource();
	ASSERT_TRUE(source->isJoystickConnected());
	EXPECT_THAT(debugLines(), Contains(HasSubstr("Using game controller: ")));
	const struct {
		int button;
		const char *down;
	} buttons[] = {{SDL_CONTROLLER_BUTTON_A, "down 1"},
	               {SDL_CONTROLLER_BUTTON_START, "down 7"},
	               {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "down 11"},
	               {SDL_CONTROLLER_BUTTON_DPAD_UP, "down 12"},
	               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "down 15"}};
	for (const auto &b : buttons) {
		SCOPED_TRACE(b.down);
		SDL_JoystickSetVirtualButton(pad, b.button, SDL_PRESSED);
		// SDL reports a controller press twice, as a joystick event and as a controller event.
		// Exactly one may come through.
		EXPECT_THAT(drain(), ElementsAre(b.down)) << "the raw joystick events are dropped";
		SDL_JoystickSetVirtualButton(pad, b.button, SDL_RELEASED);
		// Skipping four characters drops "down" and keeps the space and number, so "down 12"
		// becomes "up 12".
		EXPECT_THAT(drain(), ElementsAre(std::string("up") + (b.down + 4)));
	}
	// Axes keep SDL's numbers, left X as 0 and right Y as 3, and the values pass through unscaled
	// up to the maximum of 32767.
	SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -12345);
	SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
	EXPECT_THAT(drain(), ElementsAre("axis 0 -12345", "axis 3 32767")) << "no dead zone";
}

TEST_F(SdlJoystickTest, ARawJoystickMapsTenButtonsAndItsHatAsPushedButtons) {
	SDL_Joystick *stick = attach(false);
	makeSource();
	ASSERT_TRUE(source->isJoystickConnected());
	EXPECT_THAT(debugLines(), Contains(HasSubstr("Using joystick: ")));
	const int expected[] = {1, 2, 3, 4, 10, 11, 5, 7, 8, 9};
	for (int i = 0; i < 12; ++i) {
		SCOPED_TRACE(i);
		// The virtual device reports its state at each update: one change a poll.
		SDL_JoystickSetVirtualButton(stick, i, SDL_PRESSED);
		const std::vector<std::string> down = drain();
		SDL_JoystickSetVirtualButton(stick, i, SDL_RELEASED);
		const std::vector<std::string> up = drain();
		// The device has 12 buttons but the table ends after ten, so raw 10 and 11 must give
		// nothing.
		if (i < 10) {
			EXPECT_THAT(down, ElementsAre("down " + std::to_string(expected[i])));
			EXPECT_THAT(up, ElementsAre("up " + std::to_string(expected[i])));
		} else {
			EXPECT_THAT(down, IsEmpty());
			EXPECT_THAT(up, IsEmpty());
		}
	}
	SDL_JoystickSetVirtualAxis(stick, 1, 777);
	// Just the last event counts, so an earlier report from the axis does no harm.
	EXPECT_EQ(drain().back(), "axis 1 777");

	// Each row starts from the hat position of the row before, and only the difference is pushed.
	// From up to right-up, 12 stays held and 15 is added; from left-down to right, 13 and 14 are
	// released and 15 is pressed.
	const struct {
		Uint8 hat;
		std::vector<std::string> pushed;
	} moves[] = {
	    {SDL_HAT_UP, {"down 12"}},
	    {SDL_HAT_RIGHTUP, {"down 15"}},
	    {SDL_HAT_CENTERED, {"up 12", "up 15"}},
	    {SDL_HAT_LEFTDOWN, {"down 13", "down 14"}},
	    {SDL_HAT_RIGHT, {"up 13", "up 14", "down 15"}},
	};
	for (const auto &m : moves) {
		SCOPED_TRACE(m.hat);
		SDL_JoystickSetVirtualHat(stick, 0, m.hat);
		EXPECT_THAT(drain(), IsEmpty()) << "hat events are pushed, not returned";
		// One hat move can make several events, three in the last row, while pollEvent hands back
		// one at a time.
		EXPECT_EQ(pushed(), m.pushed);
	}
}

TEST_F(SdlJoystickTest, TheConfiguredIndexChoosesTheDevice) {
	// With two devices attached the valid indexes are 0 and 1, so 2 is the first one out of range.
	// -1 turns joysticks off without a message.
	const struct {
		const char *value;
		bool connected;
		const char *log; // a debug line or warning expected, or null
	} rows[] = {
	    {"-1", false, nullptr},
	    {"1", true, nullptr},
	    {"2", false, "Invalid joystick: 2"},
	    {"abc", false, "Invalid joystick_num \"abc\": joysticks are off"},
	};
	attach(false);
	attach(true);
	for (const auto &row : rows) {
		SCOPED_TRACE(row.value);
		system.clearLog();
		// Set to the opposite value first, so that the "0" below must come from building the
		// source.
		SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
		ConfMan.set("joystick_num", row.value);
		makeSource();
		EXPECT_EQ(source->isJoystickConnected(), row.connected);
		EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0") << "set in every case";
		if (row.log) {
			// Debug lines and warnings are put together, as the rows do not say which kind their
			// message is.
			std::vector<std::string> lines = debugLines();
			for (const std::string &w : TestSupport::warningTexts(system))
				lines.push_back(w);
			EXPECT_THAT(lines, Contains(HasSubstr(row.log)));
		}
		// Destroyed here because makeSource() builds the new source before it drops the old one,
		// and two would then be alive at once.
		source.reset();
	}
}

TEST_F(SdlJoystickTest, PluggingTheConfiguredDeviceInAndOutChangesTheInputs) {
	// With joystick_num not set, the source waits for the device at index 0; none is attached yet.
	makeSource();
	EXPECT_FALSE(source->isJoystickConnected());
	// No test handle is opened, so it is the source that opens the device when SDL announces it.
	const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 12, 1);
	ASSERT_EQ(first, 0);
	EXPECT_THAT(drain(), ElementsAre("changed"));
	EXPECT_TRUE(source->isJoystickConnected());

	// Another device at index 1: not the configured one, in or out.
	ASSERT_EQ(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0), 1);
	EXPECT_THAT(drain(), IsEmpty());
	// SDL announces a new device by index but a removed one by instance ID, so the source has to
	// compare this ID with that of its open device and keep it.
	ASSERT_EQ(SDL_JoystickDetachVirtual(1), 0);
	EXPECT_THAT(drain(), IsEmpty());
	EXPECT_TRUE(source->isJoystickConnected());

	ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
	EXPECT_THAT(drain(), ElementsAre("changed"));
	EXPECT_FALSE(source->isJoystickConnected());
	EXPECT_THAT(debugLines(), Contains(HasSubstr("matches currently used joystick, closing current joystick")));
}

TEST_F(SdlJoystickTest, TheEventManagerOffersTheJoystickInputsWhileADeviceIsPlugged) {
	makeSource();
	// getHardwareInputSet() asks this source whether a device is open, so the link must be set
	// before the manager handles a change of inputs.
	system.source = source.get();
	DefaultEventManager manager(source.get());
	manager.getKeymapper()->registerHardwareInputSet(system.getHardwareInputSet(), nullptr);
	// A lookup that finds nothing gives the invalid type, which here means that the joystick
	// inputs are not offered.
	const auto offersJoyA = [&] {
		return manager.getKeymapper()->getHardwareInputs()->findHardwareInput("JOY_A").type !=
		       Common::kHardwareInputTypeInvalid;
	};
	const auto pollAll = [&] {
		Event e;
		// A fixed number of polls with the events ignored; what counts is what the manager does to
		// its keymapper on the way.
		for (int i = 0; i < 4; ++i)
			manager.pollEvent(e);
	};
	EXPECT_FALSE(offersJoyA());
	ASSERT_EQ(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0), 0);
	pollAll();
	EXPECT_TRUE(offersJoyA());
	ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
	pollAll();
	EXPECT_FALSE(offersJoyA());
	// The fixture destroys the source before system, so the pointer must not outlast the test.
	system.source = nullptr;
}

TEST_F(SdlJoystickTest, AMappingFileTurnsARawJoystickIntoAController) {
	SDL_Joystick *stick = attach(false);
	char guid[64];
	SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(stick), guid, sizeof(guid));
	// Mapping files name devices without the name checksum SDL puts in bytes 2 and 3.
	memcpy(guid + 4, "0000", 4);
	TestSupport::TempTree folder;
	// SDL takes only the lines of its own platform.
	folder.file("mine.txt", std::string(guid) + ",Test pad,a:b3,b:b2,x:b1,y:b0,leftx:a1,lefty:a0,platform:Linux,\n");
	// Found through extrapath by its name. It puts A on raw button 5, so a press of button 3 tells
	// which file was used.
	folder.file("gamecontrollerdb.txt", std::string(guid) + ",Other pad,a:b5,platform:Linux,\n");
	folder.file("empty.txt", ""); // SDL cannot read a mapping from it
	folder.dir("folder");

	const struct {
		const char *mapDb;   // relative to the folder, or null
		bool extra;          // "extrapath" set to the folder
		const char *aButton; // what raw button 3 gives
		const char *warning; // or null
	} rows[] = {
	    // SDL keeps mappings once added: the rows without one come first.
	    {"missing.txt", false, "down 4", "Game controller DB file not found: "},
	    {"empty.txt", false, "down 4", " not valid: "},
	    {"folder", false, "down 4", "Game controller DB file not found: "},
	    {"mine.txt", true, "down 1", nullptr},
	    {nullptr, true, nullptr, nullptr}, // raw button 3 is no controller button of that mapping
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.mapDb ? row.mapDb : "extrapath");
		system.clearLog();
		// Values from the row before would still apply, so both keys go before the row sets its
		// own.
		ConfMan.removeKey("controller_map_db", ConfMan.kApplicationDomain);
		ConfMan.removeKey("extrapath", ConfMan.kApplicationDomain);
		if (row.mapDb)
			ConfMan.set("controller_map_db", folder.path(row.mapDb).c_str());
		if (row.extra)
			ConfMan.set("extrapath", folder.root().c_str());
		makeSource();
		ASSERT_TRUE(source->isJoystickConnected());
		// Without a mapping raw button 3 gives "down 4". With mine.txt it is A and gives "down 1",
		// and under the other file it has no meaning.
		SDL_JoystickSetVirtualButton(stick, 3, SDL_PRESSED);
		const std::vector<std::string> events = drain();
		// The button must be up again, or the press in the next row would be no change and give no
		// event.
		SDL_JoystickSetVirtualButton(stick, 3, SDL_RELEASED);
		drain();
		if (row.aButton)
			EXPECT_THAT(events, Contains(row.aButton));
		else
			EXPECT_THAT(events, IsEmpty());
		if (row.warning)
			EXPECT_THAT(TestSupport::warningTexts(system), Contains(HasSubstr(row.warning)));
		int loaded = 0;
		for (const std::string &line : debugLines())
			loaded += line.find("Game controller DB file loaded: ") != std::string::npos;
		// A usable controller_map_db counts as one load even when extrapath offers a second file,
		// as in the mine.txt row. Without it extrapath supplies the one load, and the rows with a
		// warning expect none.
		EXPECT_EQ(loaded, row.mapDb && !row.warning ? 1 : row.extra ? 1 : 0) << "only the first file";
		source.reset();
	}
}

} // namespace
