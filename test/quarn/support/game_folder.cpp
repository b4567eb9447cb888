#include "game_folder.h"

#include "writer.h"

#include <cstdlib>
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

} // namespace QuarnTest
