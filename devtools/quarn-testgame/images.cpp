/*
 * Turns the pictures a description names into the encoded bytes of room and object images: strips,
 * z-plane masks and the offset tables in front of them. Each builder looks its picture up by name,
 * checks its size and maps it to the palette, then encodes it. The strip formats reserve a table
 * of zeros first and fill it in as each strip's start becomes known; the PC-Engine path instead
 * gathers the pictures and hands them on together. Errors go to the Diag and come back as false,
 * and the output may then be partly filled.
 */
#include "images.h"

#include "bytes.h"
#include "strips.h"

#include <algorithm>
#include <iterator>

namespace testgame {

namespace {

// The first damage of this kind with exactly this selector wins; nullptr means there is none.
const Damage *damageAt(const Game &game, DamageKind kind, const std::string &path) {
	for (const Damage &d : game.damages)
		if (d.kind == kind && d.selector == path)
			return &d;
	return nullptr;
}

// The 8 columns of strip s, row by row.
void stripPixels(const Picture &pic, int s, std::vector<uint8_t> &px) {
	// px must already hold 8 * height bytes, as nothing is resized here. Column 3 of strip 2 is
	// read from x = 19 of the picture.
	for (int y = 0; y < pic.height; ++y)
		for (int x = 0; x < 8; ++x)
			px[(size_t)y * 8 + x] = pic.at(8 * s + x, y);
}

bool picturePixels(const Game &game, const std::string &name, const Bytes &palette, int width, int height, int line,
                   const char *what, Picture &pic, Diag &diag) {
	auto it = game.pictures.find(name);
	if (it == game.pictures.end())
		return diag.fail(line, "no picture '" + name + "'");
	// A copy is mapped, so the picture in game.pictures keeps its own pixels and can serve another
	// image with another palette.
	pic = it->second;
	if (pic.width != width || pic.height != height)
		return diag.fail(line, std::string("the ") + what + " '" + name + "' is " + std::to_string(pic.width) + "x" +
		                           std::to_string(pic.height) + ", the image " + std::to_string(width) + "x" +
		                           std::to_string(height));
	std::string error;
	if (!mapToPalette(pic, palette, error))
		return diag.fail(line, "picture '" + name + "': " + error);
	return true;
}

// The Amiga releases of version 4 and later add 16 to the colour of every strip before the room's
// colour map, but for the codecs that store palette entries as they are (2, 3, 4, 7, 8 and 9):
// their strips hold the entries less 16, on 8 bits. Codec 10's 16 colours are entries 16 to 31.
int amigaPaletteOffset(const Game &game, int codec) {
	if (game.info.platform != "amiga" || game.info.version < 4)
		return 0;
	switch (codec) {
		case 2:
		case 3:
		case 4:
		case 7:
		case 8:
		case 9:
			return 0;
		default:
			return 16;
	}
}

// Encodes each strip into a buffer of its own first, because the order in which they are laid out
// may differ from their order in the image. The codec list must not be empty, as its size is a
// divisor; buildImageBlocks checks this beforehand.
bool buildSmap(const Game &game, const ImageSpec &spec, const Picture &pic, const std::string &path, Bytes &smap,
               Diag &diag) {
	int strips = pic.width / 8, h = pic.height;
	std::vector<Bytes> data(strips);
	std::vector<uint8_t> px((size_t)8 * h);
	for (int s = 0; s < strips; ++s) {
		stripPixels(pic, s, px);
		int codec = spec.codecs[s % spec.codecs.size()];
		std::string error;
		if (const int offset = amigaPaletteOffset(game, codec))
			for (size_t i = 0; i < px.size(); ++i) {
				// Codec 10 has room for 16 colours only, so an entry outside 16 to 31 is refused
				// before the subtraction could wrap it round.
				if (codec == 10 && (px[i] < offset || px[i] >= offset + 16))
					return diag.fail(spec.line, "strip " + std::to_string(s) + " of '" + spec.picture + "': colour " +
					                                std::to_string(px[i]) + " at " + std::to_string(i % 8) + "," +
					                                std::to_string(i / 8) +
					                                " is not one of the Amiga's room colours, 16 to 31");
				// The 8-bit wrap is wanted for the other codecs: entry 20 is stored as 4, and
				// entry 5 as 245, which becomes 5 again once 16 is added on 8 bits.
				px[i] = (uint8_t)(px[i] - offset);
			}
		if (!encodeStrip(codec, px.data(), h, data[s], error))
			return diag.fail(spec.line, "strip " + std::to_string(s) + " of '" + spec.picture + "': " + error);
	}
	// A truncated strip goes last, down to its codec byte, so that its data runs off the block.
	std::vector<int> order;
	for (int s = 0; s < strips; ++s)
		order.push_back(s);
	if (const Damage *d = damageAt(game, kDamageTruncStrip, path + "/SMAP")) {
		int cut = d->args[0] < 0 ? strips - 1 : (int)d->args[0];
		if (cut >= strips)
			return diag.fail(d->line, "the image has " + std::to_string(strips) + " strips");
		// Only the place of the data changes. With 4 strips and cut = 1 the order is 0, 2, 3, 1,
		// while the table is still filled by strip number.
		order.erase(order.begin() + cut);
		order.push_back(cut);
		data[cut].resize(1);
	}
	smap.assign((size_t)4 * strips, 0);
	for (int s : order) {
		// Offsets count from the block's 8-byte header, and smap.size() is read before the strip
		// is added: 40 strips make a table of 160 bytes, so the first strip is at 168.
		set32(smap, (size_t)4 * s, (uint32_t)(8 + smap.size()));
		smap.insert(smap.end(), data[s].begin(), data[s].end());
	}
	return true;
}

// The strip table and masks of a z-plane whose offsets count from a header of header bytes.
bool buildZPlane(const Game &game, const Picture &mask, const std::string &path, int line, uint32_t header, Bytes &zp,
                 Diag &diag) {
	int strips = mask.width / 8, h = mask.height;
	int entries = strips;
	const Damage *d = damageAt(game, kDamageZPlaneTable, path);
	if (d) {
		entries = d->args[0] < 0 ? 1 : (int)d->args[0];
		if (entries >= strips)
			return diag.fail(d->line, "the z-plane's table has " + std::to_string(strips) + " entries");
	}
	zp.assign((size_t)2 * entries, 0);
	if (d)
		return true; // the rest of the table lies beyond the block
	std::vector<uint8_t> rows(h);
	for (int s = 0; s < strips; ++s) {
		bool any = false;
		for (int y = 0; y < h; ++y) {
			// One byte a row, the leftmost pixel in bit 7. A pixel masks when it is not 0, or in
			// an RGB picture when it is not pure black.
			uint8_t bits = 0;
			for (int x = 0; x < 8; ++x)
				if (mask.isRgb ? (mask.rgb[3 * ((size_t)y * mask.width + 8 * s + x)] |
				                  mask.rgb[3 * ((size_t)y * mask.width + 8 * s + x) + 1] |
				                  mask.rgb[3 * ((size_t)y * mask.width + 8 * s + x) + 2])
				               : mask.at(8 * s + x, y))
					bits |= 0x80 >> x;
			rows[y] = bits;
			any = any || bits;
		}
		if (!any)
			continue; // offset 0: no mask in this strip
		// Only the start of each strip's mask has to be reachable, so the mask written last may
		// itself run past that limit.
		if (header + zp.size() > 0xFFFF)
			return diag.fail(line, "the z-plane passes the 64 KiB its 16-bit offsets reach");
		set16(zp, (size_t)2 * s, (uint32_t)(header + zp.size()));
		encodeMaskStrip(rows.data(), h, zp);
	}
	return true;
}

// The image's picture as colour numbers, of a size that strips can hold.
bool imagePicture(const Game &game, const ImageSpec &spec, const Bytes &palette, int width, int height, Picture &pic,
                  Diag &diag) {
	// The second test catches 0 and negative multiples of 8, which pass the first.
	if (width % 8 || width < 8)
		return diag.fail(spec.line, "an image is a whole number of 8-pixel strips wide, not " + std::to_string(width));
	if (height < 1)
		return diag.fail(spec.line, "an image has at least one row");
	return picturePixels(game, spec.picture, palette, width, height, spec.line, "picture", pic, diag);
}

// The picture of z-plane i of the image, of the image's size.
const Picture *zplanePicture(const Game &game, const ImageSpec &spec, size_t i, int width, int height, Diag &diag) {
	// Masks need no palette, so a pointer to the game's own picture is enough. On nullptr the Diag
	// is already set and callers just return.
	auto it = game.pictures.find(spec.zplanes[i]);
	if (it == game.pictures.end()) {
		diag.fail(spec.line, "no picture '" + spec.zplanes[i] + "'");
		return nullptr;
	}
	const Picture &mask = it->second;
	if (mask.width != width || mask.height != height) {
		diag.fail(spec.line, "the z-plane '" + spec.zplanes[i] + "' is " + std::to_string(mask.width) + "x" +
		                         std::to_string(mask.height) + ", the image " + std::to_string(width) + "x" +
		                         std::to_string(height));
		return nullptr;
	}
	return &mask;
}

} // namespace

bool buildImageBlocks(const Game &game, const ImageSpec &spec, const Bytes &palette, int width, int height,
                      const std::string &parentPath, std::vector<SubBlock> &out, Diag &diag) {
	if (spec.codecs.empty())
		return diag.fail(spec.line, "the image needs codecs=N[,N...]");
	Picture pic;
	if (!imagePicture(game, spec, palette, width, height, pic, diag))
		return false;
	out.clear();
	out.push_back({"SMAP", Bytes()});
	if (!buildSmap(game, spec, pic, parentPath, out.back().data, diag))
		return false;
	for (size_t i = 0; i < spec.zplanes.size(); ++i) {
		const Picture *mask = zplanePicture(game, spec, i, width, height, diag);
		if (!mask)
			return false;
		std::string tag = "ZP0" + std::to_string(i + 1);
		out.push_back({tag, Bytes()});
		if (!buildZPlane(game, *mask, parentPath + "/" + tag, spec.line, 8, out.back().data, diag))
			return false;
	}
	return true;
}

bool buildSmallImage(const Game &game, const ImageSpec &spec, const Bytes &palette, int width, int height, Bytes &out,
                     Diag &diag) {
	if (!spec.zplanes.empty())
		return diag.fail(spec.line, "the 256-colour small-header images are written without z-planes");
	if (spec.codecs.empty())
		return diag.fail(spec.line, "the image needs its codecs");
	// Version 3 reads its raw strips column by column, over the rows the screen draws.
	if (game.info.version == 3 && std::find(spec.codecs.begin(), spec.codecs.end(), 1) != spec.codecs.end())
		return diag.fail(spec.line, "version 3's raw strips (codec 1) are not written");
	Picture pic;
	if (!picturePixels(game, spec.picture, palette, width, height, spec.line, "picture", pic, diag))
		return false;
	const int strips = width / 8;
	// The 32-bit size and one 32-bit offset a strip: a width of 320 gives 4 + 160 = 164 bytes,
	// which is also the first strip's offset, as offsets here count from the start of out.
	out.assign((size_t)4 + 4 * strips, 0);
	std::vector<uint8_t> px((size_t)8 * height);
	for (int s = 0; s < strips; ++s) {
		stripPixels(pic, s, px);
		set32(out, (size_t)4 + 4 * s, (uint32_t)out.size());
		std::string error;
		if (!encodeStrip(spec.codecs[s % spec.codecs.size()], px.data(), height, out, error))
			return diag.fail(spec.line, "strip " + std::to_string(s) + " of '" + spec.picture + "': " + error);
	}
	// Written before the end mark is added, so the size covers the table and strips alone.
	set32(out, 0, (uint32_t)out.size());
	// No z-plane: version 3 reads a 32-bit zero as none, version 4 a 16-bit size of 0.
	out.insert(out.end(), game.info.version == 3 ? 4 : 2, 0);
	return true;
}

bool buildSixteenColourImage(const Game &game, const ImageSpec &spec, const Bytes &palette, int width, int height,
                             Bytes &out, Diag &diag, size_t planes) {
	if (!spec.codecs.empty())
		return diag.fail(spec.line, "the strips of a 16-colour game have one form: give no codecs");
	if (spec.zplanes.size() > 3)
		return diag.fail(spec.line, "a 16-colour image has at most 3 z-planes");
	Picture pic;
	if (!imagePicture(game, spec, palette, width, height, pic, diag))
		return false;
	// The image's 16-bit size, its strips' 16-bit offsets from its start, then the strips.
	const int strips = width / 8;
	out.assign((size_t)2 + 2 * strips, 0);
	std::vector<uint8_t> px((size_t)8 * height);
	for (int s = 0; s < strips; ++s) {
		stripPixels(pic, s, px);
		// The clamp only keeps the value within 16 bits until the loop ends. An offset that needed
		// it means out is past 0xFFFF, and the check below then refuses the image.
		set16(out, (size_t)2 + 2 * s, (uint32_t)std::min<size_t>(out.size(), 0xFFFF));
		std::string error;
		if (!encodeSixteenColourStrip(px.data(), height, out, error))
			return diag.fail(spec.line, "strip " + std::to_string(s) + " of '" + spec.picture + "': " + error);
	}
	if (out.size() > 0xFFFF)
		return diag.fail(spec.line, "the 16-colour image passes the 64 KiB its 16-bit size reaches");
	set16(out, 0, (uint32_t)out.size());
	// Each z-plane follows with its own 16-bit size first; a zero size ends the list.
	for (size_t i = 0; i < spec.zplanes.size(); ++i) {
		const Picture *mask = zplanePicture(game, spec, i, width, height, diag);
		if (!mask)
			return false;
		Bytes zp;
		// Offsets count from the plane's own 16-bit size, hence a header of 2.
		if (!buildZPlane(game, *mask, "", spec.line, 2, zp, diag))
			return false;
		if (2 + zp.size() > 0xFFFF)
			return diag.fail(spec.line,
			                 "z-plane " + std::to_string(i + 1) + " passes the 64 KiB its 16-bit size reaches");
		put16(out, (uint32_t)(2 + zp.size()));
		append(out, zp);
	}
	// An empty plane is a table of zero offsets. At 40 strips its size is 2 + 80 = 82 bytes; an
	// object with one plane in a room of two gets one of these.
	for (size_t i = spec.zplanes.size(); i < planes; ++i) {
		put16(out, (uint32_t)(2 + 2 * strips));
		out.insert(out.end(), (size_t)2 * strips, 0);
	}
	// Three planes fill the list, and no end mark follows them.
	if (std::max(spec.zplanes.size(), planes) < 3)
		put16(out, 0);
	return true;
}

bool buildPCERoomImage(const Game &game, const Room &room, const Bytes &palette, PCERoomBlocks &out, Diag &diag) {
	const ImageSpec &spec = room.picture;
	if (!spec.codecs.empty())
		return diag.fail(spec.line, "a PC-Engine image is of tiles: give no codecs");
	if (spec.zplanes.size() > 1)
		return diag.fail(spec.line, "a PC-Engine image has at most one mask");
	// Checks that every pixel has an entry in the palette, unless the palette is empty. With 48
	// palette bytes entry 15 passes (45) and entry 16 fails (48).
	auto entries = [&](const ImageSpec &image, int width, int height, Picture &pic) {
		if (!imagePicture(game, image, palette, width, height, pic, diag))
			return false;
		for (uint8_t entry : pic.pixels)
			if (!palette.empty() && (size_t)entry * 3 >= palette.size())
				return diag.fail(image.line, "picture '" + image.picture + "' takes palette entry " +
				                                 std::to_string(entry) + ", past the palette's " +
				                                 std::to_string(palette.size() / 3));
		return true;
	};
	Picture pic;
	if (!entries(spec, room.width, room.height, pic))
		return false;
	std::vector<Picture> objects;
	for (const Object &o : room.objects) {
		// Objects without a picture are left out, so positions in objects need not match those in
		// room.objects.
		if (o.states.empty())
			continue;
		const ImageSpec &image = o.states.begin()->second;
		if (o.states.size() > 1)
			return diag.fail(std::next(o.states.begin())->second.line, "a PC-Engine object has one picture");
		if (!image.codecs.empty() || !image.zplanes.empty())
			return diag.fail(image.line, "a PC-Engine object is of tiles, without a mask: give no codecs or z-planes");
		objects.emplace_back();
		if (!entries(image, o.width, o.height, objects.back()))
			return false;
	}
	const Picture *mask = nullptr;
	if (!spec.zplanes.empty() && !(mask = zplanePicture(game, spec, 0, room.width, room.height, diag)))
		return false;
	std::string error;
	// All pictures go in together because the objects are drawn with the room's tiles.
	if (!buildPCERoom(pic, mask, objects, out, error))
		return diag.fail(spec.line, "'" + spec.picture + "': " + error);
	return true;
}

} // namespace testgame
