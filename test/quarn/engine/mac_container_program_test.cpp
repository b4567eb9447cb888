// The real program plays a written Day of the Tentacle as its Macintosh release: the data files
// packed in one container as the release ships them, the executable beside it. --add finds the
// container, and the target starts and runs its boot script to its end.

#include "mac_executable.h"
#include "user_program.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#ifdef VANTREL_PROGRAM

namespace {

using MacContainerProgram = QuarnTest::UserProgram;

TEST_F(MacContainerProgram, AWrittenTentacleContainerStartsItsBootScript) {
	const std::vector<std::string> targets =
	    writeTextAndAdd("game id=tentacle gid=15 version=6 features=mac_container|xor\n"
	                    "room 1 width=640 height=144\n  entry asm{ stopObjectCode }\nend\n"
	                    "script 1 asm{\n    pushByte 1\n    loadRoom\n    stopObjectCode\n}\n");
	ASSERT_FALSE(targets.empty());
	ASSERT_TRUE(QuarnTest::writeMacExecutable(_root + "/game", "Day of the Tentacle"));
	const std::regex end("^Script 1, offset 0x[0-9a-f]+: \\[[0-9A-F]+\\] o6_stopObjectCode\\(\\)$");
	bool stopped = false;
	// The written release has no "Instruments" file for the Macintosh music driver, which would end
	// the start; the container is what this run is about.
	const StartupTest::ChildResult r =
	    run({"--debuglevel=1", "--debugflags=OPCODES", "--music-driver=null", targets[0]}, &end, &stopped);
	EXPECT_TRUE(stopped) << tail(r.out);
	EXPECT_EQ(r.out.find("Error running game"), std::string::npos) << tail(r.out);
	EXPECT_EQ(r.out.find("not supported yet"), std::string::npos) << tail(r.out);
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << tail(r.out);
}

} // namespace

#endif
