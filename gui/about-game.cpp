/*
 * Plays a volleyball match on a field of 320 x 200 pixels and paints it, scaled, into a surface
 * that the widget shows. Each tick runs step() unless the game is paused: computer sides set the
 * same left, right and jump flags as the key handlers, then the players move, collide() lets them
 * hit the ball and ballPhysics() moves it. endRally() and newServe() lead from one rally to the
 * next. The match lives in one Game struct, so resetGame() can simply assign a fresh one.
 * reflowLayout() has to run before drawing, as it makes the field surface and the sprites.
 */
#include "gui/about-game.h"

#include "common/system.h"
#include "common/translation.h"
#include "graphics/fonts/amigafont.h"
#include "gui/gui-manager.h"

namespace GUI {

namespace {

// Pixels per step of a jump, negative upwards.
const int kJump[38] = {-4, -4, -3, -3, -3, -3, -2, -2, -2, -2, -2, -1, -1, -1, -1, -1, -1, 0, 0,
                       0,  0,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  3,  3,  3,  3,  4, 4};
// The rounded top of the net, by 91 - ball y.
const int kNetTop[10] = {0, 1, 2, 3, 3, 4, 6, 7, 9, 14};

// Negative values are multiplied and floor-divided: their shifts are undefined or
// implementation-defined in C++17.
int shl(int v, int bits) {
	return v * (1 << bits);
}
// Rounds towards minus infinity, where plain division rounds towards zero: floorDiv(-5, 2) is -((5
// + 1) / 2) = -3. The divisor must be positive.
int floorDiv(int v, int d) {
	return v >= 0 ? v / d : -((-v + d - 1) / d);
}
// Takes a sixteenth off a speed at a bounce. The floor makes it uneven: 100 becomes 94, -100
// becomes -93, -1 becomes 0 and 1 stays 1.
int reduced(int v) {
	return v - floorDiv(v, 16);
}
int absInt(int v) {
	return v < 0 ? -v : v;
}

// The constants of each side; the right side mirrors the left.
struct Side {
	int serve[3];
	// Serve styles 3 and 4 walk to the first place, then jump while running to the second. Style 5
	// starts in the corner and follows a target that moves by cornerStep each step.
	int walkFirst3, thenTo3, walkFirst4, thenTo4, corner, cornerTarget, cornerStep;
	int minX, maxX, home;
	// attack() jumps only on the wall side of this x: at 104 or less on the left, at 176 or more
	// on the right.
	int jumpLimit;
	int sign;   // +1 for the left side, -1 for the right
	int centre; // of the offset rule
};
const Side kSides[2] = {
    {{55, 84, 80}, 44, 58, 90, 58, 3, 9, 1, 3, 122, 56, 104, 1, 60},
    {{232, 202, 208}, 250, 220, 190, 230, 277, 271, -1, 158, 277, 211, 176, -1, 218},
};

// Indices into _sprites, so buildSprites() has to push its pictures in exactly this order. The
// balls take 6 to 9, and fillers at 10 to 19 keep the labels at 20.
enum {
	kPlayer0,
	kPlayer1,
	kPlayer2,
	kPlayerR0,
	kPlayerR1,
	kPlayerR2,
	kBall = 6,
	kLabel = 20,
	kLabelLit = 26,
	kDigit = 32,
	kStar = 42,
	kBlank = 43,
	kSpriteCount = 44
};

// The title and the five menu entries.
const char *const kLabels[6] = {"VANTREL VOLLEY",        "Two players",   "Computer on the left",
                                "Computer on the right", "Two computers", "Leave the game"};

} // namespace

EEWidget::EEWidget(GuiObject *boss, const Common::String &name)
    : Widget(boss, name), CommandSender(boss), _font(new Graphics::AmigaFont()), _scale(1), _offsetX(0), _offsetY(0) {
	setFlags(kWidgetEnabled | kWidgetClearBackground | kWidgetWantsTickle);
	_type = kEEWidget;
}

EEWidget::~EEWidget() {
	for (Graphics::ManagedSurface *s : _sprites)
		delete s;
}

// The seed survives so that the next match does not repeat the last one's random sequence, and
// thrown so that ballPhysics() does not repeat its opening throw. Held direction and jump flags
// are cleared with the rest.
void EEWidget::resetGame() {
	const int seed = _game.seed;
	const bool thrown = _game.thrown;
	_game = Game();
	_game.seed = seed;
	_game.thrown = thrown;
}

void EEWidget::reflowLayout() {
	Widget::reflowLayout();
	// The smaller ratio keeps the whole field visible and the offsets centre it: 640 x 480 gives
	// min(2, 2.4) = 2 with offsets 0 and 40.
	_scale = MIN((float)_w / 320.0f, (float)_h / 200.0f);
	_offsetX = (int)((_w - _scale * 320) / 2);
	_offsetY = (int)((_h - _scale * 200) / 2);
	_field.free();
	if (_w > 0 && _h > 0) {
		_field.create((int16)_w, (int16)_h, g_system->getOverlayFormat());
		_field.clear(0);
	}
	buildSprites();
	markAsDirty();
}

void EEWidget::handleTickle() {
	// State 0 steps too, so a match runs on behind the menu; a paused game is only redrawn.
	if (_game.state < 2)
		step();
	drawField();
}

bool EEWidget::handleKeyDown(Common::KeyState state) {
	Game &g = _game;
	const Common::KeyCode key = state.keycode;
	if (g.state == 0) {
		switch (key) {
			case Common::KEYCODE_RETURN:
				if (g.selection == 4) {
					sendCommand(kCloseCmd, 0);
				} else {
					// The first four entries are numbered like the mode bits: entry 1 sets bit 0,
					// entry 2 bit 1 and entry 3 both. The match behind the menu is not reset, so
					// its score and ball carry on.
					g.mode = g.selection;
					g.state = 1;
					_field.clear(0);
				}
				return true;
			case Common::KEYCODE_ESCAPE:
				sendCommand(kCloseCmd, 0);
				return true;
			case Common::KEYCODE_UP:
				g.selection = g.selection == 0 ? 4 : g.selection - 1;
				return true;
			case Common::KEYCODE_DOWN:
				g.selection = g.selection == 4 ? 0 : g.selection + 1;
				return true;
			default:
				return false;
		}
	}
	switch (key) {
		case Common::KEYCODE_ESCAPE:
			g.state = 0;
			return true;
		case Common::KEYCODE_a:
			// Left is negative and right positive because movePlayer() adds the two; with both
			// keys held the player stands still.
			g.left[0] = -2;
			return true;
		case Common::KEYCODE_d:
			g.right[0] = 2;
			return true;
		case Common::KEYCODE_w:
			g.jump[0] = 1;
			return true;
		case Common::KEYCODE_LEFT:
			g.left[1] = -2;
			return true;
		case Common::KEYCODE_RIGHT:
			g.right[1] = 2;
			return true;
		case Common::KEYCODE_UP:
			g.jump[1] = 1;
			return true;
		case Common::KEYCODE_p:
			g.left[0] = g.right[0] = g.jump[0] = 0;
			g.state = g.state == 1 ? 2 : 1;
			return true;
		case Common::KEYCODE_r:
			if (g.state == 1)
				resetGame();
			return true;
		default:
			return false;
	}
}

bool EEWidget::handleKeyUp(Common::KeyState state) {
	Game &g = _game;
	switch (state.keycode) {
		case Common::KEYCODE_a:
			g.left[0] = 0;
			return true;
		case Common::KEYCODE_d:
			g.right[0] = 0;
			return true;
		case Common::KEYCODE_w:
			g.jump[0] = 0;
			return true;
		case Common::KEYCODE_LEFT:
			g.left[1] = 0;
			return true;
		case Common::KEYCODE_RIGHT:
			g.right[1] = 0;
			return true;
		case Common::KEYCODE_UP:
			g.jump[1] = 0;
			return true;
		default:
			return false;
	}
}

// --- the game ---

void EEWidget::step() {
	Game &g = _game;
	// Stays within 0 to 32766, so the remainders taken from it elsewhere are not negative, and the
	// product, at most 163831, fits an int. From 0 it runs 1, 6, 31.
	g.seed = (g.seed * 5 + 1) % 32767;
	if (g.mode & 1)
		computer(0);
	if (g.mode & 2)
		computer(1);

	if (g.pointPause) {
		const bool waiting = g.countdown > 0;
		--g.countdown;
		// The pause lasts the 20 steps of the countdown and then until both players are back on
		// the floor. The jump flags are cleared after computer() may have set them, since a new
		// jump would prolong the wait. Restoring the slow speeds each step keeps hits and bounces
		// from adding up.
		if (waiting || g.jumpStep[0] != -1 || g.jumpStep[1] != -1) {
			g.jump[0] = g.jump[1] = 0;
			movePlayer(0);
			movePlayer(1);
			g.vx = g.slowVx;
			g.vy = g.slowVy;
			collide();
			ballPhysics();
		} else {
			newServe();
		}
		return;
	}

	movePlayer(0);
	movePlayer(1);
	bool landed = false;
	// The ball hangs still until collide() finds a player touching it and clears serveHold; it
	// starts to move on the next step.
	if (g.serveHold) {
		collide();
		if (!g.serveHold)
			g.ballActive = 1;
		return;
	}
	if (g.ballActive) {
		collide();
		landed = ballPhysics();
		if (landed)
			g.ballActive = 0;
	}
	// A side's first touch counts as 0, so 3 means its fourth touch in a row, which loses the
	// rally even if the ball lands in the same step. The count rises only when a side repeats, so
	// lastToucher is 0 or 1 here.
	if (g.touchCount > 2)
		endRally(1 - g.lastToucher);
	else if (landed)
		endRally(g.bx < 150 ? 1 : 0);
}

void EEWidget::endRally(int winner) {
	Game &g = _game;
	g.rallyWinner = winner;
	g.pointPause = 1;
	g.countdown = 20;
	// An eighth of the speed without its sign, so the ball drifts right and down during the pause.
	g.slowVx = absInt(g.vx) / 8;
	g.slowVy = absInt(g.vy) / 8;
}

void EEWidget::newServe() {
	Game &g = _game;
	g.pointPause = 0;
	// Only the serving side scores; otherwise the serve just changes hands. Before the first rally
	// the server is 2, which no winner equals, so that rally decides the serve alone. A match ends
	// at 15 or more points with a lead of two: 15 to 13 ends it, 15 to 14 does not.
	if (g.rallyWinner == g.server) {
		const int s = g.server, o = 1 - g.server;
		++g.score[s];
		if (g.score[s] > 14 && g.score[s] - g.score[o] >= 2) {
			resetGame();
			return;
		}
	} else {
		g.server = g.rallyWinner;
	}
	const int server = g.server == 1 ? 1 : 0;
	g.bx = 64 + 165 * server;
	g.by = 135;
	g.x64 = g.bx * 64;
	g.y64 = g.by * 64;
	g.vx = g.vy = 0;
	g.serveHold = 1;
	g.ballActive = 0;
	g.contact[0] = g.contact[1] = 0;
	g.touchCount = 0;
	g.speedLevel = 1;
	g.lastToucher = 2;
	g.serveStep = 0;
	g.serveStyle = g.score[server] == 14 ? 5 : absInt(g.seed) % 5;
}

void EEWidget::movePlayer(int side) {
	Game &g = _game;
	const Side &k = kSides[side];
	g.x[side] = CLIP(g.x[side] + g.left[side] + g.right[side], k.minX, k.maxX);
	// The entries 0 to 18 of kJump add up to -36 and step 19 takes off 4 more, so a jump peaks at
	// 173 - 40 = 133. The falling entries bring y to 169, and step -2 then puts it exactly on the
	// floor at 173. The jump flag is read only on the floor.
	int &step = g.jumpStep[side];
	if (g.jump[side] && step == -1) {
		step = 1;
		g.y[side] += kJump[0];
	} else if (step >= 1 && step <= 18) {
		g.y[side] += kJump[step];
		++step;
	} else if (step == 19) {
		g.y[side] -= 4;
		step = 20;
	} else if (step >= 20) {
		g.y[side] += kJump[step];
		step = step >= 37 ? -2 : step + 1;
	} else if (step == -2) {
		g.y[side] = 173;
		step = -1;
	}
	if (step == -1 && absInt(g.x[side] - g.lastX[side]) > 4) {
		g.walkFrame[side] ^= 1;
		g.lastX[side] = g.x[side];
	}
}

bool EEWidget::ballPhysics() {
	Game &g = _game;
	if (!g.thrown) {
		g.thrown = true;
		g.x64 = 4221;
		g.y64 = 8381;
		g.vx = 125;
		g.vy = -259;
	}
	// 319 / 64 is just under 5 pixels per step, so the ball cannot leap over the net's 32-pixel
	// zone between two steps.
	g.vx = CLIP(g.vx, -319, 319);
	g.vy = CLIP(g.vy, -319, 319);
	g.prevBx = g.bx;
	g.prevBy = g.by;
	g.x64 += g.vx;
	g.y64 += g.vy;

	// The limits are pixels times 64: 320 is x 5 and 18112 is x 283. bx is the ball's left edge
	// and its picture is 25 wide, so at 283 it ends at 308, just short of the wall drawn at 310.
	if (g.x64 <= 319 || g.x64 > 18112) {
		const bool leftWall = g.x64 <= 319;
		g.x64 = leftWall ? 320 : 18112;
		g.bx = leftWall ? 5 : 283;
		g.vx = reduced(-g.vx);
		g.vy = reduced(g.vy);
		// A ball that reaches the wall behind the opponent clears the touch count of the side that
		// sent it.
		if (g.lastToucher == (leftWall ? 1 : 0)) {
			g.lastToucher = 2;
			g.touchCount = 0;
		}
	} else {
		g.bx = g.x64 / 64;
	}

	bool landed = false;
	if (g.y64 <= 831) {
		g.y64 = 832;
		g.by = 13;
		g.vx = reduced(g.vx);
		g.vy = reduced(-g.vy);
	} else if (g.y64 > 11392) {
		g.y64 = 11392;
		g.by = 178;
		g.vy = -g.vy;
		landed = true;
	} else {
		g.by = g.y64 / 64;
	}

	// The net: its post, then its rounded top.
	if (g.by > 91) {
		// A ball at 128 has its right edge at 128 + 25 = 153, where the drawn net begins, and 160
		// is where the net ends. The previous x tells which side it came from; a ball that sinks
		// in from above is pushed out to the nearer side, split at 148.
		if (g.prevBx <= 127 && g.bx > 127) {
			g.bx = 127;
			g.x64 = 8128;
			g.vx = -absInt(g.vx) / 2;
		} else if (g.prevBx >= 160 && g.bx < 160) {
			g.bx = 160;
			g.x64 = 10240;
			g.vx = absInt(g.vx) / 2;
		} else if (g.prevBx >= 128 && g.prevBx <= 159 && g.bx >= 128 && g.bx <= 159) {
			g.vx = g.bx < 148 ? -absInt(g.vx) : absInt(g.vx);
		}
	} else if (g.by >= 82 && g.bx >= 128 && g.bx <= 159) {
		// The hit range narrows with height: at y 91 it spans x 133 to 159, at y 85 (p = 6) 139 to
		// 155, and at y 82 only 147. The enclosing test keeps the index within 0 to 9.
		const int p = kNetTop[91 - g.by];
		const bool hit = (g.bx <= 147 && g.bx - 132 > p) || (g.bx > 147 && 161 - g.bx >= p);
		if (hit) {
			if (g.vy > 0)
				g.vy = -g.vy;
			if (g.bx <= 139)
				g.vx = -absInt(g.vx);
			else if (g.bx > 150)
				g.vx = absInt(g.vx);
			if (absInt(g.vx) > 32)
				g.vx /= 2;
			if (g.vy < -32)
				g.vy /= 2;
		}
	}

	++g.vy;
	return landed;
}

void EEWidget::collide() {
	Game &g = _game;
	for (int side = 0; side < 2; ++side) {
		const int dx = g.bx - g.x[side] - 7 * side;
		const int dy = floorDiv(g.by - g.y[side], 2);
		// Roughly an ellipse: dy counts in units of two pixels, and dx / 4 is truncated. With dx
		// 20 and dy 3 the sum is 100 + 9 = 109, just a hit.
		if (dy * dy + dx * (dx / 4) <= 109) {
			const int bump = 8 - (g.seed % 16);
			const int step = g.jumpStep[side];
			// speedLevel is 1 from the serve until a contact ends, then 0, so the jump entry is
			// multiplied by 64 on the serve and by 8 later: -3 gives -192 or -24.
			if (step >= 0 && step < 38)
				g.vy = shl(kJump[step], 3 * (1 << g.speedLevel)) - absInt(g.vy) + bump;
			else
				g.vy = -absInt(g.vy) + bump;
			// dx * |dx| keeps its sign, so an off-centre hit drives the ball away from the player:
			// dx 10 adds 100, dx -10 takes 100 off. A walking player adds 32, or 64 on the serve.
			g.vx += shl(g.left[side] + g.right[side], g.speedLevel + 4) + dx * absInt(dx) + bump;
			// The speed changes on every step of an overlap, but contact makes the whole overlap
			// count as one touch.
			if (!g.contact[side]) {
				g.highestY = 200;
				g.serveHold = 0;
				g.contact[side] = 1;
				if (g.lastToucher == side) {
					++g.touchCount;
				} else {
					g.lastToucher = side;
					g.touchCount = 0;
				}
			}
		} else if (g.contact[side]) {
			g.speedLevel = 0;
			g.contact[side] = 0;
		}
	}
}

void EEWidget::walkTo(int side, int target, int tolerance) {
	Game &g = _game;
	// Players walk 2 pixels a step, so 1 is the smallest tolerance that settles from any distance;
	// with 0, an odd distance makes them step to and fro.
	if (absInt(g.x[side] - target) <= tolerance) {
		g.left[side] = g.right[side] = 0;
	} else if (g.x[side] < target) {
		g.left[side] = 0;
		g.right[side] = 2;
	} else {
		g.left[side] = -2;
		g.right[side] = 0;
	}
}

void EEWidget::predictAndWalk(int side, int predicted, int r) {
	int l = predicted;
	// Folds a spot beyond the side's range back inside: on the left, -5 becomes 11 and 130 becomes
	// 116. With r from -9 to 0, the player then aims -4 to 5 pixels off it, mirrored on the right.
	if (side == 0) {
		if (l < 3)
			l = 6 - l;
		else if (l >= 124)
			l = 246 - l;
		l += r + 5;
	} else {
		if (l < 158)
			l = 316 - l;
		else if (l >= 278)
			l = 554 - l;
		l -= r + 5;
	}
	walkTo(side, l, 3);
}

void EEWidget::attack(int side, int r) {
	Game &g = _game;
	const Side &k = kSides[side];
	const int x = g.x[side];
	const int target = g.bx + k.sign * ((x - k.centre) / 8 + 5 + r);
	if (absInt(x - target) <= 10)
		g.left[side] = g.right[side] = 0;
	else
		walkTo(side, target, 0);
	const bool inReach = side == 0 ? x <= k.jumpLimit : x >= k.jumpLimit;
	// With a count of 2, one more touch would be the fourth in a row, so the computer does not
	// jump for it.
	if (inReach && (g.lastToucher != side || g.touchCount < 2))
		g.jump[side] = 1;
}

void EEWidget::computer(int side) {
	Game &g = _game;
	const Side &k = kSides[side];
	const int x = g.x[side];
	g.jump[side] = 0;
	g.highestY = MIN(g.highestY, g.by);

	const int serving = g.server == 1 ? 1 : 0;
	if (g.serveHold && serving == side) {
		switch (g.serveStyle) {
			case 0:
			case 1:
			case 2:
				walkTo(side, k.serve[g.serveStyle], 1);
				if (absInt(x - k.serve[g.serveStyle]) <= 1)
					g.jump[side] = 1;
				break;
			case 3:
			case 4: {
				const int first = g.serveStyle == 3 ? k.walkFirst3 : k.walkFirst4;
				const int then = g.serveStyle == 3 ? k.thenTo3 : k.thenTo4;
				if (g.serveStep == 0) {
					walkTo(side, first, 1);
					if (absInt(x - first) <= 1)
						g.serveStep = 1;
				} else {
					walkTo(side, then, 1);
					g.jump[side] = 1;
				}
				break;
			}
			default:
				if (g.serveStep == 0) {
					walkTo(side, k.corner, 1);
					if (absInt(x - k.corner) <= 1)
						g.serveStep = 1;
				} else {
					// The first pass here makes serveStep 2, so the target starts at cornerTarget
					// and moves one pixel per step: 9, 10, 11 on the left.
					++g.serveStep;
					walkTo(side, k.cornerTarget + k.cornerStep * (g.serveStep - 2), 0);
					g.jump[side] = 1;
				}
				break;
		}
		return;
	}

	// While the ball is between 126 and 139, neither side counts it as the other's, so both go for
	// it.
	const bool otherSide = side == 0 ? g.bx >= 140 : g.bx <= 125;
	if (g.vy <= 0 || otherSide) {
		walkTo(side, k.home, 8);
		return;
	}

	const int r = -(g.seed % 10);
	int predicted = g.bx;
	const int vy64 = floorDiv(g.vy, 64);
	// Steps until the ball reaches y 140, times its whole pixels per step sideways. With bx 100,
	// by 80, vy 128 and vx -100 that is 30 steps of -2, so 100 - 60 - 4 = 36. A vy above 63 keeps
	// the divisor at 1 or more.
	if (g.vy > 63 && vy64 > 0 && (140 - g.by) / vy64 > 0 && !(g.vx >= 0 && g.vx < 64))
		predicted = g.bx + (140 - g.by) / vy64 * floorDiv(g.vx, 64) - 4;
	const int offsetTarget = g.bx - k.sign * ((x - k.centre) / 8);

	if (absInt(g.vx) < 128) {
		if (g.highestY <= 74) {
			const bool same = (g.by < 158) == (g.vx < 0);
			walkTo(side, g.bx + k.sign * (same ? 15 : -15), 3);
		} else if (g.by <= 130) {
			predictAndWalk(side, predicted, r);
		} else if (absInt(x - g.bx) <= 6) {
			attack(side, r);
		} else {
			walkTo(side, offsetTarget, 3);
		}
	} else if (g.by <= 130) {
		predictAndWalk(side, predicted, r);
	} else if (absInt(x - g.bx) >= 7 && absInt(g.vx) < 1024) {
		walkTo(side, offsetTarget, 3);
	} else {
		attack(side, r);
	}
}

// --- pictures ---

void EEWidget::buildSprites() {
	for (Graphics::ManagedSurface *s : _sprites)
		delete s;
	_sprites.clear();
	const Graphics::PixelFormat format = g_system->getOverlayFormat();
	auto rgb = [&](int r, int g, int b) { return format.RGBToColor((uint8)r, (uint8)g, (uint8)b); };
	auto surface = [&](int w, int h) {
		Graphics::ManagedSurface *s = new Graphics::ManagedSurface();
		s->create((int16)w, (int16)h, format);
		s->clear(0);
		_sprites.push_back(s);
		return s;
	};
	const uint32 netColour = rgb(80, 112, 128), digitColour = rgb(240, 112, 128);
	// Players: a head, a body and legs that differ per frame, in the side's three colours.
	const int playerColours[2][3] = {{0x80F080, 0x60C060, 0xC0D0C0}, {0xF08080, 0xC06060, 0xD0C0C0}};
	for (int side = 0; side < 2; ++side) {
		const int *c = playerColours[side];
		const uint32 main = rgb(c[0] >> 16, (c[0] >> 8) & 0xFF, c[0] & 0xFF);
		const uint32 shade = rgb(c[1] >> 16, (c[1] >> 8) & 0xFF, c[1] & 0xFF);
		const uint32 light = rgb(c[2] >> 16, (c[2] >> 8) & 0xFF, c[2] & 0xFF);
		for (int frame = 0; frame < 3; ++frame) {
			Graphics::ManagedSurface *s = surface(32, 26);
			for (int yy = 0; yy < 6; ++yy)
				for (int xx = 0; xx < 6; ++xx)
					if ((xx - 2.5f) * (xx - 2.5f) + (yy - 2.5f) * (yy - 2.5f) <= 7.0f)
						s->setPixel(13 + xx, yy, light);
			s->rawSurface().fillRect(Common::Rect(10, 6, 22, 19), main);
			s->rawSurface().fillRect(Common::Rect(18, 7, 22, 19), shade);
			const int spread = frame == 0 ? 4 : frame == 1 ? 1 : 6;
			const int length = frame == 2 ? 4 : 7;
			s->rawSurface().fillRect(Common::Rect(15 - spread, 19, 17 - spread, 19 + length), shade);
			s->rawSurface().fillRect(Common::Rect(15 + spread, 19, 17 + spread, 19 + length), shade);
			if (side == 1) {
				Graphics::ManagedSurface mirrored;
				mirrored.create(32, 26, format);
				for (int yy = 0; yy < 26; ++yy)
					for (int xx = 0; xx < 32; ++xx)
						mirrored.setPixel(31 - xx, yy, s->getPixel(xx, yy));
				s->blitFrom(mirrored);
			}
		}
	}
	// The ball in four orientations: a disc with a seam.
	const uint32 ballColour = rgb(192, 192, 192);
	for (int turn = 0; turn < 4; ++turn) {
		Graphics::ManagedSurface *s = surface(25, 21);
		for (int yy = 0; yy < 21; ++yy)
			for (int xx = 0; xx < 25; ++xx) {
				const float fx = (xx - 12) / 12.0f, fy = (yy - 10) / 10.0f;
				const int sx = (turn & 1) ? 24 - xx : xx, sy = (turn & 2) ? 20 - yy : yy;
				// The seam passes through the disc's centre, as 12 - 10 - 2 = 0. Its pixels stay
				// 0, which blitSprite() leaves transparent.
				const bool seam = absInt(sx - sy - 2) <= 0;
				if (fx * fx + fy * fy <= 1.0f && !seam)
					s->setPixel(xx, yy, ballColour);
			}
	}
	while ((int)_sprites.size() < kLabel)
		surface(1, 1);
	// The labels, plain and highlighted; the title in the digits' colour.
	for (int lit = 0; lit < 2; ++lit)
		for (int i = 0; i < 6; ++i) {
			Graphics::ManagedSurface *s = surface(184, 10);
			// A highlighted entry is written in 0 on a filled bar, so blitSprite() skips the
			// letters and the field shows through them.
			const uint32 ink = i == 0 ? digitColour : lit ? 0 : netColour;
			if (lit)
				s->clear(netColour);
			_font->drawString(s, Common::U32String(kLabels[i]), 0, 1, 184, ink, Graphics::kTextAlignCenter);
		}
	for (int d = 0; d < 12; ++d) {
		Graphics::ManagedSurface *s = surface(8, 10);
		const char text[2] = {d < 10 ? (char)('0' + d) : d == 10 ? '*' : ' ', 0};
		_font->drawChar(&s->rawSurface(), (uint32)(byte)text[0], 0, 1, d < 10 ? digitColour : netColour);
	}
}

void EEWidget::blitSprite(int index, int x, int y) {
	if (index < 0 || index >= (int)_sprites.size() || _field.w <= 0)
		return;
	const Graphics::ManagedSurface &s = *_sprites[index];
	// Both corners are scaled from field coordinates instead of scaling the size, so pictures that
	// meet in the field also meet on the surface.
	const Common::Rect dest(_offsetX + (int)(x * _scale), _offsetY + (int)(y * _scale),
	                        _offsetX + (int)((x + s.w) * _scale), _offsetY + (int)((y + s.h) * _scale));
	if (dest.isEmpty())
		return;
	_field.transBlitFrom(s, Common::Rect(0, 0, s.w, s.h), dest, 0);
}

void EEWidget::drawField() {
	if (_field.w <= 0 || _field.h <= 0)
		return;
	const Game &g = _game;
	const Graphics::PixelFormat format = _field.format;
	_field.clear(0);
	auto fill = [&](int x0, int y0, int x1, int y1, uint32 colour) {
		Common::Rect r(_offsetX + (int)(x0 * _scale), _offsetY + (int)(y0 * _scale), _offsetX + (int)(x1 * _scale),
		               _offsetY + (int)(y1 * _scale));
		r.clip(Common::Rect(_field.w, _field.h));
		if (!r.isEmpty())
			_field.rawSurface().fillRect(r, colour);
	};
	const uint32 frame = format.RGBToColor(80, 112, 128);
	fill(153, 106, 160, 200, frame);
	fill(4, 13, 6, 200, frame);
	fill(310, 13, 312, 200, frame);
	fill(4, 13, 312, 14, frame);
	fill(4, 199, 312, 200, frame);
	fill(154, 107, 159, 199, format.RGBToColor(96, 128, 192));

	blitSprite(kBall + (g.bx / 16) % 4, g.bx, g.by);
	for (int side = 0; side < 2; ++side) {
		const int first = side == 0 ? kPlayer0 : kPlayerR0;
		// 173 is the floor position: with a picture 26 high the feet end at 199, the floor line.
		// Anything above it shows the jumping picture.
		const int picture = g.y[side] < 173 ? first + 2 : first + g.walkFrame[side];
		blitSprite(picture, g.x[side], g.y[side]);
	}
	for (int side = 0; side < 2; ++side) {
		const int x = side == 0 ? 32 : 264;
		const int score = CLIP(g.score[side], 0, 99);
		blitSprite(kDigit + score / 10, x, 1);
		blitSprite(kDigit + score % 10, x + 8, 1);
		const int serving = g.server == 1 ? 1 : 0;
		blitSprite(serving == side ? kStar : kBlank, x + 16, 1);
	}
	blitSprite(kLabel, 92, 2);
	if (g.state == 0)
		for (int i = 0; i < 5; ++i)
			blitSprite((g.selection == i ? kLabelLit : kLabel) + 1 + i, 80, 30 + 10 * i);
	markAsDirty();
}

void EEWidget::drawWidget() {
	ThemeEngine *theme = g_gui.theme();
	if (theme && _field.w > 0 && _field.h > 0)
		theme->drawSurface(Common::Point(_x, _y), _field, false); // _x, _y are on the screen while drawing
}

EEDialog::EEDialog() : Dialog("EEDialog") {
	_game = new EEWidget(this, "EEDialog.Widget");
	new ButtonWidget(this, "EEDialog.Close", _("Close"), Common::U32String(), kCloseCmd);
	setFocusWidget(_game);
}

void EEDialog::handleCommand(CommandSender *, uint32 cmd, uint32) {
	// Both the Close button and the game's own menu send this command.
	if (cmd == kCloseCmd)
		close();
}

} // namespace GUI
