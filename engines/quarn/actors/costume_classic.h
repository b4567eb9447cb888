#ifndef ENGINES_QUARN_ACTORS_COSTUME_CLASSIC_H
#define ENGINES_QUARN_ACTORS_COSTUME_CLASSIC_H

// The classic costumes of versions 1 to 6: up to 16 limbs, each playing a run of animation
// commands that name the limb's cels. The loader reads a costume in place from its resource and
// steps an actor's limbs; the renderer draws each limb's current cel.
//
// A costume's offsets are checked against its resource: a table or cel that lies outside it is
// skipped with a warning (once per costume), never read.

#include "common/array.h"
#include "engines/quarn/actors/costume.h"

namespace Quarn {

class ClassicCostumeLoader : public BaseCostumeLoader {
public:
	explicit ClassicCostumeLoader(QuarnEngine *vm) : BaseCostumeLoader(vm) {}

	void loadCostume(int id) override;
	byte increaseAnims(Actor *a) override;
	void costumeDecodeData(Actor *a, int frame, uint usemask) override;
	bool hasManyDirections(int /*id*/) override { return false; }

	// Whether the last load found a costume whose tables lie inside its resource.
	bool isValid() const { return _valid; }
	// The animation command at index i; commands outside the resource show nothing.
	byte command(int i) const;
	// Where cel number cel of a limb begins in the resource; -1 when its tables or the cel lie
	// outside it (warned about), or the limb does not exist.
	int32 celPosition(int limb, int cel);
	// Warns once per costume about its damage.
	void damaged(const char *fmt, ...) GCC_PRINTF(2, 3);

	int _costumeId = -1;
	const byte *_data = nullptr; // the resource
	uint32 _size = 0;
	int32 _base = 0;       // where the layout's positions are counted from (may precede _data)
	int32 _offsetBase = 0; // where the stored offsets count from (except in the PC-Engine form)
	int32 _animCmds = 0;   // positions in the resource
	int32 _animOffsets = 0;
	const byte *_colorTable = nullptr;
	int32 _limbOffsets = 0;
	byte _numColors = 0;
	byte _numAnim = 0;
	byte _format = 0;
	bool _costumeMirror = false;

protected:
	// The position an offset field at pos leads to; -1 when the field lies outside.
	int32 offsetAt(int32 pos) const;
	bool holds(int32 pos, int32 bytes) const { return pos >= 0 && bytes >= 0 && (int64)pos + bytes <= (int64)_size; }
	byte increaseAnim(Actor *a, int slot);

	bool _valid = false;
	bool _pceForm = false;
	Common::Array<int> _warned;
};

class ClassicCostumeRenderer : public BaseCostumeRenderer {
public:
	explicit ClassicCostumeRenderer(QuarnEngine *vm) : BaseCostumeRenderer(vm), _loader(vm) {}

	void setPalette(const uint16 *palette) override;
	void setFacing(const Actor *a) override;
	void setCostume(int costume, int shadow) override;
	byte drawLimb(const Actor *a, int limb) override;
	void markAsDirty(const Common::Rect &rect, CelDrawState &state, bool &decode) override;

	const ClassicCostumeLoader &loader() const { return _loader; }
	// Sets the mirror flag directly (tests that draw one cel as a renderer of the game would).
	void setMirror(bool mirror) { _mirror = mirror; }

protected:
	byte paintLimbCel(int xCur, int yCur, int32 dataPos);
	// The forms that are not column-ordered runs: version 1's two-bit groups, the Amiga's rows
	// of runs and the PC-Engine's planar tiles.
	void drawTwoBitCel(CelDrawState &st, int actor);
	void drawAmigaRowCel(CelDrawState &st);
	void drawPCEngineCel(CelDrawState &st);
	// Writes one pixel where (x, y) lies inside the state's bounds and the mask leaves it free.
	void putCelPixel(const CelDrawState &st, int x, int y, uint16 value);

	ClassicCostumeLoader _loader;
	byte _pceBlocks = 0; // the current PC-Engine cel's block count
};

// The PC-Engine's Loom: the classic renderer with the costume's own packed colours.
class PCEngineCostumeRenderer : public ClassicCostumeRenderer {
public:
	explicit PCEngineCostumeRenderer(QuarnEngine *vm) : ClassicCostumeRenderer(vm) {}

	void setPalette(const uint16 *palette) override;
};

} // namespace Quarn

#endif
