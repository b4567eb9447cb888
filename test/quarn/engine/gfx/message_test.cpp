// The message printer: its parts and pauses, kept text, the talk delays of the old and new
// versions, voice-only lines, the escapes that change charset, colour and line, damaged
// message buffers; and the conversion of script texts with their expansions and its bound.

#include "common/config-manager.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace QuarnTest;
using Quarn::QuarnEngine;

// A renderer that draws nothing and remembers each character with its pen: eight pixels a
// character, eight rows a line, charset 2 twelve rows.
class RecordingCharset : public Quarn::CharsetRenderer {
public:
	// Holds the pen as it stood before the character moved it, so left is the character's own left
	// edge.
	struct Printed {
		int chr, left, top, charset;
	};
	explicit RecordingCharset(QuarnEngine *vm) : CharsetRenderer(vm) {}
	// Records first and advances afterwards. Only _left moves here, so a new top in the record is
	// the printer's doing.
	void printChar(int chr, bool) override {
		printed.push_back({chr, (int)_left, (int)_top, (int)_curId});
		_left += 8;
	}
	// Keeps the number without loading a font, so a test can name a charset that no game data
	// backs.
	void setCurID(int32 id) override { _curId = id; }
	// The two heights differ by 4, which makes the printer's alignment of a taller font visible in
	// top.
	int getFontHeight() override { return _curId == 2 ? 12 : 8; }
	int getCharWidth(uint16) override { return 8; }

	// Joins the characters printed since the list was last cleared, across messages and line
	// breaks alike; where they stood has to be read from printed.
	std::string text() const {
		std::string s;
		for (const Printed &p : printed)
			s += (char)p.chr;
		return s;
	}
	std::vector<Printed> printed;
};

const int kLeft = 10, kTop = 20;

// An engine with the recording renderer, slot 0 at (kLeft, kTop) and subtitles on.
struct MessageRig {
	explicit MessageRig(int version, byte id = Harness::kTestGameIdByte, int enhancements = 0)
	    : rig(version, 0, id, Common::kPlatformDOS, enhancements) {
		QuarnEngine &v = vm();
		cs = new RecordingCharset(&v);
		// The same renderer is kept in cs under its own type, because the tests read the printed
		// list that the base class lacks.
		v._charset = cs;
		Quarn::StringTab &st = v._string[0];
		st.xpos = kLeft;
		st.ypos = kTop;
		st.right = 319;
		st.charset = 1;
		// Called once the fields are set, so that the defaults take these values and not the
		// earlier ones.
		st.saveDefault();
		v._viewTop = 0;
		// Set at construction, so a test that turns subtitles off has to do so after building its
		// rig, or this line undoes it.
		ConfMan.setBool("subtitles", true);
		v._res->allocResTypeData(Quarn::rtString, 0, 8, Quarn::kResModeDynamic);
		v._res->allocResTypeData(Quarn::rtActorName, 0, 8, Quarn::kResModeDynamic);
		v._res->allocResTypeData(Quarn::rtVerb, 0, 8, Quarn::kResModeDynamic);
	}
	QuarnEngine &vm() { return rig.vm(); }

	// What the talk code leaves: the converted text, the narrator talking, the printer about
	// to start.
	void say(const std::string &text) {
		QuarnEngine &v = vm();
		v.convertMessageToString((const byte *)text.c_str(), v._charsetBuffer, sizeof(v._charsetBuffer));
		v._charsetBufPos = 0;
		// 0xFF marks a message with a part still to show, and the zero delay lets the next step
		// print it at once.
		v._haveMsg = 0xFF;
		v._talkDelay = 0;
		v._haveActorSpeechMsg = true;
		// A test with a speaking actor must set its number after say(), which puts the narrator's
		// 255 here.
		TVAR(v, VAR_TALK_ACTOR) = 255;
	}
	// A game step of the frame loop: the delay goes down, the printer runs.
	void step(int ticks) {
		QuarnEngine &v = vm();
		// Clamped as an int before the cast: 68 less 1000 would otherwise wrap round to a long
		// delay in the unsigned field.
		v._talkDelay = (uint16)std::max((int)v._talkDelay - ticks, 0);
		v.displayDialog();
	}
	void putString(int n, const std::string &text) {
		// The size comes from the std::string, so zero bytes inside escapes are copied too, and
		// one final 0 follows.
		byte *p = vm()._res->createResource(Quarn::rtString, (Quarn::ResId)n, (uint32)text.size() + 1);
		memcpy(p, text.c_str(), text.size() + 1);
	}

	ScriptRig rig;
	RecordingCharset *cs;
};

// Appends a four-byte escape: 255, the code, then the word with its low byte first. Code 10 with
// 0x2345 gives FF 0A 45 23. The result can hold zero bytes, so its length has to come from the
// std::string and not from strlen.
std::string withWord(const std::string &head, int code, int word) {
	std::string s = head;
	s += '\xFF';
	s += (char)code;
	s += (char)(word & 0xFF);
	s += (char)(word >> 8);
	return s;
}

TEST(QuarnMessage, AWaitShowsTheNextPartAtTheStartAfterTheDelay) {
	MessageRig m(5);
	QuarnEngine &vm = m.vm();
	// The literal is split because a hex escape takes as many hex digits as follow it: joined, the
	// C and D would become part of \x03.
	m.say("AB\xFF\x03"
	      "CD");
	m.step(0);
	ASSERT_EQ(m.cs->text(), "AB");
	EXPECT_EQ(m.cs->printed[0].left, kLeft);
	EXPECT_EQ(m.cs->printed[1].left, kLeft + 8);
	// Still 0xFF after printing, because the wait escape leaves a second part to come; the last
	// part turns it to 1.
	EXPECT_EQ(vm._haveMsg, 0xFF);
	// 60 ticks and 4 a character.
	EXPECT_EQ(vm._talkDelay, 68);

	// One tick is left of the 68, so this step must print nothing and the next one prints the
	// second part.
	m.step(67);
	EXPECT_EQ(m.cs->text(), "AB") << "nothing while the delay runs";
	m.step(1);
	ASSERT_EQ(m.cs->text(), "ABCD");
	EXPECT_EQ(m.cs->printed[2].left, kLeft) << "the part starts again at the start column";
	EXPECT_EQ(m.cs->printed[2].top, kTop);
	EXPECT_EQ(vm._haveMsg, 1);
	EXPECT_FALSE(vm._keepText);

	// The second part also has two characters and so a delay of 68 of its own; the message stays
	// up until that has run down.
	m.step(67);
	EXPECT_EQ(vm._haveMsg, 1);
	m.step(1);
	EXPECT_EQ(vm._haveMsg, 0) << "taken down once shown long enough";
}

