// An engine's screen set-up: the target's own display settings, candidate modes with their
// fallbacks, the format choice, the messages for refused settings and the error screen.
#include "common/config-manager.h"
#include "engines/engine.h"
#include "engines/util.h"
#include "gui/message.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Records what the engine asks and refuses what the test says.
class GraphicsSystem : public StartupTest::StartupSystem {
public:
	void beginGFXTransaction() override { calls.push_back("begin"); }
	TransactionError endGFXTransaction() override {
		calls.push_back("end");
		if (results.empty())
			return kTransactionSuccess;
		const int r = results.front();
		results.pop_front();
		return (TransactionError)r;
	}
	void initSize(uint w, uint h, const Graphics::PixelFormat *f) override {
		calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h) + " " +
		                std::to_string(f ? f->bytesPerPixel : 0));
	}
	void setFeatureState(Feature f, bool on) override {
		calls.push_back("feature " + std::to_string(f) + (on ? " on" : " off"));
	}
	bool setScaler(const char *name, int factor) override {
		calls.push_back(std::string("scaler ") + name + " " + std::to_string(factor));
		return true;
	}
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override { return formats; }

	std::vector<std::string> calls;
	std::deque<int> results;
	Common::List<Graphics::PixelFormat> formats;
};

std::vector<std::string> g_dialogs;
// The labels of the last dialog's buttons.
std::vector<std::string> g_buttons;
int recordDialog(const GUI::MessageDialog &d) {
	g_dialogs.push_back(d.message().encode().c_str());
	g_buttons.clear();
	for (const Common::U32String &label : d.buttons())
		g_buttons.push_back(label.encode().c_str());
	return 0;
}

// In a death test's child: the dialog on the standard error, after the caption and the last
// three calls the system heard.
GraphicsSystem *g_screen = nullptr;
int printDialog(const GUI::MessageDialog &d) {
	const std::vector<std::string> &calls = g_screen->calls;
	std::string last;
	for (size_t i = calls.size() < 3 ? 0 : calls.size() - 3; i < calls.size(); ++i)
		last += (last.empty() ? "" : ", ") + calls[i];
	fprintf(stderr, "[dialog after %s: %s] %s\n", g_screen->lastCaption.c_str(), last.c_str(),
	        d.message().encode().c_str());
	return 0;
}

class GraphicsInit : public testing::Test {
protected:
	void SetUp() override {
		Common::ConfigManager::destroy();
		ConfMan.addGameDomain("t");
		ConfMan.setActiveDomain("t");
		g_dialogs.clear();
		GUI::MessageDialog::setResponder(recordDialog);
		_system.formats.push_back(Graphics::PixelFormat::createFormatCLUT8());
	}
	void TearDown() override {
		GUI::MessageDialog::setResponder(nullptr);
		Common::ConfigManager::destroy();
	}
	GraphicsSystem _system;
	StartupTest::SystemScope _scope{&_system};
};

TEST_F(GraphicsInit, OnlyTheTargetsOwnSettingsAreApplied) {
	ConfMan.setBool("fullscreen", true, Common::ConfigManager::kApplicationDomain);
	EXPECT_EQ(initGraphics(320, 200).getCode(), Common::kNoError);
	EXPECT_THAT(_system.calls, ElementsAre("begin", "size 320x200 1", "end"));

	_system.calls.clear();
	ConfMan.setBool("aspect_ratio", true, "t");
	ConfMan.setInt("scale_factor", 3, "t");
	ConfMan.set("scaler", "normal", Common::ConfigManager::kApplicationDomain);
	initGraphics(320, 200);
	EXPECT_THAT(_system.calls, ElementsAre("begin", "feature 1 on", "scaler normal 3", "size 320x200 1", "end"));
}

