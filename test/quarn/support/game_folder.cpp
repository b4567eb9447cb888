/*
 * Prepares what a test needs to run the program on a small game: description texts, the folders
 * for the game and the run, the environment, and the sound read back afterwards. The description
 * helpers only turn text into text; writeGameFolder then parses the result and saves the game.
 * Failures mostly come back as an empty string or vector, which callers must check.
 */
#include "game_folder.h"

#include "writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace QuarnTest {

std::string writeGameFolder(const std::string &description, const char *prefix, std::string *error,
                            const std::string &pictures) {
	// mkdtemp overwrites the six X's in place, so this string becomes the folder's real name.
	std::string dirTemplate = std::string("/tmp/") + prefix + "-XXXXXX";
	if (!mkdtemp(&dirTemplate[0])) {
		if (error)
			*error = "cannot make a folder for the game";
		return "";
	}
	testgame::Game game;
	testgame::Diag diag;
	testgame::Output out;
	// Each step needs the one before it, and the first failure stops the chain with its message in
	// diag.
	if (!testgame::parseDescription(description, game, diag, pictures) || !testgame::writeGame(game, out, diag) ||
	    !testgame::saveOutput(out, dirTemplate, diag)) {
		if (error)
			*error = diag.text();
		return "";
	}
	return dirTemplate;
}

std::string makeRunFolder(const char *prefix) {
	std::string root = std::string("/tmp/") + prefix + "-XXXXXX";
	if (!mkdtemp(&root[0]))
		return "";
	// These four are the folders runEnvironment points HOME and the XDG variables at, so the names
	// must stay the same in both.
	for (const char *dir : {"/home", "/config", "/data", "/cache"})
		if (mkdir((root + dir).c_str(), 0755) != 0)
			return "";
	return root;
}

std::vector<std::string> runEnvironment(const std::string &root, const std::string &audioDriver,
                                        const std::string &diskFile) {
	return {"HOME=" + root + "/home",          "XDG_CONFIG_HOME=" + root + "/config",
	        "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache",
	        "SDL_VIDEODRIVER=dummy",           "SDL_AUDIODRIVER=" + audioDriver,
	        "SDL_DISKAUDIOFILE=" + diskFile,   "PATH=/usr/bin:/bin"};
}

void removeFolders(std::initializer_list<std::string> folders) {
	// Empty names are skipped, so the result of a failed folder call can be passed in. The name
	// goes to the shell in single quotes and must not contain one.
	for (const std::string &dir : folders)
		if (!dir.empty() && system(("rm -rf '" + dir + "'").c_str()) != 0)
			fprintf(stderr, "cannot remove %s\n", dir.c_str());
}

std::string exampleDescription(const std::string &name) {
	std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + name);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// Swaps the example's counting loop for one that starts sound 9 and polls it. The loop is matched
// to the letter, so a change of spacing in the example file gives an empty result, as does an
// empty smf.
std::string songGameDescription(const std::string &smf) {
	std::string description = exampleDescription("v5_two_rooms.txt");
	const std::string boot = "    move V100, 5\n  again:\n    breakHere\n    isLess V100, 10, again\n";
	const size_t at = description.find(boot);
	if (at == std::string::npos || smf.empty())
		return std::string();
	description.replace(at, boot.size(),
	                    "    startSound 9\n  again:\n    breakHere\n    isSoundRunning V101, 9\n"
	                    "    isNotEqual V101, 1, again\n    systemOps 3\n");
	// The size counts the song alone, without the tag and size field, high byte first: 300 bytes
	// give 00 00 01 2C.
	const uint32_t size = (uint32_t)smf.size();
	const std::string be32 = {(char)(size >> 24), (char)(size >> 16), (char)(size >> 8), (char)size};
	return description + "sound 9 room=1 hex{" + hexPayload("MIDI" + be32 + smf) + " }\n";
}

std::string bootReachingTheRoom(const std::string &description, int *dropped) {
	static const char *const kActorSetUp[] = {"actorOps ", "putActorInRoom ", "putActor ", "actorFollowCamera "};
	std::istringstream in(description);
	std::string out, line;
	bool boot = false;
	while (std::getline(in, line)) {
		// The space after the number keeps "script 10" out. The script ends at a brace alone in
		// the first column, so indented braces do not end it.
		if (line.rfind("script 1 ", 0) == 0)
			boot = true;
		else if (boot && line == "}")
			boot = false;
		const size_t first = line.find_first_not_of(' ');
		bool drop = false;
		for (const char *op : kActorSetUp)
			drop = drop || (boot && first != std::string::npos && line.compare(first, strlen(op), op) == 0);
		// The count is added to what the caller passed in, so it must be set beforehand.
		if (drop)
			++*dropped;
		else
			out += line + "\n";
	}
	return out;
}

// The edits run in order, each on the result of the one before, and replace only the first match.
// One that finds nothing empties the whole result.
std::string editedDescription(std::string description, const std::vector<std::pair<std::string, std::string>> &edits) {
	for (const auto &e : edits) {
		const size_t at = description.find(e.first);
		if (at == std::string::npos)
			return "";
		description.replace(at, e.first.size(), e.second);
	}
	return description;
}

std::vector<int16_t> diskOutputLeft(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::vector<int16_t> left;
	// A frame is four bytes, of which the first two are the left sample, low byte first: 34 12
	// gives 0x1234 and FE FF gives -2. The unsigned casts stop a low byte of 0x80 or more from
	// spreading its sign over the high one. An incomplete last frame is dropped.
	for (size_t i = 0; i + 4 <= raw.size(); i += 4)
		left.push_back((int16_t)((uint8_t)raw[i] | (uint8_t)raw[i + 1] << 8));
	return left;
}

} // namespace QuarnTest
