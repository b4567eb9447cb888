#ifndef ENGINES_QUARN_QUARN_V2_H
#define ENGINES_QUARN_QUARN_V2_H

// The engine of the version-1 and version-2 games.

#include "engines/quarn/quarn_v3.h"

namespace Quarn {

class QuarnEngine_v2 : public QuarnEngine_v3old {
public:
	QuarnEngine_v2(OSystem *syst, const DetectorResult &dr);
	// The index chosen by its magic number: the classic layout of fixed counts or the enhanced
	// one, read as the old version 3 reads its own (resource_index_old.cpp).
	void readIndexFile() override;
	void readClassicIndexFile();
	void readGlobalObjects(Common::SeekableReadStream &in) override;
	void loadCharset(int no) override;
	// Saves: the inventory offset and the flashlight size instead of the cursor images.
	void saveLoadVersionFields(Common::Serializer &s) override;
	int saveLoadVersionExtras(Common::Serializer &s) override;

	void resetQuarn() override;
	void terminateSaveMenuScript() override;
	void resetSentence() override;
	// Sets the user-state bits of flags: the interface bits, freezing, input and cursor; then
	// redraws the verb area (cutscene.cpp).
	void applyUserState(int flags);
	// The inventory is drawn again, and in versions 1 and 2 the sentence line.
	void inventoryChanged(int item) override;
	void runInputScript(int clickArea, int val, int mode) override;
	// The sentence line (gfx/sentence_line.cpp) and the preposition word of a number 0 to 4.
	void drawSentence() override;
	Common::String getPrepositionText(int num);
	// The crosshair of versions 0 to 2 in one of four colours (on the NES a tile of its
	// costume set), and the snail they show while paused (gfx/cursor_v2.cpp).
	void setBuiltinCursor(int index) override;
	void buildCursorImage() override;
	// Doubles the cursor in the Hercules and CGA black-and-white modes.
	void doubleCursorForRenderMode();

	// The fixed verbs, the inventory and its highlight boxes (verbs_v2.cpp).
	void checkExecVerbs() override;
	void handleMouseOver(bool updateInventory) override;
	void initVerbSlots();
	void setupV2MouseOverBoxes();
	void highlightV2MouseOverBox(int x, int y);
	void redrawV2Inventory();
	int findV2InventoryClick(int x, int y);
	// The verb screen's row, relative to its top line, of a screen row.
	int verbScreenRow(int y);

	// The opcode table and its operand decoders (opcodes_v2.cpp): one-byte variable numbers
	// and result positions; variables 14 to 16 name another variable in versions 1 and 2.
	// The decoders stand here, final, so that the handlers of this class inline them.
	void setupOpcodes() override;
	// Marks the instructions that have a fast form (script_v5_fast.cpp).
	void assignFastForms();
	int getVar() final { return QuarnEngine_v2::readVar(fetchScriptByte()); }
	void getResultPos() final { _resultVarNumber = fetchScriptByte(); }
	int getVarOrDirectByte(byte mask) final { return (_opcode & mask) ? QuarnEngine_v2::getVar() : fetchScriptByte(); }
	int getVarOrDirectWord(byte mask) final {
		return (_opcode & mask) ? QuarnEngine_v2::getVar() : fetchScriptWordSigned();
	}
	void fetchIndirectResultPos();
	virtual int getActiveObject();
	// A plain variable without a trace is read at once; the rest goes the long way.
	int readVar(uint var) final {
		if (var < (uint)_numVariables && (var - 14u > 2u || _game.version == 0) && g_debugLevel < 0)
			return _quarnVars[var];
		return readVarLongWay(var);
	}
	int readVarLongWay(uint var);
	void writeVar(uint var, int value) final;
	void decodeParseString() override;
	// The variable an in-place instruction changes, range-checked as readVar checks it.
	int32 &varCell(int var);
	// The bit variable of number n, range-checked: bit n & 15 of variable n >> 4.
	int32 &bitVarCell(int n);

