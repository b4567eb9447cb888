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
	// The crosshair of versions 0 to 2 in one of four colours, and the snail they show while
	// paused (gfx/cursor_v2.cpp). The NES crosshair, a tile of the NES costume set, and the
	// Macintosh interface's cursors are not built: the cursor stays as it was.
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
