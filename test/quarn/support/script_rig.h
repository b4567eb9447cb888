#ifndef TEST_QUARN_SUPPORT_SCRIPT_RIG_H
#define TEST_QUARN_SUPPORT_SCRIPT_RIG_H

// The script machine's rig: an engine of a version class whose code comes from an in-memory
// resource set, scripts assembled by the test-game writer's assembler, and an error hook that
// records a fatal error's decorated text and returns to the test instead of ending it.
//
//   QuarnTest::ScriptRig rig(5);
//   rig.setScript(1, "move V100, 7\nstopObjectCode");
//   std::string err = rig.expectFatal([&] { rig.vm().runScript(1, false, false, nullptr); });

#include "engines/quarn/quarn_v5.h"
#include "harness.h"

#include <csetjmp>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QuarnTest {

// Code resources by kind and number, each behind an address cell that expire() rewrites.
class MemoryCodeSource : public Quarn::ScriptCodeSource {
public:
	const byte *const *codeCell(Quarn::ScriptWhere kind, int index, uint32 *size) override;
	void put(Quarn::ScriptWhere kind, int index, const std::vector<byte> &bytes);
	// Moves a resource to a fresh copy, as an expiry and reload would.
	void expire(Quarn::ScriptWhere kind, int index);
	void clear() { _res.clear(); }

private:
	struct Res {
		std::vector<byte> bytes;
		const byte *cell = nullptr;
	};
	std::map<std::pair<int, int>, Res> _res;
};

class ScriptRig {
public:
	// enhancements: the active-enhancements mask the engine reads at construction.
	explicit ScriptRig(int version, uint32 features = 0, byte id = Harness::kTestGameIdByte,
	                   Common::Platform platform = Common::kPlatformDOS, int enhancements = 0, int heversion = 0);
	// The engine of a game on the search path, with the game's own files: game gives its record
	// once the rig's harness stands (a written game's record() wants it). init() is the test's.
	explicit ScriptRig(const std::function<Quarn::DetectorResult()> &game);
	~ScriptRig();

	Quarn::QuarnEngine &vm() { return *_vm; }
	Quarn::QuarnEngine_v5 &v5() { return static_cast<Quarn::QuarnEngine_v5 &>(*_vm); }
	Harness &harness() { return _harness; }
	MemoryCodeSource &code() { return _code; }

	// Assembles source for the running version into global script n (after its 8-byte header).
	void setScript(int n, const std::string &source);
	void setScriptBytes(int n, const std::vector<byte> &code);
	// The room's code resource: local scripts at the given offsets.
	void setRoom(const std::vector<byte> &bytes, const std::vector<uint32> &localOffsets);
	static std::vector<byte> assemble(int version, const std::string &source, int heversion = 0);

	// Runs source as script `number`: a global script below the rig's global count, or a
	// room's exit or entry code for 10001 and 10002 (at kRoomCodeAt of the rig's room, a
	// header's worth of zeros before it). The slot is left as the code leaves it; the result is
	// that of expectFatal.
	enum { kRoomCodeAt = 16 };
	std::string runAs(int number, const std::string &source, const int *args = nullptr);
	// Globals that reach as far as the slot numbers of the games' corrections, 13 actors, and
	// object tables of 1000 objects.
	void prepareActorsAndObjects();

	// Runs f; returns the decorated text of the fatal error it raised ("" when none). A fatal
	// error leaves the instruction it stopped half done: the run is abandoned as the program's
	// end would abandon it (no current script, no nesting), while the slots stay to be looked at.
	std::string expectFatal(const std::function<void()> &f);

	// Makes global script `number` the running one (in slot 1), at the start of its code, as a
	// slot's turn does.
	void enterScript(int number);

	// A clean machine, as a fresh engine has it: no code, no live slot, no nesting, empty
	// stacks, variables as the reset leaves them.
	void resetMachine();

	// Binds every entry of the opcode table again to its own handler, which drops the fast
	// forms: every instruction then runs through its handler.
	void handlersOnly();

private:
	Harness _harness;
	Quarn::QuarnEngine *_vm;
	MemoryCodeSource _code;
	std::vector<uint32> _localOffsets;
};

// What a run leaves behind that an instruction may have touched: the variables, bits and
// locals, the value stack, each slot's status, offset and turn mark, the decoder's fields, the instruction
// budget and the two settings that variables reach.
struct MachineState {
	std::vector<int32> vars, locals, stack;
	std::vector<byte> bits;
	std::vector<uint32> slots;
	long pointer = 0;
	byte opcode = 0;
	int32 resultVar = 0;
	uint32 budget = 0;
	bool subtitles = false;
	int talkspeed = 0;

	static MachineState of(const Quarn::QuarnEngine &vm);
	bool operator==(const MachineState &o) const;
};

} // namespace QuarnTest

#endif
