/*
 * Reads a shader preset in two stages. The lines are first gathered into one map of keys and
 * values, and textures, passes and parameters are then looked up there by key, so the order of
 * lines matters only when a key is repeated. A reader that fails records one error text and
 * returns false, which passes up to parse, where the half-built preset is dropped. Two entry
 * points feed the parser, one from a path and one from text in memory. File names are stored as
 * written; resolvePresetFile checks one and turns it into a path under the preset's folder.
 */
#include "graphics/opengl/shader_preset.h"

#include "common/archive.h"
#include "common/chartype.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/ptr.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/text-util.h"
#include "common/textconsole.h"
#include "common/tokenizer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace OpenGL {
namespace LibRetro {

namespace {

class PresetParser {
public:
	ShaderPreset *parse(Common::SeekableReadStream &stream);
	const Common::String &error() const { return _error; }

private:
	bool readEntries(Common::SeekableReadStream &stream);
	// Returns false so that a reader can record the error and leave in one statement.
	bool fail(const Common::String &error) {
		_error = error;
		return false;
	}

	// The pointer leads into the map itself. It stays good while the sections are read, because
	// only readEntries changes the map.
	const Common::String *find(const Common::String &key) const {
		const auto it = _entries.find(key);
		return it == _entries.end() ? nullptr : &it->_value;
	}
	// The value of a key that must be there; null, with the error set, when it is not.
	const Common::String *required(const Common::String &key) {
		const Common::String *v = find(key);
		if (!v)
			fail("Missing key '" + key + "'");
		return v;
	}
	bool invalid(const char *what, const Common::String &key, const Common::String &value) {
		return fail(Common::String("Invalid ") + what + " for key '" + key + "': '" + value + "'");
	}
	bool readUnsigned(const Common::String &key, uint32 &out);
	bool readFloat(const Common::String &key, float &out);
	bool readBool(const Common::String &key, bool &out);
	// This reader and the next two accept a missing key and leave out untouched, so the caller
	// sets its default beforehand. The three readers above treat a missing key as an error.
	bool readFilteringMode(const Common::String &key, FilteringMode &out);
	bool readWrapMode(const Common::String &key, WrapMode &out);
	bool readScaleType(const Common::String &key, ScaleType &out);
	bool readScale(const Common::String &key, ScaleType type, float &scaleFloat, uint32 &scaleInt);

	bool readTextures(ShaderPreset &preset);
	bool readPasses(ShaderPreset &preset);
	bool readParameters(ShaderPreset &preset);

