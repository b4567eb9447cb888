/*
 * Checks what the base system class does by itself: its mode lists, choosing modes by name, the
 * overlay area, the clipboard and the teardown of managers. ModeSystem overrides the setters that
 * take numbers and logs their arguments, so a test can call a by-name setter and see which id it
 * settled on. The later tests work on a plain TestSystem, or put a system in g_system and restore
 * the old one afterwards.
 */
#include "common/system.h"

#include "common/events.h"
#include "support/log_capture.h"
#include "support/null_event_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Records what the by-name setters select.
class ModeSystem : public TestSupport::TestSystem {
public:
	// With _modes unset the base list is used. A custom list must end with a row whose name is
	// null, as kTwoModes does.
	const GraphicsMode *getSupportedGraphicsModes() const override {
		return _modes ? _modes : TestSystem::getSupportedGraphicsModes();
	}
	int getDefaultGraphicsMode() const override { return _defaultMode; }
	// Logs the call before answering, so a refused mode is recorded too and an empty log means
	// that no setter was reached.
	bool setGraphicsMode(int mode, uint flags) override {
		_selected.push_back(mode);
		_flags.push_back(flags);
		// The base answers true for mode 0 only; the custom list's modes all work.
		return _modes ? true : TestSystem::setGraphicsMode(mode, flags);
	}
	// This override would hide the overload that takes a name. The using-declaration further down
	// makes it callable again, and the same holds for graphics modes.
	bool setStretchMode(int mode) override {
		_selected.push_back(mode);
		return mode == 0;
	}
	bool setRotationMode(Common::RotationMode rotation) override {
		_selected.push_back(rotation);
		return true;
	}
	using OSystem::setGraphicsMode;
	using OSystem::setStretchMode;

	const GraphicsMode *_modes = nullptr;
	int _defaultMode = 0;
	std::vector<int> _selected;
	std::vector<uint> _flags;
};

// The ids 2 and 3 differ from the row numbers 0 and 1, so passing on a row number instead of the
// id would be noticed.
const OSystem::GraphicsMode kTwoModes[] = {
    {"2x", "Double", 2},
    {"HQ3x", "Smooth", 3},
    {nullptr, nullptr, 0},
};

} // namespace

TEST(System, BaseModeListsHoldOneRow) {
	ModeSystem system;
	for (const OSystem::GraphicsMode *list : {system.getSupportedGraphicsModes(), system.getSupportedStretchModes()}) {
		ASSERT_NE(list, nullptr);
		EXPECT_STREQ(list[0].name, "NONE");
		EXPECT_STREQ(list[0].description, "Normal");
		EXPECT_EQ(list[0].id, 0);
		// The second row is the terminator, at which a walk through the list stops.
		EXPECT_EQ(list[1].name, nullptr);
	}
}

TEST(System, GraphicsModeByName) {
	struct Case {
		const char *name;
		bool custom; // the two-mode list with default 3, or the base list
		bool result;
		int selected; // -1: nothing selected
	};
	// Names match in any case, so "hq3X" selects 3. "normal" and "default" pick the default mode
	// instead of a row: with the custom list "normal" gives 3. "NONE" fails there because no row
	// has that name, and null is refused without a selection.
	const Case cases[] = {
	    {nullptr, false, false, -1}, {"none", false, true, 0},  {"Normal", false, true, 0},
	    {"DEFAULT", false, true, 0}, {"2x", false, false, -1},  {"hq3X", true, true, 3},
	    {"2X", true, true, 2},       {"normal", true, true, 3}, // the default, not a row
	    {"NONE", true, false, -1},   {"", true, false, -1},
	};
	for (const Case &c : cases) {
		// A fresh system for each case keeps the logs free of earlier selections.
		ModeSystem system;
		if (c.custom) {
			system._modes = kTwoModes;
			system._defaultMode = 3;
		}
		SCOPED_TRACE(c.name ? c.name : "(null)");
		EXPECT_EQ(system.setGraphicsMode(c.name), c.result);
		if (c.selected < 0) {
			EXPECT_TRUE(system._selected.empty());
		} else {
			EXPECT_THAT(system._selected, ElementsAre(c.selected));
			// Choosing by name passes no flags.
			EXPECT_THAT(system._flags, ElementsAre(0u));
		}
	}
}

