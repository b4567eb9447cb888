#ifndef TEST_QUARN_IMUSE_OLD_IMUSE_SAVE_H
#define TEST_QUARN_IMUSE_OLD_IMUSE_SAVE_H

// The music sequencer's state as an older version saved it, made by hand.

#include "common/types.h"
#include "engines/quarn/imuse/imuse_internal.h"

#include <string>

namespace QuarnTest {

// A hand-made save of an older version: the fields of that version, in its widths.
struct OldIMuseSave {
	uint32 version;
	std::string b;
	uint32 fadeTotal = 400; // the older form's total time of player 0's fade
	bool from(uint32 v) const { return version >= v; }
	void u8(int v) { b += (char)v; }
	void u16(int v) {
		u8(v & 0xFF);
		u8((v >> 8) & 0xFF);
	}
	void u32(uint32 v) {
		u16(v & 0xFFFF);
		u16(v >> 16);
	}
	void zeros(int n) { b.append(n, '\0'); }

	// One active player (sound 1, on parts 1) and one part with a program instrument; the rest
	// empty. Player 0 fades its volume from 100 to 20 over fadeTotal, 100 of it gone.
	std::string make(int speed) {
		u8(0), u8(0), u16(0), u8(0), u8(0), u8(0), u8(255), u16(0); // queue, master volume, triggers
		if (from(54))
			u16(7);
		for (int i = 0; i < 16; ++i)
			u16(127); // channel volumes, volume channels
		if (from(23))
			zeros(64 * 16);
		if (from(54))
			zeros(16 * 21);
		for (int p = 0; p < 8; ++p) {
			const bool on = p == 0;
			u16(on ? 1 : 0), u8(on), u16(on ? 1 : 0), u8(128), u8(100), u8(0), u8(0);
			if (from(116))
				u16(0xFFF6); // detune -10
			else
				u8(0xF6);
			u16(0xFFFF), u8(100), u8(speed);
			if (!from(20))
				zeros(2);
			u16(0);
			if (!from(18))
				zeros(2);
			for (int l = 0; l < 5; ++l)
				u16(1);
			if (!from(20))
				zeros(4);
			if (!from(18))
				zeros(18);
			if (from(19))
				u32(0);
			zeros(2 + 64); // the hook
			for (int f = 0; f < 4; ++f) {
				if (!from(17))
					continue;
				const bool fading = on && f == 0;
				u16(fading ? 1 : 0);
				if (from(116)) {
					zeros(13);
				} else {
					u16(fading ? 100 : 0), u16(fading ? 20 : 0), u32(fading ? fadeTotal : 0), u32(fading ? 100 : 0);
				}
			}
		}
		for (int i = 0; i < 32; ++i) {
			const bool used = i == 0;
			u16(0), u16(0), u16(used ? 1 : 0);
			u16(0), u8(2), u8(0), u8(127), u8(0), u8(0), u8(used), u8(0), u8(0);
			if (!from(17))
				zeros(1);
			u8(0), u8(used ? 3 : 0), u8(64), u8(0), u8(0), u8(0);
			if (from(116))
				u8(5), u8(90); // polyphony, volume sensitivity
		}
		for (int i = 0; i < 32; ++i) {
			if (!from(11))
				break;
			if (i == 0) {
				u8(Quarn::Instrument::itProgram), u8(33);
				if (from(123))
					u8(0);
				u8(1); // MT-32 music
				if (from(122))
					u8(0);
			} else {
				u8(0);
			}
		}
		if (!from(17))
			zeros(104);
		return b;
	}
};

} // namespace QuarnTest

#endif
