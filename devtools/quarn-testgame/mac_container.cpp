/*
 * Names the container and member files of three Macintosh games by id, and joins an output's data
 * files into one container. packMacContainer passes macContainer to packContainer, which collects
 * the files as members, puts the packed result in their place and keeps the originals in
 * out.inner.
 */
#include "mac_container.h"

#include <algorithm>
#include <cstring>

namespace testgame {

bool macContainerNames(const GameInfo &info, std::string &memberPattern, std::string &containerName) {
	const bool demo = info.features & 0x1;
	switch (info.id) {
		case 6:
			memberPattern = "atlantis.%03d";
			containerName = "Fate of Atlantis Data";
			return true;
		case 14:
			memberPattern = demo ? "samdemo.%03d" : "samnmax.%03d";
			containerName = demo ? "Sam & Max Demo Data" : "Sam & Max Data";
			return true;
		case 15:
			memberPattern = demo ? "dottdemo.%03d" : "tentacle.%03d";
			containerName = demo ? "Day of the Tentacle Demo Data" : "Day of the Tentacle Data";
			return true;
		default:
			return false;
	}
}

Bytes macContainer(const std::vector<std::pair<std::string, Bytes>> &members) {
	// Holds the directory's offset and length, known only after the members are in. Members of 10
	// and 20 bytes start at 8 and 18, so the directory starts at 38 and is 80 bytes long.
	Bytes out(8, 0);
	std::vector<std::pair<uint32_t, uint32_t>> places;
	for (const auto &m : members) {
		places.push_back({(uint32_t)out.size(), (uint32_t)m.second.size()});
		append(out, m.second);
	}
	const uint32_t dir = (uint32_t)out.size();
	for (size_t i = 0; i < members.size(); ++i) {
		Bytes entry(40, 0);
		setBe32(entry, 0, places[i].first);
		setBe32(entry, 4, places[i].second);
		// A name of 32 bytes or more fills the field and leaves no terminating NUL.
		memcpy(entry.data() + 8, members[i].first.data(), std::min<size_t>(members[i].first.size(), 32));
		append(out, entry);
	}
	setBe32(out, 0, dir);
	setBe32(out, 4, (uint32_t)(members.size() * 40));
	return out;
}

void packContainer(const GameInfo &info, Output &out, ContainerPacker pack, const std::string &prefix) {
	std::vector<std::pair<std::string, Bytes>> members;
	for (const OutFile &f : out.files)
		members.push_back({prefix + f.name, f.data});
	OutFile container;
	container.name = info.container;
	container.plain = container.data = pack(members);
	// Must come before the next line, which overwrites out.files.
	out.inner = out.files;
	out.files = {container};
}

void packMacContainer(const GameInfo &info, Output &out) {
	packContainer(info, out, macContainer);
}

} // namespace testgame
