/*
 * Carries out the description's damage directives on blocks and files already written. damage()
 * takes the directives in order, finds their targets through blockAt() or file(), and changes the
 * plain bytes in place; strip, codec and cel changes go through pictureDamage(). Inserts and
 * truncations wait until the rest is done, because the other changes rely on recorded block
 * positions. The work must come before finish(), which copies plain into data and applies the XOR.
 * The first directive that cannot be met ends it through fail() with that directive's line.
 */
#include "writer_internal.h"

namespace testgame {

OutFile *Writer::file(const std::string &name) {
	for (OutFile &f : _out.files)
		if (f.name == name)
			return &f;
	return nullptr;
}

// Emitter numbers siblings of one tag only from the second on, so a first one asked for with "#1"
// is looked up without the suffix: "a/SMAP#1" finds "a/SMAP", while "a/SMAP#2" is matched as it
// stands.
const BlockRecord *Writer::blockAt(const std::string &selector) {
	std::string s = selector;
	if (s.size() > 2 && s.compare(s.size() - 2, 2, "#1") == 0)
		s = s.substr(0, s.size() - 2);
	for (const BlockRecord &b : _out.blocks)
		if (b.path == s)
			return &b;
	return nullptr;
}

// A record with an empty tag has no header to change. A 4-character tag means the big form
// whatever the game's layout is; other tags follow that layout.
bool Writer::headerForm(const BlockRecord &b, Layout &form) {
	if (b.tag.empty())
		return false;
	form = b.tag.size() == 4 ? kLayoutBig : _out.layout;
	return true;
}

bool Writer::smapStrip(const Damage &d, const BlockRecord *&b, size_t &entry, uint32_t &offset) {
	b = blockAt(d.selector);
	if (!b || b->tag != "SMAP")
		return fail(d.line, "no SMAP block '" + d.selector + "'");
	const Bytes &data = file(b->file)->plain;
	uint32_t tableEnd = (uint32_t)b->size;
	size_t strips = 0;
	// The table holds no count, so its end is taken from the smallest strip offset met so far.
	// With offsets 16 and 40 the first entry sets tableEnd to 16, the second leaves it there, and
	// the loop stops at 8 + 4 * 2 = 16 with two strips.
	while (8 + 4 * strips < tableEnd && 8 + 4 * strips + 4 <= b->size) {
		tableEnd = std::min(tableEnd, get32(data, b->pos + 8 + 4 * strips));
		++strips;
	}
	if (d.args[0] >= (int64_t)strips)
		return fail(d.line, "'" + d.selector + "' has " + std::to_string(strips) + " strips");
	entry = b->pos + 8 + 4 * (size_t)d.args[0];
	offset = get32(data, entry);
	return true;
}

bool Writer::pictureDamage(const Damage &d) {
	const BlockRecord *b = nullptr;
	size_t entry;
	uint32_t offset;
	switch (d.kind) {
		case kDamageStripOffset:
			if (!smapStrip(d, b, entry, offset))
				return false;
			// A negative argument stands for the block's size, the first offset past its end.
			set32(file(b->file)->plain, entry, d.args[1] < 0 ? (uint32_t)b->size : (uint32_t)d.args[1]);
			return true;
		case kDamageCodec:
			if (!smapStrip(d, b, entry, offset))
				return false;
			// Strip offsets count from the block's start, header included, and the codec is the
			// strip's first byte.
			file(b->file)->plain[b->pos + offset] = (uint8_t)d.args[1];
			return true;
		case kDamageCelOffset: {
			b = blockAt(d.selector);
			const Resource *res = nullptr;
			for (const Resource &r : _g.resources)
				if (r.kind == kResCostume && "costume:" + std::to_string(r.number) == d.selector)
					res = &r;
			if (!b || !res || !res->costume.present)
				return fail(d.line, "no costume from parts '" + d.selector + "'");
			// celEntries is keyed by limb and cel and gives the place of the cel's 16-bit offset,
			// counted from the end of the block header.
			const CostumeLayout &layout = _costumeLayouts[res->number];
			auto it = layout.celEntries.find({(int)d.args[0], (int)d.args[1]});
			if (it == layout.celEntries.end())
				return fail(d.line, "the costume has no cel " + std::to_string(d.args[1]) + " in limb " +
				                        std::to_string(d.args[0]));
			size_t header = b->tag.size() == 4 ? 8 : 6;
			// Counted from the costume's base: the block's start in small-header games, 2 bytes
			// in with big headers, after the header in version 6.
			size_t base = header == 6 ? 0 : (_info.version >= 6 ? 8 : 2);
			// The entry has 16 bits, hence the cap. A 100-byte block with a big header in version
			// 5 gives 98, which from base 2 is byte 100, the first after the block.
			uint32_t beyond = (uint32_t)std::min<size_t>(b->size - base, 0xFFFF);
			set16(file(b->file)->plain, b->pos + header + it->second, d.args[2] < 0 ? beyond : (uint32_t)d.args[2]);
			return true;
		}
		default:
			// Applied while the blocks were written; the block must exist.
			if (d.kind == kDamageBoxCount)
				return true;
			if (!blockAt(d.selector))
				return fail(d.line, "no block '" + d.selector + "'");
			return true;
	}
}

bool Writer::damage() {
	std::vector<const Damage *> late;
	for (const Damage &d : _g.damages) {
		if (d.kind == kDamageAllow || d.kind == kDamageNoXor || d.kind == kDamageSignature || d.kind == kDamageTrack ||
		    d.kind == kDamageSector)
			continue;
		// Relies on the order of DamageKind: stripoffset and the kinds after it go to
		// pictureDamage(), so a new kind's place in the enum decides its route.
		if (d.kind >= kDamageStripOffset) {
			if (!pictureDamage(d))
				return false;
			continue;
		}
		if (d.kind == kDamageInsert || d.kind == kDamageTruncate) {
			late.push_back(&d);
			continue;
		}
		if (d.kind == kDamageByte) {
			if (!setByte(d))
				return false;
			continue;
		}
		if (d.kind == kDamageDropRoom) {
			if (!dropRoom(d))
				return false;
			continue;
		}
		const BlockRecord *b = blockAt(d.selector);
		if (!b)
			return fail(d.line, "no block '" + d.selector + "'");
		Layout form;
		if (!headerForm(*b, form))
			return fail(d.line, "'" + d.selector + "' has no block header");
		Bytes &data = file(b->file)->plain;
		if (d.kind == kDamageSwapTag) {
			if (d.tag.size() != b->tag.size())
				return fail(d.line, "the new tag has " + std::to_string(b->tag.size()) + " characters");
			// The big form puts the tag before the size, the others after a size of 4 or 2 bytes.
			// The record keeps its old tag and path, so later directives still use the old
			// selector.
			size_t at = form == kLayoutBig ? b->pos : b->pos + (form == kLayoutSmall ? 4 : 2);
			std::copy(d.tag.begin(), d.tag.end(), data.begin() + at);
			continue;
		}
		uint32_t value = d.kind == kDamageZeroLength ? 0 : (uint32_t)d.value;
		if (form == kLayoutBig)
			setBe32(data, b->pos + 4, value);
		else if (form == kLayoutSmall)
			set32(data, b->pos, value);
		else {
			if (value > 0xFFFF)
				return fail(d.line, "an old-bundle size holds 16 bits");
			set16(data, b->pos, value);
		}
	}
	// Position changes last, from the end of each file, so that earlier positions stay true.
	struct Cut {
		OutFile *f;
		size_t pos;
		const Damage *d;
	};
	std::vector<Cut> cuts;
	// A selector that names a block wins. Otherwise a truncate reads it as a file name with the
	// position in value, and an insert reads it as FILE@POS.
	for (const Damage *d : late) {
		std::string name = d->selector;
		size_t pos = 0;
		size_t at = name.rfind('@');
		const BlockRecord *b = blockAt(name);
		if (b) {
			name = b->file;
			pos = b->pos;
		} else if (d->kind == kDamageTruncate) {
			pos = (size_t)d->value;
		} else if (at != std::string::npos) {
			int64_t v;
			std::string num = name.substr(at + 1);
			name = name.substr(0, at);
			if (!parseNumberSimple(num, v))
				return fail(d->line, "bad position in '" + d->selector + "'");
			pos = (size_t)v;
		} else {
			return fail(d->line, "no block or file position '" + d->selector + "'");
		}
		OutFile *f = file(name);
		if (!f)
			return fail(d->line, "no file '" + name + "'");
		// An insert may sit right at the end and so append; a truncate must take off at least one
		// byte.
		if (pos > f->plain.size() || (d->kind == kDamageTruncate && pos >= f->plain.size()))
			return fail(d->line, "position " + std::to_string(pos) + " lies beyond the file");
		cuts.push_back({f, pos, d});
	}
	// With inserts at 80 and 20, doing 80 first leaves 20 where it was. Equal positions keep the
	// directives' order, so of two inserts at one place the later one's bytes end up in front.
	std::stable_sort(cuts.begin(), cuts.end(), [](const Cut &a, const Cut &b) { return a.pos > b.pos; });
	for (const Cut &c : cuts) {
		if (c.d->kind == kDamageTruncate)
			c.f->plain.resize(c.pos);
		else
			c.f->plain.insert(c.f->plain.begin() + c.pos, c.d->data.begin(), c.d->data.end());
	}
	return true;
}

bool Writer::setByte(const Damage &d) {
	const size_t at = d.selector.rfind('@');
	int64_t pos;
	if (at == std::string::npos || !parseNumberSimple(d.selector.substr(at + 1), pos))
		return fail(d.line, "damage byte takes FILE@POS");
	OutFile *f = file(d.selector.substr(0, at));
	if (!f)
		return fail(d.line, "no file '" + d.selector.substr(0, at) + "'");
	if ((size_t)pos >= f->plain.size())
		return fail(d.line, "position " + std::to_string(pos) + " lies beyond the file");
	f->plain[(size_t)pos] = (uint8_t)d.value;
	return true;
}

bool Writer::parseNumberSimple(const std::string &s, int64_t &v) {
	// Only digits pass, so a result is never negative, and twelve of them stay far inside 64 bits.
	if (s.empty() || s.size() > 12)
		return false;
	v = 0;
	for (char c : s) {
		if (c < '0' || c > '9')
			return false;
		v = v * 10 + (c - '0');
	}
	return true;
}

bool Writer::dropRoom(const Damage &d) {
	const BlockRecord *list = nullptr;
	for (const BlockRecord &b : _out.blocks)
		if ((b.tag == "LOFF" || b.tag == "FO") && b.path.compare(0, 5, "disk:") == 0) {
			const Room *r = room((int)d.value);
			if (r && r->disk == d.disk && _roomFile[r->number] == b.file)
				list = &b;
		}
	if (!list)
		return fail(d.line, "disk " + std::to_string(d.disk) + " lists no room " + std::to_string(d.value));
	Bytes &data = file(list->file)->plain;
	// After the header come a count byte and 5-byte entries that start with the room number.
	size_t head = list->tag.size() == 4 ? 8 : 6;
	size_t countPos = list->pos + head;
	int count = data[countPos];
	// Dropping the second of three rooms moves the third entry into its place, zeros the third
	// slot and sets the count to 2. The block keeps its size, so recorded positions stay true.
	for (int i = 0; i < count; ++i) {
		size_t e = countPos + 1 + 5 * i;
		if (data[e] != (uint8_t)d.value)
			continue;
		// Later entries move up; the freed entry at the end becomes zeros.
		std::copy(data.begin() + e + 5, data.begin() + countPos + 1 + 5 * count, data.begin() + e);
		std::fill(data.begin() + countPos + 1 + 5 * (count - 1), data.begin() + countPos + 1 + 5 * count, 0);
		data[countPos] = (uint8_t)(count - 1);
		return true;
	}
	return fail(d.line, "room " + std::to_string(d.value) + " is not in the list");
}

} // namespace testgame