TEST(QuarnMessage, KeptTextContinuesRightOfThePreviousPart) {
	MessageRig m(5);
	QuarnEngine &vm = m.vm();
	// Escape 2 ends the message at once, with _haveMsg at 0, but sets _keepText so that the pen is
	// not sent back to the start column.
	m.say("AB\xFF\x02");
	m.step(0);
	EXPECT_EQ(vm._haveMsg, 0);
	EXPECT_TRUE(vm._keepText);
	m.say("CD");
	m.step(0);
	ASSERT_EQ(m.cs->text(), "ABCD");
	// Two characters of 8 pixels were printed from column 10, so the new message begins at 26.
	EXPECT_EQ(m.cs->printed[2].left, kLeft + 16);
}

TEST(QuarnMessage, OldVersionsCountTheDelayByCharactersAndTextSpeed) {
	MessageRig m(2);
	QuarnEngine &vm = m.vm();
	// In version 2 the text speed replaces the fixed 4 ticks a character; 5 is chosen so that the
	// two rules give different delays.
	vm._defaultTextSpeed = 5;
	TVAR(vm, VAR_CHARCOUNT) = 0;
	m.say("AB\xFF\x02");
	m.step(0);
	EXPECT_EQ(vm._talkDelay, 60 + 2 * 5);
	EXPECT_EQ(TVAR(vm, VAR_CHARCOUNT), 2);
	EXPECT_EQ(vm._msgCount, 2);
	// The next part waits for the characters already on the screen too.
	m.step(1000);
	m.say("CDE");
	m.step(0);
	EXPECT_EQ(m.cs->text(), "ABCDE");
	// The two characters kept on the screen add 10 to the 60 and 15 of the new part, which makes
	// 85.
	EXPECT_EQ(vm._talkDelay, 2 * 5 + 60 + 3 * 5);
}

// The escape brings the count up to a full line instead of adding a line to it: A and the break
// give 64 together, and B makes 65. Added on top, the count would be 66.
TEST(QuarnMessage, ANewLineEscapeCountsAWholeLineAndMovesDown) {
	MessageRig m(2);
	QuarnEngine &vm = m.vm();
	m.say("A\xFF\x01"
	      "B\xFF\x02");
	m.step(0);
	ASSERT_EQ(m.cs->text(), "AB");
	EXPECT_EQ(vm._msgCount, 64 + 1) << "a 320-pixel line is 64 characters";
	EXPECT_EQ(m.cs->printed[1].left, kLeft);
	EXPECT_EQ(m.cs->printed[1].top, kTop + 8);
}

TEST(QuarnMessage, WithoutSubtitlesAVoicedLineMovesThePenButDrawsNothing) {
	// The four escapes of a voice sample: offset 0x00012345, length 0x0000ABCD.
	const std::string voice = withWord(withWord(withWord(withWord("", 10, 0x2345), 10, 0x0001), 10, 0xABCD), 10, 0);
	// Both settings must leave the same pen, delay and queued sample, so that turning subtitles
	// off changes nothing but the drawing.
	for (bool subtitles : {true, false}) {
		SCOPED_TRACE(subtitles);
		MessageRig m(5);
		QuarnEngine &vm = m.vm();
		ConfMan.setBool("subtitles", subtitles);
		m.say(voice + "AB");
		m.step(0);
		EXPECT_EQ(m.cs->text(), subtitles ? "AB" : "");
		// The pen ends at 10 + 2 * 8 = 26 even when nothing was drawn, so a later kept part would
		// stand where it does with subtitles on.
		EXPECT_EQ(vm._nextLeft, kLeft + 16);
		EXPECT_EQ(vm._talkDelay, 68);
		EXPECT_FALSE(vm._haveActorSpeechMsg);
		// The first two words make the offset and the last two the length, low half first: 0x0001
		// and 0x2345 join to 0x00012345.
		EXPECT_EQ(vm._sound->_talkSoundA2, 0x00012345u);
		EXPECT_EQ(vm._sound->_talkSoundB2, 0x0000ABCDu);
		EXPECT_EQ(vm._sound->_talkSoundMode, 2);
	}
}

TEST(QuarnMessage, ALineWithoutVoiceIsShownWhenSubtitlesAreOff) {
	MessageRig m(5);
	// The setting alone must not hide a line: with no voice sample queued, the text is all the
	// player would get.
	ConfMan.setBool("subtitles", false);
	m.say("AB");
	m.step(0);
	EXPECT_EQ(m.cs->text(), "AB");
}

// The charset escape is four bytes, as the conversion copies it and the measuring reads it.
// Read as five it would swallow the character after it, and at the end of a message the
// text's final 0, running on into what the buffer held before.
TEST(QuarnMessage, TheCharsetEscapeTakesFourBytes) {
	MessageRig m(5);
	QuarnEngine &vm = m.vm();
	// The buffer reads A, FF 0E 02 00, B, C. A reader that took five bytes would lose the B.
	m.say(withWord("A", 14, 2) + "BC");
	m.step(0);
	ASSERT_EQ(m.cs->text(), "ABC");
	EXPECT_EQ(m.cs->printed[0].charset, 1);
	EXPECT_EQ(m.cs->printed[1].charset, 2);
	EXPECT_EQ(m.cs->printed[1].left, kLeft + 8);
	// Charset 2 is 12 rows high against 8, so its top rises by 4, from 20 to 16, and both fonts
	// end at row 28.
	EXPECT_EQ(m.cs->printed[1].top, kTop - 4) << "the taller font's line keeps its bottom";
	// The measuring starts from 1 and must skip the same four bytes: three characters of 8 pixels
	// give 25.
	EXPECT_EQ(vm._charset->getStringWidth(0, vm._charsetBuffer, sizeof(vm._charsetBuffer)), 1 + 3 * 8);

	MessageRig end(5);
	QuarnEngine &ve = end.vm();
	// Filling the buffer first makes an overrun visible: if the final 0 were skipped, the printer
	// would go on into the X characters.
	memset(ve._charsetBuffer, 'X', sizeof(ve._charsetBuffer));
	end.say(withWord("A", 14, 2));
	end.step(0);
	EXPECT_EQ(end.cs->text(), "A");
	EXPECT_EQ(ve._haveMsg, 1);
}

