/*
 * Checks the base speech manager: the stack of states, the settings kept in each state, and the
 * lifetime of voices that share engine data. RecordingSpeech logs the overridable calls and passes
 * most settings on to the base, so a test can compare both the order of calls and the stored
 * values. SpeechSystem makes that manager reachable through g_system, which is the way back for
 * voice data. SpeechTest joins the two, while the tests of the bare manager and of voice copies do
 * without them.
 */
#include "common/text-to-speech.h"

#include "support/test_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Records the calls that the base makes of the overridable operations, and hands out the
// voices a test gives it whenever the list is refilled.
class RecordingSpeech : public Common::TextToSpeechManager {
public:
	bool stopSpeaking() override {
		calls.push_back("stop");
		return false;
	}
	// Stores the index without checking it against the list, so a test may select voice 1 while no
	// voices exist.
	void selectVoice(uint32 index) override {
		calls.push_back("voice " + std::to_string(index));
		_ttsState->_activeVoice = index;
	}
	// Logs first and then calls the base, which stores the value that the getter returns.
	void setSpeechRate(int32 rate) override {
		calls.push_back("rate " + std::to_string(rate));
		TextToSpeechManager::setSpeechRate(rate);
	}
	void setSpeechPitch(int32 pitch) override {
		calls.push_back("pitch " + std::to_string(pitch));
		TextToSpeechManager::setSpeechPitch(pitch);
	}
	void setSpeechVolume(int32 volume) override {
		calls.push_back("volume " + std::to_string(volume));
		TextToSpeechManager::setSpeechVolume(volume);
	}
	// Logs the text as it was passed in. The base stores the shortened form, so "fr_FR" is logged
	// in full but read back as "fr".
	void setSpeechLanguage(const Common::String &language) override {
		calls.push_back(std::string("language ") + language.c_str());
		TextToSpeechManager::setSpeechLanguage(language);
	}
	// Copies the list into the current state. The copied voices share their data with the
	// originals, which raises their share counts.
	void refreshVoices() override {
		calls.push_back("refresh");
		_ttsState->_availableVoices = voices;
	}
	// Only notes the pointer. The tests pass the address of a local variable, so there is nothing
	// to free.
	void releaseVoiceData(void *data) override { released.push_back(data); }

	Common::Array<Common::TTSVoice> voices;
	std::vector<std::string> calls;
	std::vector<void *> released;
};

// A system whose speech manager is the test's, as voices hand their data back through it.
class SpeechSystem : public TestSupport::TestSystem {
public:
	// The old g_system is saved in the initializer, before the body replaces it.
	explicit SpeechSystem(Common::TextToSpeechManager *tts) : _previous(g_system) {
		_textToSpeechManager = tts;
		g_system = this;
	}
	~SpeechSystem() override {
		// The manager belongs to the fixture. Detaching it first keeps the base destructor from
		// reaching an object it does not own.
		_textToSpeechManager = nullptr;
		g_system = _previous;
	}

private:
	OSystem *_previous;
};

class SpeechTest : public testing::Test {
protected:
	// Declared before _system, which takes its address, and therefore destroyed after it. Voices
	// with data must be dropped within the test body, while _system still leads back to this
	// manager.
	RecordingSpeech _tts;
	SpeechSystem _system{&_tts};
};

TEST(TextToSpeechBase, StartsWithOneStateThatCannotBePopped) {
	Common::TextToSpeechManager tts;
	EXPECT_EQ(tts.getSpeechLanguage(), "en");
	EXPECT_FALSE(tts.isEnabled());
	EXPECT_EQ(tts.getSpeechRate(), 0);
	EXPECT_FALSE(tts.speak("hello", Common::TextToSpeechManager::INTERRUPT_NO_REPEAT));
	tts.setSpeechVolume(70);
	// True means that nothing was popped: the last state stays, and the volume of 70 with it.
	EXPECT_TRUE(tts.popState());
	EXPECT_EQ(tts.getSpeechVolume(), 70);

	// The language is cut to its first two letters, and a shorter text such as "x" is kept whole.
	tts.setSpeechLanguage("de_DE");
	EXPECT_EQ(tts.getSpeechLanguage(), "de");
	tts.setSpeechLanguage("x");
	EXPECT_EQ(tts.getSpeechLanguage(), "x");

	// Without voices the active voice is a placeholder with unknown gender and age, and no data.
	const Common::TTSVoice voice = tts.activeVoice();
	EXPECT_EQ(voice.getGender(), Common::TTSVoice::UNKNOWN_GENDER);
	EXPECT_EQ(voice.getAge(), Common::TTSVoice::UNKNOWN_AGE);
	EXPECT_EQ(voice.getData(), nullptr);
	EXPECT_TRUE(voice.getDescription().empty());
}

