#include "images.h"

#include "bytes.h"
#include "strips.h"

namespace testgame {

namespace {

const Damage *damageAt(const Game &game, DamageKind kind, const std::string &path) {
	for (const Damage &d : game.damages)
		if (d.kind == kind && d.selector == path)
			return &d;
	return nullptr;
}

bool picturePixels(const Game &game, const std::string &name, const Bytes &palette, int width, int height, int line,
                   const char *what, Picture &pic, Diag &diag) {
	auto it = game.pictures.find(name);
	if (it == game.pictures.end())
		return diag.fail(line, "no picture '" + name + "'");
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

bool buildSmap(const Game &game, const ImageSpec &spec, const Picture &pic, const std::string &path, Bytes &smap,
               Diag &diag) {
	int strips = pic.width / 8, h = pic.height;
	std::vector<Bytes> data(strips);
	std::vector<uint8_t> px((size_t)8 * h);
	for (int s = 0; s < strips; ++s) {
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < 8; ++x)
				px[(size_t)y * 8 + x] = pic.at(8 * s + x, y);
		int codec = spec.codecs[s % spec.codecs.size()];
		std::string error;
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
		order.erase(order.begin() + cut);
		order.push_back(cut);
		data[cut].resize(1);
	}
	smap.assign((size_t)4 * strips, 0);
	for (int s : order) {
		set32(smap, (size_t)4 * s, (uint32_t)(8 + smap.size()));
		smap.insert(smap.end(), data[s].begin(), data[s].end());
	}
	return true;
}

bool buildZPlane(const Game &game, const Picture &mask, const std::string &path, int line, Bytes &zp, Diag &diag) {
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
		if (8 + zp.size() > 0xFFFF)
			return diag.fail(line, "the z-plane passes the 64 KiB its 16-bit offsets reach");
		set16(zp, (size_t)2 * s, (uint32_t)(8 + zp.size()));
		encodeMaskStrip(rows.data(), h, zp);
	}
	return true;
}

} // namespace

bool buildImageBlocks(const Game &game, const ImageSpec &spec, const Bytes &palette, int width, int height,
                      const std::string &parentPath, std::vector<SubBlock> &out, Diag &diag) {
	if (width % 8 || width < 8)
		return diag.fail(spec.line, "an image is a whole number of 8-pixel strips wide, not " + std::to_string(width));
	if (height < 1)
		return diag.fail(spec.line, "an image has at least one row");
	Picture pic;
	if (!picturePixels(game, spec.picture, palette, width, height, spec.line, "picture", pic, diag))
		return false;
	out.clear();
	out.push_back({"SMAP", Bytes()});
	if (!buildSmap(game, spec, pic, parentPath, out.back().data, diag))
		return false;
	for (size_t i = 0; i < spec.zplanes.size(); ++i) {
		auto it = game.pictures.find(spec.zplanes[i]);
		if (it == game.pictures.end())
			return diag.fail(spec.line, "no picture '" + spec.zplanes[i] + "'");
		const Picture &mask = it->second;
		if (mask.width != width || mask.height != height)
			return diag.fail(spec.line, "the z-plane '" + spec.zplanes[i] + "' is " + std::to_string(mask.width) + "x" +
			                                std::to_string(mask.height) + ", the image " + std::to_string(width) + "x" +
			                                std::to_string(height));
		std::string tag = "ZP0" + std::to_string(i + 1);
		out.push_back({tag, Bytes()});
		if (!buildZPlane(game, mask, parentPath + "/" + tag, spec.line, out.back().data, diag))
			return false;
	}
	return true;
}

} // namespace testgame
