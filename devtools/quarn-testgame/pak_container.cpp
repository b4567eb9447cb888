/*
 * Builds one archive from named members: a 32-byte header, a directory of 20-byte entries, the
 * zero-terminated names, then the contents. The game's id selects the member pattern and archive
 * name; for other ids the strings stay untouched and the result is false.
 */
#include "pak_container.h"

#include "mac_container.h"

namespace testgame {

bool pakContainerNames(const GameInfo &info, std::string &memberPattern, std::string &containerName) {
	switch (info.id) {
		case 11:
			memberPattern = "monkey1.%03d";
			containerName = "monkey1.pak";
			return true;
		case 12:
			memberPattern = "monkey2.%03d";
			containerName = "monkey2.pak";
			return true;
		case 15:
			memberPattern = "tentacle.%03d";
			containerName = "tenta.cle";
			return true;
		default:
			return false;
	}
}

Bytes pakContainer(const std::vector<std::pair<std::string, Bytes>> &members) {
	const uint32_t kHeader = 32, kEntry = 20;
	Bytes directory, names, data;
	for (const auto &m : members) {
		Bytes entry(kEntry, 0);
		// Offsets count from the start of the data block, so the size is read before this member
		// is appended.
		set32(entry, 0, (uint32_t)data.size());
		set32(entry, 8, (uint32_t)m.second.size());
		append(directory, entry);
		names.insert(names.end(), m.first.begin(), m.first.end());
		names.push_back(0);
		append(data, m.second);
	}
	Bytes out(kHeader, 0);
	out[0] = 'K';
	out[1] = 'A';
	out[2] = 'P';
	out[3] = 'L';
	// One member with a three-letter name gives offsets 32, 52 and 56.
	const uint32_t dirOffset = kHeader, namesOffset = dirOffset + (uint32_t)directory.size(),
	               dataOffset = namesOffset + (uint32_t)names.size();
	set32(out, 12, dirOffset);
	set32(out, 16, namesOffset);
	set32(out, 20, dataOffset);
	set32(out, 28, (uint32_t)directory.size());
	append(out, directory);
	append(out, names);
	append(out, data);
	return out;
}

void packPakContainer(const GameInfo &info, Output &out) {
	packContainer(info, out, pakContainer, "classic/en/");
}

} // namespace testgame
