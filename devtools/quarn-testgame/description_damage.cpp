// The description's damage lines, applied by the writer to a good copy.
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

// Turns one line into a Damage record and changes no game data itself. Token 1 is the kind and the
// arguments start at token 2; each branch checks them and fills just the fields its kind uses. The
// record is added at the end, so a refused line leaves none behind.
bool Parser::damageLine(const Statement &st) {
	const std::vector<Token> &tk = st.tokens;
	if (tk.size() < 2)
		return fail(st.line, "damage needs a kind");
	Damage d;
	d.line = st.line;
	const std::string &kind = tk[1].text;
	// Counts the arguments after the keyword and the kind, so two arguments mean four tokens. It
	// must come first in each condition, since the tests after it read tokens that may not exist.
	// It reports the error itself.
	auto argc = [&](size_t n) {
		if (tk.size() != n + 2)
			return fail(st.line, "damage " + kind + " takes " + std::to_string(n) + " arguments");
		return true;
	};
	if (kind == "setsize") {
		d.kind = kDamageSetSize;
		if (!argc(2) || !num(tk[3], tk[3].text, 0, 0xFFFFFFFFLL, d.value))
			return false;
		d.selector = tk[2].text;
	} else if (kind == "zerolength") {
		d.kind = kDamageZeroLength;
		if (!argc(1))
			return false;
		d.selector = tk[2].text;
	} else if (kind == "truncate") {
		d.kind = kDamageTruncate;
		if (!argc(2) || !num(tk[3], tk[3].text, 0, 0x7FFFFFFF, d.value))
			return false;
		d.selector = tk[2].text;
	} else if (kind == "insert") {
		d.kind = kDamageInsert;
		if (!argc(2))
			return false;
		Payload p;
		if (!payload(tk[3], p))
			return false;
		if (p.isAsm)
			return fail(st.line, "an inserted block is raw bytes");
		d.selector = tk[2].text;
		d.data = p.bytes;
	} else if (kind == "droproom") {
		d.kind = kDamageDropRoom;
		// "droproom 2 14" puts 2 in disk and 14 in value.
		if (!argc(2) || !intArg(tk[2], tk[2].text, 1, 255, d.disk) || !num(tk[3], tk[3].text, 1, 255, d.value))
			return false;
	} else if (kind == "swaptag") {
		d.kind = kDamageSwapTag;
		if (!argc(2))
			return false;
		d.selector = tk[2].text;
		d.tag = tk[3].text;
	} else if (kind == "noxor") {
		// The file is optional; without one the selector stays empty.
		d.kind = kDamageNoXor;
		if (tk.size() > 3)
			return fail(st.line, "damage noxor takes at most one file");
		if (tk.size() == 3)
			d.selector = tk[2].text;
	} else if (kind == "allow") {
		d.kind = kDamageAllow;
		if (!argc(1))
			return false;
		d.tag = tk[2].text;
		if (d.tag != "dircount" && d.tag != "scriptsize")
			return fail(st.line, "damage allow takes dircount or scriptsize");
	} else if (kind == "signature") {
		d.kind = kDamageSignature;
		if (!argc(1) || !intArg(tk[2], tk[2].text, 1, 2, d.disk))
			return false;
	} else if (kind == "track" || kind == "sector") {
		d.kind = kind == "track" ? kDamageTrack : kDamageSector;
		// Both kinds keep their first number, 1 to 58, in value and their second, 0 to 255, in
		// disk.
		if (!argc(2) || !num(tk[2], tk[2].text, 1, 58, d.value) || !intArg(tk[3], tk[3].text, 0, 255, d.disk))
			return false;
	} else if (kind == "byte") {
		d.kind = kDamageByte;
		if (!argc(2) || !num(tk[3], tk[3].text, 0, 255, d.value))
			return false;
		d.selector = tk[2].text;
	} else if (!pictureDamage(st, kind, d)) {
		return false;
		return fail(st.line, "unknown damage '" + kind + "'");
	}
	_game.damages.push_back(d);
	return true;
}

// SELECTOR then numbers: `need` of them, up to `most`, each in its range.
bool Parser::pictureDamage(const Statement &st, const std::string &kind, Damage &d) {
	// Finds the kind in a table and checks its numbers against that row. It is the last choice of
	// damageLine, so a kind with no row here is reported as unknown.
	const std::vector<Token> &tk = st.tokens;
	struct Form {
		const char *name;
		DamageKind kind;
		size_t need, most;
		// The limits line up with args by position. Columns beyond a form's most are fillers and
		// are not read.
		int64_t lo[3], hi[3];
		const char *usage;
	} forms[] = {
	    {"stripoffset", kDamageStripOffset, 1, 2, {0, 0, 0}, {399, 0xFFFFFFFFLL, 0}, "SMAP STRIP [OFFSET]"},
	    {"truncstrip", kDamageTruncStrip, 0, 1, {0, 0, 0}, {399, 0, 0}, "SMAP [STRIP]"},
	    {"codec", kDamageCodec, 2, 2, {0, 0, 0}, {399, 255, 0}, "SMAP STRIP CODEC"},
	    {"zplanetable", kDamageZPlaneTable, 0, 1, {0, 0, 0}, {399, 0, 0}, "ZPnn [ENTRIES]"},
	    {"celoffset", kDamageCelOffset, 2, 3, {0, 0, 0}, {15, 112, 0xFFFF}, "COSTUME LIMB CEL [OFFSET]"},
	    {"boxcount", kDamageBoxCount, 1, 1, {65, 0, 0}, {255, 0, 0}, "BOXES COUNT"},
	};
	for (const Form &f : forms) {
		if (kind != f.name)
			continue;
		d.kind = f.kind;
		// The 3 stands for the keyword, the kind and the selector: celoffset, with two or three
		// numbers, takes five or six tokens. The upper limit also keeps i - 3 below within the
		// arrays. An optional number left out leaves its entry in args at the default.
		if (tk.size() < 3 + f.need || tk.size() > 3 + f.most)
			return fail(st.line, std::string("damage ") + f.name + " takes " + f.usage);
		d.selector = tk[2].text;
		for (size_t i = 3; i < tk.size(); ++i)
			if (!num(tk[i], tk[i].text, f.lo[i - 3], f.hi[i - 3], d.args[i - 3]))
				return false;
		// The codec is the second number, after the strip. A number that codecInfo knows is
		// refused, as the strip would then name a real codec.
		if (d.kind == kDamageCodec && codecInfo((int)d.args[1]).known)
			return fail(st.line, "damage codec takes a number no codec uses");
		return true;
	}
	return fail(st.line, "unknown damage '" + kind + "'");
}

} // namespace description
} // namespace testgame