TEST(QuarnMessage, ColourEscapesChangeAndRestoreTheColour) {
	MessageRig m(5);
	QuarnEngine &vm = m.vm();
	// This is the colour that the second message has to bring back.
	vm._charsetColor = 7;
	m.say(withWord("", 12, 0x0105) + "A");
	m.step(0);
	EXPECT_EQ(vm._charset->getColor(), 5) << "the low byte";
	// A low byte of 255 in the colour word asks for the default colour. It is an operand here and
	// must not be taken for the start of another escape.
	m.say(withWord("", 12, 0x00FF) + "B");
	m.step(1000);
	EXPECT_EQ(vm._charset->getColor(), 7);
}

TEST(QuarnMessage, AnEscapeAtTheEndOfTheMessageEndsIt) {
	MessageRig m(5);
	QuarnEngine &vm = m.vm();
	// The conversion lets 254 through as a character; the printer reads it as an escape.
	m.say("AB\xFE");
	// The byte after 254 is the message's final 0, so the escape has no code and the printer has
	// to stop there.
	m.step(0);
	EXPECT_EQ(m.cs->text(), "AB");
	EXPECT_EQ(vm._haveMsg, 1);

	// A buffer with no final 0 whose last byte starts an escape.
	MessageRig full(5);
	QuarnEngine &vf = full.vm();
	// An empty message sets the printer going. The buffer is filled afterwards, because the
	// conversion would have put a final 0 into it.
	full.say("");
	// The right edge is moved far out so that the long run of letters is not broken into lines.
	vf._string[0].right = 30000;
	vf._charset->_right = 30000;
	memset(vf._charsetBuffer, 'A', sizeof(vf._charsetBuffer));
	vf._charsetBuffer[sizeof(vf._charsetBuffer) - 1] = 255;
	full.step(0);
	// The bytes before the last one are printed; the last starts an escape whose code would lie
	// outside the buffer.
	EXPECT_EQ(full.cs->text().size(), sizeof(vf._charsetBuffer) - 1);
	EXPECT_EQ(vf._haveMsg, 1);
	EXPECT_EQ(full.rig.harness().warnings(),
	          std::vector<std::string>{"handleNextCharsetCode: the message ends in an escape"});
	EXPECT_EQ(m.rig.harness().warnings(),
	          std::vector<std::string>{"handleNextCharsetCode: the message ends in an escape"});
}

TEST(QuarnMessage, EscapesTheConversionWouldHaveExpandedAreFatalInThePrinter) {
	// These codes are put straight into the buffer after an empty say(), since the conversion
	// would expand or drop them. A fatal error stops the printer midway, so each code gets a rig
	// of its own.
	for (int code : {4, 5, 6, 7, 11, 15, 200}) {
		SCOPED_TRACE(code);
		MessageRig m(5);
		QuarnEngine &vm = m.vm();
		m.say("");
		const byte text[] = {'A', 255, (byte)code, 1, 0, 0};
		memcpy(vm._charsetBuffer, text, sizeof(text));
		EXPECT_EQ(m.rig.expectFatal([&] { m.step(0); }), "handleNextCharsetCode: invalid code " + std::to_string(code));
	}
}

TEST(QuarnMessage, TheDelayStartsAt60TicksAndWaitsWhileTheCameraMoves) {
	MessageRig m(6);
	QuarnEngine &vm = m.vm();
	m.say("A");
	vm._camera.curX = 160;
	// A last position that differs from the current one means that the camera moved in this frame,
	// and the printer holds the message back without losing it.
	vm._camera.lastX = 152;
	vm._camera.destX = 160;
	m.step(0);
	EXPECT_EQ(m.cs->text(), "");
	vm._camera.lastX = 160;
	m.step(0);
	EXPECT_EQ(m.cs->text(), "A");
	// The 64 ticks start when the text appears; the step spent waiting for the camera takes
	// nothing from them.
	EXPECT_EQ(vm._talkDelay, 60 + 4);
}

// Lines of one game whose speech outlasts its scripts' delay: the delay a row gives, only in
// its script and with its enhancement.
TEST(QuarnMessage, TheTalkDelayCorrectionsOfTheirGame) {
	// The text of a row is the part after the wait, while the delay checked is the one set when AB
	// is printed before it. A row without a correction therefore gives 60 + 2 * 4 = 68. The last
	// two rows repeat a corrected line without the enhancement and in another script.
	const struct {
		Common::Language language;
		const char *variant;
		const char *text;
		int delay; // 0: no row, the ordinary delay
		int enhancements, script;
	} rows[] = {
	    {Common::kLangEnglish, "", "Yikes! Watch it.", 120, 0x20, 65},
	    {Common::kLangEnglish, "", "Mind if I drive?", 160, 0x20, 65},
	    {Common::kLangGerman, "Floppy", "Hey.", 50, 0x20, 65},
	    {Common::kLangGerman, "", "Hey.", 130, 0x20, 65},
	    {Common::kLangFrench, "Floppy", "Je n'oublierai jamais", 90, 0x20, 65},
	    {Common::kLangItalian, "", "Oh.", 20, 0x20, 65},
	    {Common::kLangSpanish, "", "\xA8Hug?", 110, 0x20, 65},
	    {Common::kLangEnglish, "", "Nothing like it.", 0, 0x20, 65},
	    {Common::kLangEnglish, "", "Yikes!", 0, 0, 65},
	    {Common::kLangEnglish, "", "Yikes!", 0, 0x20, 66},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.text);
		MessageRig m(6, Quarn::GID_SAMNMAX, r.enhancements);
		QuarnEngine &vm = m.vm();
		vm._language = r.language;
		vm._game.variant = r.variant;
		// The script number is looked up through the current slot, so slot 1 has to carry the
		// row's number before the printer runs.
		vm._currentScript = 1;
		vm._slots[1].number = (uint16)r.script;
		m.say(std::string("AB\xFF\x03") + r.text);
		m.step(0);
		EXPECT_EQ(vm._talkDelay, r.delay ? r.delay : 68);
	}

	// The German row that also sets the actors going.
	MessageRig m(6, Quarn::GID_SAMNMAX, 0x20);
	// This correction also writes to an actor, so the actors must exist here; the rows above do
	// without them.
	m.rig.prepareActorsAndObjects();
	QuarnEngine &vm = m.vm();
	vm._language = Common::kLangGerman;
	vm._currentScript = 1;
	vm._slots[1].number = 65;
	// Started at 3 so that the reset to 0 can be seen.
	vm._actors[2]->_animProgress = 3;
	m.say("A\xFF\x03Uiii!");
	m.step(0);
	EXPECT_EQ(vm._talkDelay, 185);
	EXPECT_EQ(vm._actors[2]->_animSpeed, 2);
	EXPECT_EQ(vm._actors[2]->_animProgress, 0);
}

