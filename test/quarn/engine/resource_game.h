#ifndef TEST_QUARN_ENGINE_RESOURCE_GAME_H
#define TEST_QUARN_ENGINE_RESOURCE_GAME_H

// A game written by the test-game writer into a folder of its own, on the search path while
// the object lives, with the writer's own account of every block and resource.

#include "common/searchman.h"
#include "harness.h"
#include "writer.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace QuarnTest {

class WrittenGame {
public:
	// Writes the description; ok() tells whether the writer accepted it. The picture files it
	// names are read from folder (the example games' by default).
	explicit WrittenGame(const std::string &description, const std::string &folder = QUARN_TESTGAME_GAMES_DIR) {
		char dirTemplate[] = "/tmp/quarn-resources-XXXXXX";
		const char *made = mkdtemp(dirTemplate);
		_dir = made ? made : "";
		testgame::Game game;
		testgame::Diag diag;
		_ok = !_dir.empty() && testgame::parseDescription(description, game, diag, folder) &&
		      testgame::writeGame(game, out, diag) && testgame::saveOutput(out, _dir, diag);
		_error = diag.text();
		info = game.info;
	}
	~WrittenGame() {
		// A game never put on the search path leaves it alone: the path may not exist any more.
		if (_onSearchPath)
			SearchMan.remove("testgame");
		if (!_dir.empty())
			std::filesystem::remove_all(_dir);
	}

	bool ok() const { return _ok; }
	const std::string &error() const { return _error; }
	const std::string &dir() const { return _dir; }

	// The record of the game for the harness; from here on the game is on the search path
	// (which needs the harness's file system).
	Quarn::DetectorResult record() {
		SearchMan.remove("testgame");
		SearchMan.addDirectory("testgame", Common::Path(_dir.c_str()), 10);
		_onSearchPath = true;
		// A Macintosh container is named as the releases name it; the engine finds its members.
		const bool container = !info.container.empty();
		const Common::Platform platform = container ? Common::kPlatformMacintosh : Common::kPlatformDOS;
		Quarn::DetectorResult dr = Harness::record(info.version, info.heversion, platform, info.features,
		                                           container ? (byte)info.id : Harness::kTestGameIdByte);
		_pattern = container ? info.container : info.pattern;
		dr.fp.pattern = _pattern.c_str();
		dr.fp.genMethod = container ? Quarn::kGenUnchanged : (Quarn::FileNameMethod)testgame::methodValue(info.method);
		return dr;
	}

	// The block the writer placed at a path ("room:1/RMIM/IM00/SMAP"), or null.
	const testgame::BlockRecord *block(const std::string &path) const {
		for (const testgame::BlockRecord &b : out.blocks)
			if (b.path == path)
				return &b;
		return nullptr;
	}

	// The entry count the writer gave a block of the index, or -1.
	int64_t count(const std::string &path) const {
		const testgame::BlockRecord *b = block(path);
		return b ? b->count : -1;
	}
	const testgame::ResourceRecord *resource(const std::string &type, int number) const {
		for (const testgame::ResourceRecord &r : out.resources)
			if (r.type == type && r.number == number)
				return &r;
		return nullptr;
	}

	// The bytes of a resource as the writer placed them, XOR removed.
	std::vector<byte> writtenBytes(const testgame::ResourceRecord &r) const {
		for (const std::vector<testgame::OutFile> *files : {&out.files, &out.inner})
			for (const testgame::OutFile &f : *files)
				if (f.name == r.file)
					return std::vector<byte>(f.plain.begin() + r.pos, f.plain.begin() + r.pos + r.size);
		return {};
	}

	testgame::Output out;
	testgame::GameInfo info;

private:
	std::string _dir, _error, _pattern;
	bool _ok = false, _onSearchPath = false;
};

} // namespace QuarnTest

#endif
