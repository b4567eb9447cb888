// The start-up warnings: the support-level questions and notices, the refusals and the CD
// messages.
#include "common/config-manager.h"
#include "common/text-to-speech.h"
#include "engines/engine.h"
#include "gui/gui-manager.h"
#include "gui/message.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Records the start-up messages an engine shows by answering its dialogs from a responder. Each
// dialog becomes one line in g_shown, the text followed by its buttons in brackets, and g_button
// decides which button is pressed. The speech test wraps the same responder to note the
// text-to-speech settings while a dialog is open. Both lists are global and have to be cleared
// before a test counts on their contents.
std::vector<std::string> g_shown;
int g_button = 0;
int respond(const GUI::MessageDialog &d) {
	std::string line = d.message().encode().c_str();
	for (const Common::U32String &b : d.buttons())
		line += " [" + std::string(b.encode().c_str()) + "]";
	g_shown.push_back(line);
	return g_button;
}

class StartWarnings : public testing::Test {
protected:
	void SetUp() override {
		Common::ConfigManager::destroy();
		g_shown.clear();
		g_button = 0;
		GUI::MessageDialog::setResponder(respond);
	}
	void TearDown() override {
		GUI::MessageDialog::setResponder(nullptr);
		Common::ConfigManager::destroy();
	}
	StartupTest::StartupSystem _system;
	StartupTest::SystemScope _scope{&_system};
};

TEST_F(StartWarnings, SupportLevelQuestions) {
	EXPECT_TRUE(Engine::confirmUnsupportedGameStart("Two words."));
	ASSERT_EQ(g_shown.size(), 1u);
	EXPECT_EQ(g_shown[0], "WARNING: Two words. Shall we still run the game? [Start anyway] [Cancel]");
	// Button 1 is Cancel, so the question now returns false. The empty text selects the general
	// wording instead of the caller's.
	g_button = 1;
	EXPECT_FALSE(Engine::confirmUnsupportedGameStart(""));
	EXPECT_THAT(g_shown[1], testing::StartsWith("WARNING: The game you are about to start is not yet fully supported"));
	Engine::warnTestingGame();
	EXPECT_EQ(g_shown.size(), 3u);

	ConfMan.setBool("enable_unsupported_game_warning", false);
	g_shown.clear();
	// g_button is still 1, so a dialog would have returned false. True therefore means that nobody
	// was asked.
	EXPECT_TRUE(Engine::confirmUnsupportedGameStart("x"));
	Engine::warnTestingGame();
	EXPECT_THAT(g_shown, IsEmpty());
	// Refusals still appear with the warnings switched off. An empty reason gives the short text
	// without "for the following reason".
	Engine::showUnsupportedGameError("It needs a CD.");
	Engine::showUnsupportedGameError("");
	EXPECT_THAT(g_shown, ElementsAre("This game is not supported for the following reason:\n\nIt needs a CD.\n\n [OK]",
	                                 "This game is not supported.\n\n [OK]"));
}

TEST_F(StartWarnings, AddOnRefusal) {
	Engine::errorAddOnNotRunnable("Extra", "Base");
	EXPECT_THAT(g_shown, ElementsAre(testing::StartsWith("The game \"Extra\" you are trying to add is an add-on for "
	                                                     "\"Base\" that cannot be run independently.")));
}

} // namespace

namespace {

// Speech settings as they stand while a message is open.
struct SpeechSeen {
	bool enabled;
	int32 volume;
	std::string language;
};
std::vector<SpeechSeen> g_speech;
// The settings have to be read while the dialog is open, because they are put back once it closes.
// The answer itself still comes from respond.
int respondAndListen(const GUI::MessageDialog &d) {
	Common::TextToSpeechManager *tts = g_system->getTextToSpeechManager();
	g_speech.push_back({tts->isEnabled(), tts->getSpeechVolume(), tts->getSpeechLanguage().c_str()});
	return respond(d);
}

class SpeakingSystem : public StartupTest::StartupSystem {
public:
	SpeakingSystem() { _textToSpeechManager = new Common::TextToSpeechManager(); }
};

TEST(StartWarningsSpeech, MessagesAreReadWithTheGuiSettingsAndTheEngineSettingsComeBack) {
	Common::ConfigManager::destroy();
	SpeakingSystem system;
	StartupTest::SystemScope scope(&system);
	GUI::MessageDialog::setResponder(respondAndListen);
	g_speech.clear();
	Common::TextToSpeechManager *tts = system.getTextToSpeechManager();
	// Stands for the engine's own volume. It differs from the 50 and 0 used for messages, so the
	// check at the end can tell whether it came back.
	tts->setSpeechVolume(77);
	const Common::String &app = Common::ConfigManager::kApplicationDomain;
	ConfMan.setBool("tts_enabled", true, app);
	ConfMan.setInt("speech_volume", 128, app);

	Engine::warnTestingGame();
	EXPECT_TRUE(Engine::confirmUnsupportedGameStart("x"));
	// Set between the second and third message, so the first two are read at 50 percent and the
	// last two at 0.
	ConfMan.setBool("mute", true, app);
	Engine::showUnsupportedGameError("");
	Engine::errorAddOnNotRunnable("a", "b");
	// An assertion, since the lines below index four entries.
	ASSERT_EQ(g_speech.size(), 4u);
	EXPECT_TRUE(g_speech[0].enabled);
	EXPECT_EQ(g_speech[0].volume, 50) << "128 of 256, in percent";
	EXPECT_EQ(g_speech[0].language, "en");
	EXPECT_EQ(g_speech[1].volume, 50);
	EXPECT_EQ(g_speech[2].volume, 0) << "muted";
	EXPECT_EQ(g_speech[3].volume, 0);

	// Each message's settings were pushed and popped: the engine's own are back.
	EXPECT_FALSE(tts->isEnabled());
	EXPECT_EQ(tts->getSpeechVolume(), 77);
	// Popping gives true here because nothing is left to pop, which shows that each push had its
	// pop.
	EXPECT_TRUE(tts->popState()) << "no state left over";

	GUI::MessageDialog::setResponder(nullptr);
	GUI::GuiManager::destroy();
	Common::ConfigManager::destroy();
}

} // namespace