TEST(QuarnMessage, ASegaCDCentredLineStaysInsideTheScreen) {
	MessageRig m(5);
	QuarnEngine &vm = m.vm();
	vm._game.platform = Common::kPlatformSegaCD;
	Quarn::StringTab &st = vm._string[0];
	st.xpos = 300;
	st.center = true;
	// The rig saved the defaults with column 10, so they are saved again for the new column and
	// centring to hold when the message starts.
	st.saveDefault();
	m.say("ABCD");
	m.step(0);
	ASSERT_EQ(m.cs->text(), "ABCD");
	// 33 pixels wide: centred on 300 it would pass the right edge; it ends 16 pixels before it.
	EXPECT_EQ(m.cs->printed[0].left, 320 - 33 - 16);
}

TEST(QuarnMessage, AnOverheadLineStandsOverItsActor) {
	MessageRig m(5);
	m.rig.prepareActorsAndObjects();
	QuarnEngine &vm = m.vm();
	Quarn::Actor &a = *vm._actors[3];
	a._pos = Common::Point(200, 100);
	a._elevation = 10;
	a._room = (byte)vm._currentRoom;
	a._talkScript = 40;
	// The script copies its first two arguments into variables 150 and 151, which shows below that
	// it was started with the actor's number and its talk start frame.
	m.rig.setScript(40, "move V150, L0\nmove V151, L1\nstopObjectCode");
	vm._string[0].overhead = true;
	TVAR(vm, VAR_V5_TALK_STRING_Y) = -80;
	m.say("A");
	// Set after say(), which makes the narrator the speaker; the narrator has no position to stand
	// over.
	TVAR(vm, VAR_TALK_ACTOR) = 3;
	m.step(0);
	ASSERT_EQ(m.cs->text(), "A");
	EXPECT_EQ(vm._string[0].xpos, 200);
	// 100 - 10, then -80 at the actor's full scale.
	EXPECT_EQ(vm._string[0].ypos, 10);
	EXPECT_EQ(vm._quarnVars[150], 3) << "the actor's talk script ran";
	EXPECT_EQ(vm._quarnVars[151], a._talkStartFrame);

	// Kept inside the screen's margins.
	a._pos = Common::Point(310, 20);
	m.say("B");
	TVAR(vm, VAR_TALK_ACTOR) = 3;
	m.step(1000);
	EXPECT_EQ(vm._string[0].xpos, 320 - 80);
	EXPECT_EQ(vm._string[0].ypos, 1);
}

TEST(QuarnMessage, ScriptMessageDialogsAndDebugLines) {
	MessageRig m(6);
	QuarnEngine &vm = m.vm();
	vm._useOriginalGUI = true;
	Common::Event key; // the key that takes the banner away
	key.type = Common::EVENT_KEYDOWN;
	key.kbd = Common::KeyState(Common::KEYCODE_SPACE, ' ');
	// The key is queued before the banner opens, because printString does not return until the
	// banner has been answered.
	m.rig.harness().events().pushEvent(key);
	vm.printString(3, (const byte *)"Hello");
	EXPECT_EQ(vm._lastBannerText, "Hello");
	EXPECT_EQ(m.rig.harness().events().pending(), 0u) << "the banner waited for its key";
	EXPECT_EQ(vm._string[3].color, 4) << "colour 0 shows as 4";

	// A debug line that starts with a voice sample queues it.
	const std::string voice = withWord(withWord(withWord(withWord("", 10, 7), 10, 0), 10, 9), 10, 0);
	vm.printString(2, (const byte *)voice.c_str());
	// A debug line queues its sample in the first pair of fields and sets bit 1 of the mode, while
	// a spoken message uses the second pair and mode 2.
	EXPECT_EQ(vm._sound->_talkSoundA1, 7u);
	EXPECT_EQ(vm._sound->_talkSoundB1, 9u);
	EXPECT_EQ(vm._sound->_talkSoundMode & 1, 1);
}

TEST(QuarnMessage, ACentredPrintBreaksAFullLineWidthLeftOfItsColumn) {
	MessageRig m(5);
	QuarnEngine &vm = m.vm();
	// drawString is called directly, so the slot needs no saved defaults and no message state.
	Quarn::StringTab &st = vm._string[1];
	st.xpos = 160;
	st.ypos = 50;
	st.center = true;
	st.charset = 1;
	vm.drawString(1, (const byte *)"AB\xFF\x01"
	                               "CD");
	ASSERT_EQ(m.cs->text(), "ABCD");
	// A line of two characters measures 1 + 16 pixels.
	EXPECT_EQ(m.cs->printed[0].left, 160 - 17 / 2);
	EXPECT_EQ(m.cs->printed[2].left, 160 - 17);
	EXPECT_EQ(m.cs->printed[2].top, 50 + 8);
}

// Sets up a sentence line with one verb and two names. The verb variable holds 9, the verb's id,
// which is found in slot 2, and the text is the resource numbered by that slot. Numbers 2 and 3 as
// sentence objects are actors, named by their actor name resources.
struct SentenceRig : MessageRig {
	explicit SentenceRig(int version = 2, byte id = Harness::kTestGameIdByte) : MessageRig(version, id) {
		QuarnEngine &v = vm();
		rig.prepareActorsAndObjects();
		name(2, "Guy");
		name(3, "Bob");
		v._verbs.resize(4);
		v._verbs[2].verbid = 9;
		verb(2, "Give");
		// This bit makes the sentence line visible for the platforms tested with it; with
		// _userState at 0 nothing is drawn. The NES case uses 0x40 instead.
		v._userState = 0x20;
		TVAR(v2(), VAR_SENTENCE_VERB) = 9;
	}
	void name(int actor, const char *text) {
		byte *p = vm()._res->createResource(Quarn::rtActorName, (Quarn::ResId)actor, (uint32)strlen(text) + 1);
		memcpy(p, text, strlen(text) + 1);
	}
	// The resource is numbered by the slot and not by the verb's id, so slot 2 answers for verb 9.
	// A second call replaces the text given by the constructor.
	void verb(int slot, const char *text) {
		byte *p = vm()._res->createResource(Quarn::rtVerb, (Quarn::ResId)slot, (uint32)strlen(text) + 1);
		memcpy(p, text, strlen(text) + 1);
	}
	// The cast relies on the engine being a QuarnEngine_v2, so the rig is built here just for
	// versions 1 and 2.
	Quarn::QuarnEngine_v2 &v2() { return static_cast<Quarn::QuarnEngine_v2 &>(vm()); }
};

