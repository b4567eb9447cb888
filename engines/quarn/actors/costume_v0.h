#ifndef ENGINES_QUARN_ACTORS_COSTUME_V0_H
#define ENGINES_QUARN_ACTORS_COSTUME_V0_H

// The Commodore 64 costumes: eight limbs of multicolour cels (two-bit pixels shown two screen
// pixels wide) in four colours made from the actor's own. A command table turns an actor's
// costume command into a frame sequence for every limb.
//
// Every table and cel is read only inside its resource: what lies outside shows nothing.

#include "engines/quarn/actors/costume.h"

namespace Quarn {

class Actor;
class Actor_v0;

class V0CostumeLoader : public BaseCostumeLoader {
public:
	explicit V0CostumeLoader(QuarnEngine *vm) : BaseCostumeLoader(vm) {}

	void loadCostume(int id) override;
	byte increaseAnims(Actor *a) override;
	// Starts the actor's pending costume command; the frame and mask are not used.
	void costumeDecodeData(Actor *a, int frame, uint usemask) override;
	bool hasManyDirections(int /*id*/) override { return false; }

	// Where the limb's current sequence begins in the frame table.
	byte getFrame(Actor *a, int limb);
	// One step of the limb's sequence; whether its picture changed.
	byte limbStep(Actor *a, int limb);

	// Byte i of the frame table, of the command table, and at offset i from the cel base; -1
	// outside the resource.
	int frameByte(int i) const { return at(_frameTable + i); }
	int commandByte(int i) const { return at(_commandTable + i); }
	int baseByte(int i) const { return at(kBase + i); }
	// Where cel n begins in the resource; -1 when its header lies outside.
	int32 celPosition(int n) const;
	int at(int64 pos) const { return _data && pos >= 0 && pos < (int64)_size ? _data[pos] : -1; }

	enum { kBase = 9 }; // the cel offsets and the two tables count from here
	int _costumeId = -1;
	const byte *_data = nullptr;
	uint32 _size = 0;
	int32 _frameTable = 0, _commandTable = 0;
	byte _format = 0x57;
};

class V0CostumeRenderer : public BaseCostumeRenderer {
public:
	explicit V0CostumeRenderer(QuarnEngine *vm) : BaseCostumeRenderer(vm), _loader(vm) {}

	void setPalette(const uint16 * /*palette*/) override {}
	void setFacing(const Actor * /*a*/) override {}
	void setCostume(int costume, int shadow) override;
	byte drawLimb(const Actor *a, int limb) override;

	const V0CostumeLoader &loader() const { return _loader; }

private:
	V0CostumeLoader _loader;
};

// The colour of each actor's costume.
byte v0ActorColor(int actor);

} // namespace Quarn

#endif
