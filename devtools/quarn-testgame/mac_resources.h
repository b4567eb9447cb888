#ifndef QUARN_TESTGAME_MAC_RESOURCES_H
#define QUARN_TESTGAME_MAC_RESOURCES_H

// The resource fork of a Macintosh executable and the resources the releases' interface reads
// from it: the layout of devtools/mac_fork.py (a 256-byte header, the data, then the map), and
// MENU, MBAR, STRS, DLOG, DITL and CNTL as the releases store them. Header only, so that the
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

} // namespace testgame

#endif
