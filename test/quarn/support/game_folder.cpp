#include "game_folder.h"

#include "writer.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace QuarnTest {

std::string writeGameFolder(const std::string &description, const char *prefix, std::string *error,
                            const std::string &pictures) {
	std::string dirTemplate = std::string("/tmp/") + prefix + "-XXXXXX";
	if (!mkdtemp(&dirTemplate[0])) {
		if (error)
			*error = "cannot make a folder for the game";
		return "";
	}
	testgame::Game game;
	testgame::Diag diag;
	testgame::Output out;
	if (!testgame::parseDescription(description, game, diag, pictures) || !testgame::writeGame(game, out, diag) ||
	    !testgame::saveOutput(out, dirTemplate, diag)) {
		if (error)
			*error = diag.text();
		return "";
	}
	return dirTemplate;
}

std::string exampleDescription(const std::string &name) {
	std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + name);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

std::string bootReachingTheRoom(const std::string &description, int *dropped) {
	static const char *const kActorSetUp[] = {"actorOps ", "putActorInRoom ", "putActor ", "actorFollowCamera "};
	std::istringstream in(description);
	std::string out, line;
	bool boot = false;
	while (std::getline(in, line)) {
		if (line.rfind("script 1 ", 0) == 0)
			boot = true;
		else if (boot && line == "}")
			boot = false;
		const size_t first = line.find_first_not_of(' ');
		bool drop = false;
		for (const char *op : kActorSetUp)
			drop = drop || (boot && first != std::string::npos && line.compare(first, strlen(op), op) == 0);
		if (drop)
			++*dropped;
		else
			out += line + "\n";
	}
	return out;
}

} // namespace QuarnTest
