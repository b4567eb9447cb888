/*
 * Turns the finished plain bytes into the output files and describes the result in a JSON
 * manifest. finish() first adds the remaining files, then XORs and hashes, then packs Steam copies
 * and containers, and builds the manifest last, so that it reports names, sizes and sums as they
 * ended up. The order matters: packing needs the XORed data, and a container's sum replaces that
 * of the index inside it. json(), pairs() and roomFacts() return text fragments that finish()
 * joins into _out.manifest.
 */
#include "writer_internal.h"

#include "mac_application.h"
#include "mac_container.h"
#include "pak_container.h"
#include "steam.h"

namespace testgame {

// Returns the string with its quotes. A quote or backslash gets a backslash in front, and other
// bytes from 0x20 up pass unchanged, including those above 0x7F.
std::string Writer::json(const std::string &s) {
	std::string out = "\"";
	for (char c : s) {
		if (c == '"' || c == '\\')
			out += '\\';
		if ((unsigned char)c < 0x20) {
			char buf[8];
			snprintf(buf, sizeof(buf), "\\u%04x", (unsigned)(unsigned char)c);
			out += buf;
			continue;
		}
		out += c;
	}
	return out + "\"";
}

// JSON keys must be strings, so the numbers are quoted: the pairs (3, 20) and (5, 48) give {"3":
// 20, "5": 48}. An empty list gives {}.
std::string Writer::pairs(const std::vector<std::pair<int, uint32_t>> &list) {
	std::string out = "{";
	for (size_t i = 0; i < list.size(); ++i)
		out += (i ? ", \"" : "\"") + std::to_string(list[i].first) + "\": " + std::to_string(list[i].second);
	return out + "}";
}

// Returns members without braces around them, because the caller places them inside a room object
// it has already opened. The objects come from a map and so appear by rising id.
std::string Writer::roomFacts(const RoomFacts &f) {
	std::string out = "\"entry\": " + std::to_string(f.entry) + ", \"exit\": " + std::to_string(f.exit) +
	                  ", \"localScripts\": " + pairs(f.locals) + ", \"objectBlocks\": [";
	bool first = true;
	for (const auto &o : f.objects) {
		out += std::string(first ? "" : ", ") + "{\"id\": " + std::to_string(o.first) +
		       ", \"code\": " + std::to_string(o.second.code) + ", \"image\": " + std::to_string(o.second.image) +
		       ", \"verbs\": " + pairs(o.second.verbs) + "}";
		first = false;
	}
	return out + "]";
}

void Writer::finish() {
	// These files and the extra ones have to join the list before the XOR loop, which is what
	// fills data from plain.
	for (const auto &bank : amigaBankFiles(_g.amigaPrograms)) {
		OutFile f;
		f.name = bank.first;
		f.plain = bank.second;
		_out.files.push_back(f);
	}
	for (const ExtraFile &e : _g.files) {
		OutFile f;
		f.name = e.name;
		f.plain = e.data;
		_out.files.push_back(f);
	}
	for (OutFile &f : _out.files) {
		bool skip = false;
		// A noxor directive with an empty selector applies to every file, otherwise only to the
		// file of that name.
		for (const Damage &d : _g.damages)
			if (d.kind == kDamageNoXor && (d.selector.empty() || d.selector == f.name))
				skip = true;
		// Remembered for the manifest, which gives a key of 0 for a file left as it is. plain
		// itself stays without XOR.
		f.xorApplied = f.xorKey != 0 && !skip;
		f.data = f.plain;
		if (f.xorApplied)
			for (uint8_t &c : f.data)
				c ^= f.xorKey;
		// The index of a disk image is the one its reader extracts, summed when packed.
		if (f.name == _out.indexFile && _info.platform == "nes")
			_out.romMd5 = md5Hex(f.data);
		else if (f.name == _out.indexFile && _info.version != 0)
			_out.indexMd5 =
			    md5Hex(std::vector<uint8_t>(f.data.begin(), f.data.begin() + std::min<size_t>(f.data.size(), 1048576)));
	}
	// Has to follow the loop: it packs the XORed bytes, and the loop finds the index by its name
	// in _out.files.
	if (isSteamMethod(_info.method))
		packSteamCopy();
	if (macHasInstrumentsFile(_info)) {
		// The About screen and the instruments are data files of their own, in the container if any.
		OutFile about;
		// The XOR loop has already run, so plain and data are both set by hand here and below.
		// Both files join before the packing that follows, so that a container can take them in.
		about.name = "ABOUT";
		about.plain = about.data = _info.macAbout.empty() ? macAboutScreen() : _info.macAbout;
		_out.files.push_back(about);
		OutFile instruments;
		instruments.name = "Instruments";
		instruments.plain = instruments.data = macInstrumentsFile();
		_out.files.push_back(instruments);
	}
	if (!_info.container.empty()) {
		if (_info.features & kFeaturePakContainer)
			packPakContainer(_info, _out);
		else
			packMacContainer(_info, _out);
		// The container is expected at the front of the list after packing. Its sum, again over at
		// most 1048576 bytes, replaces the one taken from the index.
		const Bytes &c = _out.files.front().data;
		_out.indexMd5 = md5Hex(Bytes(c.begin(), c.begin() + std::min<size_t>(c.size(), 1048576)));
	}
	if (_info.features & kFeatureMacExecutable) {
		std::string error;
		addMacExecutable(_info, _out, error); // the description's gid was checked
	}
	// Indexed by the value of Layout, so the names must keep the order of that enum.
	static const char *const layouts[] = {"big", "small", "oldbundle"};
	std::string m = "{\n";
	m += "  \"game\": {\"gameid\": " + json(_info.gameid) + ", \"id\": " + std::to_string(_info.id) +
	     ", \"version\": " + std::to_string(_info.version) + ", \"heversion\": " + std::to_string(_info.heversion) +
	     ", \"platform\": " + json(_info.platform) + ", \"language\": " + json(_info.language) +
	     ", \"features\": " + std::to_string(_info.features) + ", \"pattern\": " + json(_info.pattern) +
	     (_info.container.empty() ? std::string() : ", \"container\": " + json(_info.container)) +

	     ", \"method\": " + json(_info.method) + ", \"genMethod\": " + std::to_string(methodValue(_info.method)) +
	     "},\n";
	m += "  \"layout\": \"" + std::string(layouts[_out.layout]) + "\",\n";
	m += "  \"index\": {\"file\": " + json(_out.indexFile) + ", \"md5\": \"" + _out.indexMd5 + "\"},\n";
	if (isSteamMethod(_info.method)) {
		// The index's place in the executable, and the XOR of its bytes there.
		const SteamExecutable &s = *steamExecutable(_info);
		// Relies on packSteamCopy() leaving the index as the last of the inner files.
		const OutFile &index = _out.inner.back();
		m += "  \"steam\": {\"executable\": " + json(s.executable) + ", \"start\": " + std::to_string(s.start) +
		     ", \"length\": " + std::to_string(s.length) +
		     ", \"xor\": " + std::to_string(index.xorApplied ? index.xorKey : 0) + "},\n";
	}
	// Written only when a ROM sum exists. A resource is the array [kind, number, offset, length];
	// a room file is its number followed by a list of number pairs, such as [3, [[1, 20], [2,
	// 64]]].
	if (!_out.romMd5.empty()) {
		m += "  \"rom\": {\"md5\": \"" + _out.romMd5 + "\", \"resources\": [";
		for (size_t i = 0; i < _out.romResources.size(); ++i) {
			const RomResource &r = _out.romResources[i];
			m += std::string(i ? ", " : "") + "[" + std::to_string(r.kind) + ", " + std::to_string(r.number) + ", " +
			     std::to_string(r.offset) + ", " + std::to_string(r.length) + "]";
		}
		m += "],\n    \"roomFiles\": [";
		for (size_t i = 0; i < _out.romRoomFiles.size(); ++i) {
			const RomRoomFile &f = _out.romRoomFiles[i];
			m += std::string(i ? ", " : "") + "[" + std::to_string(f.number) + ", [";
			for (size_t k = 0; k < f.resources.size(); ++k)
				m += std::string(k ? ", " : "") + "[" + std::to_string(f.resources[k].first) + ", " +
				     std::to_string(f.resources[k].second) + "]";
			m += "]]";
		}
		m += "]},\n";
	}
	m += "  \"counts\": {\"rooms\": " + std::to_string(_numRooms) +
	     ", \"scripts\": " + std::to_string(_num[kResScript]) + ", \"sounds\": " + std::to_string(_num[kResSound]) +
	     ", \"costumes\": " + std::to_string(_num[kResCostume]) +
	     ", \"charsets\": " + std::to_string(_num[kResCharset]) + ", \"objects\": " + std::to_string(_numObjects) +
	     "},\n";
	m += "  \"files\": [\n";
	for (size_t i = 0; i < _out.files.size(); ++i) {
		const OutFile &f = _out.files[i];
		// The size is that of data, the bytes as packed or XORed. JSON allows no comma after the
		// last element, hence the test on i + 1 here and in the lists below.
		m += "    {\"name\": " + json(f.name) + ", \"size\": " + std::to_string(f.data.size()) +
		     ", \"xor\": " + std::to_string(f.xorApplied ? f.xorKey : 0) + "}" +
		     (i + 1 < _out.files.size() ? ",\n" : "\n");
	}
	m += "  ],\n  \"rooms\": [\n";
	for (size_t i = 0; i < _g.rooms.size(); ++i) {
		const Room &r = _g.rooms[i];
		// The [] lookups add an empty entry for a room the maps do not hold, so such a room is
		// listed with an empty file name and zero offsets instead of stopping the manifest.
		m += "    {\"room\": " + std::to_string(r.number) + ", \"disk\": " + std::to_string(r.disk) +
		     ", \"file\": " + json(_roomFile[r.number]) + ", \"listed\": " + std::to_string(_roomPos[r.number]) +
		     ", \"objects\": " + std::to_string(r.objects.size()) + ", \"locals\": " + std::to_string(r.locals.size()) +
		     ", \"name\": " + json(r.name) + ",\n     " + roomFacts(_facts[r.number]) + "}" +
		     (i + 1 < _g.rooms.size() ? ",\n" : "\n");
	}
	m += "  ],\n  \"resources\": [\n";
	for (size_t i = 0; i < _out.resources.size(); ++i) {
		const ResourceRecord &r = _out.resources[i];
		// file() searches only _out.files, so the result can be null, for instance once a file has
		// moved into a package; the xor is then given as 0.
		const OutFile *f = file(r.file);
		m += "    {\"type\": " + json(r.type) + ", \"number\": " + std::to_string(r.number) +
		     ", \"file\": " + json(r.file) + ", \"pos\": " + std::to_string(r.pos) +
		     ", \"size\": " + std::to_string(r.size) + ", \"tag\": " + json(r.tag) +
		     ", \"room\": " + std::to_string(r.room) + ", \"offset\": " + std::to_string(r.offset) +
		     ", \"xor\": " + std::to_string(f && f->xorApplied ? f->xorKey : 0) + "}" +
		     (i + 1 < _out.resources.size() ? ",\n" : "\n");
	}
	m += "  ],\n  \"blocks\": [\n";
	for (size_t i = 0; i < _out.blocks.size(); ++i) {
		const BlockRecord &b = _out.blocks[i];
		// A negative count means that none was recorded, as with the default of Emitter::end(),
		// and the member is left out. Emitter records a block when it closes, so nested blocks
		// come before their parent.
		m += "    {\"path\": " + json(b.path) + ", \"file\": " + json(b.file) + ", \"tag\": " + json(b.tag) +
		     ", \"pos\": " + std::to_string(b.pos) + ", \"size\": " + std::to_string(b.size) +
		     (b.count >= 0 ? ", \"count\": " + std::to_string(b.count) : std::string()) + "}" +
		     (i + 1 < _out.blocks.size() ? ",\n" : "\n");
	}
	m += "  ],\n  \"damage\": [\n";
	// In the order of DamageKind.
	static const char *const kinds[] = {"setsize",     "zerolength", "truncate",    "insert",     "droproom",
	                                    "swaptag",     "noxor",      "allow",       "signature",  "track",
	                                    "sector",      "byte",       "stripoffset", "truncstrip", "codec",
	                                    "zplanetable", "celoffset",  "boxcount"};
	// Catches a missing or surplus name, but not two names in the wrong order. It also needs
	// boxcount to stay the last kind.
	static_assert(sizeof(kinds) / sizeof(kinds[0]) == kDamageBoxCount + 1, "a name for every damage kind");
	for (size_t i = 0; i < _g.damages.size(); ++i) {
		const Damage &d = _g.damages[i];
		// Lists every directive of the description, also those that changed no bytes in damage().
		// For inserted data only the length is given.
		m += "    {\"kind\": \"" + std::string(kinds[d.kind]) + "\", \"selector\": " + json(d.selector) +
		     ", \"value\": " + std::to_string(d.value) + ", \"disk\": " + std::to_string(d.disk) +
		     ", \"tag\": " + json(d.tag) + ", \"bytes\": " + std::to_string(d.data.size()) + "}" +
		     (i + 1 < _g.damages.size() ? ",\n" : "\n");
	}
	m += "  ]\n}\n";
	_out.manifest = m;
}

} // namespace testgame