	Common::HashMap<Common::String, Common::String> _entries;
	Common::String _error;
};

// Everything from the first '#' outside double quotes: a quoted file name may hold one.
void stripComment(Common::String &line) {
	// For a = "x#1.png" # note, the first '#' falls inside quotes and stays, and the second cuts
	// the line. An unclosed quote keeps the rest of the line, comment included.
	bool quoted = false;
	for (uint32 i = 0; i < line.size(); ++i) {
		if (line[i] == '"')
			quoted = !quoted;
		else if (line[i] == '#' && !quoted) {
			line = line.substr(0, i);
			return;
		}
	}
}

bool isBlank(const Common::String &s) {
	for (uint32 i = 0; i < s.size(); ++i)
		if (!Common::isSpace(s[i]))
			return false;
	return true;
}

bool PresetParser::readEntries(Common::SeekableReadStream &stream) {
	_entries.clear();
	_error.clear();
	while (!stream.eos()) {
		Common::String line = stream.readLine();
		if (stream.err())
			return fail("Read error");
		stripComment(line);
		if (isBlank(line))
			continue;
		// Only the first '=' splits the line, so a = b=c gives the key a and the value b=c.
		const uint32 eq = line.findFirstOf('=');
		if (eq == Common::String::npos)
			return fail("Could not find '=' in line '" + line + "'");
		Common::String key = line.substr(0, eq), value = line.substr(eq + 1);
		key.trim();
		value.trim();
		// The quotes come off after the trimming, so blanks inside them survive. The size test
		// refuses a lone quote, which would otherwise count as both the opening and the closing
		// one; "" gives an empty value.
		if (!value.empty() && value[0] == '"') {
			if (value.size() < 2 || value[value.size() - 1] != '"')
				return fail("Unmatched '\"' for value in line '" + line + "'");
			value = value.substr(1, value.size() - 2);
		}
		// A repeated key overwrites the earlier value, so the last line wins.
		_entries[key] = value;
	}
	return true;
}

bool PresetParser::readUnsigned(const Common::String &key, uint32 &out) {
	const Common::String *v = required(key);
	if (!v)
		return false;
	// Base detection as C's: 0x for hexadecimal, a leading 0 for octal. No sign and no blank
	// is taken, and the count stops growing past the largest value taken.
	const char *p = v->c_str();
	// "0x1F" gives 31 and "017" gives 15. "0x" with no hexadecimal digit after it is read as
	// octal: it yields 0 and stops at the x with a warning.
	uint base = 10;
	if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && Common::isXDigit(p[2])) {
		base = 16;
		p += 2;
	} else if (p[0] == '0') {
		base = 8;
	}
	// The check runs after each digit, so value is at most this limit before it is multiplied, and
	// 16 times that plus 15 fits easily in 64 bits. 4294967294 is accepted, 4294967295 is not.
	const uint64 limit = 4294967294u;
	uint64 value = 0;
	const char *digits = p;
	for (;; ++p) {
		int d;
		if (*p >= '0' && *p <= '9')
			d = *p - '0';
		else if (*p >= 'a' && *p <= 'f')
			d = *p - 'a' + 10;
		else if (*p >= 'A' && *p <= 'F')
			d = *p - 'A' + 10;
		else
			break;
		if (d >= (int)base)
			break;
		value = value * base + d;
		if (value > limit)
			return invalid("unsigned integer value", key, *v);
	}
	// No digit at all is an error, as for an empty value or "-1". Text after at least one digit
	// only warns: "12px" gives 12.
	if (p == digits)
		return invalid("unsigned integer value", key, *v);
	if (*p)
		warning("Possibly invalid unsigned integer value for key '%s': '%s'", key.c_str(), v->c_str());
	out = (uint32)value;
	return true;
}

bool PresetParser::readFloat(const Common::String &key, float &out) {
	const Common::String *v = required(key);
	if (!v)
		return false;
	// An empty value counts as 0 here, while readUnsigned refuses it.
	if (v->empty()) {
		out = 0;
		return true;
	}
	char *end = nullptr;
	const double d = strtod(v->c_str(), &end);
	// The whole value must be used up, so "1.5x" fails. strtod also takes "inf" and "nan", which
	// is why readScale tests the result again.
	if (end == v->c_str() || *end)
		return invalid("float value", key, *v);
	out = (float)d;
	return true;
}

bool PresetParser::readBool(const Common::String &key, bool &out) {
	const Common::String *v = required(key);
	if (!v)
		return false;
	if (!Common::parseBool(*v, out))
		return invalid("boolean value", key, *v);
	return true;
}

bool PresetParser::readFilteringMode(const Common::String &key, FilteringMode &out) {
	const Common::String *v = find(key);
	if (!v)
		return true;
	bool linear = false;
	if (!Common::parseBool(*v, linear))
		return invalid("filtering mode", key, *v);
	// A key that is present always gives one of these two, so a pass stays
	// kFilteringModeUnspecified only when its key is missing.
	out = linear ? kFilteringModeLinear : kFilteringModeNearest;
	return true;
}

bool PresetParser::readWrapMode(const Common::String &key, WrapMode &out) {
	const Common::String *v = find(key);
	if (!v)
		return true;
	// The position in this list is cast to WrapMode, so the names must stay in the order of the
	// enum: "repeat" at 2 is kWrapModeRepeat.
	static const char *const kNames[] = {"clamp_to_border", "clamp_to_edge", "repeat", "mirrored_repeat"};
	for (int i = 0; i < 4; ++i)
		if (*v == kNames[i]) {
			out = (WrapMode)i;
			return true;
		}
	return invalid("wrap mode", key, *v);
}

bool PresetParser::readScaleType(const Common::String &key, ScaleType &out) {
	const Common::String *v = find(key);
	if (!v)
		return true;
	// Again in the order of the enum. kScaleTypeOutput has no name here, so a preset cannot ask
	// for it; it comes only from the fallback in readPasses.
	static const char *const kNames[] = {"source", "viewport", "absolute"};
	for (int i = 0; i < 3; ++i)
		if (*v == kNames[i]) {
			out = (ScaleType)i;
			return true;
		}
	return invalid("scale type", key, *v);
}

// The type decides which output is written: the float for source and viewport, the integer for
// absolute, neither for output. A missing factor means 1.0 for the first two and is an error for
// absolute.
bool PresetParser::readScale(const Common::String &key, ScaleType type, float &scaleFloat, uint32 &scaleInt) {
	const bool present = find(key) != nullptr;
	switch (type) {
		case kScaleTypeSource:
		case kScaleTypeViewport:
			if (!present) {
				scaleFloat = 1.0f;
				return true;
			}
			if (!readFloat(key, scaleFloat))
				return false;
			// An infinite or undefined factor has no size to give a pass.
			if (!std::isfinite(scaleFloat))
				return invalid("float value", key, *find(key));
			return true;
		case kScaleTypeAbsolute:
			if (!present)
				return fail("No value specified for scale '" + key + "'");
			return readUnsigned(key, scaleInt);
		// A scale given for such a pass is ignored without being parsed.
		case kScaleTypeOutput:
			return true;
	}
	return true;
}

// The ids of a list: the runs between semicolons, empty ones skipped, nothing trimmed.
Common::StringArray listOf(const Common::String &value) {
	Common::StringArray ids;
	Common::StringTokenizer tokens(value, ";");
	while (!tokens.empty())
		ids.push_back(tokens.nextToken());
	return ids;
}

bool PresetParser::readTextures(ShaderPreset &preset) {
	const Common::String *list = find("textures");
	if (!list)
		return true;
	for (const Common::String &id : listOf(*list)) {
		if (preset.textures.size() >= kMaxPresetTextures)
			return fail(Common::String::format("More than %d textures", (int)kMaxPresetTextures));
		ShaderTexture texture;
		texture.id = id;
		// The id is itself the key of the file name: textures = "a;b" needs the keys a and b, and
		// a_linear and a_wrap_mode are optional.
		const Common::String *file = find(id);
		if (!file)
			return fail("No file name specified for texture '" + id + "'");
		texture.fileName = *file;
		if (!readFilteringMode(id + "_linear", texture.filteringMode) ||
		    !readWrapMode(id + "_wrap_mode", texture.wrapMode))
			return false;
		preset.textures.push_back(texture);
	}
	return true;
}

bool PresetParser::readPasses(ShaderPreset &preset) {
	uint32 count = 0;
	if (!readUnsigned("shaders", count))
		return false;
	// The count is checked before any pass is read, and nothing is reserved by it.
	if (count > kMaxPresetPasses)
		return fail(Common::String::format("Too many passes (%u, at most %d)", count, (int)kMaxPresetPasses));
	for (uint32 n = 0; n < count; ++n) {
		// Appends the pass number, so "shader" in pass 2 becomes "shader2".
		const auto key = [n](const char *name) { return Common::String::format("%s%u", name, n); };
		ShaderPass pass;
		if (!find(key("shader")))
			return fail(Common::String::format("No file name specified for pass '%u'", n));
		pass.fileName = *find(key("shader"));
		if (const Common::String *alias = find(key("alias")))
			pass.alias = *alias;
		if (!readFilteringMode(key("filter_linear"), pass.filteringMode) ||
		    !readWrapMode(key("wrap_mode"), pass.wrapMode))
			return false;
		// readBool fails on a missing key, so each flag is looked up first and otherwise keeps its
		// default of false.
		for (const auto &flag :
		     {std::make_pair("mipmap_input", &pass.mipmapInput), std::make_pair("float_framebuffer", &pass.floatFBO),
		      std::make_pair("srgb_framebuffer", &pass.srgbFBO)})
			if (find(key(flag.first)) && !readBool(key(flag.first), *flag.second))
				return false;
		if (find(key("frame_count_mod")) && !readUnsigned(key("frame_count_mod"), pass.frameCountMod))
			return false;

		// The last pass defaults to the output size and the others to their source: with three
		// passes, pass 2 gets kScaleTypeOutput.
		const ScaleType fallback = n == count - 1 ? kScaleTypeOutput : kScaleTypeSource;
		pass.scaleTypeX = pass.scaleTypeY = fallback;
		if (!readScaleType(key("scale_type_x"), pass.scaleTypeX) ||
		    !readScaleType(key("scale_type_y"), pass.scaleTypeY))
			return false;
		// The common key overrides both per-axis keys, but those were already read, so a bad value
		// in them still fails the preset.
		if (find(key("scale_type"))) {
			ScaleType both = fallback;
			if (!readScaleType(key("scale_type"), both))
				return false;
			pass.scaleTypeX = pass.scaleTypeY = both;
		}
		// The common scale replaces scale_x and scale_y, yet is read once per axis by that axis's
		// type. With x as source and y as absolute, a scale of 2 sets scaleXFloat to 2.0 and
		// scaleYInt to 2.
		const bool one = find(key("scale")) != nullptr;
		if (!readScale(one ? key("scale") : key("scale_x"), pass.scaleTypeX, pass.scaleXFloat, pass.scaleXInt) ||
		    !readScale(one ? key("scale") : key("scale_y"), pass.scaleTypeY, pass.scaleYFloat, pass.scaleYInt))
			return false;
		preset.passes.push_back(pass);
	}
	return true;
}

bool PresetParser::readParameters(ShaderPreset &preset) {
	const Common::String *list = find("parameters");
	if (!list)
		return true;
	for (const Common::String &name : listOf(*list)) {
		// A listed name without a value of its own is skipped, not an error.
		if (!find(name))
			continue;
		// A name listed twice overwrites its own entry and adds none, so it passes even when the
		// map is full.
		if (preset.parameters.size() >= kMaxPresetParameters && !preset.parameters.contains(name))
			return fail(Common::String::format("More than %d parameters", (int)kMaxPresetParameters));
		float value = 0;
		if (!readFloat(name, value))
			return false;
		preset.parameters[name] = value;
	}
	return true;
}

ShaderPreset *PresetParser::parse(Common::SeekableReadStream &stream) {
	if (!readEntries(stream))
		return nullptr;
	// The scoped pointer frees the partly filled preset when a section fails; release hands a
	// complete one to the caller.
	Common::ScopedPtr<ShaderPreset> preset(new ShaderPreset());
	if (!readTextures(*preset) || !readPasses(*preset) || !readParameters(*preset))
		return nullptr;
	return preset.release();
}

} // namespace

