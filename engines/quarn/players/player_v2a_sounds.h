#ifndef ENGINES_QUARN_PLAYERS_PLAYER_V2A_SOUNDS_H
#define ENGINES_QUARN_PLAYERS_PLAYER_V2A_SOUNDS_H

// What the version-2 Amiga sound kinds share: Amiga periods become rates of 3579545 / period,
// a sound's voices play on the mixer object's channels id | voice << 8, and the volume scales.

#include "common/endian.h"
#include "engines/quarn/players/player_mod.h"
#include "engines/quarn/players/player_v2a.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace Quarn {

const int kAmigaClock = 3579545;

inline int periodRate(int period) {
	return period > 0 ? kAmigaClock / period : 0;
}
inline uint8 fullScale(int v) {
	return (uint8)(((v << 2) | (v >> 4)) & 255);
}
inline uint8 halfScale(int v) {
	return (uint8)(((v << 1) | (v >> 5)) & 255);
}
// A buffer the mixer object takes over.
inline void *sampleCopy(const byte *data, uint32 offset, uint32 size) {
	void *buf = malloc(size ? size : 1);
	if (size)
		memcpy(buf, data + offset, size);
	return buf;
}
// The resource's own length, its first little-endian word, within what is held.
inline uint32 ownLength(const byte *data, uint32 size) {
	if (size < 2)
		return size;
	const uint32 own = READ_LE_UINT16(data);
	return own < size ? own : size;
}

// The bytes a sound needs beyond the resource's start, which the player checks first.
class V2A_SoundKind : public V2A_Sound {
public:
	virtual uint32 extent() const = 0;
};

template<int numChan>
class V2A_Sound_Base : public V2A_SoundKind {
public:
	V2A_Sound_Base(uint16 offset = 0, uint16 size = 0) : _offset(offset), _size(size) {}
	~V2A_Sound_Base() override { free(_data); }
	uint32 extent() const override { return (uint32)_offset + _size; }
	void stop() override {
		if (_id && _mod) {
			for (int v = 0; v < numChan; ++v)
				_mod->stopChannel(voice(v));
		}
		_id = 0;
		free(_data);
		_data = nullptr;
	}

protected:
	int voice(int v) const { return _id | (v << 8); }
	void begin(Player_MOD *mod, int id) {
		_mod = mod;
		_id = id;
	}
	// Keeps a copy of the whole resource.
	void keepCopy(const byte *data, uint32 size) {
		free(_data);
		_dataLen = ownLength(data, size);
		_data = (byte *)sampleCopy(data, 0, _dataLen);
	}
	void play(int v, const byte *from, uint32 offset, uint32 size, int rate, uint8 vol, bool loop, int8 pan) {
		_mod->startChannel(voice(v), sampleCopy(from, offset, size), (int)size, rate, vol, 0, loop ? (int)size : 0,
		                   pan);
	}

	int _id = 0;
	Player_MOD *_mod = nullptr;
	const uint16 _offset, _size;
	byte *_data = nullptr;
	uint32 _dataLen = 0;
};

// The most that a list of (offset, size) pairs reaches.
inline uint32 reach(std::initializer_list<std::pair<uint32, uint32>> pieces) {
	uint32 most = 0;
	for (const auto &p : pieces)
		if (p.first + p.second > most)
			most = p.first + p.second;
	return most;
}

} // namespace Quarn

#endif
