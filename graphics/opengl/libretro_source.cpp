#include "graphics/opengl/libretro_source.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace OpenGL {
namespace LibRetro {

bool preparePassSource(const char *data, size_t size, bool gles2, PassSource &out, ParameterValues &parameters,
                       uint limit, Common::String &error) {
	out = PassSource();
	if (size > kMaxPassSourceSize) {
		error = Common::String::format("the source of %zu bytes is larger than %d", size, (int)kMaxPassSourceSize);
		return false;
	}
	// A zero after the bytes, so that every search and scan ends inside the buffer.
	std::vector<char> buf(size + 1, 0);
	memcpy(buf.data(), data, size);
	// A NUL inside the source ends it, as it ends the text the compiler gets.
	char *source = buf.data();

	static const char kVersion[] = "#version";
	if (char *version = strstr(source, kVersion)) {
		char *p = version + sizeof(kVersion) - 1;
		while (*p == ' ' || *p == '\t')
			++p;
		unsigned number = 0;
		int digits = 0;
		for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
			if (digits == 3) {
				error = "the version number has more than three digits";
				return false;
			}
			number = number * 10 + (unsigned)(*p - '0');
		}
		const char *suffix = "";
		if (gles2) {
			suffix = number > 129 ? " es" : "";
			number = number > 129 ? 300 : 100;
		}
		char line[32];
		snprintf(line, sizeof(line), "#version %u%s\n", number, suffix);
		out.versionLine = line;
		source = p;
	}

	static const char kPragma[] = "#pragma parameter";
	for (char *at = strstr(source, kPragma); at; at = strstr(at, kPragma)) {
		char name[64], description[64];
		float initial, minimum, maximum, step;
		const int fields = sscanf(at, "#pragma parameter %63s \"%63[^\"]\" %f %f %f %f", name, description, &initial,
		                          &minimum, &maximum, &step);
		if (fields > 4 && (parameters.contains(name) || parameters.size() < limit))
			parameters[name] = initial;
		// The compiler never sees the line, read or not.
		char *end = strchr(at, '\n');
		if (!end)
			end = at + strlen(at);
		memset(at, ' ', end - at);
		at = end;
	}

	if (strstr(source, "#define texture(") || strstr(source, "#define texture "))
		out.compatDefines += "#define HAS_TEXTURE\n";
	if (strstr(source, "#define round("))
		out.compatDefines += "#define HAS_ROUND\n";
	out.body = source;
	return true;
}

} // namespace LibRetro
} // namespace OpenGL
