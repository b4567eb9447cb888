// The texts of the engine's keyboard help, page by page: two common pages, then the pages of
// each game by its id, version and platform.

#include "common/translation.h"
#include "engines/quarn/dialogs/dialogs.h"

namespace Quarn {

namespace {

// Fills the lines of one page in order; past 15 lines nothing more is kept.
class PageWriter {
public:
	// Both arrays belong to the caller and must have room for HelpDialog::kHelpLines entries each;
	// the writer only keeps the pointers, so it must not outlive them.
	PageWriter(Common::U32String *keys, Common::U32String *descriptions) : _keys(keys), _dsc(descriptions) {}
	// The key is plain; the description is translated.
	void line(const Common::U32String &key, const char *description) {
		// An empty description gives an empty string without going through the translation lookup.
		// The first character is read unchecked, so a description may be "" but never null.
		add(key, description[0] ? _(description) : Common::U32String());
	}
	// Wraps a literal key and passes it to the overload above, so tables can hold bare strings
	// while composed keys take the U32String form.
	void line(const char *key, const char *description) { line(Common::U32String(key), description); }
	// A name used as it stands.
	void name(const char *key, const char *text) { add(Common::U32String(key), Common::U32String(text)); }
	// A blank row uses up one of the page's lines like a filled one, so it has to be counted when
	// a page is nearly full.
	void empty() { add(Common::U32String(), Common::U32String()); }
	int count() const { return _n; }

private:
	void add(const Common::U32String &key, const Common::U32String &description) {
		// Rows beyond the limit are dropped silently, with no sign to the caller. Several pages
		// fill all 15 rows exactly, so a row added to one of them pushes its last row off.
		if (_n >= HelpDialog::kHelpLines)
			return;
		_keys[_n] = key;
		_dsc[_n] = description;
		++_n;
	}
	Common::U32String *_keys, *_dsc;
	int _n = 0;
};

// The translated key words composed with plain pieces.
Common::U32String composed(std::initializer_list<Common::U32String> pieces) {
	// Nothing is inserted between the pieces, so a separating space has to be part of one of them:
	// "Ctrl" and " q" give "Ctrl q".
	Common::U32String out;
	for (const Common::U32String &p : pieces)
		out += p;
	return out;
}
Common::U32String plain(const char *text) {
	return Common::U32String(text);
}

// The quit line names the keys that quit the game as it runs, Ctrl+Q the program's own.
Common::U32String quitLine(QuitKeys quit) {
	// With both flags set the pieces build up to "Alt x, Alt q, Ctrl q"; with neither, only "Ctrl
	// q" is left. Each optional piece carries its own trailing comma, which works because the Ctrl
	// part always follows.
	Common::U32String line;
	if (quit.altX)
		line = composed({_("Alt"), plain(" x, ")});
	if (quit.altQ)
		line += composed({_("Alt"), plain(" q, ")});
	return line + composed({_("Ctrl"), plain(" q")});
}

// Writes 12 rows, or 13 with the extra F6 row, which leaves room for two more at most.
void commonPage(PageWriter &w, byte gameId, Common::Platform platform, QuitKeys quit) {
	w.line("F5", "Save / Load dialog");
	if (gameId == GID_LOOM && platform == Common::kPlatformPCEngine)
		w.line("F6", "Selection screen");
	w.line(".", "Skip line of text");
	w.line(_("Esc"), "Skip cutscene");
	w.line(_("Space"), "Pause game");
	w.line(composed({_("Ctrl"), plain(" 0-9")}), "Load saved game 1-10");
	w.line(composed({_("Alt"), plain(" 0-9")}), "Save game 1-10");
	w.line(quitLine(quit), "Quit");
	w.line(composed({_("Alt"), plain(" "), _("Enter")}), "Toggle fullscreen");
	w.line("[, ]", "Music volume up / down");
	w.line("-, +", "Text speed slower / faster");
	w.line(_("Enter"), "Simulate left mouse button");
	w.line(_("Tab"), "Simulate right mouse button");
}

// Takes 14 of the 15 rows, counting the two blank ones that set the note apart from the key list.
void specialPage(PageWriter &w) {
	w.line("~, #", "Show / Hide console");
	w.line(composed({_("Ctrl"), _("Alt"), plain(" d")}), "Start the debugger");
	w.line(composed({_("Ctrl"), plain(" f")}), "Run in fast mode (*)");
	w.line(composed({_("Ctrl"), plain(" g")}), "Run in really fast mode (*)");
	w.line(composed({_("Ctrl"), plain(" m")}), "Toggle mouse capture");
	w.line(composed({_("Ctrl"), plain(" "), _("Alt"), plain(" 9, 0")}), "Cycle between graphics filters");
	w.line(composed({_("Ctrl"), plain(" "), _("Alt"), plain(" +, -")}), "Increase / Decrease scale factor");
	w.line(composed({_("Ctrl"), plain(" "), _("Alt"), plain(" a")}), "Toggle aspect ratio correction");
	w.empty();
	w.empty();
	// The note is broken into rows by hand and each row is looked up for translation separately,
	// so rewording one row means its translation has to change as well. The asterisk answers the
	// (*) on the two fast mode rows.
	w.line("", "* Note that using ctrl-f and");
	w.line("", "  ctrl-g are not recommended");
	w.line("", "  since they may cause crashes");
	w.line("", "  or incorrect game behavior.");
}

// One table row. The key is shown untranslated, so a row whose key is a translated word, such as
// "KeyUp", can't go in a table and needs its own call to line().
struct Line {
	const char *key, *description;
};

// N is deduced from the array itself, so a table can grow without a separate count to update. The
// rows come out in table order.
template<size_t N>
void lines(PageWriter &w, const Line (&table)[N]) {
	for (const Line &l : table)
		w.line(l.key, l.description);
}

// The tables hold the English texts and line() translates them as the page is written, so static
// tables stay right if the language changes between two calls.
void mainControlsPage(PageWriter &w, byte gameId, Common::Platform platform) {
	static const Line kComi[] = {
	    {"F1", "Save / Load / Options"}, {"e", "Examine"}, {"t", "Talk to"}, {"i", "Inventory"}, {"u", "Use"}};
	static const Line kDig[] = {{"e", "Examine"}, {"t", "Regular cursor"}, {"i", "Inventory"}, {"c", "Comm"}};
	static const Line kFt[] = {{"e", "Eyes"}, {"t", "Tongue"}, {"i", "Inventory"}, {"p", "Punch"}, {"k", "Kick"}};
	// These 15 rows fill the page completely.
	static const Line kIndy3[] = {
	    {"q", "Push"},    {"a", "Pull"},     {"z", "Give"},    {"w", "Open"},    {"s", "Close"},
	    {"x", "Look"},    {"e", "Walk to"},  {"d", "Pick up"}, {"c", "What is"}, {"r", "Use"},
	    {"f", "Turn on"}, {"v", "Turn off"}, {"t", "Talk"},    {"g", "Travel"},  {"b", "To Henry / To Indy"}};
	// A capital inside a word points to its key where that isn't the first letter: "puSh" is on s
	// and "pull (Yank)" on y.
	static const Line kVerbs[] = {{"g", "Give"},    {"o", "Open"},    {"c", "Close"},
	                              {"p", "Pick up"}, {"l", "Look at"}, {"t", "Talk to"},
	                              {"u", "Use"},     {"s", "puSh"},    {"y", "pull (Yank)"}};
	static const Line kNes[] = {{"q", "Push"},  {"a", "Pull"},    {"z", "Give"},    {"w", "Open"},
	                            {"s", "Close"}, {"x", "Go to"},   {"e", "Get"},     {"d", "Use"},
	                            {"c", "Read"},  {"r", "New kid"}, {"f", "Turn on"}, {"v", "Turn off"}};
	static const Line kMonkeyEga[] = {{"o", "Open"},    {"c", "Close"},   {"s", "puSh"},    {"y", "pull (Yank)"},
	                                  {"w", "Walk to"}, {"p", "Pick up"}, {"t", "Talk to"}, {"g", "Give"},
	                                  {"u", "Use"},     {"l", "Look at"}, {"n", "turn oN"}, {"f", "turn oFf"}};
	static const Line kSamnmax[] = {{"w", "Walk"},   {"t", "Talk"},    {"u", "Use"},  {"i", "Inventory"},
	                                {"o", "Object"}, {"p", "Pick up"}, {"l", "Look"}, {"b", "Black and White / Color"}};
	switch (gameId) {
		case GID_COMI:
			lines(w, kComi);
			break;
		case GID_DIG:
			lines(w, kDig);
			break;
		case GID_FT:
			lines(w, kFt);
			break;
		case GID_INDY3:
			lines(w, kIndy3);
			break;
		case GID_ATLANTIS:
		case GID_MONKEY:
		case GID_MONKEY2:
		case GID_TENTACLE:
			lines(w, kVerbs);
			// The dialogue keys come after the nine verbs, for 11 rows in all.
			if (platform == Common::kPlatformSegaCD) {
				w.line(_("KeyUp"), "Highlight prev dialogue");
				w.line(_("KeyDown"), "Highlight next dialogue");
			}
			break;
		case GID_MANIAC:
		case GID_ZAK:
			// The break here leaves the whole switch, so the NES table replaces the classic one
			// below instead of preceding it.
			if (platform == Common::kPlatformNES) {
				lines(w, kNes);
				break;
			}
			{
				// The block gives maniac and kClassic a scope of their own; without it the later
				// case labels would jump past their initialisation, which C++ rejects.
				const bool maniac = gameId == GID_MANIAC;
				// Unlike the other tables this one isn't static, because the rows for r, f and b
				// depend on the game. A static table would be built once and keep the first game's
				// words. It has 15 rows, a full page.
				const Line kClassic[] = {{"q", "Push"},
				                         {"a", "Pull"},
				                         {"z", "Give"},
				                         {"w", "Open"},
				                         {"s", "Close"},
				                         {"x", "Read"},
				                         {"e", "Walk to"},
				                         {"d", "Pick up"},
				                         {"c", "What is"},
				                         {"r", maniac ? "Unlock" : "Put on"},
				                         {"f", maniac ? "New kid" : "Take off"},
				                         {"v", "Use"},
				                         {"t", "Turn on"},
				                         {"g", "Turn off"},
				                         {"b", maniac ? "Fix" : "Switch"}};
				lines(w, kClassic);
			}
			break;
		case GID_MONKEY_EGA:
		case GID_MONKEY_VGA:
			lines(w, kMonkeyEga);
			break;
		case GID_SAMNMAX:
			lines(w, kSamnmax);
			break;
		// A game with no case of its own gets an empty page under the title that getHelpPage has
		// set.
		default:
			break;
	}
}

void otherControlsPage(PageWriter &w, byte gameId, byte version) {
	// The version is tested before the game, so Zak in version 2 or below gets the small inventory
	// table and only later versions of it get the large one.
	if (version <= 2) {
		static const Line kSmall[] = {
		    {"", "Inventory:"},       {"u", "Scroll list up"},   {"j", "Scroll list down"}, {"i", "Upper left item"},
		    {"k", "Lower left item"}, {"o", "Upper right item"}, {"l", "Lower right item"}, {"", ""}};
		lines(w, kSmall);
	} else if (gameId == GID_INDY3 || gameId == GID_ZAK) {
		// Ten rows, the last a blank one that separates the inventory keys from the next heading.
		// Zak adds five more below, which makes exactly 15.
		static const Line kLarge[] = {{"", "Inventory:"},        {"y", "Upper left item"},
		                              {"h", "Middle left item"}, {"n", "Lower left item"},
		                              {"u", "Upper right item"}, {"j", "Middle right item"},
		                              {"m", "Lower right item"}, {"o", "Scroll list up"},
		                              {"l", "Scroll list down"}, {"", ""}};
		lines(w, kLarge);
	}
	if (gameId == GID_MANIAC) {
		w.line("", "Switching characters:");
		// Proper names go through name() so that they are not translated, while descriptions such
		// as "Second kid" still are.
		w.name("F1", "Dave");
		w.line("F2", "Second kid");
		w.line("F3", "Third kid");
	} else if (gameId == GID_ZAK) {
		w.line("", "Switching characters:");
		w.name("F1", "Zak");
		w.name("F2", "Annie");
		w.name("F3", "Melissa");
		w.name("F4", "Leslie");
	}
	if (gameId == GID_ATLANTIS) {
		w.line("i", "Toggle Inventory/IQ Points display");
		w.line("f", "Toggle Keyboard/Mouse Fighting (*)");
		w.empty();
		w.line("", "* Keyboard Fighting is always on,");
		w.line("", "  so despite the in-game message this");
		w.line("", "  actually toggles Mouse Fighting Off/On");
	}
}

void fightingPage(PageWriter &w, byte gameId) {
	// The rows follow the numpad column by column, left, middle and right, each from top to
	// bottom: 7, 4, 1, then 8, 5, 2, then 9, 6, 3. The biplane table uses the same order.
	static const Line kMoves[] = {{"7", "Step back"},  {"4", "Step back"},    {"1", "Step back"},
	                              {"8", "Block high"}, {"5", "Block middle"}, {"2", "Block low"},
	                              {"9", "Punch high"}, {"6", "Punch middle"}, {"3", "Punch low"}};
	lines(w, kMoves);
	// With this row Atlantis reaches 9 + 1 + 1 + 4 = 15 rows, the whole page.
	if (gameId == GID_ATLANTIS)
		w.line("0", "Sucker punch");
	w.empty();
	w.line("", "These are for Indy on left.");
	w.line("", "When Indy is on the right,");
	w.line("", "7, 4, and 1 are switched with");
	w.line("", "9, 6, and 3, respectively.");
}

void biplanePage(PageWriter &w) {
	static const Line kFlight[] = {{"7", "Fly to upper left"},  {"4", "Fly to left"},  {"1", "Fly to lower left"},
	                               {"8", "Fly upwards"},        {"5", "Fly straight"}, {"2", "Fly down"},
	                               {"9", "Fly to upper right"}, {"6", "Fly to right"}, {"3", "Fly to lower right"}};
	lines(w, kFlight);
}

} // namespace

// The table is indexed by the numeric game id, so its entries have to stay in the order of the
// ids. Ids past its 17 entries get 2, just the two common pages. A count raised here also needs a
// matching case in getHelpPage.
int getNumHelpPages(byte gameId) {
	static const int kPages[] = {3, 3, 3, 2, 2, 6, 5, 3, 4, 3, 3, 3, 3, 2, 3, 3, 4};
	return gameId < ARRAYSIZE(kPages) ? kPages[gameId] : 2;
}

// Pages count from 1. The caller owns title and both arrays, which must hold
// HelpDialog::kHelpLines entries. For a page the game doesn't have, the rows come back empty and
// title keeps the value it came in with.
void getHelpPage(byte gameId, byte version, Common::Platform platform, QuitKeys quit, int page,
                 Common::U32String &title, Common::U32String *keys, Common::U32String *descriptions) {
	// Cleared before writing, since a short page fills only its first rows and the rest would
	// still show the page displayed before.
	for (int i = 0; i < HelpDialog::kHelpLines; ++i) {
		keys[i].clear();
		descriptions[i].clear();
	}
	PageWriter w(keys, descriptions);
	switch (page) {
		case 1:
			title = _("Common keyboard commands:");
			commonPage(w, gameId, platform, quit);
			break;
		case 2:
			title = _("Special keyboard commands:");
			specialPage(w);
			break;
		case 3:
			if (gameId == GID_LOOM) {
				title = _("Spinning drafts on the keyboard:");
				static const Line kDrafts[] = {
				    {"q, c", "play C minor on distaff"}, {"w, d", "play D on distaff"},
				    {"e, e", "play E on distaff"},       {"r, f", "play F on distaff"},
				    {"t, g", "play G on distaff"},       {"y, a", "play A on distaff"},
				    {"u, b", "play B on distaff"},       {"i, C", "play C major on distaff"}};
				lines(w, kDrafts);
				// Written outside the table because its key contains the translated word for Ctrl.
				w.line(composed({_("Ctrl"), plain(" d")}), "Shows the drafts inventory");
			} else {
				title = _("Main game controls:");
				mainControlsPage(w, gameId, platform);
			}
			break;
		case 4:
			title = _("Other game controls:");
			otherControlsPage(w, gameId, version);
			break;
		case 5:
			if (gameId == GID_INDY3 || gameId == GID_ATLANTIS) {
				title = _("Fighting controls (numpad):");
				fightingPage(w, gameId);
			}
			break;
		case 6:
			if (gameId == GID_INDY3) {
				title = _("Biplane controls (numpad):");
				biplanePage(w);
			}
			break;
		default:
			break;
	}
}

} // namespace Quarn
