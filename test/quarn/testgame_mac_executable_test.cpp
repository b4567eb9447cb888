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
#include <functional>
#include <map>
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

// One item of a DITL as the dialogs read it: type and data.
struct ReadItem {
	int type;
	std::string data;
};
std::vector<ReadItem> ditlItems(const std::string &r) {
	std::vector<ReadItem> items;
	if (r.size() < 2)
		return items;
	const int count = ((unsigned char)r[0] << 8 | (unsigned char)r[1]) + 1;
	size_t at = 2;
	for (int i = 0; i < count && at + 14 <= r.size(); i++) {
		const int type = (unsigned char)r[at + 12], length = (unsigned char)r[at + 13];
		items.push_back({type, r.substr(at + 14, (size_t)length)});
		at += 14 + (size_t)length + (length & 1);
	}
	return items;
}

int be16(const std::string &s, size_t at) {
	return (unsigned char)s[at] << 8 | (unsigned char)s[at + 1];
}

const MacResource *findResource(const std::vector<MacResource> &res, const std::string &type, int id) {
	for (const MacResource &r : res)
		if (r.type == type && r.id == id)
			return &r;
	return nullptr;
}

// The Last Crusade's and Loom's executables: every dialog, picture and cursor their interface
// asks for, each dialog's widgets in the order the game picks them by (buttons, boxes, texts and
// the sliders' pictures at their item numbers), each picture of the size its drawing needs.
TEST(TestGameMacExecutable, VersionThreeExecutablesHoldTheirDialogsPicturesAndCursor) {
	// Item types: 4 button, 5 checkbox, 8 static text, 16 edit text, 64 picture (+0x80 disabled).
	const struct {
		int gid, dialog;
		std::vector<int> types;
	} dialogs[] = {
	    {5, 1000, {4, 4, 5, 5, 64, 64, 5, 8, 8}},
	    {7, 1000, {4, 4, 5, 5, 64, 64, 5, 5, 64, 64, 8, 8, 8}},
	    {5, 1001, {4, 4, 8, 8, 8}},
	    {5, 1002, {4, 4, 8, 8, 8}},
	    {5, 3998, {4, 4, 4, 4, 8, 16, 8}},
	    {5, 3999, {4, 4, 4, 4, 8, 16, 8}},
	    {5, 4000, {4, 0x84, 4, 4, 4, 8}},
	    {5, 4001, {4, 0x84, 4, 4, 4, 8}},
	};
	std::map<int, std::vector<MacResource>> games;
	for (int gid : {5, 7}) {
		GameInfo info;
		info.id = gid;
		info.version = 3;
		info.features = kFeatureMacExecutable;
		games[gid] = macExecutableResources(info, "");
	}
	for (const auto &d : dialogs) {
		SCOPED_TRACE("gid " + std::to_string(d.gid) + " dialog " + std::to_string(d.dialog));
		const std::vector<MacResource> &res = games[d.gid];
		const MacResource *dlog = findResource(res, "DLOG", d.dialog), *ditl = findResource(res, "DITL", d.dialog);
		ASSERT_NE(dlog, nullptr);
		ASSERT_NE(ditl, nullptr);
		const std::vector<ReadItem> items = ditlItems(ditl->bytes);
		std::vector<int> types;
		for (const ReadItem &item : items)
			types.push_back(item.type);
		EXPECT_EQ(types, d.types);
		// A picture item names its PICT, which the executable holds: the sliders' 4, 5, 8 and 9.
		for (size_t i = 0; i < items.size(); i++)
			if (items[i].type == 64) {
				ASSERT_EQ(items[i].data.size(), 2u);
				EXPECT_EQ(be16(items[i].data, 0), (int)i);
				EXPECT_NE(findResource(res, "PICT", (int)i), nullptr);
			}
	}
	// The pictures' bounds (bottom, right): the sprites' views reach x 519 and y 93; a slider's
	// handle range of 100 (69 - 5 with margins for quality) fits on its track.
	const struct {
		int gid, id, height, width;
	} pictures[] = {
	    {5, 2000, 93, 519}, {5, 4, 16, 120}, {5, 5, 16, 10},     {7, 4, 16, 120},    {7, 5, 16, 10},
	    {7, 8, 16, 80},     {7, 9, 16, 10},  {7, 5000, 80, 136}, {7, 5001, 40, 214},
	};
	for (const auto &p : pictures) {
		SCOPED_TRACE("gid " + std::to_string(p.gid) + " PICT " + std::to_string(p.id));
		const MacResource *pict = findResource(games[p.gid], "PICT", p.id);
		ASSERT_NE(pict, nullptr);
		ASSERT_GE(pict->bytes.size(), 10u);
		EXPECT_EQ(be16(pict->bytes, 6), p.height);
		EXPECT_EQ(be16(pict->bytes, 8), p.width);
	}
	EXPECT_EQ(findResource(games[5], "PICT", 5000), nullptr) << "the Last Crusade's About box is PICT 2000";
	EXPECT_EQ(findResource(games[7], "PICT", 2000), nullptr);
	EXPECT_EQ(findResource(games[7], "DITL", 1001), nullptr) << "Loom has no IQ points";
	// Loom's cursor: 16 rows of image, 16 of mask, the hotspot (7, 7) inside the mask.
	const MacResource *cursor = findResource(games[7], "CURS", 1000);
	ASSERT_NE(cursor, nullptr);
	ASSERT_EQ(cursor->bytes.size(), 68u);
	EXPECT_EQ(be16(cursor->bytes, 64), 7);
	EXPECT_EQ(be16(cursor->bytes, 66), 7);
	EXPECT_NE(be16(cursor->bytes, 32 + 2 * 7) & (0x8000 >> 7), 0);
	EXPECT_EQ(findResource(games[5], "CURS", 1000), nullptr);
}

