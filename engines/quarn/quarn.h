#ifndef ENGINES_QUARN_QUARN_H
#define ENGINES_QUARN_QUARN_H

// The adventure engine: one object plays one game. The core class holds the interpreter's
// state; per-version behaviour is virtual and overridden along the two chains of version
// classes in versions.h.

#include "common/array.h"
#include "common/encoding.h"
#include "common/events.h"
#include "common/keyboard.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/rect.h"
#include "common/rendermode.h"
#include "common/serializer.h"
#include "engines/engine.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/actors/actors_state.h"
#include "engines/quarn/actors/boxes.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/dialogs/gui_strings.h"
#include "engines/quarn/dialogs/menu_state.h"
#include "engines/quarn/gfx/message.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/gfx/screen_state.h"
#include "engines/quarn/gfx/text_state.h"
#include "engines/quarn/input/input_playback.h"
#include "engines/quarn/input/input_state.h"
#include "engines/quarn/input/verbs.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/resource/resource_state.h"
#include "engines/quarn/room.h"
#include "engines/quarn/room_state.h"
#include "engines/quarn/saveload/saveload_requests.h"
#include "engines/quarn/script/script.h"
#include "engines/quarn/script/script_state.h"
#include "engines/quarn/script/vars.h"
#include "engines/quarn/sound/sound_state.h"
#include "graphics/palette.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Graphics {
class FontSJIS;
}