ShaderPreset *parsePresetText(const Common::String &text, Common::String &error) {
	Common::MemoryReadStream stream((const byte *)text.c_str(), text.size());
	PresetParser parser;
	ShaderPreset *preset = parser.parse(stream);
	// Set on success too, when it is empty.
	error = parser.error();
	return preset;
}

ShaderPreset *parsePreset(const Common::Path &path, Common::SearchSet &archives) {
	Common::ScopedPtr<Common::SeekableReadStream> stream;
	Common::Archive *container = nullptr;
	Common::Path basePath;
	if (archives.hasFile(path)) {
		// The archive holding the member is remembered as the preset's container. The preset does
		// not own it, so the archive must outlive any use of that pointer.
		const Common::ArchiveMemberPtr member = archives.getMember(path, &container);
		if (member)
			stream.reset(member->createReadStream());
		basePath = path.getParent();
	} else {
		const Common::FSNode node(path);
		if (node.exists() && node.isReadable() && !node.isDirectory()) {
			stream.reset(node.createReadStream());
			basePath = node.getParent().getPath();
		}
		// A null container marks basePath as a folder of the file system and not a path within an
		// archive.
		container = nullptr;
	}
	// A member the set lists but cannot open is as good as missing.
	if (!stream) {
		warning("LibRetro Preset Parsing: Invalid file path '%s'", path.toString('/').c_str());
		return nullptr;
	}
	PresetParser parser;
	ShaderPreset *preset = parser.parse(*stream);
	if (!preset) {
		warning("LibRetro Preset Parsing: Error while parsing file '%s': %s", path.toString('/').c_str(),
		        parser.error().c_str());
		return nullptr;
	}
	preset->container = container;
	preset->basePath = basePath;
	return preset;
}

bool resolvePresetFile(const ShaderPreset &preset, const Common::String &fileName, Common::Path &result) {
	// The length comparison finds an embedded NUL, at which strlen stops short of size().
	if (fileName.empty() || fileName[0] == '/' || strlen(fileName.c_str()) != fileName.size())
		return false;
	// ".." may step back down the way it came, never above the preset's folder.
	int depth = 0;
	for (const Common::String &part : Common::Path(fileName).splitComponents()) {
		if (part == "..")
			--depth;
		else if (!part.empty() && part != ".")
			++depth;
		// Tested at every step because the final depth can hide a climb: "../a/b" ends at 1 but
		// starts at -1. "x/../a" goes 1, 0, 1 and is accepted.
		if (depth < 0)
			return false;
	}
	// The folder itself is no file.
	if (depth == 0)
		return false;
	// Written only on success; whether the file exists is not checked here.
	result = preset.basePath.join(Common::Path(fileName)).normalize();
	return true;
}

} // namespace LibRetro
} // namespace OpenGL
