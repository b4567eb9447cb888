// The HE games' own files and settings in the real program, started as a user starts it: a
// score file written, read back and renamed in the save folder, a game saved by name and
// loaded back, and the text setting read through the configuration.

#include "user_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef VANTREL_PROGRAM

namespace {

class HEProgram : public QuarnTest::UserProgram {
protected:
	// The file of that name anywhere under the program's folders, as the game reads it (the
	// save folder may keep it compressed); "" when there is none.
	std::string savedFile(const std::string &name, bool *found = nullptr) {
		if (found)
			*found = false;
		for (const auto &entry : std::filesystem::recursive_directory_iterator(_root))
			if (entry.is_regular_file() && entry.path().filename() == name) {
				if (found)
					*found = true;
				std::string bytes;
				EXPECT_EQ(TestSupport::runTool("zcat -f " + TestSupport::shellQuote(entry.path().string()), &bytes), 0);
				return bytes;
			}
		return "";
	}
	// Runs the target until its script reaches deleteFile, the last instruction of the games
	// here.
	void runToTheEnd(const std::vector<std::string> &args) {
		static const std::regex end("\\[DE\\] o60_deleteFile");
		std::vector<std::string> all = {"--debuglevel=1", "--debugflags=OPCODES"};
		all.insert(all.end(), args.begin(), args.end());
		bool stopped = false;
		const StartupTest::ChildResult r = run(all, &end, &stopped);
		EXPECT_TRUE(stopped) << tail(r.out);
		EXPECT_EQ(r.out.find("Error running game"), std::string::npos) << tail(r.out);
	}
};

// The end of room 1 and the boot script that loads it, shared by the HE 60 games here.
const char kRoom1Boot[] = R"(  exit asm{ stopObjectCode }
end
script 1 asm{
    pushByte 1
    loadRoom
    stopObjectCode
}
)";

// The scores are written as a word, read back and written again beside them; the file is then
// renamed. The game is saved by name with V103 = 7, V103 becomes 9 and the save is loaded: the
// script goes on from the save with 7, which it writes out.
const std::string kHE60Game =
    std::string(
        R"(game id=puttputt gid=18 version=6 he=60 platform=windows features=xor pattern=puttputt method=kGenHEPc
room 1
  entry asm{
      pushByte 2
      openFile "c:\\HE\\SCORES.DAT"
      writeWordVar V100
      pushWordVar V100
      pushWord 0x4142
      pushWord -2
      writeFile
      pushWordVar V100
      closeFile
      pushByte 1
      openFile "SCORES.DAT"
      writeWordVar V101
      pushWordVar V101
      pushWord -2
      readFile
      writeWordVar V102
      pushWordVar V101
      closeFile
      pushByte 2
      openFile "c:\\HE\\CHECK.DAT"
      writeWordVar V100
      pushWordVar V100
      pushWordVar V102
      pushWord -2
      writeFile
      pushWordVar V100
      closeFile
      rename "c:\\HE\\SCORES.DAT", "c:\\HE\\RENAMED.DAT"
      pushByte 0
      pushByte 2
      pushByte 0
      startScript
      stopObjectCode
  }
)") +
    kRoom1Boot + R"(script 2 asm{
    pushByte 7
    writeWordVar V103
    pushByte 1
    roomOps sub:221, s:"c:\\HE\\GAME.SAV"
    breakHere
    breakHere
    pushByte 1
    openFile "LOADMARK.DAT"
    writeWordVar V105
    pushWordVar V105
    pushWord -1
    eq
    ifNot loaded
    pushByte 2
    openFile "LOADMARK.DAT"
    closeFile
    pushByte 9
    writeWordVar V103
    pushByte 2
    roomOps sub:221, s:"c:\\HE\\GAME.SAV"
  wait:
    breakHere
    jump wait
  loaded:
    pushByte 2
    openFile "LOADED.DAT"
    writeWordVar V106
    pushWordVar V106
    pushWordVar V103
    pushWord -1
    writeFile
    pushWordVar V106
    closeFile
    deleteFile "NONE.DAT"
    stopObjectCode
}
)";

