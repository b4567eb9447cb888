// The description's pictures: picture lines, files and rows, and the image lines that draw with them.
#include "description_internal.h"

#include "assembler.h"
#include "disk_image.h"
#include "game.h"
#include "mac_application.h"
#include "mac_container.h"
#include "pak_container.h"
#include "strips.h"
#include "writer.h"
#include <cctype>
#include <fstream>
#include <sstream>

namespace testgame {
namespace description {

// The name is refused before it is joined to the folder, so nothing is opened for it. The output
// is written only after spend accepts the file's size.
bool Parser::readFile(const Token &t, const std::string &name, Bytes &out) {
	if (!safeRelativePath(name))
		return fail(t.line, "'" + name + "' is not a plain relative file name");
	if (_folder.empty())
		return fail(t.line, "this description is read without its folder, so it cannot name the file '" + name + "'");
	std::ifstream in(_folder + "/" + name, std::ios::binary);
	if (!in)
		return fail(t.line, "cannot read '" + name + "'");
	std::stringstream data;
	data << in.rdbuf();
	std::string text = data.str();
	if (!spend(t, text.size()))
		return false;
	out.assign(text.begin(), text.end());
	return true;
}

// One picture is charged to spend twice: readFile passes the size of the file, and the last line
// passes the size of the decoded pixels, which can be larger.
bool Parser::netpbmFile(const Token &t, const std::string &name, Picture &pic) {
	Bytes data;
	if (!readFile(t, name, data))
		return false;
	std::string error;
	if (!readNetpbm(data, pic, error))
		return fail(t.line, name + ": " + error);
	return spend(t, pic.pixels.size() + pic.rgb.size());
}

bool Parser::rowsPicture(const Token &t, const std::string &key, Picture &pic) {
	std::string error;
	if (t.kind != "rows")
		return fail(t.line, "a picture is rows{...} or file=NAME");
	if (!parseRows(t.body, key, pic, error))
		return fail(t.line, error);
	return spend(t, pic.pixels.size());
}

bool Parser::definePicture(const std::string &name, Picture &pic, int line) {
	if (_game.pictures.count(name))
		return fail(line, "picture '" + name + "' defined twice");
	pic.line = line;
	_game.pictures[name] = pic;
	return true;
}

// Sorts the words without judging them. A payload of whatever kind lands in rows, and rowsPicture
// checks the kind later. With named false, picture= falls into rest, where pictureLine reports it
// as unknown. The rows pointer points into the statement's tokens, so the result must not outlive
// the statement.
Parser::PictureWords Parser::pictureWords(const Statement &st, size_t from, bool named) {
	PictureWords w;
	for (size_t i = from; i < st.tokens.size(); ++i) {
		const Token &t = st.tokens[i];
		if (t.payload)
			w.rows = &t;
		else if (t.keyValue && t.text == "key")
			w.key = t.value;
		else if (t.keyValue && t.text == "file")
			w.file = t.value;
		else if (t.keyValue && t.text == "picture" && named)
			w.name = t.value;
		else
			w.rest.push_back(t);
	}
	return w;
}

// The three tests add up as 0 or 1 each, so rows{...} with file= gives 2 and an empty file= gives
// 0, and both are refused. A lone picture= does not get this far: pictureOnLine has already
// handled it, and pictureLine does not collect it. Without rows, the file name is therefore set.
bool Parser::loadPicture(const Statement &st, const PictureWords &w, Picture &pic) {
	if ((w.rows != nullptr) + !w.file.empty() + !w.name.empty() != 1)
		return fail(st.line, "give one picture: picture=NAME, file=NAME or rows{...}");
	return w.rows ? rowsPicture(*w.rows, w.key, pic) : netpbmFile(st.tokens[0], w.file, pic);
}

// A picture given on the line itself (rows{...} or file=), or by name with picture=.
bool Parser::pictureOnLine(const Statement &st, size_t from, std::string &name, std::vector<Token> &rest) {
	PictureWords w = pictureWords(st, from, true);
	rest = w.rest;
	// A name is only noted here with its line, so a picture may be used before the line that
	// defines it. A name together with rows or file= falls through to loadPicture, which refuses
	// the mix.
	if (!w.name.empty() && !w.rows && w.file.empty()) {
		name = w.name;
		_pictureUses.push_back({name, st.line});
		return true;
	}
	Picture pic;
	if (!loadPicture(st, w, pic))
		return false;
	// Pictures given on the line are stored like named ones, under generated names: " 1", then "
	// 2" and so on.
	name = " " + std::to_string(++_anonymous);
	return definePicture(name, pic, st.line);
}

bool Parser::pictureLine(const Statement &st) {
	const std::vector<Token> &tk = st.tokens;
	if (tk.size() < 3 || tk[1].keyValue || tk[1].payload)
		return fail(st.line, "picture takes a name and then file=NAME or rows{...}");
	PictureWords w = pictureWords(st, 2, false);
	if (!w.rest.empty())
		return fail(w.rest[0].line, "unknown picture word '" + w.rest[0].text + "'");
	Picture pic;
	return loadPicture(st, w, pic) && definePicture(tk[1].text, pic, st.line);
}

// Looks the noted names up in the pictures known at the time of the call, so it has to run after
// the last picture line is read.
bool Parser::checkPictures() {
	for (const auto &use : _pictureUses)
		if (!_game.pictures.count(use.first))
			return fail(use.second, "no picture '" + use.first + "'");
	return true;
}

// image / state: picture, codecs=..., zplanes=...
bool Parser::imageLine(const Statement &st, size_t from, ImageSpec &spec) {
	if (spec.present)
		return fail(st.line, "the image is given twice");
	spec.present = true;
	spec.line = st.line;
	std::vector<Token> rest;
	if (!pictureOnLine(st, from, spec.picture, rest))
		return false;
	for (const Token &t : rest) {
		if (t.keyValue && t.text == "codecs") {
			if (!numberList(t, t.value, 0, 255, spec.codecs))
				return false;
		} else if (t.keyValue && t.text == "zplanes") {
			// Splits at commas: "a,b" gives a and b. The <= lets a trailing comma add a last,
			// empty name, and that name is noted as a use like the others.
			size_t start = 0;
			while (start <= t.value.size()) {
				size_t comma = t.value.find(',', start);
				spec.zplanes.push_back(
				    t.value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
				_pictureUses.push_back({spec.zplanes.back(), st.line});
				if (comma == std::string::npos)
					break;
				start = comma + 1;
			}
			if (spec.zplanes.size() > 4)
				return fail(t.line, "an image has at most 4 z-planes (ZP01 to ZP04)");
		} else {
			return fail(t.line, "unknown image word '" + t.text + "'");
		}
	}
	return true;
}

} // namespace description
} // namespace testgame
