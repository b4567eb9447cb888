/*
 * Builds the Macintosh files of a test game in big-endian bytes: an executable whose resource fork
 * holds the interface texts, menus, dialogs, pictures, cursors, sounds and font, plus the About
 * screen and the instruments files. addMacExecutable names the file, has macExecutableResources
 * gather the resources, and wraps the fork in macBinary. The version-6 releases are tried first
 * and have a fixed set; the others are looked up in a table by game id and get sets that depend on
 * it. A font goes through parseBdf, nfntResource and fondResource, and the description's own
 * pictures go in last.
 */
#include "mac_application.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace testgame {

namespace {

bool bdfFail(std::string &error, int line, const std::string &what) {
	error = "BDF line " + std::to_string(line) + ": " + what;
	return false;
}

// The CRC of MacBinary headers: polynomial 0x1021, high bit first, starting from 0 with no final
// change. The nine characters 123456789 give 0x31C3, which makes a quick check after an edit.
uint16_t crc16(const std::string &data) {
	uint16_t crc = 0;
	for (unsigned char b : data) {
		crc ^= (uint16_t)(b << 8);
		for (int i = 0; i < 8; i++)
			crc = (uint16_t)((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
	}
	return crc;
}

// Stores the low 16 bits in two's complement, so -3 becomes FF FD; a value outside 16 bits loses
// its upper part without notice.
void putSigned(std::string &s, int v) {
	putBE(s, (uint32_t)v & 0xFFFF, 2);
}

} // namespace

// Reads the text line by line, with rowsLeft telling whether the next line is bitmap data or a
// keyword. A glyph is built up in a local variable and enters the font only at its ENDCHAR. On an
// error the font keeps what was read so far.
bool parseBdf(const std::string &text, BdfFont &font, std::string &error) {
	std::istringstream in(text);
	std::string line;
	int number = 0, encoding = -1, rowsLeft = 0;
	bool started = false;
	BdfGlyph glyph;
	while (std::getline(in, line)) {
		++number;
		std::istringstream words(line);
		std::string key;
		words >> key;
		if (rowsLeft > 0) {
			// ENDCHAR has to be caught before the digits are read, since its E is a hex digit and
			// would pass as the row of a glyph up to 4 pixels wide.
			if (key == "ENDCHAR")
				return bdfFail(error, number, "fewer bitmap rows than the BBX height");
			// A digit holds four pixels, the leftmost in its bit 3. In a glyph 5 wide the row F8
			// gives four set pixels from F and a fifth from the top bit of 8; the padding bits and
			// digits after it are ignored.
			std::vector<uint8_t> row((size_t)glyph.width, 0);
			for (int x = 0; x < glyph.width; x++) {
				const size_t digit = (size_t)x / 4;
				if (digit >= key.size() || !isxdigit((unsigned char)key[digit]))
					return bdfFail(error, number, "a bitmap row narrower than its glyph");
				const int nibble = (int)strtol(std::string(1, key[digit]).c_str(), nullptr, 16);
				row[(size_t)x] = (uint8_t)((nibble >> (3 - x % 4)) & 1);
			}
			glyph.rows.push_back(row);
			--rowsLeft;
			continue;
		}
		if (key == "STARTFONT")
			started = true;
		else if (key == "PIXEL_SIZE")
			words >> font.size;
		else if (key == "FONT_ASCENT")
			words >> font.ascent;
		else if (key == "FONT_DESCENT")
			words >> font.descent;
		else if (key == "STARTCHAR") {
			// Starting afresh keeps a glyph without its own ENCODING, DWIDTH or BBX from
			// inheriting those of the one before.
			glyph = BdfGlyph();
			encoding = -1;
		} else if (key == "ENCODING")
			words >> encoding;
		else if (key == "DWIDTH")
			words >> glyph.advance;
		else if (key == "BBX") {
			// The BBX has to come before BITMAP, which takes its row count from glyph.height. A
			// height of 0 is allowed: no rows are then expected and ENDCHAR may follow directly.
			if (!(words >> glyph.width >> glyph.height >> glyph.xOffset >> glyph.yOffset) || glyph.width < 0 ||
			    glyph.height < 0 || glyph.width > 64 || glyph.height > 64)
				return bdfFail(error, number, "a BBX of four numbers up to 64");
		} else if (key == "BITMAP")
			rowsLeft = glyph.height;
		else if (key == "ENDCHAR") {
			// Codes outside printable ASCII are dropped without an error, and a code given twice
			// keeps its last glyph. The advance later fills the low byte of an offset/width entry,
			// so it has to fit in 8 bits.
			if (encoding >= 0x20 && encoding <= 0x7E) {
				if (glyph.advance < 0 || glyph.advance > 254)
					return bdfFail(error, number, "an advance past 254");
				font.glyphs[encoding] = glyph;
			}
		}
	}
	if (!started)
		return bdfFail(error, 1, "not a BDF font");
	if (font.size <= 0 || font.size > 127 || font.ascent <= 0 || font.descent < 0 || font.ascent + font.descent > 127)
		return bdfFail(error, number, "PIXEL_SIZE, FONT_ASCENT or FONT_DESCENT missing or out of range");
	if (font.glyphs.empty())
		return bdfFail(error, number, "no glyph of the codes 0x20-0x7E");
	return true;
}

// Lays out a 26-byte header, the strike with all glyphs in one wide bitmap, the location table
// with each code's start column, and the offset/width table. Both tables have last - first + 3
// entries: one for each code, one for the missing glyph and one that closes the table. The font
// must have at least one glyph.
std::string nfntResource(const BdfFont &font) {
	const int first = font.glyphs.begin()->first, last = font.glyphs.rbegin()->first;
	// The strike holds every glyph whole, also one reaching past the font's ascent or descent.
	int kernMax = 0, ascent = font.ascent, descent = font.descent;
	for (const auto &g : font.glyphs) {
		// kernMax ends as the smallest xOffset or 0, whichever is less. A glyph with yOffset -3 in
		// a font of descent 2 raises the descent to 3.
		kernMax = std::min(kernMax, g.second.xOffset);
		if (g.second.height > 0) {
			ascent = std::max(ascent, g.second.yOffset + g.second.height);
			descent = std::max(descent, -g.second.yOffset);
		}
	}
	const int height = ascent + descent;
	// The glyphs' columns side by side in one strike, then the missing glyph's empty box.
	std::vector<int> loc;
	int x = 0;
	for (int code = first; code <= last; code++) {
		// A code without a glyph gets the same start as the next one, which gives it a width of 0.
		loc.push_back(x);
		auto g = font.glyphs.find(code);
		if (g != font.glyphs.end())
			x += g->second.width;
	}
	const int missingWidth = std::max(1, ascent * 2 / 3);
	loc.push_back(x);
	x += missingWidth;
	loc.push_back(x);
	const int rowWords = (x + 15) / 16;
	std::vector<std::vector<uint8_t>> strike((size_t)height, std::vector<uint8_t>((size_t)rowWords * 16, 0));
	for (int code = first; code <= last; code++) {
		auto g = font.glyphs.find(code);
		if (g == font.glyphs.end())
			continue;
		const BdfGlyph &glyph = g->second;
		// The baseline lies under row ascent - 1. With ascent 10, a glyph 7 high at yOffset -2
		// starts at row 10 - 5 = 5 and ends at row 11, two rows below the baseline.
		const int top = ascent - (glyph.yOffset + glyph.height);
		// The second bound matters for a glyph that has a BBX but no BITMAP, which arrives here
		// with a height and no rows.
		for (int r = 0; r < glyph.height && r < (int)glyph.rows.size(); r++) {
			const int y = top + r;
			if (y < 0 || y >= height)
				continue;
			for (int c = 0; c < glyph.width; c++)
				strike[(size_t)y][(size_t)(loc[(size_t)(code - first)] + c)] |= glyph.rows[(size_t)r][(size_t)c];
		}
	}
	const int mx = loc[(size_t)(last - first + 1)];
	for (int y = 0; y < height; y++) {
		if (y == 0 || y == height - 1) {
			for (int c = 0; c < missingWidth; c++)
				strike[(size_t)y][(size_t)(mx + c)] = 1;
		} else {
			strike[(size_t)y][(size_t)mx] = strike[(size_t)y][(size_t)(mx + missingWidth - 1)] = 1;
		}
	}
	std::vector<uint16_t> owt;
	int widMax = 0, rectWidth = missingWidth;
	for (int code = first; code <= last; code++) {
		auto g = font.glyphs.find(code);
		if (g == font.glyphs.end()) {
			owt.push_back(0xFFFF);
			continue;
		}
		// High byte: the glyph's offset from kernMax, which is never negative as kernMax is the
		// minimum. Low byte: its advance. With kernMax -1, xOffset 1 and advance 6 the entry is
		// 0x0206; 0xFFFF marks a code without a glyph.
		owt.push_back((uint16_t)(((g->second.xOffset - kernMax) << 8) | g->second.advance));
		widMax = std::max(widMax, g->second.advance);
		rectWidth = std::max(rectWidth, g->second.width + g->second.xOffset);
	}
	owt.push_back((uint16_t)(((0 - kernMax) << 8) | (missingWidth + 1)));
	owt.push_back(0xFFFF);
	rectWidth -= kernMax;

	std::string bitmap;
	for (const auto &row : strike)
		for (size_t b = 0; b < row.size(); b += 8) {
			int v = 0;
			for (size_t i = 0; i < 8; i++)
				v = v << 1 | row[b + i];
			bitmap += (char)v;
		}
	// The offset/width table's word offset counts from the owTLoc field (byte 16).
	const int owLoc = (26 - 16 + (int)bitmap.size() + 2 * (int)loc.size()) / 2;
	// The header is 13 words, the 26 bytes counted in owLoc. With all 95 codes there are 97
	// locations, and a bitmap of 160 bytes then makes owLoc (10 + 160 + 194) / 2 = 182 words.
	// widMax sits in bytes 6 and 7, where macExecutableResources reads it back.
	std::string r;
	for (int v :
	     {0x9000, first, last, widMax, kernMax, -descent, rectWidth, height, owLoc, ascent, descent, 0, rowWords})
		putSigned(r, v);
	r += bitmap;
	for (int v : loc)
		putSigned(r, v);
	for (uint16_t v : owt)
		putBE(r, v, 2);
	return r;
}

// Each entry is a point size, a style and the id of the font resource. There must be at least one,
// since the count is stored less 1.
std::string fondResource(int familyId, const std::vector<std::vector<int>> &entries, int ascent, int descent,
                         int widMax) {
	std::string r;
	for (int v : {0x8000, familyId, 0x20, 0xFF, ascent, descent, 0, widMax})
		putSigned(r, v);
	r += std::string(12 + 18 + 4, '\0'); // no width, kerning or style tables; no extra widths
	putBE(r, 2, 2);                      // version
	putBE(r, (uint32_t)entries.size() - 1, 2);
	std::vector<std::vector<int>> sorted = entries;
	std::sort(sorted.begin(), sorted.end());
	for (const std::vector<int> &e : sorted)
		for (int v : e)
			putSigned(r, v);
	return r;
}

// Wraps a resource fork as a MacBinary file with an empty data fork: a 128-byte header, then the
// fork padded to a multiple of 128. type and creator must have at least four characters, as four
// are copied from each without looking for an end.
std::string macBinary(const std::string &name, const std::string &fork, const char *type, const char *creator) {
	std::string h(128, '\0');
	// The name field has room for 63 characters after its length byte, so a longer name is cut.
	const size_t length = std::min<size_t>(name.size(), 63);
	h[1] = (char)length;
	h.replace(2, length, name.substr(0, length));
	h.replace(65, 4, type, 4);
	h.replace(69, 4, creator, 4);
	std::string lengths;
	putBE(lengths, 0, 4);
	putBE(lengths, (uint32_t)fork.size(), 4);
	h.replace(83, 8, lengths);
	h[122] = h[123] = (char)129;
	// The sum covers the first 124 bytes, so every field before it has to be in place by now.
	std::string crc;
	putBE(crc, crc16(h.substr(0, 124)), 2);
	h.replace(124, 2, crc);
	// A fork of 300 bytes gets 84 more, to 384; the outer % 128 keeps a fork that already fits
	// from gaining 128 zeros.
	return h + fork + std::string((128 - fork.size() % 128) % 128, '\0');
}

bool macV6ExecutableName(const GameInfo &info, std::string &name) {
	const bool demo = info.features & 0x1;
	// Fate of Atlantis has the version-6 interface only in its container release.
	if (info.id == 6 && !info.container.empty())
		name = "Fate of Atlantis PowerPC";
	else if (info.id == 14)
		name = demo ? "Sam & Max Demo" : "Sam & Max";
	else if (info.id == 15)
		name = demo ? "Day of the Tentacle Demo" : "Day of the Tentacle";
	else
		return false;
	return true;
}

bool macExecutableLayout(const GameInfo &info, std::string &name, std::string &layout, size_t &size) {
	static const struct {
		int id;
		const char *name;
		size_t size;
		const char *layout;
	} kReleases[] = {
	    {5, "Indy", 2950,
	     "skip 6 Z; skip 2 P; skip 2 Z; skip 1 P; 1 P; skip 2 P; 4 Z; 3 Z; skip 1 P; 6-8 P; skip 2 P; skip 2 Z; "
	     "skip 1 P; skip 67 Z; skip 2 P; 9-10 P; 11 Z; 12-42 P"},
	    {7, "Loom", 3184,
	     "skip 6 Z; skip 2 P; skip 2 Z; skip 1 P; 1 P; skip 2 P; 4 Z; 3 Z; 6-8 P; skip 2 Z; skip 1 P; skip 67 Z; "
	     "skip 1 P; 9 P; 10 Z; 11-40 P"},
	    {11, "Monkey Island", 5986,
	     "skip 93 Z; skip 1 P; 1 P; skip 1 Z; 3-4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z; 6-8 P; skip 6 Z; skip 2 P; "
	     "9-40 P"},
	    {12, "LeChuck's Revenge", 6574,
	     "skip 93 Z; skip 1 P; 1 P; 3 Z; 2 Z; skip 1 Z; 4 Z; skip 1 Z; skip 1 P; 5 P; skip 1 Z; 6 P; skip 2 P; "
	     "7-8 P; skip 6 Z; skip 2 P; 9-48 P"},
	};
	for (const auto &r : kReleases)
		if (r.id == info.id) {
			name = r.name;
			layout = r.layout;
			size = r.size;
			return true;
		}
	return false;
}

// Pieces are split at semicolons. "skip 6 Z" gives one row {-1, 0, 6}, with -1 for no text id;
// "6-8 P" gives three rows, {6, 1, 1}, {7, 1, 1} and {8, 1, 1}. On false, rows keeps those read so
// far.
bool strsRows(const std::string &layout, std::vector<StrsRow> &rows) {
	std::istringstream pieces(layout);
	std::string piece;
	while (std::getline(pieces, piece, ';')) {
		std::istringstream words(piece);
		std::string first, second, third;
		words >> first >> second >> third;
		if (first == "skip") {
			if (third != "Z" && third != "P")
				return false;
			rows.push_back({-1, third == "P" ? 1 : 0, atoi(second.c_str())});
			continue;
		}
		if (second != "Z" && second != "P")
			return false;
		const int method = second == "P" ? 1 : 0;
		const size_t dash = first.find('-');
		const int from = atoi(first.c_str());
		const int to = dash == std::string::npos ? from : atoi(first.c_str() + dash + 1);
		if (from < 0 || to < from || to > 127)
			return false;
		for (int id = from; id <= to; id++)
			rows.push_back({id, method, 1});
	}
	return true;
}

// Text 5 is also taken by texts.at(5) as the name of the font family, so it has to stay in the
// map. An id other than 5, 7 and 12 gets Monkey Island as its short name.
std::map<int, std::string> macInterfaceTexts(const GameInfo &info) {
	std::string shortName = info.id == 5 ? "Indy" : info.id == 7 ? "Loom" : "Monkey Island";
	if (info.id == 12)
		shortName = "LeChuck's Revenge";
	return {{1, "About ^3..."},
	        {2, "Turning off smoothing makes the graphics rough."},
	        {3, "Are you sure you want to quit?"},
	        {4, "Are you sure you want to restart?"},
	        {5, shortName},
	        {7, "Save game as:"},
	        {8, "Untitled"}};
}

namespace {

typedef std::vector<std::pair<std::string, char>> Items;

// Separators are disabled "-" items; every other item and every menu is enabled.
void addMenu(std::vector<MacResource> &res, uint16_t id, const std::string &title, const Items &items) {
	// Bit 0 enables the menu, bit i + 1 item i, so 32 bits reach 31 items. An Edit menu of Undo, a
	// separator, Cut, Copy, Paste and Clear gets 0x7B, bit 2 being off.
	uint32_t flags = 1;
	for (size_t i = 0; i < items.size() && i < 31; i++)
		if (items[i].first != "-")
			flags |= 1u << (i + 1);
	res.push_back({"MENU", id, menuResource(id, flags, title, items)});
}

const std::vector<uint8_t> kBlackAndWhite = {0xFF, 0xFF, 0xFF, 0, 0, 0};

// A picture of colour 0 (white) framed in colour 1 (black), with a black bar across its middle
// when bar is set: the sliders' tracks and the About box's pictures.
std::string framedPict(int width, int height, bool bar) {
	std::vector<uint8_t> pixels((size_t)(width * height), 0);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			if (x == 0 || y == 0 || x == width - 1 || y == height - 1 ||
			    (bar && (y == height / 2 || y == height / 2 - 1)))
				pixels[(size_t)(y * width + x)] = 1;
	return pictResource(width, height, pixels, kBlackAndWhite);
}

std::string blackPict(int width, int height) {
	return pictResource(width, height, std::vector<uint8_t>((size_t)(width * height), 1), kBlackAndWhite);
}

// The Options dialog of the version-5 games: OK, Cancel, the sound box, the music box (Monkey
// Island; a label otherwise), the text-speed slider's track and handle (items 4 and 5), two labels
// and the quality slider's track and handle (items 8 and 9).
void addV5Options(const GameInfo &info, std::vector<MacResource> &res) {
	res.push_back({"DLOG", 1000, dlogResource(110, 160, 290, 480)});
	// An item is its rectangle (top, left, bottom, right), its type (4 button, 5 check box, 8
	// fixed text, 64 picture) and its text or picture id. Items are known by position, which is
	// why a label fills the music box's place in the other game: without it the sliders would move
	// up by one.
	res.push_back({"DITL", 1000,
	               ditlResource({{146, 240, 166, 300, 4, "OK"},
	                             {146, 160, 166, 220, 4, "Cancel"},
	                             {10, 10, 26, 140, 5, "Sound"},
	                             info.id == 11 ? DitlItem{30, 10, 46, 140, 5, "Music"}
	                                           : DitlItem{30, 10, 46, 140, 8, "Speech: see the menu"},
	                             {70, 10, 86, 130, 64, idData(4000)},
	                             {70, 10, 86, 20, 64, idData(4001)},
	                             {54, 10, 68, 140, 8, "Text speed"},
	                             {94, 10, 108, 140, 8, "Sound quality"},
	                             {110, 10, 126, 90, 64, idData(4008)},
	                             {110, 10, 126, 20, 64, idData(4009)}})});
	res.push_back({"PICT", 4000, framedPict(120, 16, true)});
	res.push_back({"PICT", 4001, blackPict(10, 16)});
	res.push_back({"PICT", 4008, framedPict(80, 16, true)});
	res.push_back({"PICT", 4009, blackPict(10, 16)});
	// The About box's pictures: the first framed, the second a black bar.
	res.push_back({"PICT", 5000, framedPict(288, 160, false)});
	if (info.id == 11)
		res.push_back({"PICT", 5001, blackPict(100, 40)});
}

// The Options dialog of the version-3 games: OK, Cancel, the sound and music boxes, the
// text-speed slider's track and handle (items 4 and 5, PICT 4 and 5), the scrolling box; Loom
// adds the animation box and the quality slider (items 8 and 9, PICT 8 and 9).
void addV3Options(const GameInfo &info, std::vector<MacResource> &res) {
	const bool loom = info.id == 7;
	std::vector<DitlItem> items = {{150, 250, 170, 310, 4, "OK"},
	                               {150, 170, 170, 230, 4, "Cancel"},
	                               {10, 10, 26, 150, 5, "Sound"},
	                               {30, 10, 46, 150, 5, "Music"},
	                               {74, 10, 90, 130, 64, idData(4)},
	                               {74, 10, 90, 20, 64, idData(5)},
	                               {10, 170, 26, 310, 5, "Smooth scrolling"}};
	// Inserted before the last labels so that the slider's pictures land on items 8 and 9. The two
	// labels below are then items 11 and 12, against 7 and 8 without Loom's.
	if (loom)
		items.insert(items.end(), {{30, 170, 46, 310, 5, "Animation"},
		                           {114, 10, 130, 90, 64, idData(8)},
		                           {114, 10, 130, 20, 64, idData(9)},
		                           {98, 10, 112, 150, 8, "Sound quality"}});
	items.insert(items.end(), {{58, 10, 72, 150, 8, "Text speed"}, {58, 170, 72, 310, 8, "Machine speed: ^0"}});
	res.push_back({"DLOG", 1000, dlogResource(100, 160, 280, 480)});
	res.push_back({"DITL", 1000, ditlResource(items)});
	res.push_back({"PICT", 4, framedPict(120, 16, true)});
	res.push_back({"PICT", 5, blackPict(10, 16)});
	if (loom) {
		res.push_back({"PICT", 8, framedPict(80, 16, true)});
		res.push_back({"PICT", 9, blackPict(10, 16)});
	}
}

// The About box's sprites of the Last Crusade, one picture of 519 x 93: the opening sprite
// (0, 0)-(249, 93), framed with a black diagonal, and the trolley's three frames at
// (251 + 92 i, 38)-(335 + 92 i, 93), black boxes with i + 1 white bars, so that each shows.
std::string indy3AboutSprites() {
	const int width = 519, height = 93;
	std::vector<uint8_t> pixels((size_t)(width * height), 0);
	const auto set = [&](int x, int y) { pixels[(size_t)(y * width + x)] = 1; };
	for (int y = 0; y < height; y++)
		for (int x = 0; x < 249; x++)
			if (x == 0 || y == 0 || x == 248 || y == height - 1 || x * height / 249 == y)
				set(x, y);
	// Bars are 4 rows high and 12 apart from row 40 on, so the second frame has them at rows 40-43
	// and 52-55. The y >= 40 test is needed because rows 38 and 39 give a negative remainder,
	// which would count as a bar.
	for (int i = 0; i < 3; i++)
		for (int y = 38; y < height; y++)
			for (int x = 251 + 92 * i; x < 335 + 92 * i; x++)
				if (!((y - 40) % 12 < 4 && (y - 40) / 12 <= i && y >= 40))
					set(x, y);
	return pictResource(width, height, pixels, kBlackAndWhite);
}

// The Last Crusade's dialogs: the IQ points (1001 black and white, 1002 colour: OK, Reset and
// the episode's and series' points, ^0 and ^1), Save (3998, 3999: Save, Cancel, Eject and
// Desktop, the prompt and the name; the list and folder are drawn by the game) and Open (4000,
// 4001: Open, a disabled Drive, Cancel, Eject, Desktop and the points).
void addIndy3Dialogs(std::vector<MacResource> &res) {
	for (int id : {1001, 1002}) {
		res.push_back({"DLOG", id, dlogResource(150, 170, 250, 470)});
		res.push_back({"DITL", id,
		               ditlResource({{70, 200, 90, 280, 4, "OK"},
		                             {70, 100, 90, 180, 4, "Reset"},
		                             {10, 20, 24, 280, 8, "IQ Points"},
		                             {30, 20, 44, 280, 8, "Episode: ^0"},
		                             {48, 20, 62, 280, 8, "Series: ^1"}})});
	}
	for (int id : {3998, 3999}) {
		res.push_back({"DLOG", id, dlogResource(90, 160, 290, 480)});
		res.push_back({"DITL", id,
		               ditlResource({{100, 220, 120, 300, 4, "Save"},
		                             {130, 220, 150, 300, 4, "Cancel"},
		                             {56, 220, 76, 300, 4, "Eject"},
		                             {78, 220, 98, 300, 4, "Desktop"},
		                             {136, 16, 150, 200, 8, "Save game as:"},
		                             {156, 16, 172, 200, 16, ""},
		                             {178, 16, 192, 300, 8, "IQ ^0 / ^1"}})});
	}
	for (int id : {4000, 4001}) {
		res.push_back({"DLOG", id, dlogResource(80, 140, 290, 500)});
		res.push_back({"DITL", id,
		               ditlResource({{70, 250, 90, 340, 4, "Open"},
		                             {96, 250, 116, 340, 4 | 0x80, "Drive"},
		                             {160, 250, 180, 340, 4, "Cancel"},
		                             {122, 250, 142, 340, 4, "Eject"},
		                             {144, 250, 158, 340, 4, "Desktop"},
		                             {190, 14, 204, 340, 8, "IQ ^0 / ^1"}})});
	}
	res.push_back({"PICT", 2000, indy3AboutSprites()});
}

// Loom's About pictures (drawn at (134, 61) and (95, 38) of the box) and its cursor: a hollow
// diamond with its hotspot at the centre (7, 7), told from the cross-hair of CURS 128.
void addLoomResources(std::vector<MacResource> &res) {
	res.push_back({"PICT", 5000, framedPict(136, 80, false)});
	res.push_back({"PICT", 5001, blackPict(214, 40)});
	std::string cursor, mask;
	// d is the distance from row 7: row 7 has its edge bits at columns 0 and 14 (0x8002), row 0
	// both at column 7 (0x0100). Row 15 would give d = 8, past the centre, so it is left blank.
	// The mask is filled between the edges, which makes the inside white instead of see-through.
	for (int y = 0; y < 16; y++) {
		const int d = y < 8 ? 7 - y : y - 7;
		const uint32_t edge = y == 15 ? 0 : (0x8000u >> d) | (0x8000u >> (14 - d));
		uint32_t fill = 0;
		for (int x = d; x <= 14 - d && y < 15; x++)
			fill |= 0x8000u >> x;
		putBE(cursor, edge, 2);
		putBE(mask, fill, 2);
	}
	cursor += mask;
	putBE(cursor, 7, 2); // hotspot row
	putBE(cursor, 7, 2); // hotspot column
	res.push_back({"CURS", 1000, cursor});
}

// The version-6 executables: menu bar 128, the Open (256), Options (257), Save (258), quit (128)
// and restart (137) dialogs, the Options dialog's two pop-ups and the sliders' handle.
std::vector<MacResource> v6Resources() {
	std::vector<MacResource> res = {{"MBAR", 128, menuBarResource({128, 129, 130, 131, 132})}};
	addMenu(res, 128, "\x14", {{"About ^3...", 0}});
	addMenu(res, 129, "File",
	        {{"Open...", 'O'},
	         {"Save...", 'S'},
	         {"Skip Scene", 0},
	         {"Pause", 'P'},
	         {"Restart", 'R'},
	         {"-", 0},
	         {"Options...", 0},
	         {"-", 0},
	         {"Quit", 'Q'}});
	addMenu(res, 130, "Edit", {{"Undo", 'Z'}, {"-", 0}, {"Cut", 'X'}, {"Copy", 'C'}, {"Paste", 'V'}, {"Clear", 0}});
	addMenu(res, 131, "Graphics",
	        {{"Small Window", 0}, {"Medium Window", 0}, {"Large Window", 0}, {"Smooth Graphics", 0}});
	addMenu(res, 132, "Sound",
	        {{"Music", 0},
	         {"Effects", 0},
	         {"-", 0},
	         {"Next Voice Mode", 0},
	         {"-", 0},
	         {"Text Only", 0},
	         {"Voice Only", 0},
	         {"Text & Voice", 0}});
	res.push_back({"DLOG", 256, dlogResource(60, 55, 260, 585)});
	res.push_back({"DITL", 256,
	               ditlResource({{170, 420, 190, 500, 4, "Open"},
	                             {140, 420, 160, 500, 4, "Cancel"},
	                             {40, 420, 60, 500, 4, "Eject"},
	                             {70, 420, 90, 500, 4, "Desktop"},
	                             {140, 12, 156, 172, 8, "Preview"}})});
	res.push_back({"DLOG", 257, dlogResource(80, 140, 330, 500)});
	// Type 7 is a control made from a resource: items 3 and 8 name CNTL 128 and 129, which in turn
	// name menus 200 and 201.
	res.push_back({"DITL", 257,
	               ditlResource({{218, 270, 238, 340, 4, "OK"},
	                             {218, 190, 238, 260, 4, "Cancel"},
	                             {218, 20, 238, 100, 4, "Defaults"},
	                             {8, 12, 28, 340, 7, idData(128)},
	                             {34, 24, 48, 134, 8, "Volume"},
	                             {60, 20, 74, 140, 8, "Music"},
	                             {84, 20, 98, 140, 8, "Speech"},
	                             {123, 24, 137, 160, 8, "^3"},
	                             {150, 12, 170, 340, 7, idData(129)},
	                             {174, 20, 188, 140, 8, "Text speed"}})});
	res.push_back({"CNTL", 128, cntlResource(100, 200, 1009, "Speech:")});
	res.push_back({"CNTL", 129, cntlResource(100, 201, 1009, "Music:")});
	addMenu(res, 200, "Speech", {{"Text Only", 0}, {"Voice Only", 0}, {"Voice and Text", 0}});
	addMenu(res, 201, "Music", {{"Low", 0}, {"High", 0}});
	res.push_back({"cicn", 300, cicnResource(13, 16)});
	res.push_back({"DLOG", 258, dlogResource(60, 140, 260, 500)});
	res.push_back({"DITL", 258,
	               ditlResource({{170, 260, 190, 340, 4, "Save"},
	                             {140, 260, 160, 340, 4, "Cancel"},
	                             {40, 260, 60, 340, 4, "Eject"},
	                             {70, 260, 90, 340, 4, "Desktop"},
	                             {150, 16, 166, 230, 16, ""},
	                             {134, 16, 148, 230, 8, "Save game as:"}})});
	res.push_back({"DLOG", 128, dlogResource(150, 170, 240, 470)});
	res.push_back({"DITL", 128,
	               ditlResource({{56, 200, 76, 280, 4, "Quit"},
	                             {56, 100, 76, 180, 4, "Stay"},
	                             {12, 20, 44, 280, 8, "Are you sure you want to quit?"}})});
	res.push_back({"DLOG", 137, dlogResource(150, 170, 240, 470)});
	res.push_back({"DITL", 137,
	               ditlResource({{56, 200, 76, 280, 4, "Restart"},
	                             {56, 100, 76, 180, 4, "Cancel"},
	                             {12, 20, 44, 280, 8, "Are you sure you want to restart ^3?"}})});
	return res;
}

// A sound header (22 bytes) and its samples: a sine of hz (silence for 0), 1100 samples looped
// from 50 to the end, whole periods of both tones.
std::string toneSample(double hz) {
	const int samples = 1100;
	std::string r;
	// The sampled-sound header: no data pointer, as the samples follow directly, then the length,
	// the rate as 16.16 fixed point, the loop's start and end, the encoding and the base note.
	putBE(r, 0, 4);
	putBE(r, samples, 4);
	putBE(r, (uint32_t)kMacToneRate << 16, 4);
	putBE(r, 50, 4);
	putBE(r, samples, 4);
	r += '\0';
	r += (char)69;
	// Samples are unsigned bytes around 128, within 65 to 191 for a tone; an hz of 0 makes all of
	// them 128, which is silence.
	for (int i = 0; i < samples; i++)
		r += (char)(uint8_t)std::lround(128 + 63 * std::sin(2 * M_PI * hz * i / kMacToneRate));
	return r;
}

// A format-1 'snd ': one sampled synth, one bufferCmd at the header that follows.
std::string sndResource(double hz) {
	// The fields before the sound header take 20 bytes (6 + 4 + 6 + 4), and the 20 stored last is
	// the offset of that header. 0x8051 is bufferCmd with the high bit set to say that its
	// parameter is such an offset. A field added before must raise the offset as well.
	std::string r;
	for (uint32_t v : {1u, 1u, 5u})
		putBE(r, v, 2);
	putBE(r, 0x80, 4);
	for (uint32_t v : {1u, 0x8051u, 0u})
		putBE(r, v, 2);
	putBE(r, 20, 4);
	return r + toneSample(hz);
}

// Loom's ten instruments by id (11548 its silent placeholder), Monkey Island's sixteen by the first
// four characters of their names ("sile" its placeholder): 441 Hz tones.
void addNoteScoreInstruments(const GameInfo &info, std::vector<MacResource> &res) {
	if (info.id == 7) {
		for (int i = 0; i < 9; i++)
			res.push_back({"snd ", 1000 + i, sndResource(441)});
		res.push_back({"snd ", 11548, sndResource(0)});
	} else if (info.id == 11) {
		const char *const names[] = {"pian", "bass", "orgn", "flut", "harp", "horn", "drum", "bell",
		                             "strg", "brss", "reed", "wood", "guit", "ab",   "synt"};
		for (int i = 0; i < 15; i++)
			res.push_back({"snd ", 2000 + i, sndResource(441), names[i]});
		res.push_back({"snd ", 2100, sndResource(0), "silence"});
	}
}

// 'INST': the default sample, eleven unused bytes, the count, 8-byte ranges, two bytes more.
std::string instResource(uint16_t sample, const std::vector<std::vector<int>> &ranges) {
	std::string r;
	putBE(r, sample, 2);
	r += std::string(11, '\0');
	r += (char)ranges.size();
	for (const std::vector<int> &range : ranges) {
		r += (char)range[0];
		r += (char)range[1];
		putBE(r, (uint32_t)range[2], 2);
		r += std::string(4, '\0');
	}
	return r + std::string(2, '\0');
}

// The description's pictures in place of the writer's PICTs of their ids, or beside them.
std::vector<MacResource> withGivenPictures(const GameInfo &info, std::vector<MacResource> res) {
	// Replacing in place keeps a PICT id from appearing twice in the fork.
	for (const auto &given : info.macPicts) {
		const MacPicture &p = given.second;
		const std::string bytes = pictResource(p.width, p.height, p.pixels, p.palette);
		auto own = std::find_if(res.begin(), res.end(),
		                        [&](const MacResource &r) { return r.type == "PICT" && r.id == given.first; });
		if (own != res.end())
			own->bytes = bytes;
		else
			res.push_back({"PICT", given.first, bytes});
	}
	return res;
}

// A PPM's colours as palette indexes, the palette in the order they first appear; false past 256.
bool indexColours(const Picture &pic, std::vector<uint8_t> &pixels, std::vector<uint8_t> &palette) {
	// Each new colour takes the number of colours seen so far as its index, the first being 0, and
	// appends its three bytes to the palette. The palette has to come in empty for the indexes to
	// match, since it is added to and not cleared.
	std::map<uint32_t, uint8_t> seen;
	pixels.assign((size_t)pic.width * (size_t)pic.height, 0);
	for (size_t i = 0; i < pixels.size() && 3 * i + 2 < pic.rgb.size(); i++) {
		const uint32_t key = (uint32_t)pic.rgb[3 * i] << 16 | (uint32_t)pic.rgb[3 * i + 1] << 8 | pic.rgb[3 * i + 2];
		auto at = seen.find(key);
		if (at == seen.end()) {
			if (seen.size() == 256)
				return false;
			at = seen.emplace(key, (uint8_t)seen.size()).first;
			palette.insert(palette.end(), {pic.rgb[3 * i], pic.rgb[3 * i + 1], pic.rgb[3 * i + 2]});
		}
		pixels[i] = at->second;
	}
	return true;
}

} // namespace

bool macAboutFrom(const Picture &pic, std::vector<uint8_t> &about, std::string &error) {
	if (!pic.isRgb || pic.width != kMacAboutWidth || pic.height != kMacAboutHeight) {
		error = "the About screen is a PPM of 480 x 299 pixels";
		return false;
	}
	std::vector<uint8_t> pixels, palette;
	if (!indexColours(pic, pixels, palette)) {
		error = "the About screen has more than 256 colours";
		return false;
	}
	palette.resize(768, 0);
	about = palette;
	about.insert(about.end(), pixels.begin(), pixels.end());
	return true;
}

bool macPictureFrom(const Picture &pic, bool bitmap, MacPicture &out, std::string &error) {
	if (pic.width < 1 || pic.height < 1 || pic.width > 4096 || pic.height > 4096) {
		error = "a PICT is 1 to 4096 pixels wide and high";
		return false;
	}
	out = MacPicture();
	out.width = pic.width;
	out.height = pic.height;
	if (pic.isRgb) {
		if (!indexColours(pic, out.pixels, out.palette)) {
			error = "a PICT has at most 256 colours";
			return false;
		}
		return true;
	}
	out.pixels = pic.pixels;
	if (bitmap) {
		out.palette = kBlackAndWhite;
		return true;
	}
	// A picture of plain numbers keeps them as they are: the palette is a ramp of greys up to the
	// highest value used, so a highest value of 3 gives four entries, 0 to 3. v is an int, which
	// lets the loop end when highest is 255.
	const int highest = out.pixels.empty() ? 0 : *std::max_element(out.pixels.begin(), out.pixels.end());
	for (int v = 0; v <= highest; v++)
		out.palette.insert(out.palette.end(), {(uint8_t)v, (uint8_t)v, (uint8_t)v});
	return true;
}

bool macHasInstrumentsFile(const GameInfo &info) {
	std::string name;
	return (info.features & kFeatureMacExecutable) && macV6ExecutableName(info, name);
}

std::vector<uint8_t> macInstrumentsFile() {
	// An entry of the table is 8 bytes: a zero word, the id and the sample's offset from the
	// table's start. Two entries take 16 bytes and a sample 22 + 1100 = 1122, so the offsets are
	// 16 and 1138 and the total written in front is 2260.
	const std::vector<std::pair<uint16_t, double>> samples = {{100, 441}, {101, 882}};
	std::string table, body;
	for (const auto &s : samples) {
		putBE(table, 0, 2);
		putBE(table, s.first, 2);
		putBE(table, (uint32_t)(8 * samples.size() + body.size()), 4);
		body += toneSample(s.second);
	}
	std::string out;
	putBE(out, (uint32_t)samples.size(), 4);
	putBE(out, (uint32_t)(table.size() + body.size()), 4);
	out += table + body;
	return std::vector<uint8_t>(out.begin(), out.end());
}

std::string macSetupsFork() {
	return resourceFork({{"snd ", 999, sndResource(441)}, {"snd ", 1000, sndResource(441)}});
}

std::vector<uint8_t> macAboutScreen() {
	std::vector<uint8_t> out;
	// The palette: a ramp of reds against a ramp of blues, entry 255 black (the fill colour).
	for (int i = 0; i < 256; i++) {
		out.push_back(i == 255 ? 0 : (uint8_t)i);
		out.push_back(i == 255 ? 0 : (uint8_t)(i / 2 + 64));
		out.push_back(i == 255 ? 0 : (uint8_t)(255 - i));
	}
	// Bands of 8 colours, a diagonal each 30 rows and a black frame, so that a shift shows.
	for (int y = 0; y < kMacAboutHeight; y++)
		for (int x = 0; x < kMacAboutWidth; x++) {
			// % 255 keeps the bands off index 255, which is kept for the frame and diagonals. At x
			// = 10, y = 60 the colour is 5 + 32 = 37.
			uint8_t c = (uint8_t)((x / 2 + y / 30 * 16) % 255);
			if (x == 0 || y == 0 || x == kMacAboutWidth - 1 || y == kMacAboutHeight - 1 || (x - y) % 97 == 0)
				c = 255;
			out.push_back(c);
		}
	return out;
}

// Gathers the resources of a release in one of two ways: a version-6 name returns early with the
// fixed set and does not use bdf, while the others start from their STRS layout and add by game
// id. An unknown release, or a layout that does not parse, gives an empty list.
std::vector<MacResource> macExecutableResources(const GameInfo &info, const std::string &bdf) {
	std::string name, layout;
	size_t size = 0;
	std::vector<StrsRow> rows;
	if (macV6ExecutableName(info, name)) {
		std::vector<MacResource> res = v6Resources();
		// The default sample 100 and the range's 101 are the ids in macInstrumentsFile, so the
		// range 72 to 127 leads to the 882 Hz tone.
		res.push_back({"INST", 0, instResource(100, {{72, 127, 101}})});
		return withGivenPictures(info, res);
	}
	if (!macExecutableLayout(info, name, layout, size) || !strsRows(layout, rows))
		return {};
	const std::map<int, std::string> texts = macInterfaceTexts(info);
	std::vector<MacResource> res = {{"STRS", 0, strsResource(rows, size, texts)}};

	auto menu = [&](uint16_t id, const std::string &title, const Items &items) { addMenu(res, id, title, items); };
	const Items file = {{"Open...", 'O'}, {"Save...", 'S'},  {"Restart", 'R'}, {"Pause", 'P'}, {"-", 0},
	                    {"Voice...", 0},  {"Options...", 0}, {"-", 0},         {"Quit", 'Q'}};
	const Items edit = {{"Undo", 'Z'}, {"-", 0}, {"Cut", 'X'}, {"Copy", 'C'}, {"Paste", 'V'}, {"Clear", 0}};
	// No release of these games has a menu-bar resource (that marks the version-6 resource files,
	// whose dialogs bring their own palette): the first menu comes from the strings, the others
	// from 129 on, to 131 for Monkey Island and 132 for the others.
	menu(129, "File", file);
	menu(130, "Edit", edit);
	if (info.id == 11 || info.id == 12)
		menu(131, "Window",
		     {{"Hide Desktop", 0}, {"Shade Desktop", 0}, {"-", 0}, {"Small", 0}, {"Medium", 0}, {"Large", 0}});
	if (info.id == 12)
		menu(132, "Speech", {{"Text Only", 0}, {"Voice Only", 0}, {"Text & Voice", 0}});

	// A cross-hair, so that the game's cursor is told from the menus' arrow.
	std::string cursor;
	// Row 7 is black from column 0 to 14, the other rows only at column 7. The mask below is three
	// rows and three columns thick, which gives the cross a white outline.
	for (int y = 0; y < 16; y++)
		putBE(cursor, y == 7 ? 0xFFFE : 0x0100, 2);
	for (int y = 0; y < 16; y++)
		putBE(cursor, y >= 6 && y <= 8 ? 0xFFFF : 0x0380, 2);
	putBE(cursor, 7, 2); // hotspot row
	putBE(cursor, 7, 2); // hotspot column
	res.push_back({"CURS", 128, cursor});

	// The quit and restart question: its text, then Yes (the first button) and No.
	res.push_back({"DLOG", 502, dlogResource(168, 158, 242, 482)});
	res.push_back(
	    {"DITL", 502,
	     ditlResource({{10, 60, 42, 320, 8, "^0"}, {56, 240, 76, 310, 4, "Yes"}, {56, 160, 76, 230, 4, "No"}})});
	if (info.id == 11 || info.id == 12)
		addV5Options(info, res);
	if (info.id == 5 || info.id == 7)
		addV3Options(info, res);
	if (info.id == 5)
		addIndy3Dialogs(res);
	if (info.id == 7)
		addLoomResources(res);
	addNoteScoreInstruments(info, res);

	BdfFont font;
	std::string error;
	if (!bdf.empty() && parseBdf(bdf, font, error)) {
		// The family entry points at the NFNT by fontId, so both use the same number: game 5 has
		// family 1005 and font 3005.
		const int familyId = 1000 + info.id, fontId = 3000 + info.id;
		const std::string nfnt = nfntResource(font);
		// Read back from the font's header. In the fractions below, an ascent of 9 at size 12
		// becomes 36864 / 12 = 3072, or 0.75. The descent is negative and its size is rounded up:
		// 2 at size 9 gives -911.
		const int widMax = ((unsigned char)nfnt[6] << 8) | (unsigned char)nfnt[7];
		// The family's metrics are 4.12 fractions of the point size.
		res.push_back({"FOND", familyId,
		               fondResource(familyId, {{font.size, 0, fontId}}, (font.ascent << 12) / font.size,
		                            -(((font.descent << 12) + font.size - 1) / font.size), (widMax << 12) / font.size),
		               texts.at(5)});
		res.push_back({"NFNT", fontId, nfnt});
	}
	return withGivenPictures(info, res);
}

// Appends the finished file to out, and for game 12 a second one, or sets error and leaves out
// alone when neither lookup knows the release. A layout found here only proves that;
// macExecutableResources looks it up again.
bool addMacExecutable(const GameInfo &info, Output &out, std::string &error) {
	std::string name, layout;
	size_t size = 0;
	if (!macV6ExecutableName(info, name) && !macExecutableLayout(info, name, layout, size)) {
		error = "only gid 5, 7, 11, 12, 14, 15 and gid 6 in a container have a Macintosh executable";
		return false;
	}
	OutFile f;
	f.name = name;
	const std::string bytes = macBinary(name, resourceFork(macExecutableResources(info, info.macFont)), "APPL", "????");
	f.plain = f.data = Bytes(bytes.begin(), bytes.end());
	out.files.push_back(f);
	if (info.id == 12) {
		OutFile setups;
		setups.name = "iMUSE Setups";
		const std::string fork = macBinary(setups.name, macSetupsFork(), "INIT", "????");
		setups.plain = setups.data = Bytes(fork.begin(), fork.end());
		out.files.push_back(setups);
	}
	return true;
}

} // namespace testgame