TEST_F(SpeechTest, PushKeepsTheSettingsAndPopRestoresThemInOrder) {
	_tts.setSpeechRate(10);
	_tts.setSpeechPitch(20);
	_tts.setSpeechVolume(30);
	_tts.setSpeechLanguage("fr_FR");
	_tts.selectVoice(1);
	_tts.enable(true);
	_tts.calls.clear();

	_tts.pushState();
	// The new state takes over the old settings without going through the setters. Only the voice
	// list is fetched again.
	EXPECT_THAT(_tts.calls, ElementsAre("stop", "refresh"));
	EXPECT_EQ(_tts.getSpeechRate(), 10);
	EXPECT_EQ(_tts.getSpeechPitch(), 20);
	EXPECT_EQ(_tts.getSpeechVolume(), 30);
	EXPECT_EQ(_tts.getSpeechLanguage(), "fr");
	EXPECT_EQ(_tts.getActiveVoiceIndex(), 1u);
	EXPECT_TRUE(_tts.isEnabled());

	// Each setting gets a value other than the saved one, so one that pop forgot would be seen.
	_tts.setSpeechRate(-5);
	_tts.setSpeechPitch(-6);
	_tts.setSpeechVolume(0);
	_tts.setSpeechLanguage("ja");
	_tts.selectVoice(0);
	_tts.enable(false);
	_tts.calls.clear();

	// False means that a state was popped. The saved settings then go through the overridable
	// setters, so that a derived class can act on them.
	EXPECT_FALSE(_tts.popState());
	EXPECT_THAT(_tts.calls, ElementsAre("stop", "language fr", "pitch 20", "volume 30", "rate 10", "voice 1"));
	EXPECT_EQ(_tts.getSpeechRate(), 10);
	EXPECT_TRUE(_tts.isEnabled());
	_tts.calls.clear();
	// Only the first state is left now. Speech is still stopped, but no setting is touched.
	EXPECT_TRUE(_tts.popState());
	EXPECT_THAT(_tts.calls, ElementsAre("stop"));
}

TEST_F(SpeechTest, EnablingRefreshesTheVoicesOnlyOnAChange) {
	// Speech starts out disabled, so this changes nothing and must not refresh.
	_tts.enable(false);
	EXPECT_TRUE(_tts.calls.empty());
	_tts.enable(true);
	_tts.enable(true);
	EXPECT_THAT(_tts.calls, ElementsAre("refresh"));
}

TEST_F(SpeechTest, VoicesAreFoundByGenderAndTheirDataGoesBackOnce) {
	int engineVoice = 0;
	_tts.voices.push_back(Common::TTSVoice(Common::TTSVoice::FEMALE, Common::TTSVoice::ADULT, &engineVoice, "Anna"));
	_tts.voices.push_back(Common::TTSVoice(Common::TTSVoice::UNKNOWN_GENDER, Common::TTSVoice::CHILD, nullptr, "Kim"));
	_tts.voices.push_back(Common::TTSVoice(Common::TTSVoice::FEMALE, Common::TTSVoice::ADULT, nullptr, "Eva"));
	// Pushing a state refreshes the list, which is how the three voices get into the manager.
	_tts.pushState();
	EXPECT_THAT(_tts.voiceIndicesWithGender(Common::TTSVoice::FEMALE), ElementsAre(0, 2));
	// No voice is male, so the one of unknown gender at index 1 is offered. It was left out above,
	// where female voices exist.
	EXPECT_THAT(_tts.voiceIndicesWithGender(Common::TTSVoice::MALE), ElementsAre(1));
	EXPECT_EQ(_tts.activeVoice().getDescription(), "Anna");

	// The test's list and the state's list share the voices; the data goes back when the
	// last copy is gone, not before.
	EXPECT_EQ(_tts.voices[0].shareCount(), 2);
	_tts.voices.clear();
	EXPECT_TRUE(_tts.released.empty());
	EXPECT_FALSE(_tts.popState());
	// The other two voices have null data, and nothing is handed back for them.
	EXPECT_THAT(_tts.released, ElementsAre(&engineVoice));
}

TEST(TextToSpeechVoice, CopiesShareOneCount) {
	Common::TTSVoice a;
	{
		Common::TTSVoice b(a);
		Common::TTSVoice c;
		// The assignment gives up c's own count and joins the one shared by a and b, which makes
		// three.
		c = b;
		EXPECT_EQ(a.shareCount(), 3);
		// The reference leads to an assignment of c to itself, which must neither drop nor add a
		// share.
		Common::TTSVoice &same = c;
		c = same;
		EXPECT_EQ(a.shareCount(), 3);
	}
	EXPECT_EQ(a.shareCount(), 1);
}

} // namespace
