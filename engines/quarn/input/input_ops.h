// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The input's operations of the engine object: events, the hotkeys, the verbs and the
// sentences.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// The sentence script of the frame.
virtual void checkAndRunSentenceScript();
// Forgets the sentence the player is building.
virtual void resetSentence() {}

// Input (input.cpp).
virtual void parseEvent(const Common::Event &event);
void parseEvents();
virtual void clearInputState();
virtual void processInput();
// The room position of the mouse from its screen position.
void updateVirtualMouse();

// The engine's hotkeys for the frame's key (hotkeys.cpp): the engine acts on it, or it
// becomes the frame's input code.
virtual void processKeyboard(const Common::KeyState &key);
// Whether a key that the scripts can switch off through its variable is on.
bool hotkeyEnabled(byte var);
// The keys of the game's own interface; true when one acted and nothing else may.
bool processOriginalGuiKey(const Common::KeyState &key, bool mainMenuEnabled);
bool processInterfaceSwitch(const Common::KeyState &key);
// The key as the scripts get it; false when nothing more may happen to the code.
bool keyToInputCode(const Common::KeyState &key);
bool toggleSnapScroll();
void toggleInputPlayback();
// Stores the text mode: 0 speech only, 1 speech and subtitles, 2 subtitles only.
void setTextStatusMode(int mode);

// Waits frame by frame for a key, a click or (when asked) the wheel; a time limit of 0 or
// -1 waits without one.
void waitForGuiInput(int timeLimit, Common::KeyState *key, bool *leftClick, bool *rightClick, bool wheel);
void disableEngineKeymap();
void enableEngineKeymap();
// The final-consonant index (0 none, 1 to 27) of a KS X 1001 Hangul syllable, 0 otherwise.
static int getKoreanGlyphIndex(int lead, int trail);

// Verbs (verbs.cpp, verbs_v2.cpp, verbs_v0.cpp).
void resetVerbs();
int getVerbSlot(int verbid, int saveid) const;
void killVerb(int slot);
int findVerbAtPos(int x, int y) const;
void verbMouseOver(int slot);
virtual void redrawVerbs();
virtual void handleMouseOver(bool updateInventory);
virtual void drawVerb(int slot, bool highlighted);
void restoreVerbBackground(int slot);
void drawVerbBitmap(int slot, int x, int y);
void grabVerbImageFromObject(int room, int object, int slot);
virtual void checkExecVerbs();
// The verb screen's drawing surface, the screens and the charset renderer.
VerbCanvas &verbCanvas() {
	return *_verbCanvas;
}
void setVerbCanvas(VerbCanvas *canvas) {
	_verbCanvas.reset(canvas);
}

// Sentences and verb entry points (sentence.cpp).
void doSentence(int verb, int objectA, int objectB);
// The offset of an object's code for a verb or event, from the start of its code block;
// 0 when it has none.
int getVerbEntrypoint(int object, int entry);
