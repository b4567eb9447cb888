// A pass's source as the compiler gets it: the version line, the blanked parameter lines and
// the defines for the compatibility blocks.

#include "graphics/opengl/libretro_source.h"

#include <gtest/gtest.h>

#include <string>

using namespace OpenGL::LibRetro;

namespace {

// Feeds small shader sources to preparePassSource and checks what it hands back: version line,
// body, compatibility defines, parameters and error text. The tests go through prepare, which
// gathers these in one Prepared, so a check can pick a single piece in one expression. Nothing is
// compiled here and no GL context is needed.
struct Prepared {
	bool ok;
	PassSource source;
	ParameterValues parameters;
	std::string error;
};

Prepared prepare(const std::string &text, bool gles2 = false, uint limit = 256) {
	Prepared p;
	Common::String error;
	// Pointer and length are passed, not a C string, so a NUL inside the text reaches the function
	// under test.
	p.ok = preparePassSource(text.data(), text.size(), gles2, p.source, p.parameters, limit, error);
	p.error = error.c_str();
	return p;
}

TEST(LibRetroPassSource, TheVersionLineComesFirstAndIsRewrittenForES2) {
	// With gles2 set, 129 becomes 100 while 130 becomes 300 es. The comment ahead of the version
	// line is dropped and the body starts right after the digits, so "130 core" leaves " core" in
	// it. Without a version line the whole text is the body.
	const struct {
		const char *text;
		bool gles2;
		const char *version, *body;
	} cases[] = {
	    {"// a comment\n#version 130\nvoid main() {}\n", false, "#version 130\n", "\nvoid main() {}\n"},
	    {"// a comment\n#version 130\nvoid main() {}\n", true, "#version 300 es\n", "\nvoid main() {}\n"},
	    {"#version 120\nx", true, "#version 100\n", "\nx"},
	    {"#version 129\nx", true, "#version 100\n", "\nx"},
	    {"#version 130 core\nx", false, "#version 130\n", " core\nx"},
	    {"void main() {}\n", false, "", "void main() {}\n"},
	    {"void main() {}\n", true, "", "void main() {}\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const Prepared p = prepare(c.text, c.gles2);
		ASSERT_TRUE(p.ok) << p.error;
		EXPECT_EQ(c.version, std::string(p.source.versionLine.c_str()));
		EXPECT_EQ(c.body, std::string(p.source.body.c_str()));
	}
}

TEST(LibRetroPassSource, ParameterLinesAreReadAndBlanked) {
	const std::string text = "#pragma parameter SCAN \"Scanlines\" 0.5 0.0 1.0 0.05\n"
	                         "#pragma parameter SHORT \"Too few\" 0.5 0.0\n"
	                         "uniform float SCAN;\n"
	                         "#pragma parameter SCAN \"Again\" 0.75 0.0 1.0 0.05";
	const Prepared p = prepare(text);
	ASSERT_TRUE(p.ok);
	// SCAN appears twice but counts once, and the later 0.75 replaces 0.5. SHORT has two numbers
	// where SCAN has four: it is not added, yet its line is blanked too.
	EXPECT_EQ(1u, p.parameters.size());
	EXPECT_EQ(0.75f, p.parameters.getValOrDefault("SCAN"));
	const std::string body = p.source.body.c_str();
	EXPECT_EQ(text.size(), body.size());
	EXPECT_EQ(std::string::npos, body.find("#pragma"));
	EXPECT_NE(std::string::npos, body.find("\nuniform float SCAN;\n"));
	// The first line is 51 characters long and becomes 51 spaces; its newline stays, so later
	// lines keep their numbers.
	EXPECT_EQ(std::string(51, ' ') + "\n", body.substr(0, 52));
}

TEST(LibRetroPassSource, CompatibilityDefinesFollowWhatTheSourceDefines) {
	EXPECT_EQ("", std::string(prepare("x").source.compatDefines.c_str()));
	EXPECT_EQ("#define HAS_TEXTURE\n",
	          std::string(prepare("#define texture(a, b) texture2D(a, b)").source.compatDefines.c_str()));
	EXPECT_EQ("#define HAS_TEXTURE\n#define HAS_ROUND\n",
	          std::string(prepare("#define texture texture2D\n#define round(x) x").source.compatDefines.c_str()));
}

TEST(LibRetroPassSource, BadSourcesAreRefusedOrBounded) {
	EXPECT_FALSE(prepare("#version 99999999999999999999\n").ok);
	EXPECT_EQ("the version number has more than three digits", prepare("#version 1300\n").error);
	EXPECT_FALSE(prepare(std::string(kMaxPassSourceSize + 1, ' ')).ok);
	EXPECT_TRUE(prepare(std::string(kMaxPassSourceSize, ' ')).ok);
	// A name or description longer than its field is cut, never written past it.
	const Prepared longName =
	    prepare("#pragma parameter " + std::string(200, 'N') + " \"" + std::string(200, 'd') + "\" 1 0 2 1\n");
	EXPECT_TRUE(longName.ok);
	// The list of names stays within its limit; a known name may still change.
	const Prepared limited = prepare("#pragma parameter A \"a\" 1 0 2 1\n#pragma parameter B \"b\" 1 0 2 1\n"
	                                 "#pragma parameter A \"a\" 2 0 2 1\n",
	                                 false, 1);
	// With a limit of 1, A takes the only place, B is left out, and the third line still moves A
	// from 1 to 2.
	EXPECT_EQ(1u, limited.parameters.size());
	EXPECT_EQ(2.0f, limited.parameters.getValOrDefault("A"));
	// A NUL ends the source.
	static const char kWithNul[] = "abc\0#pragma parameter A \"a\" 1 0 2 1\n";
	// The explicit length keeps the NUL and the text behind it; a string built from the pointer
	// alone would end at abc.
	const Prepared nul = prepare(std::string(kWithNul, sizeof(kWithNul) - 1));
	EXPECT_EQ("abc", std::string(nul.source.body.c_str()));
	EXPECT_TRUE(nul.parameters.empty());
}

} // namespace
