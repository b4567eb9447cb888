// The description's game-wide lines: game, maxs, resources, arrays, files and the Macintosh and NES extras.
#include "description_internal.h"

#include "assembler.h"
#include "disk_image.h"
#include "game.h"
#include "mac_application.h"
#include "mac_container.h"
#include "pak_container.h"
#include "steam.h"
#include "strips.h"
#include "writer.h"
#include <cctype>
#include <fstream>
#include <sstream>

namespace testgame {
namespace description {

// Works in two steps. The loop stores the keys in whatever order they come; the checks and
// defaults after it depend on several keys at once and so have to wait for the whole line. Their
// order matters too: containers set the file pattern first, then empty names get defaults, and the
// Steam check comes last.
bool Parser::gameLine(const Statement &st) {
	if (_game.info.present)
		return fail(st.line, "a second 'game' line");
	GameInfo &g = _game.info;
	g.present = true;
	g.line = st.line;
	bool methodGiven = false;
	for (size_t i = 1; i < st.tokens.size(); ++i) {
		const Token &t = st.tokens[i];
		if (!t.keyValue)
			return fail(t.line, "expected key=value, got '" + t.text + "'");
		if (t.text == "id")
			g.gameid = t.value;
		else if (t.text == "gid") {
			if (!intArg(t, t.value, 0, 255, g.id))
				return false;
		} else if (t.text == "version") {
			if (!intArg(t, t.value, 0, 6, g.version))
				return false;
		} else if (t.text == "he") {
			if (!intArg(t, t.value, 0, 255, g.heversion))
				return false;
			if (g.heversion != 0 && g.heversion != 60 && g.heversion != 70)
				return fail(t.line, "only HE versions 60 and 70 are written");
		} else if (t.text == "platform")
			g.platform = t.value;
		else if (t.text == "language")
			g.language = t.value;
		else if (t.text == "features") {
			if (!features(t, g.features))
				return false;
		} else if (t.text == "pattern")
			g.pattern = t.value;
		else if (t.text == "cdtracks") {
			if (t.value != "none" && t.value != "ripped")
				return fail(t.line, "cdtracks is none or ripped");
			g.cdTracks = t.value == "ripped";
		} else if (t.text == "macfont") {
			Bytes bdf;
			if (!readFile(t, t.value, bdf))
				return false;
			// The font is kept as its text. It is parsed below only to report a bad file at this
			// line, and the parsed result is dropped.
			g.macFont.assign(bdf.begin(), bdf.end());
			BdfFont font;
			std::string error;
			if (!parseBdf(g.macFont, font, error))
				return fail(t.line, "'" + t.value + "': " + error);
		} else if (t.text == "macabout") {
			Picture pic;
			std::string error;
			if (!netpbmFile(t, t.value, pic))
				return false;
			if (!macAboutFrom(pic, g.macAbout, error))
				return fail(t.line, "'" + t.value + "': " + error);
		} else if (t.text == "method") {
			if (methodValue(t.value) < 0)
				return fail(t.line, "unknown file-name method '" + t.value + "'");
			g.method = t.value;
			// Remembers that a method was named, so that the default chosen further down does not
			// replace it.
			methodGiven = true;
		} else
			return fail(t.line, "unknown game key '" + t.text + "'");
	}
	if (g.heversion > 0 && g.version != 6)
		return fail(st.line, "HE games are of version 6");
	if (g.features & kFeatureMacContainer) {
		std::string members, name;
		if (g.version < 5 || g.heversion || !macContainerNames(g, members, name))
			return fail(st.line, "a Macintosh container holds gid 6, 14 or 15 of version 5 or 6");
		// A pattern given on the line names the container itself, while the files inside get the
		// pattern from macContainerNames. The user's value must therefore be copied to container
		// before pattern is overwritten.
		g.container = g.pattern.empty() ? name : g.pattern;
		g.pattern = members;
		if (g.platform == "pc")
			g.platform = "mac";
	}
	// Here the container's name and the pattern of its members both come from pakContainerNames,
	// so a pattern= on the line is replaced. The version has to fit the id: 6 for gid 15, 5 for
	// the others.
	if (g.features & kFeaturePakContainer) {
		std::string members, name;
		if (!pakContainerNames(g, members, name) || g.version != (g.id == 15 ? 6 : 5))
			return fail(st.line, "a PAK container holds gid 11 or 12 of version 5 or gid 15 of version 6");
		g.container = name;
		g.pattern = members;
	}
	if (g.features & kFeatureMacExecutable) {
		std::string name, layout;
		size_t size;
		// Either lookup succeeding is enough. The name, layout and size they fill in are not used;
		// the calls only tell whether this game has such an executable.
		if (!macV6ExecutableName(g, name) && !macExecutableLayout(g, name, layout, size))
			return fail(st.line, "a Macintosh executable is written for gid 5, 7, 11, 12, 14, 15 and for gid 6 in "
			                     "a Macintosh container");
	} else if (!g.macFont.empty())
		return fail(st.line, "macfont= is the font of a Macintosh executable (features=mac_executable)");
	if (!g.macAbout.empty() && !macHasInstrumentsFile(g))
		return fail(st.line, "macabout= is the About screen of a version-6 Macintosh executable (gid 14, 15, or 6 "
		                     "in a container, with features=mac_executable)");
	if (g.gameid.empty())
		return fail(st.line, "the game id is empty");
	// HE is tested first because those games are of version 6 and would otherwise get the
	// disk-number method. Versions 1 to 4 fall through to kGenRoomNumber.
	if (!methodGiven)
		g.method = g.heversion ? "kGenHEPc"
		                       : (g.version >= 5   ? "kGenDiskNumber"
		                          : g.version == 0 ? "kGenUnchanged"
		                                           : "kGenRoomNumber");
	// Version 0 has to be settled before the general default below, which would give it
	// "%02d.LFL".
	if (g.pattern.empty() && g.version == 0)
		g.pattern = diskImageName(g, 1);
	// For an id of "demo" this gives "demo" for HE, "demo.%03d" from version 5 on, "%03d.LFL" for
	// version 4 and "%02d.LFL" for versions 1 to 3.
	if (g.pattern.empty())
		g.pattern =
		    g.heversion ? g.gameid : (g.version >= 5 ? g.gameid + ".%03d" : (g.version == 4 ? "%03d.LFL" : "%02d.LFL"));
	// Checked after the defaults so that steamExecutable sees the final file pattern and not an
	// empty one.
	if (isSteamMethod(g.method) && !steamExecutable(g))
		return fail(st.line, "a Steam copy is written for gid 5 (%02d.LFL), 6 (atlantis.%03d) and 7 (%03d.LFL) on "
		                     "platform windows or mac");
	return true;
}

bool Parser::maxsLine(const Statement &st) {
	// The stored line number doubles as the mark that a maxs line was seen, so line numbers must
	// not be 0.
	if (_game.maxsLine)
		return fail(st.line, "a second 'maxs' line");
	_game.maxsLine = st.line;
	static const char *const keys[] = {"variables", "bitvariables", "localobjects", "arrays",  "verbs",
	                                   "flobjects", "inventory",    "rooms",        "scripts", "sounds",
	                                   "charsets",  "costumes",     "globalobjects"};
	for (size_t i = 1; i < st.tokens.size(); ++i) {
		const Token &t = st.tokens[i];
		bool ok = false;
		for (const char *k : keys)
			ok = ok || t.text == k;
		if (!t.keyValue || !ok)
			return fail(t.line, "unknown maxs key '" + t.text + "'");
		int v;
		if (!intArg(t, t.value, 0, 65535, v))
			return false;
		// Only the keys on the line get an entry, so a limit left out can be told from one set to
		// 0. A key given twice keeps its last value.
		_game.maxs[t.text] = v;
	}
	return true;
}

// Reads one resource, given either by its bytes or, for costumes and charsets, by parts on the
// lines that follow. This is why those two kinds need only a keyword and a number. A finished
// resource goes to the end of the list, where openBlock looks for it.
bool Parser::resourceLine(const Statement &st, ResKind kind) {
	if (st.tokens.size() < (kind == kResCostume || kind == kResCharset ? 2u : 3u))
		return fail(st.line, std::string(resKindName(kind)) + " needs a number and a payload");
	Resource r;
	r.kind = kind;
	r.line = st.line;
	// Charsets may be numbered 0; the other kinds start at 1.
	if (!intArg(st.tokens[1], st.tokens[1].text, kind == kResCharset ? 0 : 1, 7999, r.number))
		return false;
	for (const Resource &other : _game.resources)
		if (other.kind == kind && other.number == r.number)
			return fail(st.line, std::string(resKindName(kind)) + " " + std::to_string(r.number) + " defined twice");
	bool costume = kind == kResCostume, charset = kind == kResCharset;
	for (size_t i = 2; i < st.tokens.size(); ++i) {
		const Token &t = st.tokens[i];
		if (t.keyValue && t.text == "room") {
			if (!intArg(t, t.value, 1, 255, r.room))
				return false;
		} else if (t.payload) {
			if (!payload(t, r.data))
				return false;
		} else if (kind == kResSound && !t.keyValue && t.text == "adlib") {
			// The payload after "adlib" is consumed here by stepping i. Left to the loop, it would
			// be taken for the sound's main data. The bounds test has to come before the step.
			if (i + 1 == st.tokens.size() || !payload(st.tokens[++i], r.adlib))
				return fail(t.line, "adlib takes a payload");
			if (r.adlib.isAsm)
				return fail(t.line, "only scripts are assembled");
		} else if (kind == kResSound && !t.keyValue && t.text == "speaker") {
			if (i + 1 == st.tokens.size() || !payload(st.tokens[++i], r.speaker))
				return fail(t.line, "speaker takes a payload");
			if (r.speaker.isAsm)
				return fail(t.line, "only scripts are assembled");
		} else if (t.keyValue && costume && t.text == "format") {
			if (t.value == "akos")
				r.costume.akos = true;
			else if (!intArg(t, t.value, 0, 255, r.costume.format))
				return false;
			// Each word that describes a part sets present, and this is how the check after the
			// loop notices a line that gives parts and bytes together.
			r.costume.present = true;
		} else if (t.keyValue && costume && t.text == "codec") {
			if (!intArg(t, t.value, 1, 16, r.costume.akosParts.codec))
				return false;
			if (r.costume.akosParts.codec != 1 && r.costume.akosParts.codec != 5 && r.costume.akosParts.codec != 16)
				return fail(t.line, "an AKOS costume's codec is 1, 5 or 16");
			r.costume.present = true;
		} else if (t.keyValue && costume && t.text == "directions") {
			int d;
			if (!intArg(t, t.value, 4, 8, d))
				return false;
			if (d != 4 && d != 8)
				return fail(t.line, "an AKOS costume has 4 or 8 directions");
			r.costume.akosParts.eightDirections = d == 8;
			r.costume.present = true;
		} else if (t.keyValue && costume && t.text == "mirror") {
			int m;
			if (!intArg(t, t.value, 0, 1, m))
				return false;
			r.costume.mirror = m != 0;
			r.costume.present = true;
		} else if (t.keyValue && charset && t.text == "bpp") {
			if (!intArg(t, t.value, 1, 8, r.charset.bpp))
				return false;
			r.charset.present = true;
		} else if (t.keyValue && charset && t.text == "height") {
			if (!intArg(t, t.value, 0, 255, r.charset.height))
				return false;
			r.charset.present = true;
		} else if (t.keyValue && charset && t.text == "colors") {
			if (!numberList(t, t.value, 0, 255, r.charset.colours))
				return false;
			r.charset.present = true;
		} else
			return fail(t.line, "unknown word '" + t.text + "'");
	}
	// This looks at the values and not at whether the words were given, so codec=1 or directions=4
	// passes without format=akos.
	if (r.costume.present && !r.costume.akos && (r.costume.akosParts.codec != 1 || r.costume.akosParts.eightDirections))
		return fail(st.line, "codec and directions are for format=akos");
	// Without bytes the resource is made of parts, even when the line names none: "costume 5"
	// alone is enough to mark it present, and openBlock then opens its block.
	if ((costume || charset) && !r.data.present) {
		r.costume.present = costume;
		r.charset.present = charset;
		r.costume.line = r.charset.line = st.line;
	} else if (r.costume.present || r.charset.present) {
		return fail(st.line, "a costume or charset is given by its bytes or by its parts, not both");
	}
	// The speaker part stands in for the main bytes and cannot be joined with them. An adlib part
	// may go with either but does not count as a payload by itself, so a sound with nothing else
	// fails the next check.
	if (r.speaker.present && r.data.present)
		return fail(st.line, "a sound is given by its bytes or by its speaker part, not both");
	if (!r.data.present && !r.costume.present && !r.charset.present && !r.speaker.present)
		return fail(st.line, "missing payload");
	if (r.data.isAsm && kind != kResScript)
		return fail(st.line, "only scripts are assembled");
	_game.resources.push_back(r);
	return true;
}

// The keys may come in any order and only var is required. Without type= the array is of int, and
// a dimension left out keeps its default.
bool Parser::arrayLine(const Statement &st) {
	Array a;
	a.line = st.line;
	a.type = 0;
	bool haveVar = false;
	for (size_t i = 1; i < st.tokens.size(); ++i) {
		const Token &t = st.tokens[i];
		if (!t.keyValue)
			return fail(t.line, "expected key=value, got '" + t.text + "'");
		if (t.text == "var") {
			if (!intArg(t, t.value, 1, 65535, a.var))
				return false;
			haveVar = true;
		} else if (t.text == "dim1") {
			if (!intArg(t, t.value, 0, 65535, a.dim1))
				return false;
		} else if (t.text == "dim2") {
			if (!intArg(t, t.value, 0, 65535, a.dim2))
				return false;
		} else if (t.text == "type") {
			if (t.value == "bit")
				a.type = 1;
			else if (t.value == "int")
				a.type = 0;
			else
				return fail(t.line, "array type is bit or int");
		} else
			return fail(t.line, "unknown array key '" + t.text + "'");
	}
	if (!haveVar)
		return fail(st.line, "array needs var=");
	_game.arrays.push_back(a);
	return true;
}

bool Parser::fileLine(const Statement &st) {
	const std::vector<Token> &tk = st.tokens;
	if (tk.size() != 3 || tk[1].payload)
		return fail(st.line, "file takes a name and its bytes");
	ExtraFile f;
	f.line = st.line;
	f.name = tk[1].text;
	// The second test rules out a slash, so a name that is a valid relative path into a
	// subdirectory is refused as well.
	if (!safeRelativePath(f.name) || f.name.find('/') != std::string::npos)
		return fail(st.line, "'" + f.name + "' is not a plain file name");
	for (const ExtraFile &e : _game.files)
		if (e.name == f.name)
			return fail(st.line, "the file '" + f.name + "' is given twice");
	Payload p;
	if (!payload(tk[2], p))
		return false;
	if (p.isAsm)
		return fail(st.line, "a file is raw bytes");
	f.data = p.bytes;
	_game.files.push_back(f);
	return true;
}

// amigainstrument BANK PROGRAM [in=FILE | sample keys]: a sample of program PROGRAM in the
// instrument bank "amigaBANK.ims" (each line one more, at most eight), or the bank file FILE
// that holds the program.
bool Parser::amigaInstrumentLine(const Statement &st) {
	const std::vector<Token> &tk = st.tokens;
	// The platform is read from the game line, which must therefore come before the
	// amigainstrument lines.
	if (_game.info.platform != "amiga")
		return fail(st.line, "amigainstrument is an instrument of an Amiga game (platform=amiga)");
	if (tk.size() < 3 || tk[1].keyValue || tk[1].payload || tk[2].keyValue || tk[2].payload)
		return fail(st.line, "amigainstrument takes a bank file number, a program and its keys");
	AmigaProgram p;
	p.line = st.line;
	if (!intArg(tk[1], tk[1].text, 1, 11, p.bank) || !intArg(tk[2], tk[2].text, 0, 127, p.program))
		return false;
	AmigaSample s;
	bool sampleKeys = false;
	for (size_t i = 3; i < tk.size(); ++i) {
		const Token &t = tk[i];
		if (!t.keyValue)
			return fail(t.line, "expected key=value, got '" + t.text + "'");
		if (t.text == "in") {
			if (!intArg(t, t.value, 1, 11, p.inFile))
				return false;
			// Skips the sampleKeys mark below, so that in= can be told from the keys that describe
			// a sample; the two may not be mixed.
			continue;
		}
		// The table points at the fields of the local sample, so one loop can check and store all
		// these keys. Only amplitude has a limit of its own.
		const std::pair<const char *, int *> keys[] = {{"period", &s.period},
		                                               {"note", &s.note},
		                                               {"low", &s.low},
		                                               {"high", &s.high},
		                                               {"sustain", &s.sustain},
		                                               {"type", &s.type},
		                                               {"loopstart", &s.loopStart},
		                                               {"loopend", &s.loopEnd},
		                                               {"attack", &s.attack},
		                                               {"release", &s.release},
		                                               {"releaseflag", &s.releaseFlag},
		                                               {"decay", &s.decay},
		                                               {"sine", &s.sinePeriod},
		                                               {"cycles", &s.cycles},
		                                               {"amplitude", &s.amplitude}};
		bool known = false;
		for (const auto &k : keys) {
			if (t.text != k.first)
				continue;
			known = true;
			// The data are signed bytes; every other field a 16-bit one or an offset in the sample.
			if (!intArg(t, t.value, 0, t.text == "amplitude" ? 127 : 32767, *k.second))
				return false;
		}
		if (!known)
			return fail(t.line, "unknown amigainstrument key '" + t.text + "'");
		sampleKeys = true;
	}
	if (p.inFile && sampleKeys)
		return fail(st.line, "a program in another bank file has no samples here");
	// Bank numbers start at 1, so an inFile of 0, meaning no in= was given, cannot match here.
	if (p.inFile == p.bank)
		return fail(st.line, "a program cannot be in its own bank file");
	// The length in bytes is the sine period times the cycles: 32 by 100 gives 3200 and passes,
	// 256 by 128 gives 32768 and is refused.
	if (s.sinePeriod < 1 || (int64_t)s.sinePeriod * s.cycles > 32766)
		return fail(st.line, "a sample holds 1 to 32766 bytes");
	// Lines for the same bank and program are merged: three of them make one program with three
	// samples. The reference is needed, as the new sample is added to the stored program and not
	// to a copy.
	for (AmigaProgram &q : _game.amigaPrograms) {
		if (q.bank != p.bank || q.program != p.program)
			continue;
		// A program that lives in another bank file takes no second line of either form, whichever
		// of the two came first.
		if (q.inFile || p.inFile)
			return fail(st.line, "program " + std::to_string(p.program) + " of bank " + std::to_string(p.bank) +
			                         " is given twice");
		// Tested before the new sample is added, so the eighth is accepted and the ninth refused.
		if (q.samples.size() == 8)
			return fail(st.line, "a program holds at most eight samples");
		q.samples.push_back(s);
		return true;
	}
	// A program in another file is stored without samples. A line with neither in= nor sample keys
	// still adds one sample, made of the defaults.
	if (!p.inFile)
		p.samples.push_back(s);
	_game.amigaPrograms.push_back(p);
	return true;
}

// macpict ID file=NAME: a PICT of the Macintosh executable from a PBM, PGM or PPM file.
bool Parser::macPictLine(const Statement &st) {
	const std::vector<Token> &tk = st.tokens;
	int id = 0;
	if (tk.size() != 3 || tk[1].keyValue || tk[1].payload || !tk[2].keyValue || tk[2].text != "file")
		return fail(st.line, "macpict takes a resource id and file=NAME");
	// The features come from the game line, so that line has to precede every macpict.
	if (!(_game.info.features & kFeatureMacExecutable))
		return fail(st.line, "macpict is a picture of a Macintosh executable (features=mac_executable)");
	if (!intArg(tk[1], tk[1].text, 0, 32767, id))
		return false;
	if (_game.info.macPicts.count(id))
		return fail(st.line, "PICT " + std::to_string(id) + " given twice");
	Picture pic;
	std::string error;
	Bytes data;
	if (!readFile(tk[2], tk[2].value, data))
		return false;
	if (!readNetpbm(data, pic, error))
		return fail(st.line, tk[2].value + ": " + error);
	// The second byte of a netpbm file is its format digit, and P1 and P4 are the two bitmap
	// forms. It can be read here because readNetpbm has already accepted the data.
	const bool bitmap = data[1] == '1' || data[1] == '4';
	// Indexing the map creates the entry before the picture is converted. On failure it has to be
	// erased again, or an unfinished PICT would stay in the game under this id.
	if (!macPictureFrom(pic, bitmap, _game.info.macPicts[id], error)) {
		_game.info.macPicts.erase(id);
		return fail(st.line, "'" + tk[2].value + "': " + error);
	}
	return true;
}

// nestitle 0|1|sprites picture=NAME hex{16 palette bytes}
bool Parser::nesTitleLine(const Statement &st) {
	const std::vector<Token> &tk = st.tokens;
	if (tk.size() != 4 || tk[1].keyValue || tk[1].payload || !tk[2].keyValue || tk[2].text != "picture")
		return fail(st.line, "nestitle takes 0, 1 or sprites, picture=NAME and the palette's bytes");
	// The two screens take slots 0 and 1 and the sprites slot 2; -1 marks any other word and must
	// be refused before it is used as an index.
	const int which = tk[1].text == "0" ? 0 : tk[1].text == "1" ? 1 : tk[1].text == "sprites" ? 2 : -1;
	if (which < 0)
		return fail(st.line, "the NES titles are screens 0 and 1 and their sprites");
	NESTitleSpec &t = _game.nesTitles[which];
	if (t.present)
		return fail(st.line, "the title " + tk[1].text + " is given twice");
	// The palette is checked before the slot is touched, so a refused line does not mark the title
	// as present.
	Payload p;
	if (!payload(tk[3], p))
		return false;
	if (p.isAsm || p.bytes.size() != 16)
		return fail(st.line, "a title's palette is 16 bytes");
	t.present = true;
	t.line = st.line;
	// Only the picture's name is kept. Unlike macPictLine, this method does not open the file, so
	// a wrong name is not noticed here.
	t.picture = tk[2].value;
	t.palette = p.bytes;
	return true;
}

} // namespace description
} // namespace testgame
