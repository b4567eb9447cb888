#ifndef QUARN_TESTGAME_MAC_RESOURCES_H
#define QUARN_TESTGAME_MAC_RESOURCES_H

// The resource fork of a Macintosh executable and the resources the releases' interface reads
// from it: the layout of devtools/mac_fork.py (a 256-byte header, the data, then the map), and
// MENU, MBAR, STRS, DLOG, DITL, CNTL, PICT and cicn as the releases store them. Header only, so that the
// tests' own forks and the writer's executables are one code.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testgame {

struct MacResource {
	std::string type; // four characters
	int id;
	std::string bytes;
	std::string name = std::string(); // none when empty
};

inline void putBE(std::string &s, uint32_t v, int bytes) {
	for (int i = bytes - 1; i >= 0; i--)
		s += (char)((v >> (8 * i)) & 0xFF);
}

inline std::string resourceFork(const std::vector<MacResource> &resources) {
	std::vector<std::string> types;
	for (const MacResource &r : resources)
		if (std::find(types.begin(), types.end(), r.type) == types.end())
			types.push_back(r.type);
	std::string data, typeList, refLists, names;
	putBE(typeList, (uint32_t)(types.size() - 1) & 0xFFFF, 2);
	const uint32_t refBase = 2 + 8 * (uint32_t)types.size();
	for (const std::string &type : types) {
		std::vector<const MacResource *> ofType;
		for (const MacResource &r : resources)
			if (r.type == type)
				ofType.push_back(&r);
		typeList += type;
		putBE(typeList, (uint32_t)ofType.size() - 1, 2);
		putBE(typeList, refBase + (uint32_t)refLists.size(), 2);
		for (const MacResource *r : ofType) {
			putBE(refLists, (uint32_t)r->id & 0xFFFF, 2);
			if (r->name.empty()) {
				putBE(refLists, 0xFFFF, 2);
			} else {
				putBE(refLists, (uint32_t)names.size(), 2);
				names += (char)r->name.size();
				names += r->name;
			}
			putBE(refLists, (uint32_t)data.size(), 4);
			putBE(refLists, 0, 4);
			putBE(data, (uint32_t)r->bytes.size(), 4);
			data += r->bytes;
		}
	}
	const uint32_t namesOffset = 28 + (uint32_t)typeList.size() + (uint32_t)refLists.size();
	std::string map(22, '\0');
	putBE(map, 0, 2);
	putBE(map, 28, 2);
	putBE(map, namesOffset, 2);
	map += typeList + refLists + names;
	std::string fork;
	putBE(fork, 256, 4);
	putBE(fork, 256 + (uint32_t)data.size(), 4);
	putBE(fork, (uint32_t)data.size(), 4);
	putBE(fork, (uint32_t)map.size(), 4);
	fork += std::string(256 - 16, '\0');
	return fork + data + map;
}

// A MENU resource: its id, four skipped words, the enable flags (bit 0 the menu, bit n item
// n), the title and the items, each with its key equivalent.
inline std::string menuResource(uint16_t id, uint32_t flags, const std::string &title,
                                const std::vector<std::pair<std::string, char>> &items) {
	std::string r;
	putBE(r, id, 2);
	r += std::string(8, '\0');
	putBE(r, flags, 4);
	r += (char)title.size() + title;
	for (const auto &item : items) {
		r += (char)item.first.size() + item.first;
		r += '\0';
		r += item.second;
		r += std::string(2, '\0');
	}
	r += '\0';
	return r;
}

inline std::string menuBarResource(const std::vector<uint16_t> &ids) {
	std::string r;
	putBE(r, (uint32_t)ids.size(), 2);
	for (uint16_t id : ids)
		putBE(r, id, 2);
	return r;
}

// An STRS resource laid out as a parsing table reads it, padded with NUL bytes to the exact
// size the table is chosen by. Rows: string id (-1 dropped), method (0 C string, 1 Pascal
// string), count. A string id's text is its entry in texts, or "S<id>".
struct StrsRow {
	int id, method, count;
};
inline std::string strsResource(const std::vector<StrsRow> &rows, size_t size,
                                const std::map<int, std::string> &texts) {
	std::string r;
	for (const StrsRow &row : rows) {
		for (int n = 0; n < row.count; n++) {
			std::string text = row.id < 0 ? "x" : "S" + std::to_string(row.id);
			if (row.id >= 0 && texts.count(row.id))
				text = texts.at(row.id);
			if (row.method == 0)
				r += text + '\0';
			else
				r += (char)text.size() + text;
		}
	}
	if (r.size() < size)
		r += std::string(size - r.size(), '\0');
	return r;
}

// A DLOG resource: its rectangle (the rest of a template is not read).
inline std::string dlogResource(int top, int left, int bottom, int right) {
	std::string r;
	for (int v : {top, left, bottom, right})
		putBE(r, (uint32_t)v & 0xFFFF, 2);
	return r + std::string(12, '\0');
}

// One item of a DITL: its rectangle, the type byte (bit 7 disabled) and its data.
struct DitlItem {
	int top, left, bottom, right;
	int type;
	std::string data;
};
inline std::string ditlResource(const std::vector<DitlItem> &items) {
	std::string r;
	putBE(r, (uint32_t)(items.size() - 1) & 0xFFFF, 2);
	for (const DitlItem &item : items) {
		putBE(r, 0, 4);
		for (int v : {item.top, item.left, item.bottom, item.right})
			putBE(r, (uint32_t)v & 0xFFFF, 2);
		r += (char)item.type;
		r += (char)item.data.size();
		r += item.data;
		if (item.data.size() & 1)
			r += '\0';
	}
	return r;
}

