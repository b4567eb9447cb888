#ifndef ENGINES_QUARN_ACTORS_COSTUME_AKOS_H
#define ENGINES_QUARN_ACTORS_COSTUME_AKOS_H

// The AKOS costumes of the HE games: tagged blocks of cels in one of three pixel codecs, and
// per limb a small program (AKSQ) of cel positions and commands that the loader steps once per
// animation tick. Effects on the world go into the engine's AKOS command queue.
//
// Every read of a block stays inside it: a cel, a condition word or a jump target outside its
// block draws nothing or ends the limb's run with a warning.

#include "engines/quarn/actors/costume.h"

namespace Quarn {

// One block of the costume: its data after the 8-byte header and the bytes it holds.
struct AkosBlock {
	const byte *data = nullptr;
	uint32 size = 0;

	explicit operator bool() const { return data != nullptr; }
	bool holds(int64 pos, int64 bytes) const { return data && pos >= 0 && bytes >= 0 && pos + bytes <= (int64)size; }
};

// The blocks of one costume resource, found by their tags and cut to the resource.
struct AkosBlocks {
	AkosBlock akhd, akof, akci, akcd, aksq, akch, akpl, rgbs, akct, aksf, akst, akfo;

	// Locates the blocks of costume; false when the costume is not there.
	bool locate(QuarnEngine *vm, int costume);
	uint16 animCount() const;
	uint16 codec() const;
	byte flags() const;
};

// The mask of a cel number in a two-byte code.
enum { AKC_CelMask = 0x0FFF };

struct CostumeData;

class AkosCostumeLoader : public BaseCostumeLoader {
public:
	explicit AkosCostumeLoader(QuarnEngine *vm) : BaseCostumeLoader(vm) {}

	void loadCostume(int id) override;
	byte increaseAnims(Actor *a) override;
	void costumeDecodeData(Actor *a, int frame, uint usemask) override;
	bool hasManyDirections(int id) override;

	const AkosBlocks &blocks() const { return _blocks; }

private:
	// One step of a limb's program; whether its picture changed.
	bool akos_increaseAnim(Actor *a, int limb);

	// What one command between cels asks of the step: a jump, the end of the run, skipping to
	// the end of an if, a redraw.
	struct CommandResult {
		int64 target = -1;
		bool ends = false;
		bool skip = false;
		bool redraw = false;
	};
	// Steps the limb past the cel it shows, by its kind; false when the program reads past its
	// block.
	bool stepPastCel(Actor *a, int limb, int64 &pos, bool &redraw);
	// Runs the command at pos, whose bytes lie inside the block.
	void runCommand(Actor *a, int limb, int64 pos, uint16 code, CommandResult &r);
	// Warns that the limb's program reads past its block at at; false.
	bool readsPast(int limb, int64 at) const;
	// A looping limb past its end starts again.
	static void wrapLimb(const CostumeData &cost, int limb, int64 &pos);

	AkosBlocks _blocks;
	int _costumeId = -1;
};

class AkosRenderer : public BaseCostumeRenderer {
public:
	explicit AkosRenderer(QuarnEngine *vm) : BaseCostumeRenderer(vm) { _akosRendering = true; }

	void setPalette(const uint16 *palette) override;
	void setFacing(const Actor *a) override;
	void setCostume(int costume, int xmap) override;
	byte drawLimb(const Actor *a, int limb) override;
	void markAsDirty(const Common::Rect &rect, CelDrawState &state, bool &decode) override;

	uint16 _codec = 0;
	bool _useActorPalette = false;
	bool _actorHitMode = false;
	int16 _actorHitX = 0, _actorHitY = 0;
	bool _actorHitResult = false;
	// The XMAP block of the extra image setCostume was given; none without one.
	const byte *_xmap = nullptr;

private:
	// Points _celSrc and the cel size at cel number cel; false when the cel lies outside.
	bool selectCel(int cel);
	byte paintCel(int xCur, int yCur);
	byte paintCelByleRLE(int xCur, int yCur);
	byte paintCelCDATRLE(int xCur, int yCur);
	byte paintCelMajMin(int xCur, int yCur);
	// The layered draw at AKSQ position pos of a command; the OR of its layers' flags.
	byte drawLayers(const Actor *a, int limb, uint32 pos, uint16 code);
	// The rectangle of a cel drawn as codecs 5 and 16 place it, marked dirty.
	struct CelBox {
		int left, top, right, bottom;
	};
	CelBox celRect(int xCur, int yCur, int leftAdjust);

	// The scale table the game's scale-table variable names, copied with the built-in table's
	// padding; none when the game has no such variable or its string is not loaded or too short.
	const byte *scriptScaleTable(bool big);

	AkosBlocks _blocks;
	const byte *_celEnd = nullptr;
	int _costumeId = -1;
	byte _scriptScaleTable[1024];
};

} // namespace Quarn

#endif
