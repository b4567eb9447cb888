#ifndef ENGINES_QUARN_GFX_GDI_H
#define ENGINES_QUARN_GFX_GDI_H

// The room graphics decoder family. Only the shape that the engine core builds and calls
// stands yet: one class per decoder, recording what is asked of it.

#include "common/types.h"

namespace Quarn {

class QuarnEngine;

class Gdi {
public:
	explicit Gdi(QuarnEngine *vm) : _vm(vm) {}
	virtual ~Gdi() {}
	// The class name, for tests that check which decoder a game gets.
	virtual const char *name() const { return "Gdi"; }
	// Called on every room entry; takes the room's transparent colour.
	virtual void roomChanged(const byte *roomData);

protected:
	QuarnEngine *_vm;
};

class GdiHE : public Gdi {
public:
	explicit GdiHE(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiHE"; }
};

class GdiHE16bit : public GdiHE {
public:
	explicit GdiHE16bit(QuarnEngine *vm) : GdiHE(vm) {}
	const char *name() const override { return "GdiHE16bit"; }
};

class GdiNES : public Gdi {
public:
	explicit GdiNES(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiNES"; }
};

class GdiPCEngine : public Gdi {
public:
	explicit GdiPCEngine(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiPCEngine"; }
};

class GdiV1 : public Gdi {
public:
	explicit GdiV1(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiV1"; }
};

class GdiV2 : public Gdi {
public:
	explicit GdiV2(QuarnEngine *vm) : Gdi(vm) {}
	const char *name() const override { return "GdiV2"; }
};

} // namespace Quarn

#endif
