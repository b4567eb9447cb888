#ifndef ENGINES_QUARN_GFX_MESSAGE_H
#define ENGINES_QUARN_GFX_MESSAGE_H

// The print slots: where and how each kind of text is printed. Slot 0 serves talking actors
// and the message printer, 1 the scripts' immediate prints, 2 the sentence line, 3 message
// dialogs, 4 the verbs.

#include "common/types.h"

namespace Quarn {

class QuarnEngine;

enum { kNumStringSlots = 6 };

// The first byte of a double-byte character in the game's language (in CJK mode only).
bool isDoubleByteLead(const QuarnEngine &vm, int c);

struct StringSlot {
	int16 xpos = 0;
	int16 ypos = 0;
	int16 right = 0;
	int16 height = 0; // the line height; 0 takes the font's
	byte color = 0;
	byte charset = 0;
	bool center = false;
	bool overhead = false; // placed over the talking actor
	bool no_talk_anim = false;
	bool wrapping = false;
};

// The current settings and the defaults they return to.
struct StringTab : StringSlot {
	StringSlot _default;
	void saveDefault() { _default = *this; }
	void loadDefault() { *static_cast<StringSlot *>(this) = _default; }
};

} // namespace Quarn

#endif
