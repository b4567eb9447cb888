#ifndef GUI_ABOUT_GAME_H
#define GUI_ABOUT_GAME_H

// The about box's hidden volleyball game: two players, a ball and a net on a field of
// 320 x 200 pixels scaled into the widget, one step per GUI tick, and a menu of the four
// modes (either side may be the computer) and leave.

#include "common/array.h"
#include "graphics/managed_surface.h"
#include "gui/dialog.h"
#include "gui/object.h"
#include "gui/widget.h"

#include <memory>

namespace Graphics {
class AmigaFont;
}

namespace GUI {

constexpr uint32 kEEWidget = fourCC("EEGG");

class EEWidget : public Widget, public CommandSender {
public:
	// The whole game, in field pixels (the ball also in 1/64 pixels).
	struct Game {
		int mode = 3;  // bit 0: the computer plays left, bit 1: right
		int state = 0; // 0 menu, 1 playing, 2 paused
		int selection = 0;
		int score[2] = {0, 0};
		int server = 2; // 2 before the first rally, served from the left
		int x[2] = {64, 226}, y[2] = {173, 173};
		int lastX[2] = {64, 226};
		int walkFrame[2] = {0, 0};
		int jumpStep[2] = {-1, -1}; // -1 on the floor, 0 ... 37 in a jump, -2 landing
		int contact[2] = {0, 0};
		int x64 = 4096, y64 = 8640;
		int bx = 64, by = 135;
		int prevBx = 64, prevBy = 135;
		int vx = 0, vy = 0;
		int serveHold = 1;
		int ballActive = 0;
		int lastToucher = 2;
		int touchCount = 0;
		int speedLevel = 1;
		int highestY = 200;
		int pointPause = 0, countdown = 0;
		int rallyWinner = 2;
		int slowVx = 0, slowVy = 0;
		int serveStyle = 0, serveStep = 0;
		int seed = 0;
		int jump[2] = {0, 0}, left[2] = {0, 0}, right[2] = {0, 0};
		bool thrown = false; // the first physics step throws the ball
	};

	EEWidget(GuiObject *boss, const Common::String &name);
	~EEWidget() override;

	void reflowLayout() override;
	void handleTickle() override;
	bool handleKeyDown(Common::KeyState state) override;
	bool handleKeyUp(Common::KeyState state) override;
	bool wantsFocus() override { return true; }

	// One game step, as a tick runs it while the game is not paused.
	void step();
	// Scores 0, the demo of two computer players, back to the menu.
	void resetGame();
	Game &game() { return _game; }
	const Graphics::ManagedSurface &field() const { return _field; }

protected:
	void drawWidget() override;

private:
	void movePlayer(int side);
	// True when the ball landed on the floor.
	bool ballPhysics();
	void collide();
	void computer(int side);
	void walkTo(int side, int target, int tolerance);
	void predictAndWalk(int side, int predicted, int r);
	void attack(int side, int r);
	void newServe();
	void endRally(int winner);
	void buildSprites();
	void drawField();
	void blitSprite(int index, int x, int y);

	Game _game;
	Graphics::ManagedSurface _field;
	std::unique_ptr<Graphics::AmigaFont> _font;
	Common::Array<Graphics::ManagedSurface *> _sprites;
	float _scale;
	int _offsetX, _offsetY;
};

class EEDialog : public Dialog {
public:
	EEDialog();
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	EEWidget *gameWidget() const { return _game; }

private:
	EEWidget *_game;
};

} // namespace GUI

#endif
