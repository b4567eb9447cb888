// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The script machine's operations of the engine object: starting, scheduling and stopping
// scripts, the code reads, the variables, cutscenes and the script-side services.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// What the configuration gives the sound-card and video-mode variables (vars.cpp).
int soundCardSetting() const;
int videoModeSetting() const;

// The boot script, the frame's turn of the scripts and their delays.
virtual void runBootScript();
void runAllScripts();
void runQuitScript();
void decreaseScriptDelay(int amount);

// The script machine: starting, scheduling, stopping and code access (script.cpp).
void runScript(int script, bool freezeResistant, bool recursive, const int *lvarptr, int priority = 0);
void runObjectScript(int object, int entry, bool freezeResistant, bool recursive, const int *vars, int slot = -1,
                     int priority = 0);
void runScriptNested(int slot);
void executeScript();
// Runs the instructions at the script pointer that have a fast form, back to back, up to
// the first that needs its handler (script_v5_fast.cpp).
void runFastForms();
// Whether the instruction at the script pointer has a fast form that may run: no trace can
// print, and the code is in place. Inline, so that code without forms pays only this.
bool fastFormAhead() const {
	if (g_debugLevel >= 0 || *_scriptBaseCell != _scriptBase)
		return false;
	const size_t pos = (size_t)(_scriptPointer - _scriptBase), size = (size_t)(_scriptEnd - _scriptBase);
	return pos < size && _opcodes[_scriptBase[pos]].proc.form();
}
void executeOpcode(int i);
const char *getOpcodeName(int i) const;
void freezeScripts(int flag);
void unfreezeScripts();
void stopObjectCode();
void stopScript(int script);
void stopObjectScript(int object);
void killRoomScriptsAndNames();
void killAllScriptsExceptCurrent();
void freeSlotArrays(int slot);
bool isScriptInUse(int script) const;
bool isScriptRunning(int script) const;
bool isRoomScriptRunning(int script) const;
void getScriptBaseAddress();
void updateScriptPtr();
void refreshScriptPointer();
void rebaseScriptPointer();
// The code reads. The common case (the code in place, the bytes inside its resource) is
// inline; the re-base after a move and the end checks are out of line.
byte fetchScriptByte() {
	if (*_scriptBaseCell == _scriptBase && (size_t)(_scriptPointer - _scriptBase) < (size_t)(_scriptEnd - _scriptBase))
		return *_scriptPointer++;
	return fetchScriptByteSlow();
}
// The base engine's word read, which no version replaces: jump offsets are read with it.
uint readScriptWord() {
	const size_t pos = (size_t)(_scriptPointer - _scriptBase), size = (size_t)(_scriptEnd - _scriptBase);
	if (*_scriptBaseCell == _scriptBase && pos < size && size - pos >= 2) {
		const uint w = _scriptPointer[0] | (_scriptPointer[1] << 8);
		_scriptPointer += 2;
		return w;
	}
	return readScriptWordSlow();
}
// An operand word: 16 bits little-endian, or in version 0 (whose operands are bytes) the
// next byte zero-extended. A flag rather than a virtual, so that every operand read stays
// inline.
uint fetchScriptWord() {
	return _byteOperandWords ? fetchScriptByte() : readScriptWord();
}
int fetchScriptWordSigned() {
	return _byteOperandWords ? fetchScriptByte() : (int16)readScriptWord();
}
uint32 fetchScriptDWord();
int32 fetchScriptDWordSigned() {
	return (int32)fetchScriptDWord();
}
void push(int value);
int pop();
int resourceStringLength(const byte *ptr, const byte *end = nullptr);
void copyScriptString(byte *dst, int dstSize);
// The text that follows the instruction, copied into _inlineText (printing and talking may
// load resources under the code); len is its length before the terminator.
const byte *inlineScriptText(int &len);
// Past an inline text of len bytes that began at code offset at, the code maybe moved since.
void stepOverInlineText(uint32 at, int len);
virtual void setupOpcodes() {}

// Script variables (vars.cpp).
virtual int readVar(uint var);
virtual void writeVar(uint var, int value);
int readVarOtherKinds(uint var);
// The bit-variable form of 0x8000 references: all of version 4 on, and two version-3 games;
// the others address a bit of a global variable.
bool usesBitVariables() const {
	return _game.version >= 4 || (_game.id == GID_INDY3 && _game.platform == Common::kPlatformFMTowns) ||
	       (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine);
}
void writeVarOtherKinds(uint var, int value);
// Sam & Max and Loom correct what some of their scripts write to the timer.
bool timerNextIsWatched() const {
	return VAR_TIMER_NEXT != 0xFF &&
	       (_game.id == GID_SAMNMAX || (_game.id == GID_LOOM && _game.version == 3 && !(_game.features & GF_DEMO)));
}
int settingsVarValue(uint var, int value);
virtual void setupQuarnVars();
virtual void resetQuarnVars();
// Which global variables below kDirectVarRange a read or a write reaches as a plain array
// access (the fast forms' view of readVar and writeVar); rebuilt when what it depends on
// changes.
void refreshDirectVars() {
	if (directVarsKey() != _directVarsKey)
		rebuildDirectVars();
}
uint64 directVarsKey() const {
	return (uint64)(uint32)_numVariables << 32 | (uint32)VAR_NOSUBTITLES << 24 | (uint32)VAR_CHARINC << 16 |
	       (uint32)VAR_TIMER_NEXT << 8 | VAR_MACHINE_SPEED;
}
void rebuildDirectVars();

void prepareCodeRead(size_t bytes);
byte fetchScriptByteSlow();
uint readScriptWordSlow();
// The indexed form of a variable number (bit 0x2000): the index word that follows in the
// code, a variable when it has 0x2000 itself, else its low 12 bits, added to the number.
uint addScriptIndex(uint number);

// One instruction: it counts against the budget (a spent budget is fatal), and every so
// many instructions the quit request is looked at, so that a script that never yields
// cannot keep the program from ending. False when the program is to end: the caller gives
// up the slot's turn.
bool countInstruction() {
	if (_opcodeBudget && --_opcodeBudget == 0)
		error("Instruction budget spent");
	return --_quitCheckCountdown != 0 || !quitRequested();
}
// Whether the program is to end, asked of the event manager without polling it; while it
// is, every instruction asks again.
bool quitRequested();
// The current slot gives up its turn where it stands, as a break would.
void yieldTurn();

// Cutscenes, overrides and the scripts the engine starts on events (cutscene.cpp).
virtual void beginCutscene(const int *args);
virtual void endCutscene();
void beginOverride();
void endOverride();
void abortCutscene();
virtual void runInventoryScript(int item);
virtual void inventoryChanged(int item) {
	runInventoryScript(item);
}
virtual void runInputScript(int clickArea, int val, int mode);
void runExitScript();
void runEntryScript();

// Script-side services of objects (script_v5_control.cpp).
int getObjectOwner(int object) const;
bool objectHasClass(int object, int cls) const;

// The verb slots' save, restore and delete over a range of verb ids (script_v6_verbs.cpp).
void saveVerbs(int first, int last, int saveId);
void restoreVerbs(int first, int last, int saveId);
void deleteVerbs(int first, int last, int saveId);
// Takes the verb's slot, or the first free one, and gives it a new verb's settings.
int newVerbSlot(int verb);
// The actor's frames as a fresh costume has them (script_v6_actor.cpp).
void setDefaultActorFrames(Actor *a);
