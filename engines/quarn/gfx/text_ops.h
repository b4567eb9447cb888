// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The text's operations of the engine object: print slots, the fonts, the message printer,
// the conversion of script texts and their translation.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// The fan translation of a game text (the text itself while none is loaded), and the
// right-to-left order of a Hebrew text for display (gfx/bidi_text.cpp).
virtual void translateText(const byte *text, byte *trText, int trTextSize);
// Reads "korean.trs" in Korean mode (gfx/translation.cpp); a damaged one is fatal.
void loadLanguageBundle();
// The translation alone: false, and trText untouched, when there is none.
bool translateLine(const byte *text, byte *trText, int trTextSize);
virtual void fakeBidiString(byte *ltext, bool ignoreVerb, int ltextSize);
// The Hebrew Loom and Zak turn their menu texts round: text is added to out (of size
// bytes) and out turned. False, and out untouched, for every other game.
bool prepareBidiGuiText(const char *text, byte *out, int size);

// Print slots and text drawn at once (gfx/message.cpp).
void resetTextSlots();
void drawString(int slot, const byte *msg);
virtual void useCharset(int charset);
// The current charset's 16 colours, kept too as the colours of text slot 1's charset.
void setCharsetColorMap(const byte *colors);
// The glyph of a double-byte character (lead byte low, trail byte high); null where a ROM
// font draws it or the font holds no such glyph (gfx/cjk_font.cpp).
const byte *get2byteCharPtr(int idx);
// The double-byte font of the game's language and platform, at start-up.
void loadCJKFont();
void loadKoreanFonts();
// Korean multi fonts: makes the set of a charset the current double-byte font.
void selectKoreanFontSet(int charset, int fontHeight);

// The message printer (gfx/message_print.cpp): once a game step, as much of the message
// as the talk delay allows.
virtual void displayDialog();
// The next character or escape of the message: false when the part ends (code 2 or 3);
// code gets the character, 13 for a new line.
virtual bool handleNextCharsetCode(Actor *a, int *code);
// False when the message cannot go on (version 0).
bool newLine();
// Version 6: kind 0 talk, 1 an immediate print, 2 a debug message, 3 a message dialog.
virtual void printString(int kind, const byte *msg);
void debugMessage(const byte *msg);
// A script's text in a box that waits for a key; the key goes to VAR_KEYPRESS.
virtual void showMessageDialog(const byte *msg);
void applyTalkDelayCorrection();
void placeRightToLeft(int width);
void wrapSegaCentred(byte *rest, uint restSize);
void runTalkStartAnimation(Actor *a);

// Script texts with their variables, verbs, names and strings filled in
// (gfx/message_convert.cpp). Each returns the bytes written before the final 0; a text
// that does not fit dst is fatal. depth counts the expansions that led here; a text at depth
// 0 starts the count of expansions that one text may make.
virtual int convertMessageToString(const byte *msg, byte *dst, int dstSize);
// A text that does not fit dst is cut where dst fills, never inside an escape or a number.
int convertMessageCut(const byte *msg, byte *dst, int dstSize);
int convertMessage(const byte *msg, byte *dst, int dstSize, int depth);
int convertIntMessage(byte *dst, int dstSize, int var);
int convertVerbMessage(byte *dst, int dstSize, int var, int depth = 0);
int convertNameMessage(byte *dst, int dstSize, int var, int depth = 0);
int convertStringMessage(byte *dst, int dstSize, int var, int depth = 0);

// Draws the sentence line of versions 0 to 2 (gfx/gfx.cpp).
virtual void drawSentence();