TEST(QuarnSentenceLine, VerbObjectPrepositionAndSecondObject) {
	SentenceRig s;
	Quarn::QuarnEngine_v2 &vm = s.v2();
	TVAR(vm, VAR_SENTENCE_OBJECT1) = 2;
	// Preposition 4 is an index into a word list chosen by language: the same value gives "to"
	// here and "zu" once the language is German.
	TVAR(vm, VAR_SENTENCE_PREPOSITION) = 4;
	TVAR(vm, VAR_SENTENCE_OBJECT2) = 3;
	vm.drawSentence();
	EXPECT_EQ(s.cs->text(), "Give Guy to Bob");
	ASSERT_FALSE(s.cs->printed.empty());
	EXPECT_EQ(s.cs->printed[0].left, 0);
	EXPECT_EQ(s.cs->printed[0].top, vm._virtscr[Quarn::kLowerBand].top);
	EXPECT_EQ(vm._string[2].color, 13);

	// text() joins what was printed since the last clear, so each redraw needs an empty list for
	// an exact comparison.
	s.cs->printed.clear();
	vm._language = Common::kLangGerman;
	vm.drawSentence();
	EXPECT_EQ(s.cs->text(), "Give Guy zu Bob");

	s.cs->printed.clear();
	vm._userState = 0;
	vm.drawSentence();
	EXPECT_EQ(s.cs->text(), "") << "the line is hidden";
}

TEST(QuarnSentenceLine, ALineKeepsFortyCharactersNotCountingFillers) {
	SentenceRig s;
	Quarn::QuarnEngine_v2 &vm = s.v2();
	// The two @ fillers are neither printed nor counted. The forty digits after them fill the line
	// exactly and "overflow" is cut off.
	s.verb(2, "@@0123456789012345678901234567890123456789overflow");
	vm.drawSentence();
	EXPECT_EQ(s.cs->text(), "0123456789012345678901234567890123456789");
}

TEST(QuarnSentenceLine, Version1ManiacTakesThePrepositionFromTheVerb) {
	SentenceRig s(1, Quarn::GID_MANIAC);
	Quarn::QuarnEngine_v2 &vm = s.v2();
	// With the variable at 0 the verb supplies the preposition. It is also written back to the
	// variable, where scripts can read it.
	vm._verbs[2].prep = 2;
	TVAR(vm, VAR_SENTENCE_OBJECT1) = 2;
	TVAR(vm, VAR_SENTENCE_PREPOSITION) = 0;
	vm.drawSentence();
	EXPECT_EQ(s.cs->text(), "Give Guy with");
	EXPECT_EQ(TVAR(vm, VAR_SENTENCE_PREPOSITION), 2);
}

TEST(QuarnSentenceLine, AnObjectWithoutCodeGivesNoPreposition) {
	SentenceRig s(1, Quarn::GID_MANIAC);
	Quarn::QuarnEngine_v2 &vm = s.v2();
	vm._verbs[2].prep = 0xFF; // the object says
	TVAR(vm, VAR_SENTENCE_OBJECT1) = 2;
	// Object 2 is an actor without object code, so there is nothing to read a preposition from.
	// The sentence is still drawn, the variable stays 0 and a warning tells of it.
	TVAR(vm, VAR_SENTENCE_PREPOSITION) = 0;
	vm.drawSentence();
	EXPECT_EQ(s.cs->text(), "Give Guy");
	EXPECT_EQ(TVAR(vm, VAR_SENTENCE_PREPOSITION), 0);
	EXPECT_EQ(s.rig.harness().warnings(),
	          std::vector<std::string>{"drawSentence: object 2 has no code to take its preposition from"});
}

TEST(QuarnSentenceLine, TheNesLineBreaksAfterThirtyCharacters) {
	SentenceRig s(1, Quarn::GID_MANIAC);
	Quarn::QuarnEngine_v2 &vm = s.v2();
	vm._game.platform = Common::kPlatformNES;
	vm._userState = 0x40;
	// The text has 36 characters, so the line breaks before index 30 and the last six go one row
	// of 8 pixels down, again from column 16.
	s.verb(2, "abcdefghijklmnopqrstuvwxyz0123456789");
	vm.drawSentence();
	ASSERT_EQ(s.cs->text(), "abcdefghijklmnopqrstuvwxyz0123456789");
	EXPECT_EQ(s.cs->printed[0].left, 16);
	EXPECT_EQ(s.cs->printed[30].left, 16);
	EXPECT_EQ(s.cs->printed[30].top, s.cs->printed[0].top + 8);
	EXPECT_EQ(vm._string[2].color, 0);
}

TEST(QuarnMessage, AnHEGameTakesTheMessageDownWhenItsVoiceEnds) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(6, 60));
	vm.VAR_TALK_ACTOR = 25; // the bare record lays out no variables
	vm._haveMsg = 3;
	// Fifty ticks are still to run, so the message can come down only because of the voice, not
	// because its delay is over.
	vm._talkDelay = 50;
	vm.displayDialog();
	EXPECT_EQ(vm._haveMsg, 0);
	EXPECT_EQ(vm._talkDelay, 0) << "talk stopped";
}

TEST(QuarnMessage, ABlankLineThatWouldCutTheLineBeforeItIsDropped) {
	// The two runs differ in the script variable alone: while it says that a message is up, the
	// blank line is dropped, and otherwise it is spoken like another line.
	for (int haveMsg : {1, 0}) {
		SCOPED_TRACE(haveMsg);
		MessageRig m(5, Quarn::GID_MONKEY2, 2);
		m.rig.prepareActorsAndObjects();
		QuarnEngine &vm = m.vm();
		vm._roomResource = 19;
		vm._currentScript = 1;
		vm._slots[1].number = 203;
		vm._actorToPrintStrFor = 1;
		TVAR(vm, VAR_EGO) = 1;
		vm._objectOwnerTable[200] = 1;
		TVAR(vm, VAR_HAVE_MSG) = haveMsg;
		// Cleared so that a nonzero value afterwards can come only from printString. This field is
		// separate from the script variable set above.
		vm._haveMsg = 0;
		vm.printString(0, (const byte *)" ");
		EXPECT_EQ(vm._haveMsg != 0, !haveMsg) << "the actor talks";
		// The script was only pretended to run, so it is taken back before the engine is
		// destroyed.
		vm._currentScript = 0xFF;
	}
}

