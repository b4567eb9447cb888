// The test-game writer's NES ROM table installed as the reader's one known ROM, and the record
// of the written ROM's game.
#ifndef TEST_QUARN_ENGINE_RESOURCE_INSTALLED_ROM_H
#define TEST_QUARN_ENGINE_RESOURCE_INSTALLED_ROM_H

#include "../resource_game.h"
#include "engines/quarn/resource/file.h"
#include "nes_rom.h"

#include <cstring>
#include <string>
#include <vector>

namespace QuarnTest {

// The writer's table as the reader's, installed as the one known ROM while the object lives.
class InstalledROM {
public:
	explicit InstalledROM(const testgame::Output &out, const std::string &md5 = "", bool withTables = true) {
		for (int k = 1; k < Quarn::kNESKinds; ++k)
			_kinds[k].assign(testgame::kRomKindCounts[k], Quarn::NESResource{0, 0});
		for (const testgame::RomResource &r : out.romResources)
			_kinds[r.kind][r.number] = Quarn::NESResource{r.offset, (uint16)r.length};
		for (const testgame::RomRoomFile &f : out.romRoomFiles) {
			_lists.emplace_back();
			for (const auto &r : f.resources)
				_lists.back().push_back({r.first, r.second});
			_lists.back().push_back({0, 0});
		}
		for (size_t i = 0; i < out.romRoomFiles.size(); ++i)
			_files.push_back({out.romRoomFiles[i].number, _lists[i].data()});
		_files.push_back({-1, nullptr});
		memset(&_tables, 0, sizeof(_tables));
		for (int k = 1; k < Quarn::kNESKinds; ++k)
			_tables.kinds[k] = {_kinds[k].data(), (uint)_kinds[k].size()};
		_tables.roomFiles = _files.data();
		_md5 = md5.empty() ? out.romMd5 : md5;
		_row = {_md5.c_str(), "Test", 1, withTables ? &_tables : nullptr};
		_previous = Quarn::QuarnNESFile::setKnownROMs(&_row, 1, &_previousCount);
	}
	~InstalledROM() { Quarn::QuarnNESFile::setKnownROMs(_previous, _previousCount); }

	void locate(int kind, int number, uint32 offset, uint16 length) { _kinds[kind][number] = {offset, length}; }

	// Lists one more resource at the end of a room file.
	void append(int file, int kind, int number) {
		std::vector<Quarn::NESRoomResource> &list = _lists[file - 1];
		list.back() = {kind, number};
		list.push_back({0, 0});
		_files[file - 1].resources = list.data();
	}

private:
	std::vector<Quarn::NESResource> _kinds[Quarn::kNESKinds];
	std::vector<std::vector<Quarn::NESRoomResource>> _lists;
	std::vector<Quarn::NESRoomFile> _files;
	Quarn::NESROMTables _tables;
	std::string _md5;
	Quarn::NESROM _row;
	const Quarn::NESROM *_previous;
	uint _previousCount = 0;
};

// The record of the written ROM's game, as detection gives it.
inline Quarn::DetectorResult nesRecord(WrittenGame &game) {
	Quarn::DetectorResult dr = game.record();
	dr.game.id = Quarn::GID_MANIAC;
	dr.game.version = 1;
	dr.game.platform = Common::kPlatformNES;
	dr.game.features = 0;
	dr.fp.genMethod = Quarn::kGenUnchanged;
	return dr;
}

} // namespace QuarnTest

#endif
