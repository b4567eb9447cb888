/*
 * Turns a room picture and its object pictures into shared 8 x 8 characters, mask characters and
 * per-cell colours, then packs each table. encodeCellRoom checks all pictures, picks three room
 * colours that suit every cell, and only then converts cells, because the conversion reads those
 * colours. Room and objects go through the same two character tables, so equal cells share a
 * number. packCells does the final packing. On failure error is set and out may be partly filled;
 * objects are appended, so out should start fresh.
 */
#include "cell_pictures.h"

#include <algorithm>
#include <map>

namespace testgame {

namespace {

bool maskSet(const Picture &m, int x, int y) {
	if (!m.isRgb)
		return m.at(x, y) != 0;
	const size_t at = 3 * ((size_t)y * m.width + x);
	return (m.rgb[at] | m.rgb[at + 1] | m.rgb[at + 2]) != 0;
}

// Indexes of distinct 8-byte characters, in the order first met.
struct CharTable {
	std::map<Bytes, int> index;
	Bytes bytes;
	int add(const Bytes &c) {
		auto it = index.find(c);
		if (it != index.end())
			return it->second;
		// Taken before the insertion, so the character numbered n starts at byte 8 * n of bytes.
		const int n = (int)index.size();
		index[c] = n;
		append(bytes, c);
		return n;
	}
};

bool checkImage(const CellImage &img, std::string &error) {
	const Picture &p = *img.picture;
	if (p.isRgb) {
		error = "version-1 pictures give colour numbers (PGM or rows), not RGB";
		return false;
	}
	if (p.width <= 0 || p.height <= 0 || p.width % 8 || p.height % 8) {
		error = "a version-1 picture is a multiple of 8 pixels in both sizes";
		return false;
	}
	if (img.mask && (img.mask->width != p.width || img.mask->height != p.height)) {
		error = "the mask is not the picture's size";
		return false;
	}
	// Once pairs are known to match, testing the left pixel's colour covers both. The limit of 15
	// also lets a cell's colours fit a 16-bit set later.
	for (int y = 0; y < p.height; ++y)
		for (int x = 0; x < p.width; x += 2) {
			if (p.at(x, y) != p.at(x + 1, y)) {
				error = "pixels " + std::to_string(x) + " and " + std::to_string(x + 1) + " of row " +
				        std::to_string(y) + " differ: version-1 pixels are two wide";
				return false;
			}
			if (p.at(x, y) > 15) {
				error = "version-1 pictures hold colours 0 to 15";
				return false;
			}
		}
	return true;
}

} // namespace

Bytes packCells(const Bytes &raw) {
	std::map<uint8_t, size_t> count;
	for (uint8_t b : raw)
		++count[b];
	std::vector<std::pair<size_t, uint8_t>> order;
	for (const auto &c : count)
		order.push_back({c.second, c.first});
	// Most frequent first, and the lower byte on a tie, so equal input always packs the same way.
	std::sort(order.begin(), order.end(), [](const std::pair<size_t, uint8_t> &a, const std::pair<size_t, uint8_t> &b) {
		return a.first != b.first ? a.first > b.first : a.second < b.second;
	});
	Bytes out(4, 0);
	for (size_t i = 0; i < 4 && i < order.size(); ++i)
		out[i] = order[i].second;
	auto common = [&](uint8_t b) -> int {
		// Looks only at entries that came from the data, not at the zeros that fill the table when
		// there are fewer than four distinct bytes.
		for (int i = 0; i < 4 && i < (int)order.size(); ++i)
			if (out[i] == b)
				return i;
		return -1;
	};
	size_t i = 0;
	Bytes literal;
	auto flush = [&] {
		if (!literal.empty()) {
			// A count from 1 to 64 is stored less one, which leaves the top two bits clear and
			// marks a copy.
			out.push_back((uint8_t)(literal.size() - 1));
			append(out, literal);
			literal.clear();
		}
	};
	while (i < raw.size()) {
		size_t n = 1;
		while (i + n < raw.size() && raw[i + n] == raw[i] && n < 64)
			++n;
		const int c = common(raw[i]);
		// A lone common byte gets its own code only when no copy is open; inside a copy it costs
		// one byte anyway, and breaking off would need another count afterwards.
		if (c >= 0 && n >= 1 && (n >= 2 || literal.empty())) {
			flush();
			// The count has five bits here, so a longer run continues on the next pass. Five bytes
			// of common entry 2 give 0x80 | 0x40 | 4 = 0xC4.
			n = std::min<size_t>(n, 32);
			out.push_back((uint8_t)(0x80 | c << 5 | (n - 1)));
		} else if (n >= 3) {
			// The pending copy must go out first to keep the bytes in order. Runs of two stay in
			// copies, as a run code takes two bytes itself.
			flush();
			out.push_back((uint8_t)(0x40 | (n - 1)));
			out.push_back(raw[i]);
		} else {
			n = 1;
			literal.push_back(raw[i]);
			if (literal.size() == 64)
				flush();
		}
		i += n;
	}
	// Writes the copy still open when the input ends.
	flush();
	return out;
}

bool encodeCellRoom(const CellImage &room, const std::vector<CellImage> &objects, CellRoom &out, std::string &error) {
	if (!checkImage(room, error))
		return false;
	for (const CellImage &o : objects)
		if (!checkImage(o, error))
			return false;
	const Picture &rp = *room.picture;
	const int wide = rp.width / 8, high = rp.height / 8;
	if (wide > 255 || high > 255 || wide * high > 4096) {
		error = "a version-1 room holds at most 4096 cells";
		return false;
	}

	// The room's colours: the first three, most used first, that leave every cell at most one
	// colour of its own, below 8.
	std::vector<uint16_t> cellSets;
	std::map<int, long> used;
	auto cellsOf = [&](const Picture &p) {
		for (int cx = 0; cx < p.width / 8; ++cx)
			for (int cy = 0; cy < p.height / 8; ++cy) {
				uint16_t set = 0;
				for (int r = 0; r < 8; ++r)
					for (int i = 0; i < 8; ++i) {
						set |= (uint16_t)(1 << p.at(cx * 8 + i, cy * 8 + r));
						++used[p.at(cx * 8 + i, cy * 8 + r)];
					}
				cellSets.push_back(set);
			}
	};
	// Objects count as well, since their cells are drawn with the same three room colours.
	cellsOf(rp);
	for (const CellImage &o : objects)
		cellsOf(*o.picture);
	std::vector<std::pair<long, int>> byUse;
	// Negated counts make the ascending sort put the most used colour first, and the lower number
	// on a tie.
	for (const auto &u : used)
		byUse.push_back({-u.second, u.first});
	std::sort(byUse.begin(), byUse.end());
	std::vector<int> order;
	for (const auto &u : byUse)
		order.push_back(u.second);
	// A picture of colour 15 alone gives 15, 0, 1. A repeated colour does no harm: with two
	// colours in use, both are already among the three.
	while (order.size() < 3)
		order.push_back(order.empty() ? 0 : (order.back() + 1) % 16);
	auto fits = [&](uint16_t room) {
		for (uint16_t set : cellSets) {
			const uint16_t own = (uint16_t)(set & ~room);
			// own & (own - 1) is zero only with at most one bit left. Room colours 0, 1, 2 and a
			// cell of 0, 2, 6 leave 0x40, which fits; adding 7 leaves 0xC0, which does not.
			if ((own & (own - 1)) || (own & 0xFF00))
				return false;
		}
		return true;
	};
	bool found = false;
	for (size_t a = 0; a < order.size() && !found; ++a)
		for (size_t b = a + 1; b < order.size() && !found; ++b)
			for (size_t c = b + 1; c < order.size() && !found; ++c)
				if (fits((uint16_t)(1 << order[a] | 1 << order[b] | 1 << order[c]))) {
					out.colours[0] = (uint8_t)order[a];
					out.colours[1] = (uint8_t)order[b];
					out.colours[2] = (uint8_t)order[c];
					found = true;
				}
	if (!found) {
		error = "no three room colours leave every cell one colour of its own below 8";
		return false;
	}
	out.colours[3] = 0;

	CharTable chars, masks;
	masks.add(Bytes(8, 0xFF)); // character 0: nothing in front
	// One cell: its character, its own colour and its mask character.
	auto cell = [&](const CellImage &img, int cx, int cy, uint8_t &k, uint8_t &colour, uint8_t &m) {
		const Picture &p = *img.picture;
		int own = -1;
		Bytes c(8, 0), mc(8, 0xFF);
		for (int r = 0; r < 8; ++r)
			for (int q = 0; q < 4; ++q) {
				// Reads the left pixel of each pair; checkImage has made sure that the right one
				// is equal.
				const int v = p.at(cx * 8 + 2 * q, cy * 8 + r);
				int pen = -1;
				for (int i = 0; i < 3; ++i)
					if (out.colours[i] == v)
						pen = i;
				if (pen < 0) {
					if (own >= 0 && own != v) {
						error = "the cell at (" + std::to_string(cx * 8) + ", " + std::to_string(cy * 8) +
						        ") uses more than one colour besides the room's three";
						return false;
					}
					if (v > 7) {
						error = "the cell at (" + std::to_string(cx * 8) + ", " + std::to_string(cy * 8) +
						        ") takes colour " + std::to_string(v) + " of its own: a cell's colour is below 8";
						return false;
					}
					own = v;
					pen = 3;
				}
				// Two bits a pen, leftmost highest: pens 0, 1, 2, 3 make 0x1B.
				c[r] |= (uint8_t)(pen << (6 - 2 * q));
			}
		if (img.mask)
			for (int r = 0; r < 8; ++r)
				for (int i = 0; i < 8; ++i)
					if (maskSet(*img.mask, cx * 8 + i, cy * 8 + r))
						mc[r] &= (uint8_t) ~(0x80 >> i); // stored inverted
		// A cell with no mask pixels set has eight 0xFF bytes and so finds mask character 0.
		const int ki = chars.add(c), mi = masks.add(mc);
		if (ki > 255 || mi > 255) {
			error = ki > 255 ? "the pictures need more than 256 characters" : "the masks need more than 256 characters";
			return false;
		}
		k = (uint8_t)ki;
		m = (uint8_t)mi;
		// Without a colour of its own the cell has no pen 3, so the 0 stored here shows nowhere.
		colour = (uint8_t)(own < 0 ? 0 : own);
		return true;
	};

	Bytes pic((size_t)wide * high), col((size_t)wide * high), msk((size_t)wide * high);
	for (int cx = 0; cx < wide; ++cx)
		for (int cy = 0; cy < high; ++cy) {
			const size_t at = (size_t)cx * high + cy; // column by column
			if (!cell(room, cx, cy, pic[at], col[at], msk[at]))
				return false;
		}
	// Objects come after the room, so the room's cells take the lowest character numbers.
	for (const CellImage &o : objects) {
		const int w = o.picture->width / 8, h = o.picture->height / 8;
		if (w * h * 3 > 2048) {
			error = "a version-1 object holds at most 2048 bytes of planes";
			return false;
		}
		// Character, colour and mask planes, each row by row.
		Bytes planes((size_t)w * h * 3);
		for (int cy = 0; cy < h; ++cy)
			for (int cx = 0; cx < w; ++cx) {
				const size_t at = (size_t)cy * w + cx;
				// The vector has its full size already, so the three references into it stay valid
				// while the cell is written.
				if (!cell(o, cx, cy, planes[at], planes[at + (size_t)w * h], planes[at + 2 * (size_t)w * h]))
					return false;
			}
		out.objects.push_back(packCells(planes));
	}
	Bytes charset = chars.bytes;
	// 256 characters of 8 bytes are 2048, so this pads with zeros and never cuts a character off.
	charset.resize(2048, 0);
	out.chars = packCells(charset);
	out.picMap = packCells(pic);
	out.colourMap = packCells(col);
	out.maskMap = packCells(msk);
	out.maskChars = packCells(masks.bytes);
	// Counts the bytes before packing: with character 0 alone it is 16.
	out.maskLength = (uint32_t)masks.bytes.size() + 8;
	return true;
}

} // namespace testgame
