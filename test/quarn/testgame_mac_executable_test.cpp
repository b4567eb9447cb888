// The Macintosh executable the writer puts beside a written game: Debian's fondu reads its font
// back to the BDF it was made from, and damaged BDF files are refused with their line.
#include "game.h"
#include "mac_application.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>

namespace testgame {
namespace {

std::string readText(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// The lit pixels of a glyph, placed at its origin (x right, y up).
std::set<std::pair<int, int>> lit(const BdfGlyph &g) {
	std::set<std::pair<int, int>> out;
	for (size_t r = 0; r < g.rows.size(); r++)
		for (size_t c = 0; c < g.rows[r].size(); c++)
			if (g.rows[r][c])
				out.insert({g.xOffset + (int)c, g.yOffset + g.height - 1 - (int)r});
	return out;
}

TEST(TestGameMacExecutable, FonduReadsTheGameFontBackToItsBdf) {
	if (system("command -v fondu >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "fondu not installed";
	// A fixed face, and a proportional one whose glyphs reach left of their origin.
	for (const char *bdf : {"5x8-ISO8859-1.bdf", "DejaVuSans-11.bdf"}) {
		SCOPED_TRACE(bdf);
		Game game;
		Diag diag;
		Output out;
		ASSERT_TRUE(parseDescription(std::string("game id=monkey gid=11 version=5 platform=mac "
		                                         "features=mac_executable macfont=") +
		                                 bdf + "\nroom 1\nend\n",
		                             game, diag, TESTGAME_FONTS_DIR) &&
		            writeGame(game, out, diag))
		    << diag.text();
		const OutFile *exe = nullptr;
		for (const OutFile &f : out.files)
			if (f.name == "Monkey Island")
				exe = &f;
		ASSERT_NE(exe, nullptr);

		char tmpl[] = "/tmp/testgame-fondu-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		const std::string dir = tmpl;
		std::ofstream(dir + "/exe.bin", std::ios::binary).write((const char *)exe->data.data(), exe->data.size());
		ASSERT_EQ(system(("cd '" + dir + "' && fondu exe.bin >/dev/null 2>&1").c_str()), 0);
		std::string back;
		if (DIR *d = opendir(dir.c_str())) {
			while (dirent *e = readdir(d)) {
				const std::string name = e->d_name;
				if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bdf") == 0)
					back = readText(dir + "/" + name);
			}
			closedir(d);
		}
		(void)system(("rm -rf '" + dir + "'").c_str());
		ASSERT_FALSE(back.empty()) << "fondu wrote no BDF";

		BdfFont want, got;
		std::string error;
		ASSERT_TRUE(parseBdf(readText(std::string(TESTGAME_FONTS_DIR) + "/" + bdf), want, error)) << error;
		ASSERT_TRUE(parseBdf(back, got, error)) << error;
		EXPECT_EQ(got.ascent, want.ascent);
		int compared = 0;
		for (const auto &g : want.glyphs) {
			SCOPED_TRACE(g.first);
			auto other = got.glyphs.find(g.first);
			// fondu leaves out glyphs without pixels.
			if (lit(g.second).empty() && other == got.glyphs.end())
				continue;
			ASSERT_NE(other, got.glyphs.end());
			EXPECT_EQ(other->second.advance, g.second.advance);
			EXPECT_EQ(lit(other->second), lit(g.second));
			compared++;
		}
		EXPECT_GT(compared, 90);
	}
}

TEST(TestGameMacExecutable, DamagedBdfFilesAreRefusedWithTheirLine) {
	const std::string head = "STARTFONT 2.1\nPIXEL_SIZE 8\nFONT_ASCENT 7\nFONT_DESCENT 1\n";
	const struct {
		std::string text;
		const char *message;
	} cases[] = {
	    {"hello\n", "not a BDF font"},
	    {"STARTFONT 2.1\nFONT_ASCENT 7\nSTARTCHAR a\nENCODING 65\nDWIDTH 5 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n",
	     "PIXEL_SIZE"},
	    {head, "no glyph"},
	    {head + "STARTCHAR a\nENCODING 65\nDWIDTH 5 0\nBBX 5 2 0 0\nBITMAP\nF8\nENDCHAR\n",
	     "line 11: fewer bitmap rows"},
	    {head + "STARTCHAR a\nENCODING 65\nDWIDTH 5 0\nBBX 9 1 0 0\nBITMAP\nF8\nENDCHAR\n",
	     "line 10: a bitmap row narrower"},
	    {head + "STARTCHAR a\nENCODING 65\nDWIDTH 5 0\nBBX 500 1 0 0\n", "line 8: a BBX"},
	    {head + "STARTCHAR a\nENCODING 65\nDWIDTH 300 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n", "line 11: an advance"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		BdfFont font;
		std::string error;
		EXPECT_FALSE(parseBdf(c.text, font, error));
		EXPECT_NE(error.find(c.message), std::string::npos) << error;
	}
}

// Which games get an executable: the version-6 ones by their release's name, with the "ABOUT"
// screen and the "Instruments" among the container's members, Monkey Island 2 with its "iMUSE
// Setups" beside it; a game without one is refused on its line.
TEST(TestGameMacExecutable, VersionSixAndIMuseGamesGetTheirExecutableAndDataFiles) {
	const struct {
		const char *line;
		const char *executable; // null: refused
		bool container;
	} rows[] = {
	    {"game id=tentacle gid=15 version=6 features=mac_container|mac_executable", "Day of the Tentacle", true},
	    {"game id=samnmax gid=14 version=6 features=mac_container|mac_executable|demo", "Sam & Max Demo", true},
	    {"game id=atlantis gid=6 version=5 features=mac_container|mac_executable", "Fate of Atlantis PowerPC", true},
	    {"game id=monkey2 gid=12 version=5 platform=mac features=mac_executable", "LeChuck's Revenge", false},
	    {"game id=atlantis gid=6 version=5 platform=mac features=mac_executable", nullptr, false},
	    {"game id=maniac gid=8 version=6 platform=mac features=mac_executable", nullptr, false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.line);
		Game game;
		Diag diag;
		Output out;
		const bool parsed = parseDescription(std::string(row.line) + "\nroom 1\nend\n", game, diag, "");
		if (!row.executable) {
			EXPECT_FALSE(parsed);
			EXPECT_NE(diag.text().find("line 1"), std::string::npos) << diag.text();
			EXPECT_NE(diag.text().find("Macintosh executable"), std::string::npos) << diag.text();
			continue;
		}
		ASSERT_TRUE(parsed && writeGame(game, out, diag)) << diag.text();
		const auto find = [](const std::vector<OutFile> &files, const std::string &name) -> const OutFile * {
			for (const OutFile &f : files)
				if (f.name == name)
					return &f;
			return nullptr;
		};
		EXPECT_NE(find(out.files, row.executable), nullptr);
		if (!row.container) {
			const OutFile *setups = find(out.files, "iMUSE Setups");
			ASSERT_NE(setups, nullptr);
			const std::string fork = macSetupsFork();
			EXPECT_NE(std::string(setups->data.begin(), setups->data.end()).find(fork), std::string::npos);
			continue;
		}
		const OutFile *about = find(out.inner, "ABOUT"), *instruments = find(out.inner, "Instruments");
		ASSERT_NE(about, nullptr);
		EXPECT_EQ(about->data.size(), 768u + 480 * 299);
		EXPECT_EQ(about->data, macAboutScreen());
		ASSERT_NE(instruments, nullptr);
		EXPECT_EQ(instruments->data, macInstrumentsFile());
	}
}

} // namespace
} // namespace testgame