namespace Quarn {

class BaseCostumeLoader;
class BaseCostumeRenderer;
class BaseQuarnFile;
class Gdi;
class IMuse;
class InfoDialog;
class MacGui;
class MusicEngine;
class PauseDialog;
class Player_Towns;
class QuarnMenuDialog;
class ResourceManager;
class QuarnEngine;

// The text renderers and the costume loader and renderer pairs a game can get (renderer_setup.cpp).
enum CharsetRendererKind {
	kCharsetRendererClassic,
	kCharsetRendererV3,
	kCharsetRendererV2,
	kCharsetRendererNES,
	kCharsetRendererPCE,
	kCharsetRendererTownsV3,
	kCharsetRendererTownsClassic,
	kCharsetRendererMac
};
enum CostumeKind { kCostumeClassic, kCostumePCEngine, kCostumeAkos, kCostumeNES, kCostumeV0 };
class Sound;
class TownsScreen;
class TranslationBundle;
struct IMuseDriverChoice;

// A role variable: the variable whose number the role field holds; fatal when the running
// version has none.
#define VAR(x) (*roleVar((x), #x, __FILE__, __LINE__))

class QuarnEngine : public Engine,
                    public Common::Serializable,
                    public RoleVars,
                    public RoomState,
                    public MenuState,
                    public TextState,
                    public SoundState,
                    public ActorsState,
                    public ResourceState,
                    public SaveLoadRequests,
                    public InputState,
                    public ScriptState,
                    public ScreenState {
public:
	// The owner-table value of an object that lies in a room.
	enum { kOwnerRoom = 0x0F };

	QuarnEngine(OSystem *syst, const DetectorResult &dr);
	~QuarnEngine() override;

	// Engine
	Common::Error run() override;
	void decorateErrorMessage(const char *msg, char *buf, size_t bufSize) override;
	void pauseEngineIntern(bool pause) override;

	// Frame loop.
	Common::Error go();
	void waitForTimer(int quarterTicks, bool inMenu = false);
	virtual void quarnLoop(int delta);
	virtual void loopUpdateVars();
	virtual void loopHandleSaveLoad();
	virtual void loopHandleDrawing();
	virtual void loopHandleActors() = 0;
	virtual void loopHandleEffects();
	virtual void loopHandleSound();

	// Extra ticks a version adds to the frame's wait, the note that the camera moved, and the
	// note of the step's object redraws and the strips they marked.
	virtual int extraFrameDelay() { return 0; }
	virtual void noteCameraMoved() {}
	virtual void noteDrawWork(uint32 /*objects*/, uint32 /*strips*/) {}

	void setTimerFrequency();
	double getTimerFrequency() const;
	double getMusicTimerFrequency() const;

	int32 *roleVar(byte var, const char *name, const char *file, int line);
	// The mixer the engine's sound plays on; null without one.
	Audio::Mixer *mixer() const { return _mixer; }

	bool isUsingOriginalGUI() const;
	bool hasFeature(EngineFeature f) const override;
	// The renderers of the game's text and costumes, chosen once at start-up (renderer_setup.cpp).
	void setupCharsetRenderer(const Common::Path &macFontFile);
	void setupCostumeRenderer();
	// The renderers the game gets; the text of the classic renderer is drawn verticalOffset
	// pixels lower.
	CharsetRendererKind charsetRendererKind(bool hasMacFontFile, int &verticalOffset) const;
	CostumeKind costumeKind() const;
	// Their class names, as the debugger and the log show them.
	static const char *charsetRendererName(CharsetRendererKind kind);
	static void costumeClassNames(CostumeKind kind, const char *&renderer, const char *&loader);

	// Game identity.
	GameSettings _game;
	byte _gameMD5[16];
	Common::Language _language;
	FilenamePattern _filenamePattern;
	Common::RandomSource _rnd;

	// Owned sub-objects.
	Gdi *_gdi = nullptr;
	ResourceManager *_res = nullptr;
	CharsetRenderer *_charset = nullptr;
	BaseCostumeLoader *_costumeLoader = nullptr;
	BaseCostumeRenderer *_costumeRenderer = nullptr;
	MacGui *_macGui = nullptr;
	// The main menu, made when first opened; the framework owns it.
	GUI::Dialog *makeMainMenuDialog() override;

	// Settings.
	bool _useOriginalGUI = false; // start-up reads "original_gui"
	bool _enableAudioOverride = false;
	bool _useAmigaPALSystem = false;
	bool _useC64PALSystem = false;
	bool _enableCompetitiveMods = false;
	bool _enableSegaShadowMode = false;
	bool _useMacGraphicsSmoothing = true;
	bool _enableGammaCorrection = true;
	bool _enableSmoothScrolling = false;
	bool _smoothScrollCatchUp = false;
	bool _forceFMTownsHiResMode = false;
	bool _dumpScripts = false;
	bool _debugMode = false;
	int32 _bootParam = 0;
	int32 _voiceMode = 0;
	bool _nativeMT32 = false;
	bool _pauseSoundsWithEngine = true;

	// Frame timing.
	double _timerFrequency = 240.0;
	double _shakeTimerFrequency = 240.0;
	uint32 _lastWaitTime = 0;
	double _msecFractParts = 0.0;
	byte _fastMode = 0;
	uint32 _lastUpdateTimes[20];
	uint _lastUpdateTimesIndex = 0;
	uint16 _talkDelay = 0;
	int32 _scrollRefreshCount = 0;
	bool _fullRedraw = false;
	bool _bgNeedsRedraw = false;
	bool _completeScreenRedraw = false;
	bool _screenEffectFlag = false;
	bool _screenEffectDue = false;
	int _newEffect = 0;
	int8 _cursorState = 0;
	byte _currentCursor = 0; // the built-in cursor in use, 0 to 3
	int _haveMsg = 0;
	byte _currentRoom = 0;
	int _roomResource = 0;

	// Start-up, reset and restart (startup.cpp).
	Common::Error init();
	virtual void setupQuarn(const Common::Path &macExecutable);
	virtual void resetQuarn();
	void restart();
	bool _setupIsComplete = false;
	bool _hasMacMenuBar = false;
	// Loom's Macintosh executable, which holds its cursors; empty elsewhere.
	Common::Path _macCursorFile;
	int16 _defaultTextSpeed = 6;
	uint32 _lastSaveTime = 0;
	// The main menu asked for by a game's script; input handling opens it.
	byte _mainMenuRequest = 0;
	int _actorToPrintStrFor = 0;
	// Maniac Mansion below version 2 keeps the talking actor here instead of in a variable.
	byte _V1TalkingActor = 0;

	// Room change (room.cpp).
	void startScene(int room, Actor *a, int objectNr);
	virtual void initRoomSubBlocks();
	virtual void resetRoomSubBlocks();
	void setScaleSlot(int slot, int x1, int y1, int scale1, int x2, int y2, int scale2);
	const byte *roomData(); // the current room's resource; fatal when it cannot be had
	// Fills _heRoomRemap from a room's REMP payload, or with the identity when there is none.
	void readRoomRemap(const byte *remp);
	// The payload size of a block found in a room, from the payload's address.
	int payloadSize(const byte *payload) const;

	// The game asked to quit: the quit prompt does not ask.
	bool _quitByScript = false;
	ResourceCodeSource _resourceCode{this};

	// The time of the last click, for the input script's double click (script/cutscene.cpp).
	uint32 _lastClickTime = 0;

protected:
	bool isMacM68kIMuse() const { return false; }

public:
	// The operations of each stage, declared in its folder; the stages' state is in the bases above.
#define QUARN_ENGINE_CLASS_BODY
#include "engines/quarn/actors/actors_ops.h"
#include "engines/quarn/actors/objects_ops.h"
#include "engines/quarn/dialogs/menu_ops.h"
#include "engines/quarn/gfx/screen_ops.h"
#include "engines/quarn/gfx/text_ops.h"
#include "engines/quarn/input/input_ops.h"
#include "engines/quarn/resource/resource_ops.h"
#include "engines/quarn/saveload/saveload_ops.h"
#include "engines/quarn/script/script_ops.h"
#include "engines/quarn/sound/sound_ops.h"
#undef QUARN_ENGINE_CLASS_BODY
};

// The engine that plays now; renderers and players read it.
extern QuarnEngine *g_quarn;

} // namespace Quarn

#endif