// The conversion.

struct ConvertRig : MessageRig {
	explicit ConvertRig(int version = 5, byte id = Harness::kTestGameIdByte, int enhancements = 0)
	    : MessageRig(version, id, enhancements) {}
	// A fatal error leaves the conversion by a jump: nothing of it may own memory.
	std::string convert(const std::string &text, int size = 512) {
		// The filler makes a missing final 0 show up, as the byte at the returned length would
		// then be 0xEE.
		memset(out, 0xEE, sizeof(out));
		const int n = vm().convertMessageToString((const byte *)text.c_str(), out, size);
		EXPECT_EQ(out[n], 0);
		// Built from the returned length, because the words of escapes can hold zero bytes that
		// would end a C string early.
		return std::string((const char *)out, (size_t)n);
	}
	// A plain array in the rig, so a fatal jump out of the conversion leaves nothing behind to
	// free. The size passed to convert must not exceed 512.
	byte out[512];
};

TEST(QuarnMessageConversion, ExpansionsAndEscapes) {
	ConvertRig c;
	QuarnEngine &vm = c.vm();
	vm._quarnVars[100] = -12;
	vm._quarnVars[101] = 2; // an actor
	vm._quarnVars[102] = 6; // a verb
	c.rig.prepareActorsAndObjects();
	byte *name = vm._res->createResource(Quarn::rtActorName, 2, 6);
	memcpy(name, "Guy@b", 6);
	// Variable 102 holds verb id 6, which sits in slot 3, and the text is then read from verb
	// resource 3.
	vm._verbs.resize(4);
	vm._verbs[3].verbid = 6;
	byte *verb = vm._res->createResource(Quarn::rtVerb, 3, 5);
	memcpy(verb, "Open", 5);
	c.putString(3, "xyz");

	// Codes 4 to 7 are replaced by text, and 0 ends the message. Code 11 is dropped without taking
	// the bytes after it. The codes meant for the printer pass through with their words, even
	// where a word has a zero byte, as 0x0100 does. Fillers go, also those inside a name.
	const struct {
		std::string in, out;
	} rows[] = {
	    {withWord("A", 4, 100) + "B", "A-12B"},
	    {withWord("", 6, 101) + "!", "Guyb!"},
	    {withWord("", 5, 102) + " it", "Open it"},
	    {withWord("", 7, 3), "xyz"}, // version 5: the string's own number
	    {std::string("A\xFF\x00", 3) + "B", "A"},
	    {"A\xFF\x0Bxy" + std::string("C"), "AxyC"},
	    {"A@B", "AB"},
	    {"A\xFE"
	     "B",
	     "A\xFE"
	     "B"},
	    {"\xFF\x01\xFF\x02\xFF\x03\xFF\x08", "\xFF\x01\xFF\x02\xFF\x03\xFF\x08"},
	    {withWord("", 9, 0x0100) + withWord("", 14, 2), withWord("", 9, 0x0100) + withWord("", 14, 2)},
	};
	for (const auto &r : rows)
		EXPECT_EQ(c.convert(r.in), r.out);
}

// Each mended text: where it applies, and beside it a case where it does not.
TEST(QuarnMessageConversion, TheGamesTextCorrections) {
	// The script's place is measured from this base, and one correction applies at offset 58854,
	// so the array has to reach past it. Being static keeps it off the stack.
	static byte code[60000];
	// Each correction is followed by a row that changes one of its conditions, so a condition that
	// is tested too loosely fails there. Offset 0 stands in rows where the place in the script
	// does not matter.
	const struct {
		const char *what;
		int version;
		byte id;
		int enhancements;
		Common::Language language;
		Common::Platform platform;
		int room, script, offset;
		std::string in, out;
	} rows[] = {
	    {"a talk animation for its sound", 6, Quarn::GID_SAMNMAX, 2, Common::kLangEnglish, Common::kPlatformDOS, 52,
	     102, 0, withWord("", 9, 0x0108), withWord("", 9, 0x0107)},
	    {"... not in another room", 6, Quarn::GID_SAMNMAX, 2, Common::kLangEnglish, Common::kPlatformDOS, 51, 102, 0,
	     withWord("", 9, 0x0108), withWord("", 9, 0x0108)},
	    {"an animation the German line lacks", 6, Quarn::GID_SAMNMAX, 2, Common::kLangGerman, Common::kPlatformDOS, 56,
	     200, 58854, "Ja.", withWord("Ja.", 9, 14)},
	    {"... not at another place of its script", 6, Quarn::GID_SAMNMAX, 2, Common::kLangGerman, Common::kPlatformDOS,
	     56, 200, 58855, "Ja.", "Ja."},
	    {"a stage direction dropped", 5, Quarn::GID_ATLANTIS, 4, Common::kLangGerman, Common::kPlatformDOS, 28, 204, 0,
	     "Gut. Across-arms ", "Gut. "},
	    {"... not without its enhancement", 5, Quarn::GID_ATLANTIS, 0, Common::kLangGerman, Common::kPlatformDOS, 28,
	     204, 0, "Gut. Across-arms ", "Gut. Across-arms "},
	    {"a sharp s", 3, Quarn::GID_INDY3, 4, Common::kLangGerman, Common::kPlatformDOS, 23, 1, 0, "gro\xFF.",
	     "gro\xE1."},
	    {"... not in another room, where it is an unknown escape", 3, Quarn::GID_INDY3, 4, Common::kLangGerman,
	     Common::kPlatformDOS, 22, 1, 0, "gro\xFF.", "gro"},
	    {"the PC-Engine font's characters", 4, Quarn::GID_LOOM, 0, Common::kLangEnglish, Common::kPlatformPCEngine, 1,
	     1, 0, "\x0F a\x1C b\x19", "\x5D\x5E a\x3E\x2A b/"},
	    {"... not elsewhere", 4, Quarn::GID_LOOM, 0, Common::kLangEnglish, Common::kPlatformDOS, 1, 1, 0,
	     "\x0F a\x1C b\x19", "\x0F a\x1C b\x19"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.what);
		ConvertRig c(r.version, r.id, r.enhancements);
		QuarnEngine &vm = c.vm();
		vm._language = r.language;
		vm._game.platform = r.platform;
		vm._currentRoom = (byte)r.room;
		vm._roomResource = r.room;
		vm._currentScript = 1;
		vm._slots[1].number = (uint16)r.script;
		vm._slots[1].status = Quarn::ssRunning;
		vm._slots[1].where = Quarn::WIO_GLOBAL;
		vm._scriptBase = code;
		// Pointer less base gives the offset the conversion sees: the two German rows differ by a
		// single byte, 58854 against 58855.
		vm._scriptPointer = code + r.offset;
		vm.writeVar(0x8000 | 95, 1);
		vm._quarnVars[171] = 997;
		EXPECT_EQ(c.convert(r.in), r.out);
		vm._currentScript = 0xFF;
	}
}

