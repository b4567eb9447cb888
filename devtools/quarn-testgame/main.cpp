// quarn-testgame DESCRIPTION OUTPUT-FOLDER: writes the test game a description gives, with its manifest.
#include "game.h"
#include "writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char **argv) {
	if (argc != 3) {
		fprintf(stderr, "usage: %s DESCRIPTION OUTPUT-FOLDER\n", argv[0]);
		return 2;
	}
	std::ifstream in(argv[1], std::ios::binary);
	if (!in) {
		fprintf(stderr, "%s: cannot read\n", argv[1]);
		return 1;
	}
	std::stringstream text;
	text << in.rdbuf();
	testgame::Game game;
	testgame::Diag diag;
	testgame::Output out;
	std::string path = argv[1];
	// "games/a.txt" gives the folder "games"; a bare "a.txt" gives the current one.
	size_t slash = path.rfind('/');
	std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
	// The order matters: each step uses what the one before filled in, and the first failure stops
	// the chain, so a game that does not parse or build never reaches saveOutput.
	if (!testgame::parseDescription(text.str(), game, diag, folder) || !testgame::writeGame(game, out, diag) ||
	    !testgame::saveOutput(out, argv[2], diag)) {
		fprintf(stderr, "%s: %s\n", argv[1], diag.text().c_str());
		return 1;
	}
	return 0;
}
