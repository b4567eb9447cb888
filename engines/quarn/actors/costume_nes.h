#ifndef ENGINES_QUARN_ACTORS_COSTUME_NES_H
#define ENGINES_QUARN_ACTORS_COSTUME_NES_H

// The NES costumes: a costume holds only its animation table; a frame is a list of 8 x 8
// sprites that the room's costume set holds, with the sprite tiles and palette. Only limb 0
// is animated.
//
// Every table is read only inside its resource: a costume number past the set's table, or a
// frame or sprite list past its resource, draws nothing.

#include "engines/quarn/actors/costume.h"

namespace Quarn {

class NESCostumeLoader : public BaseCostumeLoader {
public:
	explicit NESCostumeLoader(QuarnEngine *vm) : BaseCostumeLoader(vm) {}

	void loadCostume(int id) override;
	byte increaseAnims(Actor *a) override;
	void costumeDecodeData(Actor *a, int frame, uint usemask) override;
	bool hasManyDirections(int /*id*/) override { return false; }

	// Byte i of the costume data, -1 outside it.
	int at(int64 i) const { return _data && i >= 0 && i < (int64)_size ? _data[i] : -1; }

	int _id = -1;
	const byte *_data = nullptr; // past the resource's size word
	uint32 _size = 0;
};

class NESCostumeRenderer : public BaseCostumeRenderer {
public:
	explicit NESCostumeRenderer(QuarnEngine *vm) : BaseCostumeRenderer(vm), _loader(vm) {}

	void setPalette(const uint16 * /*palette*/) override {}
	void setFacing(const Actor * /*a*/) override {}
	void setCostume(int costume, int shadow) override;
	byte drawLimb(const Actor *a, int limb) override;

	const NESCostumeLoader &loader() const { return _loader; }

private:
	NESCostumeLoader _loader;
};

} // namespace Quarn

#endif
