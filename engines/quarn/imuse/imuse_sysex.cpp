// The music's own messages to the sequencer (manufacturer 0x7D): part set-up, instruments,
// hooks, jumps, loops and markers.

#include "common/debug.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/imuse/imuse_internal.h"

#include <cstring>

namespace Quarn {

namespace {

// Decodes up to count bytes from nibble pairs at data, never past end; the rest reads as 0.
void decodeNibbles(const byte *data, const byte *end, byte *out, int count) {
	for (int i = 0; i < count; ++i) {
		// A byte needs both halves of its pair: 0x04 0x01 gives 0x41, while a lone 0x04 at the end
		// gives 0.
		if (data + 2 * i + 1 < end)
			out[i] = (byte)((data[2 * i] << 4) | (data[2 * i + 1] & 15));
		else
			out[i] = 0;
	}
}

} // namespace

// msg points at the command byte, which len does not count. Most commands then have a channel byte
// followed by values packed as nibble pairs.
void sysexHandlerGeneric(Player *player, const byte *msg, uint16 len) {
	IMuseInternal *se = player->_se;
	const byte *p = msg;
	const byte *end = msg + len + 1; // the command byte and the len bytes after it
	const byte code = *p++;
	byte buf[128];
	Part *part;

	// Gives null when the message has no channel byte, so callers test the result before use.
	auto chanPart = [&]() -> Part * { return len >= 1 ? player->getPart(p[0] & 15) : nullptr; };

	switch (code) {
		case 0: {
			// Part set-up.
			decodeNibbles(p + 1, end, buf, 8);
			part = chanPart();
			if (!part)
				return;
			part->setOnOff(buf[0] & 1);
			part->setEffectLevel((buf[0] & 2) ? 127 : 0);
			part->setPri((int8)buf[1]);
			part->setVolume(buf[2]);
			part->setPan((int8)buf[3]);
			// Byte 4 serves twice: its top bit marks percussion if the sound has any, and the
			// whole byte is the signed transpose.
			part->_percussion = player->_hasPercussion && (buf[4] & 0x80);
			part->setTranspose((int8)buf[4], -12, 12);
			part->setDetune((int8)buf[5]);
			part->setPitchBendFactor(buf[6]);
			// A percussion part keeps no channel of its own. One it held is given up and the
			// channels are dealt out again; the instrument set-up below is skipped.
			if (part->_percussion) {
				if (part->_mc) {
					part->off(true);
					se->reassignChannels(player->getMidiDriver());
				}
				return;
			}
			if (player->isMIDI())
				part->_instrument.program(buf[7], 0, player->isMT32());
			else
				se->copyGlobalInstrument(buf[7], &part->_instrument);
			part->_unassignedInstrument = false;
			if (!part->_mc) {
				part->_mc = se->allocateChannel(player->getMidiDriver(), part->_priEff);
				if (!part->_mc)
					se->suspendPart(part);
			}
			part->sendAll();
			return;
		}
		case 1:
			// The part tables have sixteen channels: the channel byte is masked like the others.
			part = chanPart();
			if (part)
				part->uninit();
			return;
		case 2:
			if (!se->dynamicChannels())
				player->removeParts();
			return;
		case 16:
			if (len < 2)
				return;
			part = chanPart();
			if (!part)
				return;
			// The length tells the instrument's size: 62 less the two leading bytes is 60 nibbles,
			// or 30 bytes, and 48 leaves 46, or 23 bytes. Command 17 has one more leading byte,
			// hence 63 and 49.
			if (len == 62 || len == 48) {
				decodeNibbles(p + 2, end, buf, len == 62 ? 30 : 23);
				part->setInstrumentData(buf);
			} else {
				part->programChange(254);
			}
			return;
		case 17:
			if ((len == 63 || len == 49) && p[2] < 32) {
				decodeNibbles(p + 3, end, buf, len == 63 ? 30 : 23);
				se->setGlobalInstrument(p[2], buf);
			}
			return;
		case 33:
			if (len >= 1)
				player->getPart(p[0] & 15);
			return;
		case 48:
			if (player->_scanning)
				return;
			// One byte for the hook, then three big-endian words for the jump.
			decodeNibbles(p + 1, end, buf, 7);
			if (player->_hook.check(0, buf[0], 0))
				player->jump(READ_BE_UINT16(buf + 1), READ_BE_UINT16(buf + 3), READ_BE_UINT16(buf + 5));
			return;
		case 49:
			decodeNibbles(p + 1, end, buf, 3);
			if (player->_hook.check(1, buf[0], 0))
				player->setTranspose(buf[1], (int8)buf[2]);
			return;
		case 50:
		case 51:
		case 52:
		case 53: {
			if (len < 1)
				return;
			const byte chan = p[0] & 15;
			decodeNibbles(p + 1, end, buf, 3);
			part = player->getPart(chan);
			if (!part)
				return;
			// Tested before the hook is asked, so a message with an amount out of range leaves the
			// hook untouched.
			if (code == 53) {
				const int amount = (int8)buf[2];
				if (amount < -24 || amount > 24)
					return;
			}
			// Commands 50 to 53 use hook classes 2 to 5, after 0 for the jump and 1 for the
			// player's transpose.
			if (!player->_hook.check(code - 48, buf[0], chan))
				return;
			if (code == 50) {
				part->setOnOff(buf[1] != 0);
			} else if (code == 51) {
				part->setVolume(buf[1]);
			} else if (code == 52) {
				part->programChange(buf[1]);
			} else {
				int t = (int8)buf[2];
				// A relative transpose is added to the part's own, and a sum beyond 7 either way
				// is moved by whole octaves: 9 becomes 13 % 12 - 4 = -3, and -9 becomes 4 - 13 %
				// 12 = 3.
				if (buf[1]) {
					t += part->_transpose;
					if (t < -7)
						t = 4 - ((4 - t) % 12);
					else if (t > 7)
						t = ((t + 4) % 12) - 4;
				}
				const int8 range = (se->gameId() == 15 || se->isNativeMT32()) ? 12 : 24;
				part->setTranspose((int8)t, -range, range);
			}
			return;
		}
		case 64:
			for (const byte *m = p + 1; m < end; ++m)
				se->handleMarker(player->getId(), *m);
			return;
		case 80:
			decodeNibbles(p + 1, end, buf, 10);
			player->setLoop(READ_BE_UINT16(buf), READ_BE_UINT16(buf + 2), READ_BE_UINT16(buf + 4),
			                READ_BE_UINT16(buf + 6), READ_BE_UINT16(buf + 8));
			return;
		case 81:
			player->clearLoop();
			return;
		case 96:
			if (len < 5)
				return;
			part = chanPart();
			if (part)
				part->programChangeWithBank(((p[3] << 4) & 0xF0) | (p[4] & 15));
			return;
		default:
			error("Unknown SysEx command %d", code);
	}
}

// Commands 0 and 1 have their own meaning here, so the generic part set-up and part release are
// not reached through this handler.
void sysexHandlerSamnmax(Player *player, const byte *msg, uint16 len) {
	IMuseInternal *se = player->_se;
	const byte *p = msg;
	switch (p[0]) {
		case 0:
			if (len < 1)
				return;
			for (ImTrigger &t : se->_triggers) {
				// The first match is freed before its command runs, so the command does not find
				// its own trigger still set. It works on a copy, with the unused arguments 0.
				if (t.sound == player->getId() && t.id == p[1]) {
					t.sound = t.id = 0;
					int args[16] = {};
					memcpy(args, t.command, sizeof(t.command));
					// The public entry takes the lock again: the lock lets its holder in.
					se->doCommand(8, args);
					break;
				}
			}
			return;
		case 1:
			if (player->_scanning || len < 7)
				return;
			// These values are plain bytes, not nibbles, and the track counts from one. A word of
			// 2 with p[5] = 1 gives 2 * 4 + 1 - 4 = 5, and p[6] = 1 with p[7] = 30 gives 150.
			if (player->_hook.check(0, p[1], 0))
				player->jump(p[2] - 1, (READ_BE_UINT16(p + 3) * 4 + p[5]) - 4, p[6] * 120 + p[7]);
			return;
		default:
			sysexHandlerGeneric(player, msg, len);
	}
}

} // namespace Quarn