// Indy 3 forgot the name of object 725 in room 59; object 724 beside it carries it.
TEST(QuarnMessageConversion, Indy3sNamelessObjectBorrowsItsNeighboursName) {
	// The first row meets each condition for borrowing the name, and the others break one at a
	// time. The expected text is then the object's own name, which may be empty.
	const struct {
		const char *what;
		byte id;
		int enhancements, room, object;
		bool neighbourHere;
		const char *name725, *out;
	} rows[] = {
	    {"the nameless object", Quarn::GID_INDY3, 2, 59, 725, true, "", "old book"},
	    {"... not without its enhancement", Quarn::GID_INDY3, 0, 59, 725, true, "", ""},
	    {"... not in another room", Quarn::GID_INDY3, 2, 58, 725, true, "", ""},
	    {"... not in another game", Quarn::GID_LOOM, 2, 59, 725, true, "", ""},
	    {"... not without its neighbour", Quarn::GID_INDY3, 2, 59, 725, false, "", ""},
	    {"... not when it has a name", Quarn::GID_INDY3, 2, 59, 725, true, "diary", "diary"},
	    {"... not for another object", Quarn::GID_INDY3, 2, 59, 726, true, "", ""},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.what);
		ConvertRig c(3, r.id, r.enhancements);
		QuarnEngine &vm = c.vm();
		c.rig.prepareActorsAndObjects();
		vm._roomResource = r.room;
		vm._numNewNames = 2;
		// Entry i names the object whose text is object name resource i, so the two arrays have to
		// be filled in step.
		vm._newNames = (uint16 *)calloc(2, sizeof(uint16)); // the engine frees it
		vm._res->allocResTypeData(Quarn::rtObjectName, 0, 2, Quarn::kResModeDynamic);
		const struct {
			int object;
			const char *text;
		} names[] = {{724, "old book"}, {r.object, r.name725}};
		for (int i = 0; i < 2; ++i) {
			vm._newNames[i] = (uint16)names[i].object;
			const size_t n = strlen(names[i].text) + 1;
			memcpy(vm._res->createResource(Quarn::rtObjectName, (Quarn::ResId)i, (uint32)n), names[i].text, n);
		}
		// The neighbour is in the inventory, or nowhere.
		vm._numInventory = 1;
		vm._inventory = (uint16 *)calloc(1, sizeof(uint16)); // the engine frees it
		// Object 724 keeps its name resource in either case. What changes is whether the object
		// itself can be found, and a name alone is not enough.
		vm._inventory[0] = r.neighbourHere ? 724 : 0;
		vm._objectOwnerTable[724] = 1;
		vm._quarnVars[100] = r.object;
		EXPECT_EQ(c.convert(withWord("", 6, 100)), r.out);
	}
}

TEST(QuarnMessageConversion, OldVersionsTakeStringsFromVariables) {
	ConvertRig c(2);
	QuarnEngine &vm = c.vm();
	// Version 2 strings lie in variables, one character in each low byte, and the escape gives the
	// first variable. The high byte 0x41 must be ignored: the last variable is 0x4100, which is
	// not zero but still ends the string.
	const char chars[] = {'H', 'i', '@', '!', 0};
	for (int i = 0; i < 5; ++i)
		vm._quarnVars[50 + i] = 0x4100 | (byte)chars[i];
	EXPECT_EQ(c.convert(withWord("<", 7, 50) + ">"), "<Hi!>");
}

TEST(QuarnMessageConversion, AVersion6StringTooShortForItsHeaderHoldsNoText) {
	ConvertRig c(6);
	QuarnEngine &vm = c.vm();
	// In version 6 the escape names a variable that holds the string's number, whereas version 5
	// gives the number itself.
	vm._quarnVars[100] = 2; // names the string
	byte *header = vm._res->createResource(Quarn::rtString, 2, 6);
	memset(header, 'x', 6);
	EXPECT_EQ(vm.getStringAddress(2), nullptr);
	// The missing text expands to nothing and the conversion carries on with the rest of the
	// message.
	EXPECT_EQ(c.convert(withWord("<", 7, 100) + ">"), "<>");
}

TEST(QuarnMessageConversion, ATextMustLeaveRoomForItsEnd) {
	ConvertRig c;
	// Three letters and the final 0 fill four bytes exactly; a fourth letter would leave no place
	// for the 0.
	EXPECT_EQ(c.convert("ABC", 4), "ABC");
	EXPECT_EQ(c.rig.expectFatal([&] { c.convert("ABCD", 4); }), "convertMessageToString: buffer overflow");
	// An expansion is held to the same bound.
	c.vm()._quarnVars[100] = 12345;
	// A, five digits and the final 0 need seven bytes, so 6 fails and 7 succeeds.
	EXPECT_EQ(c.rig.expectFatal([&] { c.convert(withWord("A", 4, 100), 6); }),
	          "convertMessageToString: buffer overflow");
	EXPECT_EQ(c.convert(withWord("A", 4, 100), 7), "A12345");
}

TEST(QuarnMessageConversionDeathTest, AnOverflowEndsTheProgram) {
	// This style runs the test program afresh for the child instead of forking in the middle of
	// the test.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The handler is removed so that the error ends the process instead of being caught. Sixteen
	// letters in sixteen bytes leave no room for the final 0.
	EXPECT_DEATH(
	    {
		    ConvertRig c;
		    Common::installErrorHandler(nullptr);
		    c.convert(std::string(16, 'A'), 16);
	    },
	    "convertMessageToString: buffer overflow");
}

