/*
 * Runs a Quarn engine inside a test, without game data, for a set number of game steps. The
 * constructor puts the harness's own system in place of the global one, createEngine builds the
 * class for the record's version with just enough variables, screens and boot code to run, and
 * runFrames or runGame then drives it. The engine made is an Instrumented subclass that calls
 * afterFrame after each step; there the hooks run, hashes are taken, the next scripted events are
 * queued and the quit is requested at the limit. An engine must be created before a run or an
 * opcode binding.
 */
#include "harness.h"

#include "base/music_manager.h"
#include "common/config-manager.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/util.h"

#include <cstring>
#include <sstream>

namespace QuarnTest {

const char *const Harness::kTestGameId = "quarn-test";
const char *const Harness::kTarget = "quarn-test";

namespace {

// Runs the harness's hook after every game step of any version class.
template<class Base>
class Instrumented : public Base {
public:
	Instrumented(OSystem *syst, const Quarn::DetectorResult &dr, Harness *harness)
	    : Base(syst, dr), _harness(harness) {}
	// The base step runs first, so the hook sees the state that the step left behind.
	void quarnLoop(int delta) override {
		Base::quarnLoop(delta);
		_harness->afterFrame();
	}
	// A test's own instruction: it runs the harness's opcode hook.
	void hookOpcode() {
		if (_harness->opcodeHook)
			_harness->opcodeHook();
	}
	// The cast holds only when vm really is an Instrumented of this same Base, which is why make
	// stores the binder of the very class it creates.
	static void bindHook(Quarn::QuarnEngine &vm, byte opcode) {
		vm._opcodes[opcode].proc = static_cast<Quarn::OpcodeProc>(&Instrumented::hookOpcode);
		vm._opcodes[opcode].desc = "test_hook";
	}

private:
	Harness *_harness;
};

// Without a harness the plain class is made, with neither frame hook nor opcode hook.
template<class T>
Quarn::QuarnEngine *make(OSystem *syst, const Quarn::DetectorResult &dr, Harness *harness) {
	if (harness) {
		harness->hookBinder = &Instrumented<T>::bindHook;
		return new Instrumented<T>(syst, dr, harness);
	}
	return new T(syst, dr);
}

// The version class of a record, as engine creation chooses it.
Quarn::QuarnEngine *build(OSystem *syst, const Quarn::DetectorResult &dr, Harness *harness) {
	// A version outside 0 to 6 gives null, which createEngine asserts against and constructEngine
	// hands on to its caller.
	switch (dr.game.version) {
		case 0:
			return make<Quarn::QuarnEngine_v0>(syst, dr, harness);
		case 1:
		case 2:
			return make<Quarn::QuarnEngine_v2>(syst, dr, harness);
		case 3:
			if (dr.game.features & Quarn::GF_V3_256COLORS)
				return make<Quarn::QuarnEngine_v3>(syst, dr, harness);
			return make<Quarn::QuarnEngine_v3old>(syst, dr, harness);
		case 4:
			return make<Quarn::QuarnEngine_v4>(syst, dr, harness);
		case 5:
			return make<Quarn::QuarnEngine_v5>(syst, dr, harness);
		case 6:
			// The higher threshold has to be tested first: 72 takes the v70he class, 61 the v60he
			// class, and anything under 60 plain v6.
			if (dr.game.heversion >= 70)
				return make<Quarn::QuarnEngine_v70he>(syst, dr, harness);
			if (dr.game.heversion >= 60)
				return make<Quarn::QuarnEngine_v60he>(syst, dr, harness);
			return make<Quarn::QuarnEngine_v6>(syst, dr, harness);
		default:
			return nullptr;
	}
}

// The numbers of the role variables that the frame loop reads, as each version lays them out.
void assignRoleVariables(Quarn::QuarnEngine &vm) {
	const int version = vm._game.version;
	if (version == 0) {
		vm.VAR_EGO = 0;
		vm.VAR_CAMERA_POS_X = 2;
		vm.VAR_HAVE_MSG = 3;
		vm.VAR_ROOM = 4;
		vm.VAR_OVERRIDE = 6;
		// This cast relies on build having chosen the v0 class for version 0.
		static_cast<Quarn::QuarnEngine_v0 &>(vm).VAR_IS_SOUND_RUNNING = 8;
		return;
	}
	if (version <= 2) {
		vm.VAR_EGO = 0;
		vm.VAR_CAMERA_POS_X = 2;
		vm.VAR_HAVE_MSG = 3;
		vm.VAR_ROOM = 4;
		vm.VAR_OVERRIDE = 5;
		vm.VAR_MACHINE_SPEED = 6;
		vm.VAR_MUSIC_TIMER = 17;
		vm.VAR_TIMER_NEXT = 25;
		vm.VAR_VIRT_MOUSE_X = 30;
		vm.VAR_VIRT_MOUSE_Y = 31;
		vm.VAR_ROOM_RESOURCE = 36;
		vm.VAR_LAST_SOUND = 37;
		vm.VAR_KEYPRESS = 39;
		vm.VAR_CURRENT_LIGHTS = 12;
		return;
	}
	vm.VAR_KEYPRESS = 0;
	vm.VAR_EGO = 1;
	vm.VAR_CAMERA_POS_X = 2;
	vm.VAR_HAVE_MSG = 3;
	vm.VAR_ROOM = 4;
	vm.VAR_OVERRIDE = 5;
	vm.VAR_MACHINE_SPEED = 6;
	vm.VAR_TMR_1 = 11;
	vm.VAR_TMR_2 = 12;
	vm.VAR_TMR_3 = 13;
	vm.VAR_MUSIC_TIMER = vm._game.heversion >= 70 ? 0xFF : 14;
	vm.VAR_TIMER_NEXT = 19;
	vm.VAR_VIRT_MOUSE_X = 20;
	vm.VAR_VIRT_MOUSE_Y = 21;
	vm.VAR_ROOM_RESOURCE = 22;
	vm.VAR_LAST_SOUND = 23;
	vm.VAR_MOUSE_X = 44;
	vm.VAR_MOUSE_Y = 45;
	vm.VAR_TIMER = 46;
	vm.VAR_TIMER_TOTAL = 47;
	vm.VAR_VERB_SCRIPT = 32;
	vm.VAR_SENTENCE_SCRIPT = 33;
	if (version >= 4) {
		vm.VAR_DEBUGMODE = 39;
		vm.VAR_CURSORSTATE = 52;
		vm.VAR_USERPUT = 53;
	}
	if (version >= 6) {
		vm.VAR_LEFTBTN_HOLD = 74;
		vm.VAR_RIGHTBTN_HOLD = 75;
	}
	// Versions 0 to 2 have returned above, so this covers 3 to 5.
	if (version <= 5)
		vm.VAR_CURRENT_LIGHTS = 9;
}

// The 64-bit FNV-1a hash: each byte is xored in before the multiplication, which wraps modulo
// 2^64, so the order of the bytes counts as well as their values.
class Fnv {
public:
	void bytes(const void *data, size_t size) {
		const byte *p = (const byte *)data;
		for (size_t i = 0; i < size; ++i) {
			_hash ^= p[i];
			_hash *= 0x100000001b3ULL;
		}
	}
	// Feeds sizeof(T) bytes, so widening a field's type changes the hash even when its value stays
	// the same. An int32 of -1 goes in as four bytes of ff.
	template<typename T>
	void value(T v) {
		// Little-endian whatever the host, so that hashes compare across machines.
		byte b[sizeof(T)];
		for (size_t i = 0; i < sizeof(T); ++i)
			b[i] = (byte)((uint64_t)v >> (8 * i));
		bytes(b, sizeof(b));
	}
	uint64_t result() const { return _hash; }

private:
	uint64_t _hash = 0xcbf29ce484222325ULL;
};

bool parseEvent(std::istringstream &in, const std::string &name, Common::Event &event) {
	int x = 0, y = 0;
	if (name == "quit") {
		event.type = Common::EVENT_QUIT;
	} else if (name == "rtl") {
		event.type = Common::EVENT_RETURN_TO_LAUNCHER;
	} else if (name == "keydown" || name == "keyup") {
		int code = 0;
		if (!(in >> code))
			return false;
		// The character defaults to the key code and the flags to 0: "keydown 97" gives ascii 97,
		// while "keydown 97 65" gives ascii 65.
		int ascii = code, flags = 0;
		if (in >> ascii)
			in >> flags;
		event.type = name == "keydown" ? Common::EVENT_KEYDOWN : Common::EVENT_KEYUP;
		event.kbd.keycode = (Common::KeyCode)code;
		event.kbd.ascii = (uint16)ascii;
		event.kbd.flags = (byte)flags;
	} else if (name == "wheelup" || name == "wheeldown") {
		event.type = name == "wheelup" ? Common::EVENT_WHEELUP : Common::EVENT_WHEELDOWN;
	} else if (name == "mainmenu") {
		event.type = Common::EVENT_MAINMENU;
	} else if (name == "actionstart" || name == "actionend") {
		int action = 0;
		if (!(in >> action))
			return false;
		event.type =
		    name == "actionstart" ? Common::EVENT_CUSTOM_ENGINE_ACTION_START : Common::EVENT_CUSTOM_ENGINE_ACTION_END;
		event.customType = (uint32)action;
	} else {
		static const struct {
			const char *name;
			Common::EventType type;
		} mouseEvents[] = {{"mousemove", Common::EVENT_MOUSEMOVE},
		                   {"lbuttondown", Common::EVENT_LBUTTONDOWN},
		                   {"lbuttonup", Common::EVENT_LBUTTONUP},
		                   {"rbuttondown", Common::EVENT_RBUTTONDOWN},
		                   {"rbuttonup", Common::EVENT_RBUTTONUP}};
		bool found = false;
		for (const auto &m : mouseEvents)
			if (name == m.name) {
				event.type = m.type;
				found = true;
			}
		// Names that no branch above took end here, so an unknown name is refused, as is a mouse
		// event without both coordinates.
		if (!found || !(in >> x >> y))
			return false;
		event.mouse = Common::Point((int16)x, (int16)y);
	}
	std::string rest;
	// A word left over refuses the line: "mousemove 10 20 5" fails on the 5.
	return !(in >> rest);
}

} // namespace

Harness::Harness() : _previousSystem(g_system) {
	g_system = &_system;
	_system.createMixer();
	// Dropping the configuration singleton makes the next use start a new one, so settings of an
	// earlier test do not carry over into this one.
	Common::ConfigManager::destroy();
	ConfMan.addGameDomain(kTarget);
	ConfMan.setActiveDomain(kTarget);
	ConfMan.set("gameid", kTestGameId, kTarget);
	ConfMan.setInt("random_seed", (int)kRandomSeed, kTarget);
	// The engine's music set-up chooses among the program's own music devices.
	if (MusicMan.getPlugins().empty())
		PluginMan.loadAllPluginsOfType(PLUGIN_TYPE_MUSIC);
}

// The engine goes first, while g_system still points to the system it was built on; the previous
// system comes back last.
Harness::~Harness() {
	destroyEngine();
	Common::ConfigManager::destroy();
	g_system = _previousSystem;
}

Quarn::DetectorResult Harness::record(int version, int heversion, Common::Platform platform, uint32 features, byte id) {
	Quarn::DetectorResult dr;
	dr.fp.pattern = "%02d.lfl";
	dr.fp.genMethod = Quarn::kGenRoomNumber;
	dr.game.gameid = kTestGameId;
	dr.game.variant = "";
	dr.game.preferredTag = nullptr;
	dr.game.id = id;
	dr.game.version = (byte)version;
	dr.game.heversion = (byte)heversion;
	dr.game.midi = 0;
	dr.game.features = features;
	dr.game.platform = platform;
	dr.game.guioptions = "";
	dr.language = Common::kLangEnglish;
	dr.md5 = "0123456789abcdef0123456789abcdef";
	dr.extra = nullptr;
	return dr;
}

// The caller owns the engine returned. It is not set up as createEngine does it: no variables,
// screens or boot code are provided here.
Quarn::QuarnEngine *Harness::constructEngine(OSystem *system, const Quarn::DetectorResult &record) {
	return build(system, record, nullptr);
}

Quarn::QuarnEngine &Harness::createEngine(const Quarn::DetectorResult &record) {
	// The old engine is destroyed before the new one is built; reset alone would build the new one
	// while the old still lived.
	destroyEngine();
	_engine.reset(build(&_system, record, this));
	assert(_engine);
	Quarn::QuarnEngine &vm = *_engine;
	vm._numVariables = 800;
	vm._quarnVars = (int32 *)Quarn::reallocateZeroed(nullptr, vm._numVariables, sizeof(int32));
	vm._numBitVariables = 4096;
	vm._bitVars = (byte *)Quarn::reallocateZeroed(nullptr, vm._numBitVariables / 8, 1);
	assignRoleVariables(vm);
	vm.createSoundFrontEnd();
	// A reset rebuilds the virtual screens in these buffers, as start-up lays them out.
	vm._res->allocResTypeData(Quarn::rtBuffer, 0, 10, Quarn::kResModeDynamic);
	_system.initSize(vm._screenWidth, vm._screenHeight);
	// The screens of the reset (the room from row 16 to 144, text above, verbs below) and the
	// text surface over them, as start-up makes them.
	vm._textSurface.create((int16)(vm._screenWidth * vm._textSurfaceMultiplier),
	                       (int16)(vm._screenHeight * vm._textSurfaceMultiplier),
	                       Graphics::PixelFormat::createFormatCLUT8());
	vm.clearTextSurface();
	vm.initScreens(16, 144);
	// No game, so go() boots from a stub; a test that loads a game's index sets the engine's
	// own code source again.
	_bootStub.code.assign((size_t)vm._resourceHeaderSize, 0);
	// The boot code is a zeroed resource header followed by the single opcode 0, which is bound to
	// stopObjectCode below when the class leaves it empty.
	_bootStub.code.push_back(0x00);
	// The pointer is taken only after the last push_back, which may move the vector's storage.
	_bootStub.cell = _bootStub.code.data();
	vm._codeSource = &_bootStub;
	vm._numGlobalScripts = vm._numScripts = 10;
	if (!vm._opcodes[0].proc) {
		vm._opcodes[0].proc = &Quarn::QuarnEngine::stopObjectCode;
		vm._opcodes[0].desc = "stopObjectCode";
	}
	return vm;
}

// Serves the one stub as global scripts 1 and 9 and gives null for everything else. The result is
// the address of the cell, not of the code, so the stub must outlive its use by the engine.
const byte *const *Harness::BootStub::codeCell(Quarn::ScriptWhere kind, int index, uint32 *size) {
	if (kind != Quarn::WIO_GLOBAL || (index != 1 && index != 9))
		return nullptr;
	*size = (uint32)code.size();
	return &cell;
}

// Needs createEngine first, since building the engine is what sets hookBinder.
void Harness::bindOpcodeHook(byte opcode) {
	assert(_engine && hookBinder);
	hookBinder(*_engine, opcode);
}

void Harness::destroyEngine() {
	_engine.reset();
}

// Reads lines such as "frame 3: mousemove 10 20", passing over blank lines and those starting with
// #. One bad line drops the whole script, so a test cannot run on half of its events; the error
// names the line, counted from 1 with the skipped ones included.
bool Harness::setEventScript(const std::string &script, std::string *errorOut) {
	_script.clear();
	std::istringstream lines(script);
	std::string line;
	int number = 0;
	while (std::getline(lines, line)) {
		++number;
		const size_t start = line.find_first_not_of(" \t");
		if (start == std::string::npos || line[start] == '#')
			continue;
		std::istringstream in(line.substr(start));
		std::string word, name;
		int frame = 0;
		char colon = 0;
		Common::Event event;
		if (!(in >> word) || word != "frame" || !(in >> frame) || !(in >> colon) || colon != ':' || frame < 1 ||
		    !(in >> name) || !parseEvent(in, name, event)) {
			if (errorOut)
				*errorOut = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
			_script.clear();
			return false;
		}
		_script.emplace(frame, event);
	}
	return true;
}

void Harness::queueEventsOf(int frame) {
	auto range = _script.equal_range(frame);
	for (auto it = range.first; it != range.second; ++it)
		events().pushEvent(it->second);
}

Common::Error Harness::runFrames(int frames) {
	return runSteps(frames, false);
}

Common::Error Harness::runGame(int frames) {
	return runSteps(frames, true);
}

// Both kinds of run share this path: runGame enters through the engine's run(), runFrames goes
// straight to go() on the engine as it was prepared. Counters and hashes start afresh, so results
// of an earlier run must be read before the next.
Common::Error Harness::runSteps(int frames, bool startUp) {
	assert(_engine);
	_frame = 0;
	_frameLimit = frames;
	_stateHashes.clear();
	_frameHashes.clear();
	_frameMillis.clear();
	// The previous run ended by requesting a quit, which would still be pending for this one.
	events().resetQuit();
	events().resetReturnToLauncher();
	// afterFrame queues events only for the frames that follow it, so those of frame 1 must be
	// queued before the engine starts.
	queueEventsOf(1);
	return startUp ? _engine->run() : _engine->go();
}

void Harness::afterFrame() {
	++_frame;
	// The hook comes before the hashes, so whatever it changes in the engine is part of this
	// frame's hashes.
	if (frameHook)
		frameHook(_frame);
	if (hashFrames) {
		_stateHashes.push_back(stateHash());
		_frameHashes.push_back(frameHash());
		_frameMillis.push_back(_system.getMillis());
	}
	// With a limit of 3, the events of frames 2 and 3 are queued after frames 1 and 2, and the
	// quit is requested after frame 3. A limit of 0 still lets one step finish, as the test comes
	// after it.
	if (_frame >= _frameLimit)
		events().requestQuit();
	else
		queueEventsOf(_frame + 1);
}

// Covers variables, bit variables, script slots, cutscenes and sentences, but neither actors nor
// the screen. Adding, removing or reordering a field changes every hash, so values recorded
// earlier no longer compare. An engine must exist.
uint64_t Harness::stateHash() const {
	const Quarn::QuarnEngine &vm = *_engine;
	Fnv h;
	for (int i = 0; i < vm._numVariables; ++i)
		h.value(vm._quarnVars[i]);
	h.bytes(vm._bitVars, vm._numBitVariables / 8);
	// Fields go in one by one rather than as whole structs, whose padding bytes could differ
	// between equal states.
	for (const Quarn::ScriptSlot &s : vm._slots) {
		h.value(s.offset);
		h.value(s.delay);
		h.value(s.number);
		h.value(s.delayFrames);
		h.value(s.freezeResistant);
		h.value(s.recursive);
		h.value(s.ranThisFrame);
		h.value(s.status);
		h.value(s.where);
		h.value(s.freezeCount);
		h.value(s.cutsceneOverride);
		h.value(s.priority);
	}
	h.value(vm._currentRoom);
	h.value(vm._cutsceneStackPos);
	// The whole arrays are hashed whatever the stack position, so entries left over from ended
	// cutscenes count too.
	for (int i = 0; i < Quarn::kMaxCutsceneNum; ++i) {
		h.value(vm._cutsceneOffset[i]);
		h.value(vm._cutsceneSlot[i]);
		h.value(vm._cutsceneData[i]);
	}
	h.value(vm._sentenceNum);
	for (const Quarn::Sentence &s : vm._sentence) {
		h.value(s.verb);
		h.value(s.preposition);
		h.value(s.objectA);
		h.value(s.objectB);
		h.value(s.freezeCount);
	}
	return h.result();
}

uint64_t Harness::frameHash() const {
	Fnv h;
	const std::vector<byte> &screen = _system.screen();
	h.bytes(screen.data(), screen.size());
	// The palette is part of the hash, so a change of colours alone, with the same screen bytes,
	// still gives a different frame.
	if (_engine)
		h.bytes(_engine->_currentPalette, sizeof(_engine->_currentPalette));
	return h.result();
}

RGBPicture Harness::screenPicture() const {
	RGBPicture picture;
	picture.width = (int)_system.screenWidth();
	picture.height = (int)_system.screenHeight();
	picture.rgb = _system.screenRGB();
	return picture;
}

// Only warnings are kept, without the log's decoration: "WARNING: no room 5!\n" becomes "no room
// 5". Text lacking the prefix or the ending keeps that part as it is.
std::vector<std::string> Harness::warnings() const {
	std::vector<std::string> out;
	for (const TestSupport::LogLine &line : _system.logLines()) {
		if (line.type != LogMessageType::kWarning)
			continue;
		std::string text = line.text;
		if (text.compare(0, 9, "WARNING: ") == 0)
			text.erase(0, 9);
		if (text.size() >= 2 && text.compare(text.size() - 2, 2, "!\n") == 0)
			text.erase(text.size() - 2);
		out.push_back(text);
	}
	return out;
}

// Stores a save made by hand: the tag, four zero bytes, the version in little-endian order and a
// 32-byte description make a head of 44 bytes, and a short text naming the slot follows.
void Harness::putSave(int slot, const std::string &description, uint32 version) {
	std::string bytes = "VNTR";
	bytes.append(4, '\0');
	for (int i = 0; i < 4; ++i)
		bytes.push_back((char)(version >> (8 * i)));
	// Cutting at 31 leaves room for at least one zero byte: a description of 40 characters keeps
	// its first 31, a shorter one is padded with zeros.
	std::string desc = description.substr(0, 31);
	desc.resize(32, '\0');
	bytes += desc;
	bytes += "state of slot " + std::to_string(slot);
	saves().put(Quarn::QuarnEngine::makeSavegameName(kTarget, slot, false).c_str(), bytes);
}

} // namespace QuarnTest
