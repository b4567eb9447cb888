/*
 * Packs costume and charset descriptions, with the pictures they name, into the byte layouts of
 * several game versions. The encoders reserve their tables as zeros first, then fill each entry in
 * when the part it points to is appended and its position is known. A costume cel's pixels go
 * through one of the run coders, or out as plain packed bytes in encodeCostumeV0. Offsets count
 * from a different origin in different versions, so a part that moves must take its offsets with
 * it. Input a format cannot hold ends the encoding through diag, and the costume encoders write
 * their output only on success.
 */
#include "costume.h"

#include "bytes.h"

#include <algorithm>

namespace testgame {

namespace {

const Picture *findPicture(const std::map<std::string, Picture> &pictures, const std::string &name) {
	auto it = pictures.find(name);
	return it == pictures.end() ? nullptr : &it->second;
}

} // namespace

void byleRle(const Picture &p, int shift, int mask, Bytes &out, bool rows) {
	// The pixels are laid out in one flat list first, so that a run can go on from the end of one
	// column or row into the next.
	std::vector<uint8_t> s;
	if (rows)
		for (int y = 0; y < p.height; ++y)
			for (int x = 0; x < p.width; ++x)
				s.push_back(p.at(x, y));
	else
		for (int x = 0; x < p.width; ++x)
			for (int y = 0; y < p.height; ++y)
				s.push_back(p.at(x, y));
	// One byte holds the colour above shift and the length below it, as long as the length fits
	// mask. With shift 4 and mask 15, colour 3 fifteen times gives 0x3F; twenty times gives 0x30
	// 0x14, where the zero length says that the count follows. The count is a byte too, so a run
	// ends at 255 and the rest starts a new one.
	for (size_t i = 0; i < s.size();) {
		size_t n = 1;
		while (i + n < s.size() && s[i + n] == s[i] && n < 255)
			++n;
		if ((int)n <= mask) {
			out.push_back((uint8_t)((s[i] << shift) | n));
		} else {
			out.push_back((uint8_t)(s[i] << shift));
			out.push_back((uint8_t)n);
		}
		i += n;
	}
}

bool encodeCostumeV0(const CostumeSpec &spec, const std::map<std::string, Picture> &pictures, Bytes &out, Diag &diag) {
	// n is the highest cel number plus one, not the number of cels given; gaps in the numbering
	// still take a table entry.
	int n = 0;
	for (const V0CelSpec &c : spec.v0Cels)
		n = std::max(n, c.cel + 1);
	// Frame k shows cel Q[k]; the frames' cel bytes follow the two offset tables, so frame numbers
	// stay below the 0xFF end mark.
	const int hiPos = 2 + n, frames = 2 + 2 * n, table = frames + n;
	// The frame table opens with one byte a limb, giving where that limb's list of frame starts
	// lies. Each start in turn leads to a row of frame numbers ended by 0xFF. All these positions
	// count from the start of f and are single bytes.
	Bytes f(8, 0);
	for (int limb = 0; limb < 8; ++limb) {
		auto it = spec.v0Sequences.find(limb);
		// A limb with no sequences still gets one, holding just the end mark, so that its start
		// byte leads to something readable. Sequence numbers left out below the highest one get
		// the same empty row.
		const int count = it == spec.v0Sequences.end() ? 1 : it->second.rbegin()->first + 1;
		f[limb] = (uint8_t)f.size();
		const size_t starts = f.size();
		f.resize(starts + count, 0);
		for (int s = 0; s < count; ++s) {
			// The clamp keeps the cast in range for a table that has grown too long; such a table
			// is refused by the size check after the limb, so a clamped start is not written out.
			f[starts + s] = (uint8_t)std::min<size_t>(f.size(), 255);
			if (it != spec.v0Sequences.end() && it->second.count(s))
				for (int cel : it->second.at(s)) {
					if (cel >= n)
						return diag.fail(spec.line, "limb " + std::to_string(limb) + " shows cel " +
						                                std::to_string(cel) + ", which the costume has no image for");
					// What is stored is the position in q of the cel's byte, not the cel number:
					// with n = 3, cel 1 is written as 9.
					f.push_back((uint8_t)(frames + cel));
				}
			f.push_back(0xFF);
		}
		if (f.size() > 256)
			return diag.fail(spec.line, "a version-0 costume's frame table holds at most 256 bytes");
	}
	const int maxCommand = spec.v0Commands.empty() ? -1 : spec.v0Commands.rbegin()->first;
	Bytes q(table, 0);
	append(q, f);
	const int commands = (int)q.size();
	// Each command is eight bytes, one a limb. Numbers that are not given are filled with 0xFF so
	// that command c stays at 8 * c from the start of the table.
	for (int c = 0; c <= maxCommand; ++c) {
		auto it = spec.v0Commands.find(c);
		for (int limb = 0; limb < 8; ++limb)
			q.push_back(it == spec.v0Commands.end() ? 0xFF : (uint8_t)it->second[limb]);
	}
	for (int i = 0; i < n; ++i) {
		const size_t at = q.size();
		if (at > 0xFFFF)
			return diag.fail(spec.line, "a version-0 costume's cels lie within 64 KiB");
		// The cel starts here, counted from the start of q without the five bytes put before it at
		// the end. Its offset is split over the two tables: 0x1234 puts 0x34 in the low table and
		// 0x12 in the high one.
		q[2 + i] = (uint8_t)at;
		q[hiPos + i] = (uint8_t)(at >> 8);
		q[frames + i] = (uint8_t)i;
		const V0CelSpec *cel = nullptr;
		// The search goes on after a match, so of two cels with the same number the later one is
		// used.
		for (const V0CelSpec &c : spec.v0Cels)
			if (c.cel == i)
				cel = &c;
		if (!cel) {
			// A number without an image gets a header of six zeros, width and height included, so
			// its offset still leads to a complete header.
			q.insert(q.end(), 6, 0);
			continue;
		}
		const Picture *p = findPicture(pictures, cel->picture);
		if (!p)
			return diag.fail(cel->line, "no picture '" + cel->picture + "'");
		if (p->width % 8 || p->width / 8 > 255 || p->height > 255)
			return diag.fail(cel->line, "a version-0 cel is a whole number of 8-pixel bytes wide (at most 255) and at "
			                            "most 255 rows high");
		q.push_back((uint8_t)(p->width / 8));
		q.push_back((uint8_t)p->height);
		q.push_back((uint8_t)cel->x);
		q.push_back((uint8_t)cel->y);
		q.push_back((uint8_t)(int8_t)cel->moveX);
		q.push_back((uint8_t)(int8_t)cel->moveY);
		for (int y = 0; y < p->height; ++y)
			for (int x = 0; x < p->width; x += 8) {
				uint8_t b = 0;
				// Four colours share a byte, the leftmost in the top two bits: 1, 2, 3, 0 give
				// 0x6C. Both pixels of a pair must be equal because only one value is kept for
				// them. The rows follow each other without run coding.
				for (int k = 0; k < 4; ++k) {
					const uint8_t v = p->at(x + 2 * k, y);
					if (v > 3 || p->at(x + 2 * k + 1, y) != v)
						return diag.fail(cel->line, "a version-0 cel holds pixel values 0 to 3, two pixels wide");
					b = (uint8_t)(b | v << (6 - 2 * k));
				}
				q.push_back(b);
			}
	}
	// The five leading bytes tell where the high offset bytes, the frame table and the command
	// table start. The low offset bytes need no entry, as they stand at 2 whatever n is.
	out = {(uint8_t)hiPos, (uint8_t)table, (uint8_t)(table >> 8), (uint8_t)commands, (uint8_t)(commands >> 8)};
	append(out, q);
	return true;
}

namespace {

// A version-1 cel: its groups of 8 pixels (four colours, each two wide, the first in bits 7-6)
// column by column, top to bottom, as runs: a header with bit 7 set repeats the next byte, one
// without it takes that many bytes as they are.
bool twoBitCel(const Picture &p, const CelSpec &cel, Bytes &out, Diag &diag) {
	if (p.width % 8 || p.width / 8 > 255 || p.height > 255)
		return diag.fail(cel.line, "a version-1 cel is a whole number of 8-pixel groups wide (at most 255) and at "
		                           "most 255 rows high");
	// All groups are packed before any run is sought, so a run may cross from one column into the
	// next. The range test on each value also keeps it from spilling into its neighbour's bits.
	Bytes s;
	for (int x = 0; x < p.width; x += 8)
		for (int y = 0; y < p.height; ++y) {
			uint8_t b = 0;
			for (int k = 0; k < 4; ++k) {
				const uint8_t v = p.at(x + 2 * k, y);
				if (v > 3 || p.at(x + 2 * k + 1, y) != v)
					return diag.fail(cel.line, "a version-1 cel holds colours 0 to 3, two pixels wide");
				b = (uint8_t)(b | v << (6 - 2 * k));
			}
			s.push_back(b);
		}
	// A repeat costs two bytes, so two equal bytes are left among the literals and three are worth
	// a run. AA AA AA 01 02 becomes 83 AA 02 01 02. Both kinds stop at 127, the most that fits
	// beside bit 7.
	for (size_t i = 0; i < s.size();) {
		size_t n = 1;
		while (i + n < s.size() && s[i + n] == s[i] && n < 127)
			++n;
		if (n >= 3) {
			out.push_back((uint8_t)(0x80 | n));
			out.push_back(s[i]);
			i += n;
			continue;
		}
		// Literals up to the next run of three.
		size_t j = i;
		while (j < s.size() && j - i < 127 && !(j + 2 < s.size() && s[j + 1] == s[j] && s[j + 2] == s[j]))
			++j;
		out.push_back((uint8_t)(j - i));
		out.insert(out.end(), s.begin() + (long)i, s.begin() + (long)j);
		i = j;
	}
	return true;
}

// A PC-Engine header byte: bit 7 the sign, bits 0 to 6 the size.
uint8_t signMagnitude(int v) {
	// For example 5 gives 0x05 and -5 gives 0x85. The size must be at most 127, which pceCel
	// checks before it calls this.
	return (uint8_t)(v < 0 ? 0x80 | -v : v);
}

// A 16 x 16 tile's 128 plane bytes as runs: zeros, repeats of three or more, literals between.
void pceTileRuns(const uint8_t (&b)[128], Bytes &out) {
	// The top two bits of a header choose the kind and the low six hold the length less one, so 64
	// is the longest run. Ten zeros give 0x09, five bytes of 0x3C give 0x84 0x3C, and the two
	// literals 0x11 0x22 give 0x41 0x11 0x22. A zero always has its own kind, even when it stands
	// alone, which is why literals stop before one.
	for (int i = 0; i < 128;) {
		int n = 1;
		while (i + n < 128 && n < 64 && b[i + n] == b[i])
			++n;
		if (b[i] == 0) {
			out.push_back((uint8_t)(n - 1));
		} else if (n >= 3) {
			out.push_back((uint8_t)(0x80 | (n - 1)));
			out.push_back(b[i]);
		} else {
			n = 0;
			while (i + n < 128 && n < 64 && b[i + n] != 0 &&
			       !(i + n + 2 < 128 && b[i + n + 1] == b[i + n] && b[i + n + 2] == b[i + n]))
				++n;
			n = n ? n : 1;
			out.push_back((uint8_t)(0x40 | (n - 1)));
			out.insert(out.end(), b + i, b + i + n);
		}
		i += n;
	}
}

// A PC-Engine cel: its 16 x 16 blocks column by column, each column top to bottom; an empty
// block is 0xFF, any other block 0 (it starts where the last ended) and its tile of four planes,
// the right 8 columns' 16 rows plane after plane, then the left's.
bool pceCel(const Picture &p, const CelSpec &cel, Bytes &out, Diag &diag) {
	if (p.width % 16 || p.height % 16 || p.width / 16 > 255 || p.height / 16 > 255)
		return diag.fail(cel.line, "a PC-Engine cel is a whole number of 16 x 16 blocks wide and high");
	// The four values are stored as a sign bit and seven bits of size, so -128 does not fit here
	// though it would in two's complement.
	for (int v : {cel.x, cel.y, cel.moveX, cel.moveY})
		if (v < -127 || v > 127)
			return diag.fail(cel.line, "a PC-Engine cel's x, y, move x and move y are -127 to 127");
	// The first header byte is the tile count, known only after the blocks are read; its place is
	// kept and filled at the end.
	const size_t header = out.size();
	out.insert(out.end(), {0, (uint8_t)(p.width / 16), (uint8_t)(p.height / 16), signMagnitude(cel.x),
	                       signMagnitude(cel.y), signMagnitude(cel.moveX), signMagnitude(cel.moveY)});
	int tiles = 0;
	for (int bx = 0; bx < p.width / 16; ++bx)
		for (int by = 0; by < p.height / 16; ++by) {
			uint8_t planes[128] = {};
			bool empty = true;
			for (int row = 0; row < 16; ++row)
				for (int col = 0; col < 16; ++col) {
					const uint8_t v = p.at(16 * bx + col, 16 * by + row);
					empty = empty && v == 0;
					// Each set bit of the colour goes to its own plane. Colour 5 at column 3, row
					// 2 sets bit 0x10 in planes 0 and 2 of the left half, which are bytes 66 and
					// 98.
					for (int plane = 0; plane < 4; ++plane)
						if ((v >> plane) & 1)
							planes[(col < 8 ? 64 : 0) + 16 * plane + row] |= (uint8_t)(0x80 >> (col & 7));
				}
			if (empty) {
				out.push_back(0xFF);
				continue;
			}
			++tiles;
			out.push_back(0);
			pceTileRuns(planes, out);
		}
	// Only blocks with a pixel set count as tiles, so a cel of more than 255 blocks can pass if
	// enough of them are empty.
	if (tiles > 255)
		return diag.fail(cel.line, "a PC-Engine cel holds at most 255 tiles");
	out[header] = (uint8_t)tiles;
	return true;
}

// Fifteen colours of 9 bits: a byte of high bits before each eight, then the low bytes.
void pcePackedColours(const std::vector<int> &colours, Bytes &out) {
	// Bit k of the high byte belongs to the k-th colour of its group. The value 0x1A3 at index 2
	// sets 0x04 in the high byte and leaves 0xA3 as its low byte. Fifteen colours take 17 bytes: 1
	// + 8 and 1 + 7.
	for (size_t i = 0; i < colours.size(); ++i) {
		if (i % 8 == 0) {
			uint8_t high = 0;
			for (size_t k = i; k < i + 8 && k < colours.size(); ++k)
				high |= (uint8_t)(((colours[k] >> 8) & 1) << (k - i));
			out.push_back(high);
		}
		out.push_back((uint8_t)colours[i]);
	}
}

} // namespace

bool encodeCostume(const CostumeSpec &spec, const std::map<std::string, Picture> &pictures, int version, bool pce,
                   bool oldBundle, Bytes &out, CostumeLayout &layout, Diag &diag, bool amigaRows) {
	// Bit 7 of the format byte is the mirror flag, set from spec.mirror when the header is
	// written, so it is taken off before the format is compared.
	int format = spec.format & 0x7F;
	const bool twoBit = format == 0x57;
	if (twoBit != (version == 1))
		return diag.fail(spec.line, "format 0x57 is version 1's, and the only one it has");
	if (!twoBit && (format < 0x58 || format > 0x61 || (format > 0x59 && format < 0x60)))
		return diag.fail(spec.line, "a costume's format is 0x57, 0x58, 0x59, 0x60 or 0x61");
	bool redirect = format >= 0x60;
	if (pce && (version != 3 || twoBit))
		return diag.fail(spec.line, "a PC-Engine costume is the version-3 Loom's, of format 0x58 to 0x61");
	// The old bundle's costumes of versions 2 and 3 keep a single colour byte, whatever their
	// format, and their runs hold 16 colours.
	const bool oneColour = oldBundle && !twoBit;
	// Odd formats hold 32 colours, which need five bits and leave three for the run length; the
	// others split the byte four and four. byleRle gets this split as shift and mask.
	int colours = twoBit ? 0 : (format & 1) && !oneColour ? 32 : 16;
	int shift = colours == 32 ? 3 : 4, mask = colours == 32 ? 7 : 15;
	const int limbs = twoBit ? 8 : 16;
	// The PC-Engine's cels take colours 1 to 15 from its own packed 9-bit colours.
	const int given = pce ? 15 : oneColour ? 1 : colours;
	if ((int)spec.colours.size() != given)
		return diag.fail(spec.line, "this costume format has " + std::to_string(given) +
		                                " colours, the costume gives " + std::to_string(spec.colours.size()));
	for (int v : spec.colours)
		if (v > (pce ? 511 : 255))
			return diag.fail(spec.line, pce ? "a PC-Engine colour is 9 bits: green << 6 | red << 3 | blue"
			                                : "a costume colour is a palette entry, 0 to 255");
	int maxAnim = -1;
	for (const AnimSpec &a : spec.anims)
		maxAnim = std::max(maxAnim, a.number);
	// Positions are counted from the costume's base B; B+6 is the first byte after the header in
	// versions below 6 (and the seventh in version 6). Version 1 counts its offsets from B+6, the
	// other old-bundle costumes from B+2 (the start of the resource with its 4-byte header).
	// The PC-Engine's offsets count from the byte after the field they stand in.
	const size_t origin = twoBit ? 6 : oneColour ? 2 : 0;
	// A field at 40 that points to position 100 holds 58 on the PC-Engine, 94 in version 1, 98 in
	// the other old-bundle costumes and 100 elsewhere.
	auto offset = [&](size_t field, size_t pos) { return (uint32_t)(pos - (pce ? field + 2 : origin)); };
	// Versions 1 to 3 give a limb's first command in a byte, version 1 its limb mask too.
	const bool byteCommands = version < 4 && !pce, byteMask = version == 1;
	Bytes c(6, 0);
	// This byte is the highest animation number, not the count; a costume without animations has 0
	// here too.
	c.push_back((uint8_t)std::max(maxAnim, 0));
	c.push_back((uint8_t)(format | (spec.mirror ? 0x80 : 0)));
	if (pce)
		pcePackedColours(spec.colours, c);
	else
		for (int v : spec.colours)
			c.push_back((uint8_t)v);
	// p is where the offset of the commands stands. The limbs' cel table offsets follow it, then
	// the animations' offsets, all zero until their targets are placed.
	size_t p = c.size();
	const size_t anims = p + 2 + 2 * (size_t)limbs;
	c.resize(anims + 2 * (size_t)(maxAnim + 1), 0);
	// An offset of 0 means no animation: the last animation's definition must not follow its field.
	if (pce)
		c.push_back(0);
	// Animation definitions.
	for (const AnimSpec &a : spec.anims) {
		set16(c, anims + 2 * a.number, offset(anims + 2 * a.number, c.size()));
		uint32_t limbMask = 0;
		for (const auto &l : a.limbs) {
			// The limb is checked before it is used as a shift. Limb 0 is the top bit, so limbs 0
			// and 3 give 0x9000, or the byte 0x90 in version 1.
			if (l.first >= limbs)
				return diag.fail(a.line, "this costume has limbs 0 to " + std::to_string(limbs - 1));
			limbMask |= 0x8000u >> l.first;
		}
		if (byteMask)
			c.push_back((uint8_t)(limbMask >> 8));
		else
			put16(c, limbMask);
		for (const auto &l : a.limbs) {
			const AnimLimb &al = l.second;
			// A limb that is switched off has just the mark, with no length byte after it. This is
			// why a byte-sized start must stay below 0xFF.
			if (al.off) {
				if (byteCommands)
					c.push_back(0xFF);
				else
					put16(c, 0xFFFF);
				continue;
			}
			// count is the number of commands after the first, so start 4 and count 2 run commands
			// 4, 5 and 6, and the last must exist. It shares its byte with the hold flag in bit 7,
			// hence the limit of 127.
			if (al.count > 127 || al.start + al.count >= (int)spec.commands.size())
				return diag.fail(a.line, "animation " + std::to_string(a.number) + " runs limb " +
				                             std::to_string(l.first) + " past the commands");
			if (byteCommands && al.start > 254)
				return diag.fail(a.line, "this version starts a limb at command 254 at the latest");
			for (int i = al.start; i <= al.start + al.count; ++i) {
				uint8_t cmd = spec.commands[i];
				bool hasCel = false;
				for (const CelSpec &cel : spec.cels)
					hasCel = hasCel || (cel.limb == l.first && cel.cel == cmd);
				// Commands below 0x71 are taken as cel numbers, and the limb must have that cel.
				// Higher values pass unchecked.
				if (cmd < 0x71 && !hasCel)
					return diag.fail(a.line, "animation " + std::to_string(a.number) + " shows cel " +
					                             std::to_string(cmd) + ", which limb " + std::to_string(l.first) +
					                             " does not have");
			}
			if (byteCommands)
				c.push_back((uint8_t)al.start);
			else
				put16(c, (uint32_t)al.start);
			c.push_back((uint8_t)(al.count | (al.hold ? 0x80 : 0)));
		}
	}
	// The commands come right after the animation definitions, so their offset can be set only
	// now.
	set16(c, p, offset(p, c.size()));
	c.insert(c.end(), spec.commands.begin(), spec.commands.end());
	// Cel tables, one a limb; limbs without cels share the first table.
	size_t firstTable = c.size();
	std::map<int, size_t> tables;
	// All 16 limbs are looked at even when the version has 8, so that a cel on a limb it lacks is
	// refused here and not dropped.
	for (int limb = 0; limb < 16; ++limb) {
		int last = -1;
		for (const CelSpec &cel : spec.cels)
			if (cel.limb == limb)
				last = std::max(last, cel.cel);
		if (last < 0)
			continue;
		if (limb >= limbs)
			return diag.fail(spec.line, "this costume has limbs 0 to " + std::to_string(limbs - 1));
		tables[limb] = c.size();
		// The table reaches up to the limb's highest cel number. Numbers without a cel keep the
		// entry 0.
		c.resize(c.size() + 2 * (size_t)(last + 1), 0);
	}
	for (int limb = 0; limb < limbs; ++limb)
		set16(c, p + 2 + 2 * limb, offset(p + 2 + 2 * limb, tables.count(limb) ? tables[limb] : firstTable));
	for (const CelSpec &cel : spec.cels) {
		const Picture *pic = findPicture(pictures, cel.picture);
		if (!pic)
			return diag.fail(cel.line, "no picture '" + cel.picture + "'");
		if (pic->isRgb)
			return diag.fail(cel.line, "a cel holds colour numbers: give it as a PGM file or as rows");
		// twoBitCel makes its own, tighter check of the values, so version 1 is left out here.
		if (!twoBit)
			for (uint8_t v : pic->pixels)
				if (v >= colours)
					return diag.fail(cel.line, "cel " + std::to_string(cel.cel) + " of limb " +
					                               std::to_string(cel.limb) + " uses colour " + std::to_string(v) +
					                               ", the costume has " + std::to_string(colours));
		// The position of the entry itself goes into layout, not the cel's, so that a caller can
		// find the offset field later.
		size_t entry = tables[cel.limb] + 2 * cel.cel;
		set16(c, entry, offset(entry, c.size()));
		layout.celEntries[{cel.limb, cel.cel}] = entry;
		if (pce) {
			if (!pceCel(*pic, cel, c, diag))
				return false;
		} else if (twoBit) {
			// Widths and x positions count groups of 8 pixels.
			if (cel.x % 8 || cel.moveX % 8 || cel.x / 8 < -128 || cel.x / 8 > 127 || cel.moveX / 8 < -128 ||
			    cel.moveX / 8 > 127 || cel.y < -128 || cel.y > 127 || cel.moveY < -128 || cel.moveY > 127)
				return diag.fail(cel.line, "a version-1 cel's x and move x are multiples of 8 (-1024 to 1016), its y "
				                           "and move y -128 to 127");
			c.push_back((uint8_t)(pic->width / 8));
			c.push_back((uint8_t)pic->height);
			c.push_back((uint8_t)(int8_t)(cel.x / 8));
			c.push_back((uint8_t)(int8_t)cel.y);
			c.push_back((uint8_t)(int8_t)(cel.moveX / 8));
			c.push_back((uint8_t)(int8_t)cel.moveY);
			if (!twoBitCel(*pic, cel, c, diag))
				return false;
		} else {
			put16(c, (uint32_t)pic->width);
			put16(c, (uint32_t)pic->height);
			put16(c, (uint16_t)cel.x);
			put16(c, (uint16_t)cel.y);
			put16(c, (uint16_t)cel.moveX);
			put16(c, (uint16_t)cel.moveY);
			if (redirect) {
				c.push_back(0xFF);
				c.push_back(0xFF);
			}
			byleRle(*pic, shift, mask, c, amigaRows);
		}
		// Tested after each cel, so the next cel's start still fits its 16-bit entry.
		if (c.size() - origin > 0xFFFF)
			return diag.fail(cel.line, "the costume passes the 64 KiB its offsets reach");
	}
	bool baseIsPayload = version >= 6;
	size_t skip = baseIsPayload ? 0 : 6;
	// Below version 6 the six placeholder bytes at the front are not part of the payload. The
	// recorded entries move down with them, so layout has to come in empty: the shift touches
	// everything it holds.
	out.assign(c.begin() + skip, c.end());
	if (!baseIsPayload)
		for (auto &e : layout.celEntries)
			e.second -= 6;
	return true;
}

namespace {

// The glyph's picture of colour numbers; null (and the reason told) when there is none.
const Picture *glyphPicture(const GlyphSpec &gl, const std::map<std::string, Picture> &pictures, Diag &diag) {
	const Picture *pic = findPicture(pictures, gl.picture);
	if (!pic) {
		diag.fail(gl.line, "no picture '" + gl.picture + "'");
		return nullptr;
	}
	if (pic->isRgb) {
		diag.fail(gl.line, "a glyph holds colour numbers: give it as a PGM file or as rows");
		return nullptr;
	}
	return pic;
}

} // namespace

bool encodeCharset(const CharsetSpec &spec, const std::map<std::string, Picture> &pictures, int version, Bytes &out,
                   Diag &diag) {
	if (spec.bpp != 1 && spec.bpp != 2 && spec.bpp != 4 && spec.bpp != 8)
		return diag.fail(spec.line, "a charset has 1, 2, 4 or 8 bits a pixel");
	if (spec.colours.size() > 15)
		return diag.fail(spec.line, "a charset's colour map holds 15 colours");
	out.clear();
	if (version >= 5) {
		out.resize(6, 0);
		for (int i = 0; i < 15; ++i)
			out.push_back((uint8_t)(i < (int)spec.colours.size() ? spec.colours[i] : 0));
	} else {
		out.resize(17, 0);
	}
	// Glyph offsets count from here, the byte with the bits a pixel, and not from the start of
	// out. The offset of character 65 stands at g + 4 + 4 * 65 = g + 264, low byte first.
	// Characters without a glyph keep 0.
	size_t g = out.size();
	int numChars = 0;
	for (const GlyphSpec &gl : spec.glyphs)
		numChars = std::max(numChars, gl.code + 1);
	out.push_back((uint8_t)spec.bpp);
	out.push_back((uint8_t)spec.height);
	put16(out, (uint32_t)numChars);
	out.resize(out.size() + 4 * (size_t)numChars, 0);
	for (const GlyphSpec &gl : spec.glyphs) {
		const Picture *pic = glyphPicture(gl, pictures, diag);
		if (!pic)
			return false;
		if (pic->width > 255 || pic->height > 255)
			return diag.fail(gl.line, "a glyph is at most 255 pixels wide and high");
		size_t offset = out.size() - g;
		if (offset >= 0x14000)
			return diag.fail(gl.line, "the glyph lies beyond the 0x14000 bytes a charset reaches");
		for (int i = 0; i < 4; ++i)
			out[g + 4 + 4 * gl.code + i] = (uint8_t)(offset >> (8 * i));
		out.push_back((uint8_t)pic->width);
		out.push_back((uint8_t)pic->height);
		out.push_back((uint8_t)(int8_t)gl.x);
		out.push_back((uint8_t)(int8_t)gl.y);
		// Most significant bits first, rows packed without padding.
		uint32_t acc = 0;
		// The allowed depths all divide 8, so a byte fills exactly and no pixel is split. At 2
		// bits, the pixels 1, 2, 3, 0 give 0x6C. A row may end in the middle of a byte; just the
		// glyph's last byte is filled up with zero bits on the right.
		int bits = 0;
		for (uint8_t v : pic->pixels) {
			if (v >> spec.bpp)
				return diag.fail(gl.line, "glyph " + std::to_string(gl.code) + " uses the value " + std::to_string(v) +
				                              ", above what " + std::to_string(spec.bpp) + " bits hold");
			acc = (acc << spec.bpp) | v;
			bits += spec.bpp;
			if (bits == 8) {
				out.push_back((uint8_t)acc);
				acc = 0;
				bits = 0;
			}
		}
		if (bits)
			out.push_back((uint8_t)(acc << (8 - bits)));
	}
	return true;
}

bool encodeCharsetV3(const CharsetSpec &spec, const std::map<std::string, Picture> &pictures, Bytes &out, Diag &diag) {
	if (spec.bpp != 1)
		return diag.fail(spec.line, "a version-3 charset has 1 bit a pixel");
	if (!spec.colours.empty())
		return diag.fail(spec.line, "a version-3 charset has no colour map");
	int numChars = 0;
	for (const GlyphSpec &gl : spec.glyphs)
		numChars = std::max(numChars, gl.code + 1);
	if (numChars > 255)
		return diag.fail(spec.line, "a version-3 charset holds at most 255 characters");
	// 4 bytes nobody reads, the count, the height, the widths and 8 rows of glyph a character.
	out.assign(4, 0);
	out.push_back((uint8_t)numChars);
	out.push_back((uint8_t)spec.height);
	// The widths start at byte 6 and the glyphs after them, so character 65's row 2 lies at glyphs
	// + 522. Everything is zeroed first: a character not given has width 0, and a glyph of fewer
	// than 8 rows leaves the rest blank.
	const size_t widths = out.size(), glyphs = widths + (size_t)numChars;
	out.resize(glyphs + 8 * (size_t)numChars, 0);
	for (const GlyphSpec &gl : spec.glyphs) {
		const Picture *pic = glyphPicture(gl, pictures, diag);
		if (!pic)
			return false;
		if (pic->width > 8 || pic->height > 8)
			return diag.fail(gl.line, "a version-3 glyph is at most 8 pixels wide and high");
		if (gl.x || gl.y)
			return diag.fail(gl.line, "a version-3 glyph has no offsets");
		out[widths + gl.code] = (uint8_t)pic->width;
		for (int y = 0; y < pic->height; ++y)
			for (int x = 0; x < pic->width; ++x) {
				const uint8_t v = pic->pixels[(size_t)y * pic->width + x];
				if (v > 1)
					return diag.fail(gl.line, "glyph " + std::to_string(gl.code) + " uses the value " +
					                              std::to_string(v) + ", above what 1 bit holds");
				// The leftmost pixel is the top bit, so x = 3 sets 0x10. Narrow glyphs therefore
				// stay against the left edge of their byte.
				if (v)
					out[glyphs + 8 * (size_t)gl.code + y] |= (uint8_t)(0x80 >> x);
			}
	}
	return true;
}

} // namespace testgame
