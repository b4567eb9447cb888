// Add-on targets through the whole program: "vantrel -c cfg base" over a game folder with
// add-on sub-folders and the table-driven test engine, run in a child process.
#include "base/main.h"
#include "base/plugins.h"
#include "engines/engine.h"
#include "gui/message.h"
#include "support/ad_test_engine.h"
#include "test/base/addon_plugins.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using testing::HasSubstr;
using testing::Not;

// Runs the whole program in a child process on a temporary game folder and judges it by what it
// printed and by the configuration file it left behind. The fixture writes the folder and a [base]
// target. run() then prepares the child with a test system, the add-on test engine, and choose and
// answer in place of the chooser and the message boxes; these two print what they were shown. The
// folder and the configuration outlast a child, so a second run in the same test starts from what
// the first one saved.
int g_choice = 0;
int choose(const Common::U32String &title, const Common::U32StringArray &items) {
	printf("[chooser %s:", title.encode().c_str());
	for (const Common::U32String &i : items)
		printf(" <%s>", i.encode().c_str());
	printf("]\n");
	return g_choice;
}

int answer(const GUI::MessageDialog &d) {
	printf("[dialog %s]\n", d.message().encode().c_str());
	return 0;
}

class AddOnProgram : public testing::Test {
protected:
	void SetUp() override {
		char tmpl[] = "/tmp/vantrel-addon-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_dir = tmpl;
		_cfg = _dir + "/vantrel.ini";
		file("base/base.dat", "base game");
		file("base/ep1/addon.dat", "addon one");
		file("base/ep2/addon.dat", "addon two");
		// The temporary stream is destroyed at the end of the statement, which writes the file out
		// before a child can read it.
		std::ofstream(_cfg) << "[base]\nengineid=addontest\ngameid=adbase\npath=" << _dir << "/base\n";
	}
	void TearDown() override { ASSERT_EQ(system(("rm -rf '" + _dir + "'").c_str()), 0); }

	// Makes the missing parent folders first, as ofstream creates none. The path stands in single
	// quotes in the shell command, so rel must not hold one.
	void file(const std::string &rel, const std::string &text) {
		const std::string path = _dir + "/" + rel;
		ASSERT_EQ(system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()), 0);
		std::ofstream(path) << text;
	}
	std::string config() const {
		std::ifstream in(_cfg);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
	StartupTest::ChildResult run(const std::string &target, int choice, bool warnUnmatched = false) {
		const std::string cfg = _cfg;
		return StartupTest::runInChild([&]() {
			StartupTest::StartupSystem *system = new StartupTest::StartupSystem();
			system->configFile = cfg;
			g_system = system;
			// Set inside the child, where choose() reads it: 0 takes the first row, -1 cancels.
			g_choice = choice;
			Engine::setAddOnChooser(choose);
			GUI::MessageDialog::setResponder(answer);
			TestSupport::addOnScript().warnsOnUnmatched = warnUnmatched;
			PluginMan.addPluginProvider(new TestSupport::AddOnPluginProvider());
			const char *argv[] = {"vantrel", "-c", cfg.c_str(), target.c_str()};
			int status = vantrel_main(4, argv);
			// The run counter lives in the child's memory, so printing it is how the test gets to
			// see it.
			printf("[runs %d]\n", TestSupport::addOnScript().runs);
			// _exit does not flush stdio, so without this the text still buffered would be lost.
			fflush(nullptr);
			_exit(status);
		});
	}

	std::string _dir, _cfg;
};

size_t count(const std::string &text, const std::string &what) {
	size_t n = 0;
	// The search goes on one character after each hit, so overlapping hits count too: "aa" is
	// found twice in "aaa".
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		++n;
	return n;
}

