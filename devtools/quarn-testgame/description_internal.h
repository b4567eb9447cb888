// The description reader, shared by its files: description.cpp (the statements, payloads and
// code), description_game.cpp (the game's own lines and resources), description_rooms.cpp,
// description_pictures.cpp, description_costumes.cpp (costume and charset blocks) and
// description_damage.cpp.
#ifndef QUARN_TESTGAME_DESCRIPTION_INTERNAL_H
#define QUARN_TESTGAME_DESCRIPTION_INTERNAL_H

#include "assembler.h"
#include "game.h"

#include <string>
#include <utility>
#include <vector>

namespace testgame {
namespace description {

struct Token {
	std::string text;  // word, or key for key=value
	std::string value; // value of key=value
	bool keyValue = false;
	bool payload = false; // kind{body}
	std::string kind, body;
	int line = 0;
};

struct Statement {
	int line = 0;
	std::vector<Token> tokens;
};

// The statements of a description, a line each (a payload may span lines).
bool tokenize(const std::string &text, std::vector<Statement> &out, Diag &diag);

class Parser {
public:
	Parser(Game &game, Diag &diag, const std::string &folder) : _game(game), _diag(diag), _folder(folder) {}

	bool run(const std::vector<Statement> &statements);

private:
	Game &_game;
	Diag &_diag;
	std::string _folder;
	Room *_room = nullptr;
	Object *_object = nullptr;
	int _block = -1; // the costume or charset resource whose lines follow
	int _anonymous = 0;
	std::vector<std::pair<std::string, int>> _pictureUses;

	// Test games are small: a cap keeps a runaway description from eating the machine.
	static const int64_t kMaxPayloadBytes = 1 << 24;
	size_t _payloadBytes = 0;

	bool spend(const Token &t, size_t n);
	bool fail(int line, const std::string &text) { return _diag.fail(line, text); }

	bool num(const Token &t, const std::string &text, int64_t lo, int64_t hi, int64_t &v);
	bool intArg(const Token &t, const std::string &text, int64_t lo, int64_t hi, int &out);
	bool payload(const Token &t, Payload &p);
	bool features(const Token &t, uint32_t &out);
	bool gameLine(const Statement &st);
	bool maxsLine(const Statement &st);
	bool roomLine(const Statement &st);
	bool objectLine(const Statement &st);
	bool resourceLine(const Statement &st, ResKind kind);
	bool numberList(const Token &t, const std::string &text, int64_t lo, int64_t hi, std::vector<int> &out);
	bool readFile(const Token &t, const std::string &name, Bytes &out);
	bool netpbmFile(const Token &t, const std::string &name, Picture &pic);
	bool rowsPicture(const Token &t, const std::string &key, Picture &pic);
	bool definePicture(const std::string &name, Picture &pic, int line);

	// The picture words of a line: key=, file=, rows{...} and (where a name may stand) picture=.
	struct PictureWords {
		std::string key, file, name;
		const Token *rows = nullptr;
		std::vector<Token> rest;
	};

	PictureWords pictureWords(const Statement &st, size_t from, bool named);
	bool loadPicture(const Statement &st, const PictureWords &w, Picture &pic);
	bool pictureOnLine(const Statement &st, size_t from, std::string &name, std::vector<Token> &rest);
	bool pictureLine(const Statement &st);
	bool checkPictures();
	bool imageLine(const Statement &st, size_t from, ImageSpec &spec);
	bool paletteFile(const Statement &st, Room &r);
	bool cycleLine(const Statement &st, Room &r);
	bool pointArg(const Token &t, BoxPoint &p);
	bool boxLine(const Statement &st, Room &r);
	bool openBlock(const Statement &st);
	bool numberWords(const std::vector<Token> &words, std::initializer_list<std::pair<const char *, int *>> fields,
	                 int64_t lo, int64_t hi, const char *what);
	bool celLine(const Statement &st, CostumeSpec &c);
	bool v0Line(const Statement &st, CostumeSpec &c);
	bool animLine(const Statement &st, CostumeSpec &c);
	bool akosLine(const Statement &st, AkosSpec &c);
	bool glyphLine(const Statement &st, CharsetSpec &c);
	bool blockStatement(const Statement &st);
	bool arrayLine(const Statement &st);
	bool fileLine(const Statement &st);
	bool macPictLine(const Statement &st);
	bool amigaInstrumentLine(const Statement &st);
	bool nesTitleLine(const Statement &st);
	bool damageLine(const Statement &st);
	bool pictureDamage(const Statement &st, const std::string &kind, Damage &d);
	bool roomStatement(const Statement &st);
	bool statement(const Statement &st);
	bool assemblePayload(Payload &p, AsmFamily family);
	bool assembleAll();
};

} // namespace description
} // namespace testgame

#endif
