// The real program in a window on a virtual X server plays a written game's scale through the
// music engine and the AdLib driver into SDL's disk audio driver; the boot script prints the music
// timer every frame. Alt+1 saves in slot 1 once the scale has played a while, and a fresh run
// started with "--save-slot=1" takes the scale up where the save left it: its music timer never
// falls back, and numpy's FFT hears the scale's notes from there on to its end, and none before.
#ifdef VANTREL_PROGRAM

#include "game_on_x.h"
#include "song_part_set_up.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace QuarnTest;

class IMuseSaveOnX : public GameOnX {
protected:
	IMuseSaveOnX() : GameOnX("quarn-imuse-save-x", "vantrel-imuse-save-test") {}
	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		std::istringstream line(TestSupport::fixtureBytes("quarn/imuse/scale.txt"));
		for (int n; line >> n;)
			_notes.push_back(n);
		ASSERT_EQ(_notes.size(), 12u);
		// Monkey Island 2: the song game's CD release takes its music timer from the CD.
		const std::string description = editedDescription(
		    songGameDescription(songWithPartSetUp(TestSupport::fixtureBytes("quarn/imuse/scale.mid"))),
		    {{"game id=monkey gid=11 version=5 platform=pc", "game id=monkey2 gid=12 version=5 platform=pc"},
		     {"pattern=monkey.%03d", "pattern=monkey2.%03d"},
		     // VAR_MAINMENU_KEY, F5: only then does the engine offer saving.
		     {"    startSound 9\n", "    move V50, 319\n    startSound 9\n"},
		     // VAR_MUSIC_TIMER, printed by the game's own debug instruction.
		     {"    isSoundRunning V101, 9\n", "    debug V14\n    isSoundRunning V101, 9\n"}});
		ASSERT_FALSE(description.empty()) << "the song game has changed";
		ASSERT_NO_FATAL_FAILURE(writeGame(description));
		_target = "monkey2";
	}

	// The music timer of each frame, as the run printed it from `from` on.
	static std::vector<int> timers(const std::string &out, size_t from = 0) {
		static const std::regex line("o5_debug\\((-?[0-9]+)\\)");
		std::vector<int> values;
		const std::string rest = out.substr(std::min(from, out.size()));
		for (std::sregex_iterator i(rest.begin(), rest.end(), line), end; i != end; ++i)
			values.push_back(std::atoi((*i)[1].str().c_str()));
		return values;
	}

	// The index of each scale note heard, window by window, in the sound written into raw; -1
	// for a loud window at no note of the scale. Empty without numpy.
	std::vector<int> heardNotes(const std::string &raw) {
		const std::string python = TestSupport::pythonWithModule("numpy");
		if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
			return {};
		std::string text;
		EXPECT_EQ(TestSupport::runTool(python + " " +
		                                   TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) +
		                                                           "/test/quarn/engine/players/peak_windows.py") +
		                                   " " + TestSupport::shellQuote(raw) + " 44100 " + std::to_string(44100 / 8),
		                               &text),
		          0);
		std::vector<int> heard;
		std::istringstream lines(text);
		long frame;
		double hz;
		while (lines >> frame >> hz) {
			int index = -1;
			for (size_t i = 0; i < _notes.size(); ++i)
				if (std::fabs(1200 * std::log2(hz / (440.0 * std::pow(2.0, (_notes[i] - 69) / 12.0)))) < 50)
					index = (int)i;
			heard.push_back(index);
		}
		return heard;
	}

	// The notes heard, each once, in the order they began; the windows at no note left out.
	static std::vector<int> inOrder(const std::vector<int> &heard) {
		std::vector<int> order;
		for (int i : heard)
			if (i >= 0 && (order.empty() || order.back() != i))
				order.push_back(i);
		return order;
	}

	std::vector<int> _notes;
};

TEST_F(IMuseSaveOnX, ASaveTakesTheSongUpWhereItWasInAFreshRun) {
	const std::vector<std::string> options = {"--music-driver=adlib", "--output-rate=44100"};
	// The music timer counts two a beat: the save waits for the scale's fourth note.
	const int saveFrom = 6;
	_audioFile = _root + "/first.raw";
	int step = 0;
	size_t savedAt = std::string::npos;
	std::unique_ptr<Repeating> save;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0) {
			    const std::vector<int> t = timers(out);
			    if (t.empty() || t.back() < saveFrom)
				    return;
			    ++step;
			    if (!findWindow()) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    save.reset(new Repeating([this] { key("alt+1"); }));
		    } else if (step == 1 && (savedAt = out.find("State saved as 'monkey2.s01'")) != std::string::npos) {
			    ++step;
			    save->stop();
		    }
	    },
	    options);
	if (save)
		save->stop();
	ASSERT_EQ(step, 2) << "the game saved while the scale played\n" << r.out;
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	// The timer of the last frame before the save.
	const std::vector<int> before = timers(r.out.substr(0, savedAt));
	ASSERT_FALSE(before.empty());
	const int saved = before.back();
	ASSERT_GE(saved, saveFrom);
	ASSERT_LT(saved, 2 * (int)_notes.size()) << "the scale still played at the save";

	_audioFile = _root + "/loaded.raw";
	r = play([](const std::string &, pid_t) {}, {"--music-driver=adlib", "--output-rate=44100", "--save-slot=1"});
	ASSERT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	// The frames while the scale plays: the timer is 0 again once it has ended.
	std::vector<int> after = timers(r.out);
	while (!after.empty() && after.back() == 0)
		after.pop_back();
	ASSERT_FALSE(after.empty()) << r.out;
	EXPECT_GE(*std::min_element(after.begin(), after.end()), saved) << "the music timer never falls back";
	EXPECT_GE(after.back(), 2 * (int)_notes.size() - 2) << "the scale played to its end";

	const std::vector<int> first = heardNotes(_root + "/first.raw");
	if (first.empty() && TestSupport::pythonWithModule("numpy").empty())
		return;
	std::vector<int> whole(_notes.size());
	for (size_t i = 0; i < whole.size(); ++i)
		whole[i] = (int)i;
	EXPECT_EQ(inOrder(first), whole) << "the first run plays the whole scale";
	// The note the save fell in goes on, or the next one starts, and the scale plays to its end.
	const std::vector<int> loaded = inOrder(heardNotes(_root + "/loaded.raw"));
	ASSERT_FALSE(loaded.empty()) << "the scale is heard after the load";
	EXPECT_GE(loaded.front(), saved / 2);
	EXPECT_LE(loaded.front(), saved / 2 + 1);
	EXPECT_EQ(loaded, std::vector<int>(whole.begin() + loaded.front(), whole.end())) << "from there to the end";
}

} // namespace

#endif