TEST_F(AddOnProgram, KeepsOneTargetPerAddOnAndForgetsDeletedOnes) {
	StartupTest::ChildResult r = run("base", 0);
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_THAT(r.out, HasSubstr("[runs 1]"));
	EXPECT_THAT(r.out,
	            HasSubstr("[chooser Directory '" + _dir +
	                      "/base/ep2' matches several add-ons, please pick one.: <Add-on Episodes (Episode Two)> "
	                      "<Add-on Extra (Bonus)>]"));
	EXPECT_THAT(r.out, Not(HasSubstr("not yet fully supported"))) << "both add-ons taken are stable";
	std::string cfg = config();
	EXPECT_THAT(cfg, HasSubstr("[episodeone-addon]"));
	EXPECT_THAT(cfg, HasSubstr("[episodetwo-addon]"));
	// The newline keeps a longer parent name, such as "base2", from being counted.
	EXPECT_EQ(count(cfg, "parent=base\n"), 2u);

	r = run("base", 0);
	EXPECT_THAT(r.out, HasSubstr("[runs 1]"));
	EXPECT_EQ(count(config(), "parent=base\n"), 2u) << "found again, nothing new";

	ASSERT_EQ(system(("rm -rf '" + _dir + "/base/ep1'").c_str()), 0);
	// The [episodeone-addon] section was saved by the earlier runs; with its folder gone, this run
	// has to drop it and keep the other.
	r = run("base", 0);
	cfg = config();
	EXPECT_THAT(cfg, Not(HasSubstr("[episodeone-addon]")));
	EXPECT_THAT(cfg, HasSubstr("[episodetwo-addon]"));
}

TEST_F(AddOnProgram, CancellingTheChooserStartsNoGame) {
	StartupTest::ChildResult r = run("base", -1);
	EXPECT_THAT(r.out, HasSubstr("[chooser "));
	EXPECT_THAT(r.out, HasSubstr("[runs 0]"));
	EXPECT_THAT(r.out, Not(HasSubstr("Error running game")));
}

TEST_F(AddOnProgram, AnUnmatchedFolderIsReportedWhenTheEngineAsks) {
	file("base/extras/readme.txt", "nothing to see");
	StartupTest::ChildResult r = run("base", 0, true);
	EXPECT_THAT(r.out, HasSubstr("[dialog The directory '" + _dir +
	                             "/base/extras' looks like an add-on for the game 'base', but Vantrel could not find "
	                             "any matching add-on in it.]"));
	EXPECT_THAT(r.out, HasSubstr("[runs 1]"));
}

TEST_F(AddOnProgram, AnUnknownVariantOfAnAddOnIsReportedAndTheGameStarts) {
	// Nine bytes, as many as "addon one" and "addon two" have, so the file differs from them in
	// content alone.
	file("base/ep3/addon.dat", "addon 3!!");
	StartupTest::ChildResult r = run("base", 0);
	EXPECT_THAT(r.out, HasSubstr("/base/ep3' seems to be an unknown game variant."));
	EXPECT_THAT(r.out, HasSubstr("{\"addon.dat\", 0, \""));
	EXPECT_THAT(r.out, Not(HasSubstr("[dialog The game in"))) << "the report's own dialog, not a message box";
	EXPECT_THAT(r.out, HasSubstr("[runs 1]"));
	EXPECT_THAT(config(), Not(HasSubstr("ep3")));
}

TEST_F(AddOnProgram, AnAddOnStartedAloneIsRefused) {
	// Appends, so the [base] target written by SetUp stays in the file.
	std::ofstream(_cfg, std::ios::app) << "[alone]\nengineid=addontest\ngameid=adaddon\npath=" << _dir << "/base/ep1\n";
	StartupTest::ChildResult r = run("alone", 0);
	EXPECT_THAT(r.out, HasSubstr("[dialog The game \"Episode One\" you are trying to add is an add-on for \"Add-on "
	                             "Base\" that cannot be run independently."));
	EXPECT_THAT(r.out, HasSubstr("[runs 0]"));
}

} // namespace
