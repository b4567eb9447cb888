#ifndef TEST_QUARN_SUPPORT_HARNESS_H
#define TEST_QUARN_SUPPORT_HARNESS_H

// The deterministic harness that engine tests stand on. It gives each test a fresh
// configuration with one target, a fixed random seed and date, the headless system, and it
// builds an engine of any version class from a record the test writes (game id "quarn-test",
// which no detection table holds), without detection:
//
//   QuarnTest::Harness h;
//   Quarn::DetectorResult record = QuarnTest::Harness::record(5);  // a version-5 DOS game
//   Quarn::QuarnEngine &vm = h.createEngine(record);
//   h.setEventScript("frame 2: mousemove 10 20\nframe 3: lbuttondown 10 20\n");
//   h.runFrames(10);                                // ten game steps of go()
//   EXPECT_EQ(h.stateHashes().size(), 10u);          // one state and frame hash per step
//
// Event lines read "frame N: EVENT": the event is delivered during the wait before game
// step N (steps count from 1). Events: quit, rtl, mainmenu, keydown CODE [ASCII [FLAGS]],
// keyup CODE [ASCII [FLAGS]], mousemove X Y, lbuttondown X Y, lbuttonup X Y, rbuttondown X Y,
// rbuttonup X Y, wheelup, wheeldown, actionstart N, actionend N (custom engine actions).
// Blank lines and lines starting with '#' are skipped.

#include "engines/quarn/quarn.h"
#include "headless_system.h"
#include "ppm.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A role variable of an engine, from a test: fatal where the version has none.
#define TVAR(vm, x) (*(vm).roleVar((vm).x, #x, __FILE__, __LINE__))

namespace QuarnTest {

class Harness {
public:
	static const char *const kTestGameId;    // the reserved game id of test records
	static const char *const kTarget;        // the one configuration target
	static const byte kTestGameIdByte = 255; // no game's id byte: no game's own paths
	static const uint32 kRandomSeed = 12345;

	Harness();
	~Harness();
	Harness(const Harness &) = delete;
	Harness &operator=(const Harness &) = delete;

	// A record of a game of the given version; the rest can be changed on the result.
	static Quarn::DetectorResult record(int version, int heversion = 0,
	                                    Common::Platform platform = Common::kPlatformDOS, uint32 features = 0,
	                                    byte id = kTestGameIdByte);

	// Builds the engine of the record's version class (the classes the meta engine would
	// choose), with its variables, role numbers, sound front end and screen set up.
	Quarn::QuarnEngine &createEngine(const Quarn::DetectorResult &record);
	Quarn::QuarnEngine *engine() { return _engine.get(); }
	void destroyEngine();

	// Only the engine object, as the constructor leaves it.
	static Quarn::QuarnEngine *constructEngine(OSystem *system, const Quarn::DetectorResult &record);

	// False with a message on a line it cannot read.
	bool setEventScript(const std::string &script, std::string *errorOut = nullptr);

	// Runs go() for this many game steps; each step leaves its hashes.
	Common::Error runFrames(int frames);
	// The same through run(): start-up first, then this many game steps.
	Common::Error runGame(int frames);
	int framesRun() const { return _frame; }

	const std::vector<uint64_t> &stateHashes() const { return _stateHashes; }
	// The clock when each game step ended.
	const std::vector<uint32> &frameMillis() const { return _frameMillis; }
	const std::vector<uint64_t> &frameHashes() const { return _frameHashes; }
	// Variables, bit variables, script slots, room, cutscene and sentence stacks.
	uint64_t stateHash() const;
	// The game screen as the system holds it, with the engine's palette.
	uint64_t frameHash() const;
	// The game screen as the player sees it: through the palette the engine gave the system.
	RGBPicture screenPicture() const;

	// Writes a save file of a slot: a header with the description and version.
	void putSave(int slot, const std::string &description, uint32 version = 124);

	// The warning texts without the "WARNING: " and "!" that warning adds.
	std::vector<std::string> warnings() const;

	HeadlessSystem &system() { return _system; }
	ScriptedEventManager &events() { return _system.events(); }
	HarnessSaveFileManager &saves() { return _system.saves(); }

	// Off: no hashes are taken, so that a benchmark measures the engine alone.
	bool hashFrames = true;

	// Called by the instrumented engine after each game step.
	void afterFrame();

	// Binds an opcode byte of the engine's table to a handler that calls opcodeHook, so that a
	// test can act from inside a running script (start another one, move its code).
	void bindOpcodeHook(byte opcode);
	std::function<void()> opcodeHook;
	// Called after each game step with its number (from 1).
	std::function<void(int)> frameHook;
	void (*hookBinder)(Quarn::QuarnEngine &vm, byte opcode) = nullptr; // set by engine creation

private:
	void queueEventsOf(int frame);
	Common::Error runSteps(int frames, bool startUp);

	// The code an engine without a game boots from: scripts 1 and 9 are one stop instruction.
	class BootStub : public Quarn::ScriptCodeSource {
	public:
		const byte *const *codeCell(Quarn::ScriptWhere kind, int index, uint32 *size) override;
		std::vector<byte> code;
		const byte *cell = nullptr;
	};
	BootStub _bootStub;

	HeadlessSystem _system;
	OSystem *_previousSystem;
	std::unique_ptr<Quarn::QuarnEngine> _engine;
	std::multimap<int, Common::Event> _script;
	std::vector<uint64_t> _stateHashes, _frameHashes;
	std::vector<uint32> _frameMillis;
	int _frame = 0;
	int _frameLimit = 0;
};

} // namespace QuarnTest

#endif