TEST(QuarnMessageConversion, AStringThatNamesItselfStopsExpanding) {
	ConvertRig c;
	// The string is the letter a followed by an expansion of itself. The levels 1 to 8 give one
	// letter each and the ninth is refused, which makes eight.
	c.putString(1, withWord("a", 7, 1));
	EXPECT_EQ(c.convert(withWord("", 7, 1)), "aaaaaaaa");
	EXPECT_EQ(c.rig.harness().warnings(),
	          std::vector<std::string>{"convertMessageToString: expansions nested deeper than 8; the rest is dropped"});
}

// Strings that name others several times at every level would take work that multiplies
// with each: one text makes at most 256 expansions, none deeper than 8 and none into a full
// buffer, and what is left out is warned about once.
TEST(QuarnMessageConversion, ExpansionsThatMultiplyAreBoundedAndWarnedOnce) {
	// Makes a text that expands the given string n times in a row, so nesting such strings
	// multiplies the work.
	auto times = [](int n, int string) {
		std::string s;
		for (int i = 0; i < n; ++i)
			s += withWord("", 7, string);
		return s;
	};
	// String 4 is "a" in each row because the text converted afterwards uses it; empty strings
	// fill the numbers between. In the second row one string 1 makes 1 + 4 + 16 + 64 = 85
	// expansions, three make 255, and the fourth string 1 takes the last one allowed. In the
	// third, seven letters and the final 0 fill the 8 bytes before the nesting limit is reached.
	const struct {
		const char *name;
		std::vector<std::string> strings; // strings 1 on
		std::string text;
		int size;
		std::string out, warning;
	} rows[] = {
	    // Three a level would be 3^8 of them.
	    {"nested", {times(3, 1), "", "", "a"}, times(1, 1), 512, "", "nested deeper than 8"},
	    // Each string 1 makes 85 expansions and 64 letters: the fourth is cut after its first.
	    {"many",
	     {times(4, 2), times(4, 3), times(4, 4), "a"},
	     times(4, 1),
	     512,
	     std::string(192, 'a'),
	     "more than 256 in one text"},
	    {"full buffer", {"a" + times(2, 1), "", "", "a"}, times(1, 1), 8, "aaaaaaa", "into a full buffer"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ConvertRig c;
		for (size_t i = 0; i < row.strings.size(); ++i)
			c.putString((int)i + 1, row.strings[i]);
		EXPECT_EQ(c.convert(row.text, row.size), row.out);
		const std::vector<std::string> once{"convertMessageToString: expansions " + row.warning +
		                                    "; the rest is dropped"};
		EXPECT_EQ(c.rig.harness().warnings(), once);
		// The next text has its own count.
		EXPECT_EQ(c.convert("<" + times(2, 4) + ">"), "<aa>");
		// Still the one warning: the second text stays within the bounds and adds none.
		EXPECT_EQ(c.rig.harness().warnings(), once);
	}
}

TEST(QuarnMessageConversion, KoreanParticlesFollowTheLastSyllable) {
	// A syllable that ends in the consonant that takes no particle 0, and one that ends in
	// another.
	int rieul[2] = {0, 0}, other[2] = {0, 0};
	// The syllables are searched for instead of being written down, so the test relies on the
	// engine's own table of final consonants. The search ends once both kinds are found.
	for (int lead = 0xB0; lead <= 0xC8 && (!rieul[0] || !other[0]); ++lead)
		for (int trail = 0xA1; trail <= 0xFE; ++trail) {
			const int final = QuarnEngine::getKoreanGlyphIndex(lead, trail);
			// A final of 8 goes to rieul and another nonzero one to other. A 0 means that the
			// syllable has no final consonant, so it serves neither.
			int *into = final == 8 ? rieul : final ? other : nullptr;
			if (into && !into[0]) {
				into[0] = lead;
				into[1] = trail;
			}
		}
	ASSERT_TRUE(rieul[0] && other[0]);

	for (int *syllable : {rieul, other}) {
		ConvertRig c;
		QuarnEngine &vm = c.vm();
		vm._useCJKMode = true;
		vm._language = Common::kLangKorean;
		c.rig.prepareActorsAndObjects();
		vm._quarnVars[101] = 2;
		byte *name = vm._res->createResource(Quarn::rtActorName, 2, 3);
		name[0] = (byte)syllable[0];
		name[1] = (byte)syllable[1];
		name[2] = 0;
		// The name is expanded first and the particle second, since the particle depends on the
		// last syllable already written. Bit 0x8000 in the word asks for a particle, here number
		// 0, instead of a string.
		const std::string got = c.convert(withWord(withWord("", 6, 101), 7, 0x8000));
		std::string want = {(char)syllable[0], (char)syllable[1]};
		// Particle 0 adds its two bytes after the other consonant, while after rieul the name
		// stands alone.
		if (syllable == other)
			want += "\xC0\xB8";
		EXPECT_EQ(got, want);
		// A particle number beyond the table gives nothing.
		EXPECT_EQ(c.convert(withWord("", 7, 0x8009)), "");
	}
}

TEST(QuarnMessageConversion, KoreanVerbsBuildTheirParticles) {
	// The expected text is made of particles alone: one, one followed by a space and more text,
	// one whose form depends on the name before it, and none.
	const struct {
		int verb;
		std::string out;
	} rows[] = {
	    {11, "\xB8\xA6"},
	    {5, "\xB8\xA6 \xC7\xE2\xC7\xD8"},
	    {13, "\xBF\xCD"}, // particle 4 after a name without a final consonant
	    {12, ""},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.verb);
		ConvertRig c(5, Quarn::GID_MONKEY_VGA);
		QuarnEngine &vm = c.vm();
		vm._useCJKMode = true;
		vm._language = Common::kLangKorean;
		vm._verbs.resize(2);
		vm._verbs[1].verbid = (uint16)r.verb;
		byte *text = vm._res->createResource(Quarn::rtVerb, 1, 2);
		memcpy(text, "V", 2);
		vm._quarnVars[100] = r.verb;
		// The high bit is set on the variable number, and the variable still gives the verb's id.
		// The verb's own V must not appear in the result.
		EXPECT_EQ(c.convert(withWord("", 5, 0x8000 | 100)), r.out);
		// Without the particle bit the verb's own text.
		EXPECT_EQ(c.convert(withWord("", 5, 100)), "V");
	}
}

} // namespace