TEST(System, StretchModeByName) {
	struct Case {
		const char *name;
		bool result;
		int selected;
	};
	// "normal" is only the description of the base row, and descriptions are not searched, so it
	// fails here while "none" matches the row's name.
	const Case cases[] = {
	    {nullptr, false, -1}, {"Default", true, 0}, {"none", true, 0}, {"normal", false, -1}, // no special meaning here
	};
	for (const Case &c : cases) {
		ModeSystem system;
		SCOPED_TRACE(c.name ? c.name : "(null)");
		EXPECT_EQ(system.setStretchMode(c.name), c.result);
		if (c.selected < 0)
			EXPECT_TRUE(system._selected.empty());
		else
			EXPECT_THAT(system._selected, ElementsAre(c.selected));
	}
}

TEST(System, OverlayAreaIsTheWholeOverlay) {
	TestSupport::TestSystem system;
	Common::Rect r = system.getOverlayArea();
	EXPECT_EQ(r, Common::Rect(0, 0, system.getOverlayWidth(), system.getOverlayHeight()));
	int16 w = 0, h = 0;
	// The optional pointers receive the overlay's width and height, and the returned rectangle
	// must agree with them.
	r = system.getOverlayArea(&w, &h);
	EXPECT_EQ(w, system.getOverlayWidth());
	EXPECT_EQ(h, system.getOverlayHeight());
	EXPECT_EQ(r.width(), w);
	EXPECT_EQ(r.height(), h);
}

TEST(System, ClipboardKeepsACopy) {
	TestSupport::TestSystem system;
	EXPECT_FALSE(system.hasTextInClipboard());
	Common::U32String text(U"copy me");
	EXPECT_TRUE(system.setTextInClipboard(text));
	// Changing the source string afterwards must not reach the clipboard.
	text = U"changed";
	EXPECT_TRUE(system.hasTextInClipboard());
	EXPECT_TRUE(system.getTextFromClipboard() == Common::U32String(U"copy me"));
	// Setting an empty text succeeds and empties the clipboard, so there is no text to report
	// afterwards.
	EXPECT_TRUE(system.setTextInClipboard(Common::U32String()));
	EXPECT_FALSE(system.hasTextInClipboard());
}

TEST(System, ConnectionIsNotLimitedByDefault) {
	TestSupport::LogCapture log;
	EXPECT_FALSE(log.system().isConnectionLimited());
	EXPECT_THAT(log.warnings(), ElementsAre("OSystem::isConnectionLimited(): not limited by default"));
}

namespace {

// Counts deletions in an integer of the test, which must outlive the manager because only a
// reference is kept.
class CountedEventManager : public TestSupport::NullEventManager {
public:
	explicit CountedEventManager(int &deleted) : _deleted(deleted) {}
	~CountedEventManager() override { ++_deleted; }

private:
	int &_deleted;
};

class OwningSystem : public TestSupport::TestSystem {
public:
	// The manager is handed over to the system, which deletes it on teardown. The test expects
	// exactly one deletion.
	explicit OwningSystem(int &deleted) { _eventManager = new CountedEventManager(deleted); }
};

} // namespace

TEST(System, DestroyDeletesTheManagersAndClearsTheGlobal) {
	// Saved because destroy leaves g_system null, and later tests would otherwise find no system.
	OSystem *previous = g_system;
	int deleted = 0;
	g_system = new OwningSystem(deleted);
	g_system->destroy();
	EXPECT_EQ(g_system, nullptr);
	EXPECT_EQ(deleted, 1);
	g_system = previous;
}

TEST(SystemDeathTest, MissingPiecesAreFatal) {
	TestSupport::TestSystem system;
	EXPECT_DEATH(system.getFilesystemFactory(), "_fsFactory");
	// EXPECT_EXIT pins the status to 1, whereas the EXPECT_DEATH above accepts an abort from an
	// assertion. The qualified call runs the base version.
	EXPECT_EXIT(system.OSystem::initBackend(), testing::ExitedWithCode(1),
	            "Backend failed to instantiate audio CD manager!");
}