// A folder with a description and the picture files it names, written by the test.
class TestGameMacPictures : public ::testing::Test {
protected:
	void SetUp() override {
		char tmpl[] = "/tmp/testgame-macpict-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}
	void TearDown() override { (void)system(("rm -rf '" + dir + "'").c_str()); }
	void file(const std::string &name, const std::string &bytes) {
		std::ofstream(dir + "/" + name, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
	}
	static std::string ppm(int w, int h, const std::function<uint32_t(int, int)> &colour) {
		std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++) {
				const uint32_t c = colour(x, y);
				s += {(char)(c >> 16), (char)(c >> 8), (char)c};
			}
		return s;
	}
	bool write(const std::string &description, Output &out, Diag &diag) {
		game = Game();
		return parseDescription(description + "room 1\nend\n", game, diag, dir) && writeGame(game, out, diag);
	}
	std::string dir;
	Game game;
};

// A PICT given by the description takes the place of the writer's own of that id (or joins
// them), in the colours of its file: a PBM's white and black, a PGM's greys, a PPM's colours in
// the order they first appear.
TEST_F(TestGameMacPictures, GivenPicturesTakeThePlaceOfTheWritersOwn) {
	file("sprites.ppm", ppm(3, 2, [](int x, int y) { return x == 1 && y == 1 ? 0x102030u : 0xFF0000u; }));
	file("handle.pgm", std::string("P5\n2 1\n255\n") + (char)7 + (char)200);
	file("knob.pbm", std::string("P1\n2 1\n1 0\n"));
	Output out;
	Diag diag;
	ASSERT_TRUE(write("game id=indy3 gid=5 version=3 platform=mac features=mac_executable\n"
	                  "macpict 2000 file=sprites.ppm\nmacpict 5 file=handle.pgm\nmacpict 300 file=knob.pbm\n",
	                  out, diag))
	    << diag.text();
	const std::vector<MacResource> res = macExecutableResources(game.info, "");
	const struct {
		int id;
		int width, height;
		std::vector<uint8_t> pixels, palette;
	} rows[] = {
	    {2000, 3, 2, {0, 0, 0, 0, 1, 0}, {0xFF, 0, 0, 0x10, 0x20, 0x30}},
	    {5, 2, 1, {7, 200}, {}},
	    {300, 2, 1, {1, 0}, {0xFF, 0xFF, 0xFF, 0, 0, 0}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.id);
		std::vector<uint8_t> palette = row.palette;
		if (palette.empty())
			for (int v = 0; v <= 200; v++)
				palette.insert(palette.end(), {(uint8_t)v, (uint8_t)v, (uint8_t)v});
		int count = 0;
		for (const MacResource &r : res)
			count += r.type == "PICT" && r.id == row.id;
		EXPECT_EQ(count, 1);
		const MacResource *pict = findResource(res, "PICT", row.id);
		ASSERT_NE(pict, nullptr);
		EXPECT_EQ(pict->bytes, pictResource(row.width, row.height, row.pixels, palette));
	}
	// The executable written holds them.
	const std::string want = findResource(res, "PICT", 2000)->bytes;
	bool found = false;
	for (const OutFile &f : out.files)
		found |= f.name == "Indy" && std::string(f.data.begin(), f.data.end()).find(want) != std::string::npos;
	EXPECT_TRUE(found);
}

// The "ABOUT" file from a PPM: the palette its colours in order of appearance, black after them
// (entry 255, the fill), then the pixels as indexes; every pixel reads back as its colour.
TEST_F(TestGameMacPictures, AboutFileIsMadeFromThePicture) {
	const auto colour = [](int x, int y) { return (uint32_t)((x / 60) * 0x200000 + (y / 100) * 0x40 + 0x000800); };
	file("about.ppm", ppm(480, 299, colour));
	Output out;
	Diag diag;
	ASSERT_TRUE(write("game id=tentacle gid=15 version=6 features=mac_container|mac_executable macabout=about.ppm\n",
	                  out, diag))
	    << diag.text();
	const OutFile *about = nullptr;
	for (const OutFile &f : out.inner)
		if (f.name == "ABOUT")
			about = &f;
	ASSERT_NE(about, nullptr);
	ASSERT_EQ(about->data.size(), 768u + 480 * 299);
	for (int y = 0; y < 299; y++)
		for (int x = 0; x < 480; x++) {
			const size_t index = about->data[768 + (size_t)(y * 480 + x)];
			const uint32_t got = (uint32_t)about->data[3 * index] << 16 | (uint32_t)about->data[3 * index + 1] << 8 |
			                     about->data[3 * index + 2];
			ASSERT_EQ(got, colour(x, y)) << x << ", " << y;
		}
	EXPECT_EQ(about->data[768], 0) << "the first colour seen is entry 0";
	EXPECT_EQ(std::vector<uint8_t>(about->data.begin() + 3 * 255, about->data.begin() + 768),
	          std::vector<uint8_t>(3, 0));
}

// What a PICT, the "ABOUT" file or the game cannot hold is refused on its line.
TEST_F(TestGameMacPictures, PicturesAFormatCannotHoldAreRefusedWithTheirLine) {
	file("many.ppm", ppm(17, 16, [](int x, int y) { return (uint32_t)(y * 17 + x); })); // 272 colours
	file("wide.pbm", "P4\n4097 1\n" + std::string(513, '\0'));
	file("small.ppm", ppm(480, 298, [](int, int) { return 0u; }));
	file("grey.pgm", "P5\n480 299\n255\n" + std::string(480 * 299, '\0'));
	file("many_about.ppm", ppm(480, 299, [](int x, int y) { return (uint32_t)(y * 480 + x); }));
	file("text.ppm", "hello");
	const std::string indy = "game id=indy3 gid=5 version=3 platform=mac features=mac_executable\n";
	const std::string dott = "game id=tentacle gid=15 version=6 features=mac_container|mac_executable";
	const struct {
		std::string description;
		const char *message;
	} rows[] = {
	    {indy + "macpict 4 file=many.ppm\n", "line 2: 'many.ppm': a PICT has at most 256 colours"},
	    {indy + "macpict 4 file=wide.pbm\n", "line 2: 'wide.pbm': a PICT is 1 to 4096 pixels"},
	    {indy + "macpict 4 file=text.ppm\n", "line 2: text.ppm: not a PBM, PGM or PPM file"},
	    {indy + "macpict 4 file=missing.ppm\n", "line 2: cannot read 'missing.ppm'"},
	    {indy + "macpict 4 file=small.ppm\nmacpict 4 file=small.ppm\n", "line 3: PICT 4 given twice"},
	    {indy + "macpict 40000 file=small.ppm\n", "line 2:"},
	    {indy + "macpict file=small.ppm\n", "line 2: macpict takes a resource id and file=NAME"},
	    {"game id=indy3 gid=5 version=3 platform=mac\nmacpict 4 file=small.ppm\n",
	     "line 2: macpict is a picture of a Macintosh executable"},
	    {dott + " macabout=small.ppm\n", "line 1: 'small.ppm': the About screen is a PPM of 480 x 299"},
	    {dott + " macabout=grey.pgm\n", "line 1: 'grey.pgm': the About screen is a PPM of 480 x 299"},
	    {dott + " macabout=many_about.ppm\n", "line 1: 'many_about.ppm': the About screen has more than 256"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.description);
		Output out;
		Diag diag;
		EXPECT_FALSE(write(row.description, out, diag));
		EXPECT_NE(diag.text().find(row.message), std::string::npos) << diag.text();
	}
	// A right picture on a game without the version-6 About screen.
	file("right.ppm", ppm(480, 299, [](int, int) { return 0u; }));
	Output out;
	Diag diag;
	EXPECT_FALSE(
	    write("game id=indy3 gid=5 version=3 platform=mac features=mac_executable macabout=right.ppm\n", out, diag));
	EXPECT_NE(diag.text().find("line 1: macabout= is the About screen of a version-6 Macintosh executable"),
	          std::string::npos)
	    << diag.text();
}

} // namespace
} // namespace testgame
