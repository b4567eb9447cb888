/*
 * Translates game options between two forms: a description made of blank-separated words and a
 * compact string of one- or two-byte codes. One table drives both directions, while platform codes
 * are left to helpers that add their part at the end. updateGameGUIOptions() stores the
 * description form in the configuration, and checkGameGUIOption() tests a code against such a
 * description.
 */
#include "common/gui_options.h"

#include "common/config-manager.h"
#include "common/platform.h"
#include "common/textconsole.h"

#include <cstring>

namespace Common {

// The loops stop at the null description, so that entry must stay last. Descriptions must contain
// no blank, or hasWord() could not find them. Table order also sets the order of codes in a parsed
// result.
const GameOpt g_gameOptions[] = {{GUIO_NOSUBTITLES, "sndNoSubs"},
                                 {GUIO_NOMUSIC, "sndNoMusic"},
                                 {GUIO_NOSPEECH, "sndNoSpeech"},
                                 {GUIO_NOSFX, "sndNoSFX"},
                                 {GUIO_NOMIDI, "sndNoMIDI"},
                                 {GUIO_LINKSPEECHTOSFX, "sndLinkSpeechToSfx"},
                                 {GUIO_LINKMUSICTOSFX, "sndLinkMusicToSfx"},
                                 {GUIO_NOSPEECHVOLUME, "sndNoSpchVolume"},
                                 {GUIO_NOLANG, "noLang"},
                                 {GUIO_NOLAUNCHLOAD, "launchNoLoad"},
                                 {GUIO_MIDIPCSPK, "midiPCSpk"},
                                 {GUIO_MIDICMS, "midiCMS"},
                                 {GUIO_MIDIPCJR, "midiPCJr"},
                                 {GUIO_MIDIADLIB, "midiAdLib"},
                                 {GUIO_MIDIC64, "midiC64"},
                                 {GUIO_MIDIAMIGA, "midiAmiga"},
                                 {GUIO_MIDIAPPLEIIGS, "midiAppleIIgs"},
                                 {GUIO_MIDITOWNS, "midiTowns"},
                                 {GUIO_MIDIPC98, "midiPC98"},
                                 {GUIO_MIDISEGACD, "midiSegaCD"},
                                 {GUIO_MIDIMT32, "midiMt32"},
                                 {GUIO_MIDIGM, "midiGM"},
                                 {GUIO_MIDIMAC, "midiMac"},
                                 {GUIO_NOASPECT, "noAspect"},
                                 {GUIO_RENDERHERCGREEN, "hercGreen"},
                                 {GUIO_RENDERHERCAMBER, "hercAmber"},
                                 {GUIO_RENDERCGA, "cga"},
                                 {GUIO_RENDERCGACOMP, "cgaComp"},
                                 {GUIO_RENDERCGABW, "cgaBW"},
                                 {GUIO_RENDEREGA, "ega"},
                                 {GUIO_RENDERVGA, "vga"},
                                 {GUIO_RENDERAMIGA, "amiga"},
                                 {GUIO_RENDERFMTOWNS, "fmtowns"},
                                 {GUIO_RENDERPC98_256C, "pc98-256c"},
                                 {GUIO_RENDERPC98_16C, "pc98-16c"},
                                 {GUIO_RENDERAPPLE2GS, "2gs"},
                                 {GUIO_RENDERATARIST, "atari"},
                                 {GUIO_RENDERMACINTOSH, "macintosh"},
                                 {GUIO_RENDERMACINTOSHBW, "macintoshbw"},
                                 {GUIO_RENDERCPC, "cpc"},
                                 {GUIO_RENDERZX, "zx"},
                                 {GUIO_RENDERC64, "c64"},
                                 {GUIO_RENDERVGAGREY, "vgaGray"},
                                 {GUIO_RENDERPC98_8C, "pc98-8c"},
                                 {GUIO_RENDERWIN256C, "win256c"},
                                 {GUIO_RENDERWIN16C, "win16c"},
                                 {GUIO_GAMEOPTIONS1, "gameOption1"},
                                 {GUIO_GAMEOPTIONS2, "gameOption2"},
                                 {GUIO_GAMEOPTIONS3, "gameOption3"},
                                 {GUIO_GAMEOPTIONS4, "gameOption4"},
                                 {GUIO_GAMEOPTIONS5, "gameOption5"},
                                 {GUIO_GAMEOPTIONS6, "gameOption6"},
                                 {GUIO_GAMEOPTIONS7, "gameOption7"},
                                 {GUIO_GAMEOPTIONS8, "gameOption8"},
                                 {GUIO_GAMEOPTIONS9, "gameOption9"},
                                 {GUIO_GAMEOPTIONSA, "gameOptionA"},
                                 {GUIO_GAMEOPTIONSB, "gameOptionB"},
                                 {GUIO_GAMEOPTIONSC, "gameOptionC"},
                                 {GUIO_GAMEOPTIONSD, "gameOptionD"},
                                 {GUIO_GAMEOPTIONSE, "gameOptionE"},
                                 {GUIO_GAMEOPTIONSF, "gameOptionF"},
                                 {GUIO_GAMEOPTIONSG, "gameOptionG"},
                                 {GUIO_GAMEOPTIONSH, "gameOptionH"},
                                 {GUIO_GAMEOPTIONSI, "gameOptionI"},
                                 {GUIO_GAMEOPTIONSJ, "gameOptionJ"},
                                 {GUIO_GAMEOPTIONSK, "gameOptionK"},
                                 {GUIO_GAMEOPTIONSL, "gameOptionL"},
                                 {GUIO_GAMEOPTIONSM, "gameOptionM"},
                                 {GUIO_GAMEOPTIONSN, "gameOptionN"},
                                 {GUIO_GAMEOPTIONSO, "gameOptionO"},
                                 {GUIO_GAMEOPTIONSP, "gameOptionP"},
                                 {GUIO_GAMEOPTIONSQ, "gameOptionQ"},
                                 {GUIO_GAMEOPTIONSR, "gameOptionR"},
                                 {GUIO_GAMEOPTIONSS, "gameOptionS"},
                                 {GUIO_GAMEOPTIONST, "gameOptionT"},
                                 {GUIO_GAMEOPTIONSU, "gameOptionU"},
                                 {GUIO_GAMEOPTIONSV, "gameOptionV"},
                                 {GUIO_GAMEOPTIONSW, "gameOptionW"},
                                 {GUIO_NONE, nullptr}};

namespace {

// Splits a description at blanks and tests whether one word equals the name.
bool hasWord(const String &str, const char *name) {
	const char *p = str.c_str();
	const size_t len = strlen(name);
	while (*p) {
		// Runs of blanks count as one separator. After trailing blanks the word is empty, which
		// matches no name of non-zero length, and the outer loop then ends.
		while (*p == ' ')
			++p;
		const char *start = p;
		while (*p && *p != ' ')
			++p;
		// Comparing the length first makes this a whole-word test: "cga" is not found in
		// "cgaComp", whose length is 7 and not 3.
		if ((size_t)(p - start) == len && !strncmp(start, name, len))
			return true;
	}
	return false;
}

} // namespace

String parseGameGUIOptions(const String &str) {
	String result;
	// Walking the table instead of the text yields each option once, in table order, however often
	// or in whatever order the words appear. Words that match no entry are dropped silently.
	for (const GameOpt *o = g_gameOptions; o->desc; ++o) {
		if (hasWord(str, o->desc))
			result += o->option;
	}
	result += parsePlatformGUIOptions(str);
	return result;
}

String getGameGUIOptionsDescription(const String &options) {
	String result;
	const uint size = options.size();
	for (uint i = 0; i < size; ++i) {
		// Plain char may be signed, in which case 0xC0 would read as -64 and the comparisons below
		// would fail; both sides are therefore cast to byte.
		const byte c = (byte)options[i];
		if (c == 0xC0) // platforms come at the end
			continue;
		for (const GameOpt *o = g_gameOptions; o->desc; ++o) {
			const byte first = (byte)o->option[0];
			if (first != c)
				continue;
			// A zero second byte marks a one-byte code, which matches on its first byte alone.
			// That byte must therefore not also begin a two-byte code further down the table,
			// which would never be reached.
			if (o->option[1] == 0) {
				result += o->desc;
				result += ' ';
				break;
			}
			// Several two-byte codes may share a first byte, so a mismatch in the second continues
			// the search. The bound keeps a code cut off at the end from matching.
			if (i + 1 < size && (byte)o->option[1] == (byte)options[i + 1]) {
				result += o->desc;
				result += ' ';
				// Skips the second byte, which would otherwise be looked up as a code of its own.
				// For a pair at 3 and 4, i becomes 4 here and the loop goes on at 5.
				++i;
				break;
			}
		}
	}
	result += platformGUIOptionsDescription(options);
	// Every word was added with a blank behind it, so the last one leaves a blank to remove.
	result.trim();
	return result;
}

void updateGameGUIOptions(const String &options, const String &langOption, const String &platOption) {
	// An empty language or platform leaves extra blanks in the stored text, which hasWord() skips
	// when it is parsed again.
	const String desc = getGameGUIOptionsDescription(options) + " " + langOption + " " + platOption;
	ConfMan.setAndFlush(Settings::kGuioptions, desc);
}

bool checkGameGUIOption(const String &option, const String &str) {
	// The table is constant, so one pass over all pairs on the first call is enough. Whole codes
	// are compared, so two-byte codes may share their first byte. The closing entry takes no part,
	// as both loops stop at its null description.
	static bool checked = false;
	if (!checked) {
		for (const GameOpt *a = g_gameOptions; a->desc; ++a) {
			for (const GameOpt *b = a + 1; b->desc; ++b) {
				if (!strcmp(a->option, b->option))
					error("Duplicate GUIO constant, id: \\x%02x, renumerate them", (byte)a->option[0]);
			}
		}
		checked = true;
	}
	// The first table entry whose code occurs in option decides the answer alone, so pass one
	// option at a time. A code without an entry gives false.
	for (const GameOpt *o = g_gameOptions; o->desc; ++o) {
		if (option.contains(o->option))
			return str.contains(o->desc);
	}
	return false;
}

} // namespace Common
