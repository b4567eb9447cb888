#ifndef ENGINES_QUARN_DEBUGGER_H
#define ENGINES_QUARN_DEBUGGER_H

// The engine's console debugger: variables and commands that inspect and change a running
// game, the dump of an AKOS costume's animation script, and the fills that show on screen
// which area each listed walk box or object is.

#include "common/rect.h"
#include "common/types.h"
#include "gui/debugger.h"

namespace Quarn {

class QuarnEngine;

// A debug line of the engine's: printed when the channel itself is on or the debug level is
// above 8; longer output than 1023 characters is cut.
void debugChannel(uint32 channel, const char *format, ...) GCC_PRINTF(2, 3);

// Fills one row of the room area from x1 to x2 (room columns) in a colour number, clipped to
// the visible strips and to the room area's buffer.
void hlineColor(QuarnEngine *vm, int x1, int x2, int y, int color);
// Fills the closed ring p[0] .. p[3] row by row.
void fillQuad(QuarnEngine *vm, const Common::Point (&p)[4], int color);
// For sorting scan-line crossings.
int compareCrossings(const void *a, const void *b);

class QuarnDebugger : public GUI::Debugger {
public:
	enum { kNumDebugColors = 32 };

	explicit QuarnDebugger(QuarnEngine *vm);

	// A whole decimal number that fits 32 bits; anything else is refused, so that a mistyped
	// slot or number is not taken as 0.
	static bool readNumber(const char *text, int &out);

	// The colour under the ring's cursor; the cursor moves on by one.
	int nextDebugColor();
	// Fill box or rectangle on screen and show the frame at once.
	void drawBox(int box, int color);
	void drawRect(int x, int y, int width, int height, int color);
	// Prints one line of the cosdump of an AKSQ payload (the whole dump).
	void dumpCostumeScript(const byte *aksq, uint32 size);

protected:
	void preEnter() override {}
	void postEnter() override;

private:
	bool cmdRestart(int argc, const char **argv);
	bool cmdActor(int argc, const char **argv);
	bool cmdPrintActor(int argc, const char **argv);
	bool cmdPrintBox(int argc, const char **argv);
	bool cmdPrintBoxMatrix(int argc, const char **argv);
	bool cmdCamera(int argc, const char **argv);
	bool cmdRoom(int argc, const char **argv);
	bool cmdPrintObjects(int argc, const char **argv);
	bool cmdObject(int argc, const char **argv);
	bool cmdScript(int argc, const char **argv);
	bool cmdCosDump(int argc, const char **argv);
	bool cmdPrintScripts(int argc, const char **argv);
	bool cmdImportRes(int argc, const char **argv);
	bool cmdPrintDraft(int argc, const char **argv);
	bool cmdPrintGrail(int argc, const char **argv);
	bool cmdLoadGame(int argc, const char **argv);
	bool cmdSaveGame(int argc, const char **argv);
	bool cmdDebug(int argc, const char **argv);
	bool cmdShow(int argc, const char **argv);
	bool cmdHide(int argc, const char **argv);
	bool cmdImuse(int argc, const char **argv);
	bool cmdResetCursors(int argc, const char **argv);
	bool cmdLeave(int argc, const char **argv);

	void printBox(int box);
	// Sets the flag of "hex" or "sta..." for show (on) and hide.
	bool showOrHide(int argc, const char **argv, bool on);
	// The name of an object or actor's object number, "(null)" when it has none.
	const char *nameOf(int object);
	uint32 classBitsOf(int object) const;
	// The ego actor's number, or -1 after a line where the game has no such actor.
	int egoActor();
	void showFill(int cornerY);

	QuarnEngine *_vm;
	int32 _debugColors[kNumDebugColors];
	uint32 _debugColorCursor = 0;
};

} // namespace Quarn

#endif