	// Flow, variables, scripts and cutscenes (script_v2_control.cpp).
	void o2_assignVarByte();
	void o2_assignVarWordIndirect();
	// Adds (sign 1) or subtracts the operand in place, the result position read plainly or
	// through a variable.
	void addInPlace(bool indirect, int sign);
	void o2_add();
	void o2_subtract();
	void o2_addIndirect();
	void o2_subIndirect();
	void o2_setBitVar();
	void o2_getBitVar();
	void o2_isGreater();
	void o2_isGreaterEqual();
	void o2_isLess();
	void o2_isLessEqual();
	void o2_startScript();
	void o2_chainScript();
	void o2_stopScript();
	void stopScriptV2(int script);
	void o2_delay();
	void o2_waitForActor();
	void o2_waitForSentence();
	void o2_waitForMessage();
	void o2_cutscene();
	void o2_endCutscene();
	void o2_beginOverride();
	void o2_restart();
	void o2_dummy();

	// Actors (script_v2_actor.cpp).
	void o2_putActor();
	void o2_putActorInRoom();
	void o2_putActorAtObject();
	// At the object's walk-to point moved into the boxes, or at (30, 60) without the object.
	void putActorAtObject(Actor *a, int object);
	void o2_walkActorTo();
	void o2_walkActorToObject();
	void o2_actorOps();
	void o2_getActorX();
	void o2_getActorY();
	void o2_getActorElevation();
	void o2_setActorElevation();
	void o2_getActorWalkBox();
	void o2_actorFromPos();
	void o2_switchCostumeSet();

	// Objects (script_v2_object.cpp): the state bits 0x01 pickupable, 0x02 untouchable,
	// 0x04 locked, 0x08 intrinsic.
	void setObjectStateBits(byte mask);
	void clearObjectStateBits(byte mask);
	void ifStateBitsSet(byte mask);
	void ifStateBitsClear(byte mask);
	void o2_setStatePickupable();
	void o2_setStateUntouchable();
	void o2_setStateLocked();
	void o2_setStateIntrinsicOn();
	void o2_setStateUnpickupable();
	void o2_setStateTouchable();
	void o2_setStateUnlocked();
	void o2_setStateIntrinsicOff();
	void o2_ifStateUnpickupable();
	void o2_ifStateTouchable();
	void o2_ifStateUnlocked();
	void o2_ifStateIntrinsicOff();
	void o2_ifStatePickupable();
	void o2_ifStateUntouchable();
	void o2_ifStateLocked();
	void o2_ifStateIntrinsicOn();
	void o2_drawObject();
	void o2_pickupObject();
	void o2_setOwnerOf();
	void o2_setObjPreposition();
	void o2_getObjPreposition();
	void o2_ifClassOfIs();
	void o2_findObject();
	// Byte 6 (class) or 12 (preposition) of an object's code block, null when it has none or
	// the block is shorter than 13 bytes.
	byte *objectCodeByte(int object, int offset);

	// Verbs and sentences (script_v2_verbs.cpp).
	void o2_verbOps();
	void o2_doSentence();
	void o2_drawSentence();
	void runInventoryScript(int item) override;

	// Rooms, the camera, lights, resources and the cursor (script_v2_room.cpp).
	void o2_loadRoomWithEgo();
	void o2_roomOps();
	void o2_lights();
	void o2_setCameraAt();
	void o2_panCameraTo();
	void o2_resourceRoutines();
	void o2_cursorCommand();

	// The expanded message, a 512-byte buffer as the originals had.
	enum { kMessageBufferSize = 512 };
	bool _restarting = false;

	enum { kNumV2MouseOverBoxes = 7 };
	V2MouseoverBox _mouseOverBoxesV2[kNumV2MouseOverBoxes];
	int8 _mouseOverBoxV2 = -1;
	char _sentenceBuf[256];
	uint16 _inventoryOffset = 0; // first inventory entry shown, a multiple of 2
	byte _highlightColor = 14, _highlightColor2 = 14;
	byte VAR_SENTENCE_VERB, VAR_SENTENCE_OBJECT1, VAR_SENTENCE_OBJECT2, VAR_SENTENCE_PREPOSITION;
	byte VAR_BACKUP_VERB, VAR_CLICK_AREA, VAR_CLICK_VERB, VAR_CLICK_OBJECT;
};

} // namespace Quarn

#endif
