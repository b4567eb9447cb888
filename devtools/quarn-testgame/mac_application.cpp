#include "mac_application.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace testgame {

namespace {

bool bdfFail(std::string &error, int line, const std::string &what) {
	error = "BDF line " + std::to_string(line) + ": " + what;
	return false;
}

uint16_t crc16(const std::string &data) {
	uint16_t crc = 0;
	for (unsigned char b : data) {
		crc ^= (uint16_t)(b << 8);
		for (int i = 0; i < 8; i++)
			crc = (uint16_t)((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
	}
	return crc;
}

void putSigned(std::string &s, int v) {
	putBE(s, (uint32_t)v & 0xFFFF, 2);
}

} // namespace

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
			if (key == "ENDCHAR")
				return bdfFail(error, number, "fewer bitmap rows than the BBX height");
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
			glyph = BdfGlyph();
			encoding = -1;
		} else if (key == "ENCODING")
			words >> encoding;
		else if (key == "DWIDTH")
			words >> glyph.advance;
		else if (key == "BBX") {
			if (!(words >> glyph.width >> glyph.height >> glyph.xOffset >> glyph.yOffset) || glyph.width < 0 ||
			    glyph.height < 0 || glyph.width > 64 || glyph.height > 64)
				return bdfFail(error, number, "a BBX of four numbers up to 64");
		} else if (key == "BITMAP")
			rowsLeft = glyph.height;
		else if (key == "ENDCHAR") {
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

std::string nfntResource(const BdfFont &font) {
	const int first = font.glyphs.begin()->first, last = font.glyphs.rbegin()->first;
	// The strike holds every glyph whole, also one reaching past the font's ascent or descent.
	int kernMax = 0, ascent = font.ascent, descent = font.descent;
	for (const auto &g : font.glyphs) {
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
		const int top = ascent - (glyph.yOffset + glyph.height);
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

std::string macBinary(const std::string &name, const std::string &fork, const char *type, const char *creator) {
	std::string h(128, '\0');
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
	std::string crc;
	putBE(crc, crc16(h.substr(0, 124)), 2);
	h.replace(124, 2, crc);
	return h + fork + std::string((128 - fork.size() % 128) % 128, '\0');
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

std::vector<MacResource> macExecutableResources(const GameInfo &info, const std::string &bdf) {
	std::string name, layout;
	size_t size = 0;
	std::vector<StrsRow> rows;
	if (!macExecutableLayout(info, name, layout, size) || !strsRows(layout, rows))
		return {};
	const std::map<int, std::string> texts = macInterfaceTexts(info);
	std::vector<MacResource> res = {{"STRS", 0, strsResource(rows, size, texts)}};

	// Separators are disabled "-" items; every other item and every menu is enabled.
	typedef std::vector<std::pair<std::string, char>> Items;
	auto menu = [&](uint16_t id, const std::string &title, const Items &items) {
		uint32_t flags = 1;
		for (size_t i = 0; i < items.size() && i < 31; i++)
			if (items[i].first != "-")
				flags |= 1u << (i + 1);
		res.push_back({"MENU", id, menuResource(id, flags, title, items)});
	};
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

	BdfFont font;
	std::string error;
	if (!bdf.empty() && parseBdf(bdf, font, error)) {
		const int familyId = 1000 + info.id, fontId = 3000 + info.id;
		const std::string nfnt = nfntResource(font);
		const int widMax = ((unsigned char)nfnt[6] << 8) | (unsigned char)nfnt[7];
		// The family's metrics are 4.12 fractions of the point size.
		res.push_back({"FOND", familyId,
		               fondResource(familyId, {{font.size, 0, fontId}}, (font.ascent << 12) / font.size,
		                            -(((font.descent << 12) + font.size - 1) / font.size), (widMax << 12) / font.size),
		               texts.at(5)});
		res.push_back({"NFNT", fontId, nfnt});
	}
	return res;
}

bool addMacExecutable(const GameInfo &info, Output &out, std::string &error) {
	std::string name, layout;
	size_t size = 0;
	if (!macExecutableLayout(info, name, layout, size)) {
		error = "only gid 5, 7, 11 and 12 have a Macintosh executable";
		return false;
	}
	OutFile f;
	f.name = name;
	const std::string bytes = macBinary(name, resourceFork(macExecutableResources(info, info.macFont)), "APPL", "????");
	f.plain = f.data = Bytes(bytes.begin(), bytes.end());
	out.files.push_back(f);
	return true;
}

} // namespace testgame