TEST_F(GraphicsInit, SizeRefusalsFallBackAndOtherRefusalsAreReported) {
	Common::Array<Graphics::ModeWithFormat> modes;
	modes.push_back(Graphics::ModeWithFormat(640, 480));
	modes.push_back(Graphics::ModeWithFormat(320, 200));
	_system.results = {OSystem::kTransactionSizeChangeFailed};
	Common::Error err;
	EXPECT_EQ(initGraphicsFromModes(modes, 0, &err), 1);
	EXPECT_EQ(err.getCode(), Common::kNoError);
	EXPECT_THAT(g_dialogs, IsEmpty());

	_system.results = {OSystem::kTransactionAspectFailed | OSystem::kTransactionFullscreenFailed |
	                   OSystem::kTransactionFilteringFailed};
	EXPECT_EQ(initGraphicsFromModes(modes, 0, &err), 0);
	EXPECT_THAT(g_dialogs, ElementsAre("Could not apply aspect ratio setting.", "Could not apply fullscreen setting.",
	                                   "Could not apply filtering setting."));

	// A format refused by the last candidate is the game's error.
	g_dialogs.clear();
	_system.results = {OSystem::kTransactionFormatNotSupported, OSystem::kTransactionFormatNotSupported};
	EXPECT_EQ(initGraphicsFromModes(modes, 0, &err), 1);
	EXPECT_EQ(err.getCode(), Common::kUnsupportedColorMode);
	EXPECT_THAT(g_dialogs, ElementsAre("Could not initialize color format."));
}

using GraphicsInitDeathTest = GraphicsInit;

// Every size refused: the error screen tells it, then the program ends with the same text.
TEST_F(GraphicsInitDeathTest, EverySizeRefusedShowsTheErrorScreenThenEndsTheProgram) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	Common::Array<Graphics::ModeWithFormat> modes;
	modes.push_back(Graphics::ModeWithFormat(640, 480));
	modes.push_back(Graphics::ModeWithFormat(320, 200));
	// Each candidate tried is refused.
	auto refuseAll = [&](int start) {
		_system.results.assign(start < 2 ? 2 - start : 0, OSystem::kTransactionSizeChangeFailed);
		g_screen = &_system;
		GUI::MessageDialog::setResponder(printDialog);
		initGraphicsFromModes(modes, start);
		// Reached only when the program did not end.
		fprintf(stderr, "went on\n");
		exit(0);
	};
	// The error screen comes first: its caption and its own mode, then its box; then the
	// fatal error with the same text.
	EXPECT_DEATH(refuseAll(0), "\\[dialog after Error: begin, size 320x200 1, end\\] "
	                           "Could not switch to resolution '320x200'\\.\n"
	                           "Could not switch to resolution '320x200'\\.!\n");
	EXPECT_DEATH(refuseAll(2), "\\[dialog after Error: begin, size 320x200 1, end\\] "
	                           "Could not switch to resolution '0x0'\\.\n"
	                           "Could not switch to resolution '0x0'\\.!\n");
}

TEST_F(GraphicsInit, TheBackendsPreferenceChoosesTheFormat) {
	const Graphics::PixelFormat rgb565 = Graphics::PixelFormat::createFormatRGB565();
	Common::List<Graphics::PixelFormat> mine;
	mine.push_back(rgb565);
	mine.push_back(Graphics::PixelFormat::createFormatCLUT8());
	_system.formats.clear();
	_system.formats.push_back(Graphics::PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0));
	_system.formats.push_back(rgb565);
	_system.formats.push_back(Graphics::PixelFormat::createFormatCLUT8());
	initGraphics(320, 200, mine);
	EXPECT_EQ(_system.calls[1], "size 320x200 2");

	_system.calls.clear();
	_system.formats.clear();
	_system.formats.push_back(Graphics::PixelFormat::createFormatCLUT8());
	initGraphics(320, 200, mine);
	EXPECT_EQ(_system.calls[1], "size 320x200 1");
}

TEST_F(GraphicsInit, ErrorScreen) {
	// With an address, the box has a button that opens it.
	Engine::GUIErrorMessage(Common::String("The game broke"), "https://example.org/help");
	EXPECT_EQ(_system.lastCaption, "Error");
	EXPECT_THAT(_system.calls, ElementsAre("begin", "size 320x200 1", "end"));
	EXPECT_THAT(g_dialogs, ElementsAre("The game broke"));
	EXPECT_THAT(g_buttons, ElementsAre("OK", "Open URL"));

	g_dialogs.clear();
	Engine::GUIErrorMessageFormatted("Room %d of %s is missing", 12, "monkey");
	EXPECT_THAT(g_dialogs, ElementsAre("Room 12 of monkey is missing"));
	EXPECT_THAT(g_buttons, ElementsAre("OK"));
}

TEST_F(GraphicsInitDeathTest, AnErrorScreenWithoutAScreenEndsTheProgram) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	_system.results = {OSystem::kTransactionSizeChangeFailed};
	EXPECT_DEATH(Engine::GUIErrorMessage(Common::String("The game broke")), "The game broke");
}

} // namespace
