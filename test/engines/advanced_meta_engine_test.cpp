// The creation side of table-driven engines: the support-level questions, the log of the
// identifying files, "guioptions", and the extra options a target's game offers.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/gui_options.h"
#include "engines/advancedDetector.h"
#include "engines/engine.h"
#include "gui/message.h"
#include "support/fs_test_helpers.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The responder is a plain function without an object of its own, so the texts it sees and the
// button it returns are kept in globals that SetUp() resets.
std::vector<std::string> g_shown;
int g_button = 0;
int respond(const GUI::MessageDialog &d) {
	g_shown.push_back(d.message().encode().c_str());
	return g_button;
}

// Stands in for an engine and records what reaches its creation. The override would hide the base
// class overload that takes a DetectedGame, so the using line brings it back; the tests call that
// one, and it leads to the override. No engine is made, so success comes with the engine pointer
// still null.
class CountingMeta : public AdvancedMetaEngineBase {
public:
	const char *getName() const override { return "adtest"; }
	using AdvancedMetaEngineBase::createInstance;
	Common::Error createInstance(OSystem *, Engine **, const void *desc) override {
		seen = desc;
		++creations;
		return Common::kNoError;
	}
	const ADExtraGuiOptionRow *getAdvancedExtraGuiOptions() const override { return rows; }

	const void *seen = nullptr;
	int creations = 0;
	const ADExtraGuiOptionRow *rows = nullptr;
};

class AdvancedMeta : public testing::Test {
protected:
	void SetUp() override {
		// Starts from an empty configuration, so that options stored by one test are not seen by
		// the next.
		Common::ConfigManager::destroy();
		ConfMan.addGameDomain("t");
		ConfMan.setActiveDomain("t");
		g_shown.clear();
		g_button = 0;
		GUI::MessageDialog::setResponder(respond);
	}
	void TearDown() override {
		GUI::MessageDialog::setResponder(nullptr);
		Common::ConfigManager::destroy();
	}
	Common::Error create(SupportLevel level, const char *extra = "") {
		DetectedGame game("adtest", "one", "Game One", Common::kLangUnknown, Common::kPlatformUnknown, extra);
		game.supportLevel = level;
		Engine *engine = nullptr;
		return meta.createInstance(&_system, &engine, game, &meta);
	}
	// The scope takes the address of the system, so the system must be declared first.
	StartupTest::StartupSystem _system;
	StartupTest::SystemScope _scope{&_system};
	CountingMeta meta;
};

// A stable game starts without a message, and a testing one shows a message and goes on. For the
// unstable levels button 0 continues and 1 cancels. An unsupported game is cancelled whichever
// button is returned, and its creation count stays 0.
TEST_F(AdvancedMeta, SupportLevelsDecideWhetherTheEngineIsMade) {
	struct Row {
		SupportLevel level;
		int button;
		Common::ErrorCode code;
		int creations;
		size_t shown;
	} rows[] = {
	    {kSupportStable, 0, Common::kNoError, 1, 0},
	    {kSupportTesting, 0, Common::kNoError, 1, 1},
	    {kSupportUnstable, 0, Common::kNoError, 1, 1},
	    {kSupportUnstable, 1, Common::kUserCanceled, 0, 1},
	    {kSupportUnstableWithReason, 1, Common::kUserCanceled, 0, 1},
	    {kSupportUnsupported, 0, Common::kUserCanceled, 0, 1},
	    {kSupportUnsupported, 1, Common::kUserCanceled, 0, 1},
	};
	for (const Row &r : rows) {
		g_shown.clear();
		g_button = r.button;
		meta.creations = 0;
		EXPECT_EQ(create(r.level, "Why.").getCode(), r.code) << r.level;
		EXPECT_EQ(meta.creations, r.creations) << r.level;
		EXPECT_EQ(g_shown.size(), r.shown) << r.level;
	}
	g_button = 1;
	g_shown.clear();
	// For this level the entry's extra text is the reason, placed between "WARNING:" and the
	// question.
	create(kSupportUnstableWithReason, "Needs the disc.");
	EXPECT_THAT(g_shown, ElementsAre("WARNING: Needs the disc. Shall we still run the game?"));
}

TEST_F(AdvancedMeta, LogsTheFilesInPathOrderAndStoresGuiOptions) {
	TestSupport::DebugLevelGuard level;
	g_debugLevel = 0;
	_system.clearLog();
	DetectedGame game("adtest", "one", "Game One");
	game.setGUIOptions(GUIO_NOSPEECH);
	// The names are given out of order. The log sorts them with upper case before lower, so
	// "B/a.dat" comes first although it was added last with index 2, which gives "md5-2" and 10 +
	// 2 = 12 bytes.
	const char *names[] = {"b/z.dat", "a.dat", "B/a.dat"};
	for (int i = 0; i < 3; ++i) {
		FileProperties p;
		p.md5 = Common::String::format("md5-%d", i);
		p.size = 10 + i;
		game.matchedFiles.setVal(Common::Path(names[i]), p);
	}
	Engine *engine = nullptr;
	ASSERT_EQ(meta.createInstance(&_system, &engine, game, &meta).getCode(), Common::kNoError);
	EXPECT_EQ(meta.seen, &meta) << "the descriptor reaches the engine's own creation";
	std::vector<std::string> lines;
	for (const TestSupport::LogLine &line : _system.logLines())
		if (line.type == LogMessageType::kDebug)
			lines.push_back(line.text);
	EXPECT_THAT(lines, ElementsAre("Running Game One\n", "B/a.dat: md5-2, 12 bytes.\n", "a.dat: md5-1, 11 bytes.\n",
	                               "b/z.dat: md5-0, 10 bytes.\n"));
	EXPECT_EQ(ConfMan.get("guioptions"), game.getGUIOptions());
}

TEST_F(AdvancedMeta, ExtraOptionsFollowTheTargetsGame) {
	// Each option belongs to a flag, and the row with a null flag ends the table. An empty target
	// gets both options, a known one gets those whose flag is in its "guioptions", here the
	// second, and an unknown target gets none.
	static const ADExtraGuiOptionRow rows[] = {
	    {GUIO_GAMEOPTIONS1, {"One", "", "opt_one", false, 0, 0}},
	    {GUIO_GAMEOPTIONS2, {"Two", "", "opt_two", true, 0, 0}},
	    {nullptr, {nullptr, nullptr, nullptr, false, 0, 0}},
	};
	EXPECT_THAT(meta.getExtraGuiOptions(""), IsEmpty()) << "no table";
	meta.rows = rows;
	ASSERT_EQ(meta.getExtraGuiOptions("").size(), 2u);
	ConfMan.set("guioptions", Common::getGameGUIOptionsDescription(GUIO_GAMEOPTIONS2), "t");
	ExtraGuiOptions options = meta.getExtraGuiOptions("t");
	ASSERT_EQ(options.size(), 1u);
	EXPECT_STREQ(options[0].configKey, "opt_two");
	EXPECT_THAT(meta.getExtraGuiOptions("absent"), IsEmpty());
}

} // namespace
