#include "engines/quarn/sound/adlib_convert.h"

#include "common/debug.h"
#include "common/endian.h"
#include "engines/quarn/resource/resource.h"

#include <cstring>

namespace Quarn {

namespace {

const uint32 kDebugSound = 7;

// Music: ticks at 3, no-loop flag at 4, instrument count at 10 with their channels from 11, the
// 16-byte instrument records from 21, the MIDI events from 147.
const uint32 kMusicHead = 147;
const int kMaxInstruments = 8;
const int kMaxEffectTracks = 3;
// The size fields of the header: the resource's and the track's.
const uint32 kSizeAt = 4, kTrackSizeAt = 42;

const byte kFileHead[46] = {'A', 'D', 'L', ' ', 0,    0,    0,   0,   'M', 'D', 'h', 'd', 0, 0, 0, 8,
                            0,   0,   0,   0,   0,    0,    0,   0,   'M', 'T', 'h', 'd', 0, 0, 0, 6,
                            0,   0,   0,   1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0,   0,   0, 0};
const byte kPartAllocation[23] = {0x00, 0xF0, 0x14, 0x7D, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x07, 0x0F,
                                  0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0xF7};
const byte kLoopMessage[21] = {0xF0, 0x13, 0x7D, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x00, 0xF7};
const byte kEndOfTrack[5] = {0x00, 0xFF, 0x2F, 0x00, 0x00};

// Effect ticks of each envelope rate nibble.
const int kRateTicks[16] = {1, 4, 6, 8, 10, 14, 18, 24, 36, 64, 100, 160, 240, 340, 600, 1200};
// The note of each doubled frequency 128..255, less 11 and twelve per halving.
int noteOfFrequency(int f) {
	static const struct {
		int upTo, note;
	} kSteps[] = {{131, 6},  {138, 7},  {147, 8},  {156, 9},  {165, 10}, {175, 11}, {185, 12},
	              {196, 13}, {208, 14}, {221, 15}, {234, 16}, {248, 17}, {255, 18}};
	for (const auto &s : kSteps)
		if (f <= s.upTo)
			return s.note;
	return 18;
}

void append(Common::Array<byte> &out, const byte *data, uint32 n) {
	for (uint32 i = 0; i < n; ++i)
		out.push_back(data[i]);
}

void appendNibbles(Common::Array<byte> &out, byte v) {
	out.push_back(v >> 4);
	out.push_back(v & 0x0F);
}

// The 95 bytes that allocate a part on channel c and give it the instrument of the eleven
// register values; env1 and env2 are 18 bytes each, or null for none.
void appendInstrument(Common::Array<byte> &out, int c, const byte *regs, const byte *env1, const byte *env2) {
	const uint32 at = out.size();
	append(out, kPartAllocation, sizeof(kPartAllocation));
	out[at + 5] = (byte)c;
	const byte definition[7] = {0x00, 0xF0, 0x41, 0x7D, 0x10, (byte)c, 0x01};
	append(out, definition, sizeof(definition));
	// Register order of the driver, some of them stored complemented.
	static const struct {
		int reg;
		bool inverted;
	} kOrder[11] = {{1, false}, {2, false}, {3, true}, {4, true},   {5, false}, {6, false},
	                {7, false}, {8, true},  {9, true}, {10, false}, {0, false}};
	for (const auto &o : kOrder)
		appendNibbles(out, o.inverted ? (byte)~regs[o.reg] : regs[o.reg]);
	static const byte kNoEnvelope[18] = {};
	append(out, env1 ? env1 : kNoEnvelope, 18);
	append(out, env2 ? env2 : kNoEnvelope, 18);
	const byte tail[7] = {0x00, 0x00, 0xF7, 0x00, (byte)(0xB0 + c), 0x07, 0x64};
	append(out, tail, sizeof(tail));
}

void startFile(Common::Array<byte> &out, uint32 tag, const byte tempo[3]) {
	append(out, kFileHead, sizeof(kFileHead));
	WRITE_BE_UINT32(&out[0], tag);
	const byte tempoEvent[7] = {0x00, 0xFF, 0x51, 0x03, tempo[0], tempo[1], tempo[2]};
	append(out, tempoEvent, sizeof(tempoEvent));
}

void finishFile(Common::Array<byte> &out) {
	append(out, kEndOfTrack, sizeof(kEndOfTrack));
	WRITE_BE_UINT32(&out[kSizeAt], out.size());
	WRITE_BE_UINT32(&out[kTrackSizeAt], out.size());
}

bool convertMusic(const byte *src, uint32 len, int sound, Common::Array<byte> &out) {
	if (len < kMusicHead)
		return false;
	const int numInstruments = src[10];
	if (numInstruments > kMaxInstruments)
		return false;
	const int ticks = src[3] ? src[3] : 1;
	const uint32 tempo = 128000000 / ticks;
	debugChannel(kDebugSound, "  ticks = %d, speed = %u", ticks, tempo);
	const byte tempoBytes[3] = {(byte)(tempo >> 16), (byte)(tempo >> 8), (byte)tempo};
	startFile(out, makeTag('A', 'D', 'L', ' '), tempoBytes);

	for (int i = 0; i < numInstruments; ++i) {
		const int ch = src[11 + i];
		if (ch < 1 || ch > 16)
			continue;
		const byte *record = src + 21 + 16 * i;
		if (record[11])
			debugChannel(kDebugSound, "Sound %d instrument %d uses percussion", sound, i);
		debugChannel(kDebugSound, "Sound %d: instrument %d on channel %d.", sound, i, ch);
		appendInstrument(out, ch - 1, record, nullptr, nullptr);
	}

	out.push_back(0x81);
	out.push_back(0x20);
	const byte *events = src + kMusicHead;
	uint32 eventLen = len - kMusicHead;
	if (src[4] == 0) {
		// The music loops: its end of track becomes the loop message. Without one the loop
		// follows the last event.
		for (uint32 i = 0; i + 1 < eventLen; ++i) {
			if (events[i] == 0xFF && events[i + 1] == 0x2F) {
				eventLen = i;
				break;
			}
		}
		append(out, events, eventLen);
		append(out, kLoopMessage, sizeof(kLoopMessage));
	} else {
		append(out, events, eventLen);
	}
	finishFile(out);
	return true;
}

// One 5-byte envelope description as 18 nibble bytes; answers its length in effect ticks, -1
// for an envelope that is off.
int envelope(const byte *in, byte o[18]) {
	memset(o, 0, 18);
	const byte a = in[0], c = in[1], d = in[2], b = in[3], e = in[4];
	if (!(a & 0x80))
		return -1;
	const int p = a & 7;
	int g, h;
	if (p == 0) {
		g = (c & 15) + 39;
		h = (d & 15) + 39;
	} else {
		g = 2 * (c & 15) + 31;
		h = 2 * (d & 15) + 31;
	}
	static const byte kModes[8] = {0, 2, 3, 4, 8, 9, 0, 0};
	if (p != 6) {
		o[0] = (a >> 4) & 0x0B;
		o[1] = kModes[p];
	}
	o[4] = c >> 7;
	o[5] = (c >> 3) & 0x0E;
	o[6] = (byte)(g >> 4);
	o[7] = g & 15;
	o[8] = d >> 7;
	o[9] = (d >> 3) & 0x0E;
	o[10] = (byte)(h >> 4);
	o[11] = h & 15;
	o[12] = (byte)((b >> 7) + ((a & 0x40) ? 8 : 0));
	o[13] = (b >> 3) & 0x0E;
	o[14] = (b >> 3) & 1;
	o[15] = (byte)(2 * (b & 7));
	o[16] = 0x01;
	o[17] = 0x0F;
	int duration = kRateTicks[c >> 4] + kRateTicks[d >> 4] + kRateTicks[b >> 4] + kRateTicks[b & 15];
	if (a & 0x20) {
		const int least = 118 * (e >> 4) + 8 * (e & 15);
		if (duration < least)
			duration = least;
	}
	return duration;
}

int noteOf(const byte *slot) {
	int f = ((slot[1] & 3) << 8) + slot[0];
	if (f == 0)
		f = 128;
	f <<= ((slot[1] >> 2) + 1) & 7;
	int note;
	if (f <= 255) {
		note = f < 128 ? 1 : -11 + noteOfFrequency(f);
	} else {
		note = -11;
		while (f > 255) {
			f >>= 1;
			note += 12;
		}
		note += noteOfFrequency(f);
	}
	debugChannel(kDebugSound, "Freq: %d (%x) Note: %d", f, f, note);
	note = note < 1 ? 1 : (note > 127 ? 127 : note);
	debugChannel(kDebugSound, "Note: %d", note);
	return note;
}

void appendDelta(Common::Array<byte> &out, uint32 delta) {
	// Three bytes of seven bits: the clock of an effect never gets near their limit.
	if (delta > 0x1FFFFF)
		delta = 0x1FFFFF;
	if (delta >= 0x4000)
		out.push_back((byte)(0x80 | (delta >> 14)));
	if (delta >= 0x80)
		out.push_back((byte)(0x80 | ((delta >> 7) & 0x7F)));
	out.push_back(delta & 0x7F);
}

enum { kSetInstrument = 0x01, kNote = 0x02, kTrackEnd = 0x80, kEffectEnd = 0xFF };

uint32 commandLength(byte b) {
	return b == kSetInstrument ? 15 : b == kNote ? 11 : b == kTrackEnd ? 1 : 0;
}

bool convertEffect(const byte *src, uint32 len, Common::Array<byte> &out) {
	uint32 trackStart[kMaxEffectTracks];
	int numTracks = 0;
	uint32 pos = 2;
	while (pos < len && src[pos] != kEffectEnd) {
		if (numTracks == kMaxEffectTracks)
			return false;
		trackStart[numTracks++] = pos;
		// A track runs to its first byte that is not a note or an instrument.
		while (pos < len && (src[pos] == kSetInstrument || src[pos] == kNote))
			pos += commandLength(src[pos]);
		if (pos < len && src[pos] != kEffectEnd)
			++pos;
	}

	static const byte kEffectTempo[3] = {0x3D, 0xF0, 0x3C};
	startFile(out, makeTag('A', 'S', 'F', 'X'), kEffectTempo);
	struct Track {
		uint32 pos;
		int clock, note;
		byte slot[14];
	} tracks[kMaxEffectTracks];
	for (int k = 0; k < numTracks; ++k) {
		tracks[k].pos = trackStart[k];
		tracks[k].clock = 0;
		tracks[k].note = -1;
		memset(tracks[k].slot, 0, sizeof(tracks[k].slot));
	}
	int outClock = 0;
	for (;;) {
		int k = -1;
		for (int i = 0; i < numTracks; ++i)
			if (tracks[i].clock >= 0 && (k < 0 || tracks[i].clock < tracks[k].clock))
				k = i;
		if (k < 0)
			break;
		Track &t = tracks[k];
		if (t.note >= 0) {
			appendDelta(out, (uint32)(t.clock - outClock));
			const byte off[3] = {(byte)(0x80 + k), (byte)t.note, 0};
			append(out, off, 3);
			outClock = t.clock;
			t.note = -1;
		}
		const byte cmd = t.pos < len ? src[t.pos] : (byte)kEffectEnd;
		const uint32 cmdLen = commandLength(cmd);
		if (cmd == kTrackEnd || cmdLen == 0 || cmdLen > len - t.pos) {
			// Also a command cut off by the end of the data ends its track.
			t.clock = -1;
			continue;
		}
		const byte *arg = src + t.pos + 1;
		t.pos += cmdLen;
		if (cmd == kSetInstrument) {
			memcpy(t.slot, arg, 14);
			continue;
		}
		byte env1[18], env2[18];
		const int d1 = envelope(arg, env1);
		const int d2 = envelope(arg + 5, env2);
		debugChannel(kDebugSound, "delays: %d / %d", d1, d2);
		appendInstrument(out, k, t.slot + 2, env1, env2);
		const int note = noteOf(t.slot);
		const byte on[4] = {0x00, (byte)(0x90 + k), (byte)note, 0x3F};
		append(out, on, 4);
		t.note = note;
		outClock = t.clock;
		if (d2 >= 0 && d2 < d1)
			t.clock += d2;
		else if (d1 != -1)
			t.clock += d1;
	}
	finishFile(out);
	return true;
}

} // namespace

bool convertADResource(const byte *src, uint32 len, int sound, Common::Array<byte> &out) {
	out.clear();
	const bool music = len > 2 && src[2] == 0x80;
	const bool done = music ? convertMusic(src, len, sound, out) : convertEffect(src, len, out);
	if (!done)
		out.clear();
	return done;
}

} // namespace Quarn
