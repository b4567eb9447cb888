#include "pce_tiles.h"

#include <map>

namespace testgame {

namespace {

const int kMaxRoomEntries = 4096;  // what the engine's room tables hold
const int kMaxObjectEntries = 512; // and its object tables
const int kMaxTiles = 0x1000;      // a prefix code keeps 12 bits of its tile number

// Items behind an offset table: entry i locates item i at 2 * i + 2 + entry i.
Bytes offsetTable(const std::vector<Bytes> &items) {
	Bytes out;
	size_t at = 2 * items.size();
	for (size_t i = 0; i < items.size(); ++i) {
		put16(out, (uint32_t)(at - 2 * i - 2));
		at += items[i].size();
	}
	for (const Bytes &item : items)
		append(out, item);
	return out;
}

// A tile of 64 colour values: 16 row-plane pairs (rows with planes 0 and 1, then 2 and 3),
// identical pairs in a row as one repeat, and absent bytes for zero planes.
Bytes encodeTile(const std::string &v) {
	uint8_t lo[16], hi[16];
	for (int j = 0; j < 16; ++j) {
		const int plane = j < 8 ? 0 : 2;
		lo[j] = hi[j] = 0;
		for (int k = 0; k < 8; ++k) {
			const uint8_t px = (uint8_t)v[(size_t)(8 * (j & 7) + k)];
			lo[j] |= (uint8_t)(((px >> plane) & 1) << (7 - k));
			hi[j] |= (uint8_t)(((px >> (plane + 1)) & 1) << (7 - k));
		}
	}
	auto flags = [&](int j) { return (lo[j] ? 0 : 0x10) | (hi[j] ? 0 : 0x40); };
	auto pair = [&](Bytes &b, int j) {
		if (lo[j])
			b.push_back(lo[j]);
		if (hi[j])
			b.push_back(hi[j]);
	};
	Bytes out;
	for (int j = 0; j < 16;) {
		int same = 1;
		while (j + same < 16 && lo[j + same] == lo[j] && hi[j + same] == hi[j])
			++same;
		if (same > 1) {
			out.push_back((uint8_t)(0x80 | (same - 1) | flags(j)));
			pair(out, j);
			j += same;
			continue;
		}
		// Pairs that differ from the next and share their zero planes go in one literal run.
		int count = 1;
		while (j + count < 16 && flags(j + count) == flags(j) &&
		       !(j + count + 1 < 16 && lo[j + count + 1] == lo[j + count] && hi[j + count + 1] == hi[j + count]))
			++count;
		out.push_back((uint8_t)((count - 1) | flags(j)));
		for (int i = 0; i < count; ++i)
			pair(out, j + i);
		j += count;
	}
	return out;
}

// A mask's 8 bytes as fills or inverted literals.
Bytes encodeMask(const std::string &m) {
	bool zeros = true, ones = true;
	for (char c : m) {
		zeros = zeros && (uint8_t)c == 0x00;
		ones = ones && (uint8_t)c == 0xFF;
	}
	if (zeros)
		return {0xA8};
	if (ones)
		return {0xC8};
	Bytes out = {0x08};
	for (char c : m)
		out.push_back((uint8_t) ~(uint8_t)c);
	return out;
}

// Tile numbers of a strip: for a room both outer entries by their prefix codes, then the first
// of the run area, then runs of repeats, counts and literals. An object's run area is the whole
// strip.
void encodeStripTiles(const std::vector<int> &t, bool object, Bytes &out) {
	const size_t n = t.size();
	const size_t first = object ? 0 : 1, last = object ? n : n - 1;
	if (!object) {
		put16(out, 0x8000 | (uint32_t)t[0]);
		put16(out, 0x4000 | (uint32_t)t[n - 1]);
	}
	put16(out, first < last ? (uint32_t)t[first] : 0);
	int current = first < last ? t[first] : 0;
	for (size_t i = first + 1; i < last;) {
		int count = 0;
		if (t[i] == current) {
			while (i + count < last && count < 31 && t[i + count] == current)
				++count;
			out.push_back((uint8_t)(0x80 | count));
		} else if (t[i] == current + 1) {
			while (i + count < last && count < 31 && t[i + count] == current + 1 + count)
				++count;
			out.push_back((uint8_t)(0x40 | count));
			current += count;
		} else {
			while (i + count < last && count < 31 &&
			       (count == 0 || (t[i + count] != t[i + count - 1] && t[i + count] != t[i + count - 1] + 1)))
				++count;
			out.push_back((uint8_t)count);
			for (int k = 0; k < count; ++k)
				put16(out, (uint32_t)t[i + k]);
			current = t[i + count - 1];
		}
		i += count;
	}
}

// Sub-palettes two a byte: packed after 254 (packed), else the first byte and then runs of
// repeated or literal bytes.
void encodeStripPalettes(const std::vector<int> &p, bool packed, Bytes &out) {
	Bytes pairs;
	for (size_t i = 0; i < p.size(); i += 2)
		pairs.push_back((uint8_t)(p[i] << 4 | (i + 1 < p.size() ? p[i + 1] : 0)));
	if (packed) {
		out.push_back(254);
		append(out, pairs);
		return;
	}
	out.push_back(pairs[0]);
	for (size_t i = 1; i < pairs.size();) {
		size_t count = 0;
		if (pairs[i] == pairs[i - 1]) {
			while (i + count < pairs.size() && count < 31 && pairs[i + count] == pairs[i - 1])
				++count;
			out.push_back((uint8_t)(0x80 | count));
		} else {
			while (i + count < pairs.size() && count < 31 && (count == 0 || pairs[i + count] != pairs[i + count - 1]))
				++count;
			out.push_back((uint8_t)count);
			out.insert(out.end(), pairs.begin() + (long)i, pairs.begin() + (long)(i + count));
		}
		i += count;
	}
}

// Mask numbers of one byte: runs of mask 0 and 255 as fills, other repeats with their number,
// the rest literal.
void encodeStripMasks(const std::vector<int> &m, Bytes &out) {
	for (size_t i = 0; i < m.size();) {
		size_t same = 1;
		while (i + same < m.size() && same < 31 && m[i + same] == m[i])
			++same;
		if (same > 1) {
			if (m[i] == 0) {
				out.push_back((uint8_t)(0xC0 | same));
			} else if (m[i] == 255) {
				out.push_back((uint8_t)(0xA0 | same));
			} else {
				out.push_back((uint8_t)(0x80 | same));
				out.push_back((uint8_t)m[i]);
			}
			i += same;
			continue;
		}
		size_t count = 1;
		while (i + count < m.size() && count < 31 && !(i + count + 1 < m.size() && m[i + count + 1] == m[i + count]))
			++count;
		out.push_back((uint8_t)count);
		for (size_t k = 0; k < count; ++k)
			out.push_back((uint8_t)m[i + k]);
		i += count;
	}
}

int level(uint8_t c) {
	for (int k = 0; k < 8; ++k)
		if (k * 255 / 7 == c)
			return k;
	return -1;
}

} // namespace

bool buildPCERoom(const Picture &pic, const Picture *mask, const std::vector<Picture> &objects, PCERoomBlocks &out,
                  std::string &error) {
	if (pic.width % 8 || pic.height % 8 || pic.width < 8 || pic.height < 16) {
		error = "a PC-Engine image is a whole number of 8 x 8 tiles, at least two high";
		return false;
	}
	const int n = pic.height / 8;
	if (pic.width / 8 * n > kMaxRoomEntries) {
		error = "a PC-Engine image holds at most " + std::to_string(kMaxRoomEntries) + " tiles";
		return false;
	}
	if (mask && n > 18) {
		error = "an image 19 or more tiles high has no masks";
		return false;
	}
	std::map<std::string, int> tileNumbers, maskNumbers;
	std::vector<Bytes> tiles, masks;
	if (mask) {
		maskNumbers[std::string(8, '\0')] = 0;
		masks.push_back(encodeMask(std::string(8, '\0')));
	}
	// The strip streams of a picture (the room's, or an object's with every mask number 0).
	auto streamsOf = [&](const Picture &p, const Picture *m, bool object, std::vector<Bytes> &streams) {
		const int high = p.height / 8;
		for (int s = 0; s < p.width / 8; ++s) {
			std::vector<int> t(high), pal(high), ms(high);
			for (int r = 0; r < high; ++r) {
				// The tile's sub-palette: that of its first pixel of a colour other than 0.
				int sub = -1;
				std::string values(64, '\0'), bits(8, '\0');
				for (int i = 0; i < 64; ++i) {
					const int x = 8 * s + i % 8, y = 8 * r + i / 8;
					const int entry = p.at(x, y);
					values[(size_t)i] = (char)(entry & 15);
					if ((entry & 15) != 0 && sub < 0)
						sub = entry >> 4;
					else if ((entry & 15) != 0 && entry >> 4 != sub) {
						error = std::string(object ? "the object's tile" : "the tile") + " at (" +
						        std::to_string(8 * s) + ", " + std::to_string(8 * r) +
						        ") takes colours of two sub-palettes";
						return false;
					}
					if (m && m->at(x, y))
						bits[(size_t)(i / 8)] |= (char)(0x80 >> (i % 8));
				}
				auto tile = tileNumbers.emplace(values, (int)tiles.size());
				if (tile.second)
					tiles.push_back(encodeTile(values));
				t[r] = tile.first->second;
				pal[r] = sub < 0 ? 0 : sub;
				if (m) {
					auto found = maskNumbers.emplace(bits, (int)masks.size());
					if (found.second)
						masks.push_back(encodeMask(bits));
					ms[r] = found.first->second;
				}
			}
			if ((int)tiles.size() > kMaxTiles || masks.size() > 256) {
				error = "a PC-Engine room holds at most " + std::to_string(kMaxTiles) + " tiles and 256 masks";
				return false;
			}
			Bytes stream;
			encodeStripTiles(t, object, stream);
			encodeStripPalettes(pal, s % 2 == 0, stream);
			// The engine reads an object's mask numbers as it reads the room's.
			if (mask && high <= 18)
				encodeStripMasks(ms, stream);
			streams.push_back(stream);
		}
		return true;
	};
	std::vector<Bytes> streams;
	if (!streamsOf(pic, mask, false, streams))
		return false;
	out.objects.clear();
	for (const Picture &o : objects) {
		if (o.width % 8 || o.height % 8 || o.width < 8 || o.height < 8) {
			error = "a PC-Engine object is a whole number of 8 x 8 tiles";
			return false;
		}
		if (o.width / 8 * (o.height / 8) > kMaxObjectEntries) {
			error = "a PC-Engine object holds at most " + std::to_string(kMaxObjectEntries) + " tiles";
			return false;
		}
		Picture empty;
		empty.width = o.width;
		empty.height = o.height;
		empty.pixels.assign(o.pixels.size(), 0);
		std::vector<Bytes> objectStreams;
		if (!streamsOf(o, mask ? &empty : nullptr, true, objectStreams))
			return false;
		out.objects.push_back(offsetTable(objectStreams));
	}
	out.tiles = offsetTable(tiles);
	out.masks = mask ? offsetTable(masks) : Bytes();
	out.image = {0, 0, (uint8_t)n, (uint8_t)(mask ? 1 : 0), 0};
	append(out.image, offsetTable(streams));
	return true;
}

bool buildPCEPalette(const Bytes &rgb, Bytes &out, std::string &error) {
	const size_t entries = rgb.size() / 3;
	if (entries == 0) {
		error = "a PC-Engine palette has at least its background";
		return false;
	}
	std::vector<int> colours(entries);
	for (size_t i = 0; i < entries; ++i) {
		const int r = level(rgb[3 * i]), g = level(rgb[3 * i + 1]), b = level(rgb[3 * i + 2]);
		if (r < 0 || g < 0 || b < 0) {
			error = "palette entry " + std::to_string(i) + " is no PC-Engine colour (channels k * 255 / 7)";
			return false;
		}
		colours[i] = b | r << 3 | g << 6;
		if (i % 16 == 0 && colours[i] != colours[0]) {
			error = "palette entry " + std::to_string(i) + " is the background, entry 0's colour";
			return false;
		}
		if (i % 16 == 15 && colours[i] != (6 | 6 << 3 | 6 << 6)) {
			error = "palette entry " + std::to_string(i) + " is the grey 218, 218, 218";
			return false;
		}
	}
	const int count = (int)((entries + 15) / 16);
	out = {0, (uint8_t)count, (uint8_t)(colours[0] & 0xFF), (uint8_t)(colours[0] >> 8)};
	for (int p = 0; p < count; ++p) {
		for (int i = 0; i < 14; ++i) {
			auto colour = [&](int k) {
				const size_t at = (size_t)(16 * p + 1 + k);
				return at < entries ? colours[at] : 0;
			};
			if (i % 8 == 0) {
				uint8_t high = 0;
				for (int k = i; k < i + 8 && k < 14; ++k)
					high |= (uint8_t)(((colour(k) >> 8) & 1) << (k - i));
				out.push_back(high);
			}
			out.push_back((uint8_t)(colour(i) & 0xFF));
		}
	}
	return true;
}

} // namespace testgame
