// The real program on a written HE 70 game under a virtual X server: its script writes the
// program's own keys padded with white space, and a number past the dialogs' range into a
// preference; the user's Ctrl+U (mute) writes the settings file, and what the next start reads
// from it, every key trimmed as its reader trims them, holds none of the script's values.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace QuarnTest;

const char *const kPadded[][2] = {
    {" logfile", "/outside/vantrel.log"},
    {"\tsavepath", "/outside"},
    {"shader ", "/outside"},
    {" screenshotpath", "/outside"},
    {"themepath\t", "/outside"},
    {" path", "/outside"},
    {" gameid", "monkey"},
    {" engineid", "none"},
    {" keymap_global_QUIT", "A"},
};

class QuarnHE70SettingsOnX : public GameOnX {
protected:
	QuarnHE70SettingsOnX() : GameOnX("quarn-he70-settings-x", "vantrel-he70-settings-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		std::string code;
		for (const auto &p : kPadded)
			code += std::string("    pushByte 0\n    pushByte 2\n    writeINI s:\"") + p[0] + "\", s:\"" + _root +
			        p[1] + "\"\n";
		code += "    pushWord 30000\n    pushWord 30000\n    mul\n    pushByte 1\n    writeINI s:\"talkspeed\"\n";
		writeGame("game id=puttmoon gid=21 version=6 he=70 platform=windows features=xor pattern=puttmoon "
		          "method=kGenHEPc\nroom 1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
		          "script 1 asm{\n" +
		          code + "    deleteFile \"WRITTEN.DAT\"\n  wait:\n    breakHere\n    jump wait\n}\n");
		// A target of the file, as --add makes it: what the game sets is the target's to keep.
		_target = "puttmoon-win";
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\n\n[puttmoon-win]\nengineid=quarn\ngameid=puttmoon\n"
		                                      << "extra=HE 70\nplatform=windows\npath=" << _game << "\n";
	}
};

TEST_F(QuarnHE70SettingsOnX, PaddedKeysAndOverlargeNumbersAreNoneOfTheProgramsInTheFile) {
	bool written = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (written || !has(out, "WRITTEN.DAT"))
			    return;
		    written = true;
		    if (!findWindow()) {
			    kill(-pid, SIGKILL);
			    return;
		    }
		    key("ctrl+u"); // mute: the program writes its settings file
		    key("alt+x");
	    },
	    {"--debugflags=OPCODES"});
	ASSERT_TRUE(written) << r.out;
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;

	std::ifstream in(_root + "/vantrel.ini");
	ASSERT_TRUE(in);
	std::string line;
	bool flushed = false;
	while (std::getline(in, line)) {
		SCOPED_TRACE(line);
		const size_t eq = line.find('=');
		if (line.empty() || line[0] == '[' || line[0] == '#' || eq == std::string::npos)
			continue;
		std::string key = line.substr(0, eq);
		key.erase(0, key.find_first_not_of(" \t"));
		key.erase(key.find_last_not_of(" \t") + 1);
		const std::string value = line.substr(eq + 1);
		flushed = flushed || key == "mute";
		EXPECT_EQ(value.find(_root + "/outside"), std::string::npos) << "a path of the script's";
		EXPECT_NE(value, "monkey");
		EXPECT_NE(value, "none");
		EXPECT_NE(key, "keymap_global_QUIT");
		if (key == "talkspeed")
			EXPECT_LE(atoi(value.c_str()), 255);
	}
	EXPECT_TRUE(flushed) << "Ctrl+U wrote no settings file\n" << r.out;
}

} // namespace

#endif