// A resource id as an item's data.
inline std::string idData(uint16_t id) {
	std::string r;
	putBE(r, id, 2);
	return r;
}

// A CNTL resource of a pop-up: the title width, the MENU id and the procedure id.
inline std::string cntlResource(int titleWidth, int menuId, int procId, const std::string &title) {
	std::string r(8, '\0');
	putBE(r, 0, 2); // value
	r += '\1';      // visible
	r += '\0';      // fill
	putBE(r, (uint32_t)titleWidth & 0xFFFF, 2);
	putBE(r, (uint32_t)menuId & 0xFFFF, 2);
	putBE(r, (uint32_t)procId & 0xFFFF, 2);
	putBE(r, 0, 4);
	return r + (char)title.size() + title;
}

// A version-2 PICT of one 8-bit pixel map (PackBitsRect) with its colour table: palette holds
// three bytes an entry, pixels one byte a pixel row by row. Rows are PackBits literal runs.
inline std::string pictResource(int width, int height, const std::vector<uint8_t> &pixels,
                                const std::vector<uint8_t> &palette) {
	auto rect = [](std::string &s, int top, int left, int bottom, int right) {
		for (int v : {top, left, bottom, right})
			putBE(s, (uint32_t)v & 0xFFFF, 2);
	};
	std::string r;
	rect(r, 0, 0, height, width);
	putBE(r, 0x0011, 2);
	putBE(r, 0x02FF, 2);
	putBE(r, 0x0C00, 2); // the extended header: version -2, resolutions, the source rectangle
	putBE(r, 0xFFFE0000, 4);
	putBE(r, 0x00480000, 4);
	putBE(r, 0x00480000, 4);
	rect(r, 0, 0, height, width);
	putBE(r, 0, 4);
	putBE(r, 0x0098, 2);
	const int rowBytes = (width + 1) & ~1;
	putBE(r, 0x8000 | (uint32_t)rowBytes, 2);
	rect(r, 0, 0, height, width);
	putBE(r, 0, 2); // version
	putBE(r, 0, 2); // pack type: PackBits
	putBE(r, 0, 4);
	putBE(r, 0x00480000, 4);
	putBE(r, 0x00480000, 4);
	putBE(r, 0, 2); // indexed
	putBE(r, 8, 2);
	putBE(r, 1, 2);
	putBE(r, 8, 2);
	putBE(r, 0, 4);
	putBE(r, 0, 4);
	putBE(r, 0, 4);
	const size_t colours = std::max<size_t>(1, palette.size() / 3);
	putBE(r, 0, 4);
	putBE(r, 0, 2);
	putBE(r, (uint32_t)colours - 1, 2);
	for (size_t i = 0; i < colours; i++) {
		putBE(r, (uint32_t)i, 2);
		for (size_t c = 0; c < 3; c++) {
			const uint32_t v = 3 * i + c < palette.size() ? palette[3 * i + c] : 0;
			putBE(r, v << 8 | v, 2);
		}
	}
	rect(r, 0, 0, height, width);
	rect(r, 0, 0, height, width);
	putBE(r, 0, 2); // source copy
	for (int y = 0; y < height; y++) {
		std::string row;
		for (int x = 0; x < rowBytes; x++)
			row += (char)(x < width && (size_t)(y * width + x) < pixels.size() ? pixels[(size_t)(y * width + x)] : 0);
		if (rowBytes < 8) {
			r += row;
			continue;
		}
		std::string packed;
		for (size_t at = 0; at < row.size(); at += 128) {
			const size_t n = std::min<size_t>(128, row.size() - at);
			packed += (char)(n - 1);
			packed += row.substr(at, n);
		}
		putBE(r, (uint32_t)packed.size(), rowBytes > 250 ? 2 : 1);
		r += packed;
	}
	if (r.size() & 1)
		r += '\0';
	putBE(r, 0x00FF, 2);
	std::string size;
	putBE(size, (uint32_t)(r.size() + 2) & 0xFFFF, 2);
	return size + r;
}

// A colour icon of one bit a pixel, all of it opaque and black: the sliders' handle.
inline std::string cicnResource(int width, int height) {
	std::string r;
	auto be = [&](uint32_t v, int bytes) { putBE(r, v, bytes); };
	const int stride = ((width + 7) / 8 + 1) & ~1;
	be(0, 4);
	be(0x8000 | (uint32_t)stride, 2);
	for (int v : {0, 0, height, width})
		be((uint32_t)v, 2);
	be(0, 2);
	be(0, 2);
	be(0, 4);
	be(0x480000, 4);
	be(0x480000, 4);
	be(0, 2);
	be(1, 2);
	be(1, 2);
	be(1, 2);
	be(0, 4);
	be(0, 4);
	be(0, 4);
	for (int i = 0; i < 2; i++) { // the mask's and the 1-bit icon's heads
		be(0, 4);
		be((uint32_t)stride, 2);
		for (int v : {0, 0, height, width})
			be((uint32_t)v, 2);
	}
	be(0, 4);
	const std::string ones((size_t)(stride * height), (char)0xFF);
	r += ones + ones;
	be(0, 4);
	be(0, 2);
	be(1, 2);
	for (int i = 0; i < 2; i++) {
		be((uint32_t)i, 2);
		for (int c = 0; c < 3; c++)
			be(i ? 0 : 0xFFFF, 2);
	}
	return r + ones;
}

} // namespace testgame

#endif