TEST_F(HEProgram, ScoreFilesAndSavesByNameLiveInTheSaveFolder) {
	const std::vector<std::string> targets = writeTextAndAdd(kHE60Game);
	ASSERT_FALSE(targets.empty());
	const std::string target = targets.front();
	runToTheEnd({target});
	bool scores = true, renamed = false, saved = false;
	savedFile(target + "+SCORES.DAT", &scores);
	EXPECT_FALSE(scores) << "renamed";
	EXPECT_EQ(savedFile(target + "+RENAMED.DAT", &renamed), "BA");
	EXPECT_TRUE(renamed);
	EXPECT_EQ(savedFile(target + "+CHECK.DAT"), "BA") << "read back as the word written";
	savedFile(target + "+GAME.SAV", &saved);
	EXPECT_TRUE(saved);
	EXPECT_EQ(savedFile(target + "+LOADED.DAT"), "\x07") << "the value of the save";
}

// The save folder is shared by every target: the game's script names another game's saves by
// their old-style names, and can neither remove, rename nor read them.
const std::string kHE60Neighbour =
    std::string(
        R"(game id=puttputt gid=18 version=6 he=60 platform=windows features=xor pattern=puttputt method=kGenHEPc
room 1
  entry asm{
      deleteFile "c:\\monkey.s01"
      rename "c:\\tentacle.s02", "c:\\MINE.DAT"
      pushByte 1
      openFile "c:\\monkey.s01"
      writeWordVar V100
      pushByte 2
      openFile "READ.DAT"
      writeWordVar V101
      pushWordVar V101
      pushWordVar V100
      pushWord -2
      writeFile
      pushWordVar V101
      closeFile
      deleteFile "NONE.DAT"
      stopObjectCode
  }
)") +
    kRoom1Boot;

TEST_F(HEProgram, AnotherGamesSavesAreNotRemovedRenamedOrRead) {
	const std::vector<std::string> targets = writeTextAndAdd(kHE60Neighbour);
	ASSERT_FALSE(targets.empty());
	const std::string target = targets.front();
	const std::string saves = _root + "/data/vantrel/saves";
	std::filesystem::create_directories(saves);
	std::ofstream(saves + "/monkey.s01") << "monkey's";
	std::ofstream(saves + "/tentacle.s02") << "tentacle's";
	runToTheEnd({target});
	EXPECT_EQ(savedFile("monkey.s01"), "monkey's");
	EXPECT_EQ(savedFile("tentacle.s02"), "tentacle's");
	bool renamed = true;
	savedFile(target + "+MINE.DAT", &renamed);
	EXPECT_FALSE(renamed);
	EXPECT_EQ(savedFile(target + "+READ.DAT"), "\xff\xff") << "the other game's save did not open";
}

// HE 70's rooms take their images from a directory the index reader skips yet: the boot
// script does the work.
const char kHE70Game[] =
    R"(game id=puttmoon gid=21 version=6 he=70 platform=windows features=xor pattern=puttmoon method=kGenHEPc
room 1
  entry asm{ stopObjectCode }
  exit asm{ stopObjectCode }
end
script 1 asm{
    pushByte 2
    openFile "TEXTON.DAT"
    writeWordVar V100
    pushWordVar V100
    pushByte 1
    readINI "TextOn"
    pushWord -1
    writeFile
    pushWordVar V100
    closeFile
    deleteFile "NONE.DAT"
    stopObjectCode
}
)";

TEST_F(HEProgram, TextOnReadsTheSubtitleSetting) {
	const std::vector<std::string> targets = writeTextAndAdd(kHE70Game);
	const std::string target = "puttmoon-win";
	ASSERT_NE(std::find(targets.begin(), targets.end(), target), targets.end());
	runToTheEnd({"--subtitles", target});
	EXPECT_EQ(savedFile(target + "+TEXTON.DAT"), "\x01");
}

} // namespace

#endif
