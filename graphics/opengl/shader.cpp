/*
 * Compiles, links and drives GLSL programs. Sources from strings or files are compiled, on request
 * behind a header that evens out GLSL versions, and linked into a program that copies of a shader
 * share along with a cache of uniform locations. Each copy has its own vertex attribute records,
 * and changing one touches no GL state until use() applies them. A static pointer remembers the
 * shader applied last, so use() can skip repeated work. ShaderManager holds the built-in shaders
 * and hands out copies.
 */
#include "graphics/opengl/shader.h"

#include "common/config-manager.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/debug.h"

#include <cassert>
#include <cstring>

namespace OpenGL {

// These two mirror GL state: the shader applied last and its number of attribute slots. Code that
// changes the program or the arrays directly has to follow with unbind() or use(true).
Shader *Shader::_previousShader = nullptr;
uint32 Shader::_previousNumAttributes = 0;

// Runs when the last copy sharing the program lets go of it. Without a context just the heap
// integer is freed.
void SharedPtrProgramDeleter::operator()(GLuint *program) const {
	if (program && *program && OpenGLContext.type != kContextNone)
		GL_CALL(glDeleteProgram(*program));
	delete program;
}

Shader::Shader() : _missing(0, "") {}

// Program and uniform cache are shared, so a uniform set through one copy is seen by the others.
// use() compares addresses, so switching between two copies sends the attributes again.
Shader::Shader(const Shader &other)
    : _shaderNo(other._shaderNo), _name(other._name), _attributes(other._attributes), _uniforms(other._uniforms),
      _error(other._error), _missing(0, "") {}

// A later shader at the same address would be taken for the current one, and use() would skip it.
// Members are destroyed after this body, so the program is out of use before it can be deleted.
Shader::~Shader() {
	if (_previousShader == this)
		unbind();
}

Shader *Shader::fromStrings(const Common::String &name, const char *vertex, const char *fragment,
                            const char *const *attributes, int glslVersion) {
	Shader *shader = new Shader();
	shader->loadFromStrings(name, vertex, fragment, attributes, glslVersion);
	if (!shader->_error.empty())
		error("%s", shader->_error.c_str());
	return shader;
}

// Returns null for a refused name, which is recognised by the word that starts the message in
// loadFromFiles, so the two texts must stay in step. Other failures end in error().
Shader *Shader::fromFiles(const char *vertex, const char *fragment, const char *const *attributes, int glslVersion) {
	Shader *shader = new Shader();
	if (!shader->loadFromFiles(vertex, fragment, attributes, glslVersion) && shader->_error.hasPrefix("Refused")) {
		delete shader;
		return nullptr;
	}
	if (!shader->_error.empty())
		error("%s", shader->_error.c_str());
	return shader;
}

// A glslVersion of 0 compiles the sources as they stand; another value goes through
// createCompatShader. If the fragment stage fails, the vertex shader is deleted here, because
// loadShader, which takes over both, is not reached.
bool Shader::loadFromStrings(const Common::String &name, const char *vertex, const char *fragment,
                             const char *const *attributes, int glslVersion) {
	_error.clear();
	const Common::String vertexName = name + ".vertex", fragmentName = name + ".fragment";
	GLuint vs, fs;
	if (glslVersion)
		vs = createCompatShader(vertex, GL_VERTEX_SHADER, vertexName, glslVersion);
	else
		vs = createDirectShader(1, &vertex, GL_VERTEX_SHADER, vertexName);
	if (!vs)
		return false;
	if (glslVersion)
		fs = createCompatShader(fragment, GL_FRAGMENT_SHADER, fragmentName, glslVersion);
	else
		fs = createDirectShader(1, &fragment, GL_FRAGMENT_SHADER, fragmentName);
	if (!fs) {
		GL_CALL(glDeleteShader(vs));
		return false;
	}
	return loadShader(name, vs, fs, attributes);
}

bool Shader::loadFromStringsArray(const Common::String &name, int vertexCount, const char *const *vertexSources,
                                  int fragmentCount, const char *const *fragmentSources,
                                  const char *const *attributes) {
	_error.clear();
	const GLuint vs = createDirectShader(vertexCount, vertexSources, GL_VERTEX_SHADER, name + ".vertex");
	if (!vs)
		return false;
	const GLuint fs = createDirectShader(fragmentCount, fragmentSources, GL_FRAGMENT_SHADER, name + ".fragment");
	if (!fs) {
		GL_CALL(glDeleteShader(vs));
		return false;
	}
	return loadShader(name, vs, fs, attributes);
}

// A shader is named, not pathed: a name may not climb out of the shader folders.
static bool isPlainName(const char *name) {
	// Null and empty names are refused too, and ".." is refused anywhere, so "a..b" fails as well.
	return name && *name && !strchr(name, '/') && !strstr(name, "..");
}

// The whole file with a NUL after it, or null.
static char *readShaderFile(const Common::String &fileName) {
	SearchMan.addDirectory("shaders", Common::Path("shaders"), 0, 2, false);
	// The user's extra folder is searched too, for the time of the read.
	const bool extra = ConfMan.hasKey(Settings::kExtrapath);
	if (extra)
		SearchMan.addDirectory("EXTRA_PATH", Common::Path(ConfMan.get(Settings::kExtrapath)), 0, 2, false);
	Common::SeekableReadStream *stream = SearchMan.createReadStreamForMember(Common::Path("shaders/" + fileName));
	if (!stream)
		stream = SearchMan.createReadStreamForMember(Common::Path(fileName));
	// The folders are removed before the result is checked, so a missing file does not leave them
	// registered.
	SearchMan.remove("shaders");
	if (extra)
		SearchMan.remove("EXTRA_PATH");
	if (!stream)
		return nullptr;
	const int64 size = stream->size();
	char *text = nullptr;
	// Accepts 0 to 16777215 bytes, which also turns away a negative size. A short read counts as
	// failure, while an empty file gives an empty string, not null. The caller frees the text with
	// delete[].
	if (size >= 0 && size < (1 << 24)) {
		text = new char[size + 1];
		if (stream->read(text, (uint32)size) != (uint32)size) {
			delete[] text;
			text = nullptr;
		} else {
			text[size] = 0;
		}
	}
	delete stream;
	return text;
}

// The names "a" and "b" load a.vertex and b.fragment and make a shader called "a/b". Both texts
// can be freed right after the build because glShaderSource copies them.
bool Shader::loadFromFiles(const char *vertex, const char *fragment, const char *const *attributes, int glslVersion) {
	_error.clear();
	if (!isPlainName(vertex) || !isPlainName(fragment)) {
		_error = Common::String::format("Refused shader name '%s/%s'", vertex ? vertex : "", fragment ? fragment : "");
		warning("Shader: loadFromFiles(): %s", _error.c_str());
		return false;
	}
	const Common::String vertexFile = Common::String(vertex) + ".vertex";
	const Common::String fragmentFile = Common::String(fragment) + ".fragment";
	char *vertexText = readShaderFile(vertexFile);
	if (!vertexText)
		error("Could not open shader %s!", vertexFile.c_str());
	char *fragmentText = readShaderFile(fragmentFile);
	if (!fragmentText) {
		delete[] vertexText;
		error("Could not open shader %s!", fragmentFile.c_str());
	}
	const bool ok = loadFromStrings(Common::String::format("%s/%s", vertex, fragment), vertexText, fragmentText,
	                                attributes, glslVersion);
	delete[] vertexText;
	delete[] fragmentText;
	return ok;
}

// Returns the compiled shader, or 0 with _error set. status starts as GL_FALSE, so a
// glCreateShader that returned 0 also takes the failure path.
GLuint Shader::createDirectShader(int count, const char *const *sources, GLenum shaderType,
                                  const Common::String &name) {
	GLuint shader;
	GL_ASSIGN(shader, glCreateShader(shaderType));
	GL_CALL(glShaderSource(shader, count, sources, nullptr));
	GL_CALL(glCompileShader(shader));
	GLint status = GL_FALSE;
	GL_CALL(glGetShaderiv(shader, GL_COMPILE_STATUS, &status));
	if (status == GL_TRUE)
		return shader;
	GLint logSize = 0;
	GL_CALL(glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logSize));
	Common::String log;
	if (logSize > 0) {
		// With a reported length of 10 the buffer has 11 bytes, and the clamp keeps the NUL at an
		// index from 0 to 10.
		char *text = new char[logSize + 1];
		GLsizei written = 0;
		GL_CALL(glGetShaderInfoLog(shader, logSize, &written, text));
		text[MIN<GLsizei>(MAX<GLsizei>(written, 0), logSize)] = 0;
		log = text;
		delete[] text;
	}
	GL_CALL(glDeleteShader(shader));
	_error = Common::String::format("Could not compile shader %s: %s", name.c_str(), log.c_str());
	warning("Shader::createDirectShader(): %s", _error.c_str());
	return 0;
}

// Lets one source use in, out and ROUND across GLSL versions. Where in and out are macros, a
// source must not use them as parameter qualifiers. The replacement ROUND takes halves away from
// zero: -2.5 gives -1 * floor(3.0) = -3.
static const char *const kVertexHeader = "#if defined(GL_ES)\n"
                                         "\t#define ROUND(x) (sign(x) * floor(abs(x) + .5))\n"
                                         "\t#define in attribute\n"
                                         "\t#define out varying\n"
                                         "#elif __VERSION__ < 130\n"
                                         "\t#define ROUND(x) (sign(x) * floor(abs(x) + .5))\n"
                                         "\t#define highp\n"
                                         "\t#define mediump\n"
                                         "\t#define lowp\n"
                                         "\t#define in attribute\n"
                                         "\t#define out varying\n"
                                         "#else\n"
                                         "\t#define ROUND(x) round(x)\n"
                                         "#endif\n";

// OpenGL ES fragment shaders have no default float precision, so one is set here. Sources write
// outColor and call texture(); on ES and below 1.30 these become gl_FragColor and texture2D.
static const char *const kFragmentHeader = "#if defined(GL_ES)\n"
                                           "\t#define in varying\n"
                                           "\t#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                           "\t\tprecision highp float;\n"
                                           "\t#else\n"
                                           "\t\tprecision mediump float;\n"
                                           "\t#endif\n"
                                           "\t#define OUTPUT\n"
                                           "\t#define outColor gl_FragColor\n"
                                           "\t#define texture texture2D\n"
                                           "#elif __VERSION__ < 130\n"
                                           "\t#define highp\n"
                                           "\t#define mediump\n"
                                           "\t#define lowp\n"
                                           "\t#define in varying\n"
                                           "\t#define OUTPUT\n"
                                           "\t#define outColor gl_FragColor\n"
                                           "\t#define texture texture2D\n"
                                           "#else\n"
                                           "\tout vec4 outColor;\n"
                                           "\t#define OUTPUT\n"
                                           "#endif\n";

// GL accepts an integer for a bool uniform, with nonzero as true, so the int version of setUniform
// can set a UBOOL.
static const char *const kBoolDefines = "#define UBOOL bool\n"
                                        "#define UBOOL_TEST(v) v\n";

// Takes 110 or 120 and refuses other values. On an ES 2 context both become 100; elsewhere the
// requested version is used even if the context offers more, so 120 stays 120 where 330 is
// available. A version of 0 marks failure.
GLuint Shader::createCompatShader(const char *source, GLenum shaderType, const Common::String &name, int glslVersion) {
	const int available = OpenGLContext.glslVersion;
	int version = glslVersion;
	if (glslVersion == 110 || glslVersion == 120) {
		if (OpenGLContext.type == kContextGLES2) {
			if (available >= 100) {
				version = 100;
			} else {
				_error =
				    Common::String::format("Required GLSL version %d is not supported (%d maximum)", 100, available);
				version = 0;
			}
		} else if (available < glslVersion) {
			_error = Common::String::format("Required GLSL version %d is not supported (%d maximum)", glslVersion,
			                                available);
			version = 0;
		}
	} else {
		_error = Common::String::format("Invalid GLSL version %d", glslVersion);
		version = 0;
	}
	if (!version) {
		warning("Shader: createCompatShader(): %s", _error.c_str());
		return 0;
	}
	// GLSL wants #version ahead of other code, so it is the first piece; the source comes last,
	// after the macros it relies on.
	const Common::String versionLine = Common::String::format("#version %d\n", version);
	const char *pieces[4] = {versionLine.c_str(), shaderType == GL_VERTEX_SHADER ? kVertexHeader : kFragmentHeader,
	                         kBoolDefines, source};
	const GLuint shader = createDirectShader(4, pieces, shaderType, name);
	if (!shader)
		warning("Shader: createCompatShader(): %s", _error.c_str());
	return shader;
}

// Takes over both shader objects and deletes them whether linking works or not. The attribute list
// ends with a null, and a name's position in it becomes its location: use() relies on
// _attributes[i] describing location i.
bool Shader::loadShader(const Common::String &name, GLuint vertexShader, GLuint fragmentShader,
                        const char *const *attributes) {
	assert(attributes);
	_name = name;
	_attributes.clear();
	GLuint program;
	GL_ASSIGN(program, glCreateProgram());
	GL_CALL(glAttachShader(program, vertexShader));
	GL_CALL(glAttachShader(program, fragmentShader));
	for (uint32 i = 0; attributes[i]; ++i) {
		// A bound location takes effect at the next link, so this has to come before
		// glLinkProgram.
		GL_CALL(glBindAttribLocation(program, i, attributes[i]));
		_attributes.push_back(VertexAttrib(i, attributes[i]));
	}
	GL_CALL(glLinkProgram(program));
	GLint status = GL_FALSE;
	GL_CALL(glGetProgramiv(program, GL_LINK_STATUS, &status));
	if (status != GL_TRUE) {
		GLint logSize = 0;
		GL_CALL(glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logSize));
		Common::String log;
		if (logSize > 0) {
			char *text = new char[logSize + 1];
			GLsizei written = 0;
			GL_CALL(glGetProgramInfoLog(program, logSize, &written, text));
			text[MIN<GLsizei>(MAX<GLsizei>(written, 0), logSize)] = 0;
			log = text;
			delete[] text;
		}
		GL_CALL(glDeleteProgram(program));
		GL_CALL(glDeleteShader(vertexShader));
		GL_CALL(glDeleteShader(fragmentShader));
		_error = Common::String::format("Could not link shader %s: %s", name.c_str(), log.c_str());
		warning("Shader:Shader(): %s", _error.c_str());
		return false;
	}
	GL_CALL(glDetachShader(program, vertexShader));
	GL_CALL(glDetachShader(program, fragmentShader));
	GL_CALL(glDeleteShader(vertexShader));
	GL_CALL(glDeleteShader(fragmentShader));
	_shaderNo = Common::SharedPtr<GLuint>(new GLuint(program), SharedPtrProgramDeleter());
	// Locations found for an earlier program mean nothing in this one, so the cache is replaced
	// with it. Copies made before keep the old pair.
	_uniforms = Common::SharedPtr<Common::HashMap<Common::String, GLint>>(new Common::HashMap<Common::String, GLint>());
	return true;
}

// Does nothing if this shader is already current, so a changed attribute record needs use(true) to
// reach GL.
void Shader::use(bool forceReload) {
	if (this == _previousShader && !forceReload)
		return;
	const uint32 count = _attributes.size();
	// Switches off slots this shader does not have: after one with 5 attributes, a shader with 3
	// disables slots 3 and 4. A slot left enabled would make draws fetch from the earlier shader's
	// data.
	for (uint32 i = count; i < _previousNumAttributes; ++i)
		GL_CALL(glDisableVertexAttribArray(i));
	_previousShader = this;
	_previousNumAttributes = count;
	GL_CALL(glUseProgram(getProgram()));
	for (uint32 i = 0; i < count; ++i) {
		const VertexAttrib &a = _attributes[i];
		if (a._enabled) {
			GL_CALL(glEnableVertexAttribArray(i));
			// glVertexAttribPointer records the buffer bound at this moment, so the bind comes
			// first. With a _vbo of 0 the pointer is a client memory address, otherwise a byte
			// offset.
			GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, a._vbo));
			GL_CALL(glVertexAttribPointer(i, a._size, a._type, a._normalized, a._stride,
			                              reinterpret_cast<const void *>(a._pointer)));
		} else {
			GL_CALL(glDisableVertexAttribArray(i));
			switch (a._size) {
				case 2:
					GL_CALL(glVertexAttrib2fv(i, a._const));
					break;
				case 3:
					GL_CALL(glVertexAttrib3fv(i, a._const));
					break;
				case 4:
					GL_CALL(glVertexAttrib4fv(i, a._const));
					break;
				default:
					break;
			}
		}
	}
	GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

// Works on the shader applied last, whichever object it is called on. Clearing the record makes
// the next use() send its full state.
void Shader::unbind() {
	GL_CALL(glUseProgram(0));
	for (uint32 i = 0; i < _previousNumAttributes; ++i)
		GL_CALL(glDisableVertexAttribArray(i));
	_previousShader = nullptr;
	_previousNumAttributes = 0;
}

// The reference points into _attributes, which addAttribute may reallocate, so it must not be held
// across that call.
VertexAttrib &Shader::getAttribute(const char *attrib) {
	for (uint32 i = 0; i < _attributes.size(); ++i) {
		if (_attributes[i]._name == attrib)
			return _attributes[i];
	}
	_error = Common::String::format("Could not find attribute %s in shader %s", attrib, _name.c_str());
	warning("Shader: getAttribute(): %s", _error.c_str());
	// A fresh record each time: what the caller writes into it reaches no program.
	_missing = VertexAttrib(0, "");
	return _missing;
}

VertexAttrib &Shader::getAttributeAt(uint32 idx) {
	assert(idx < _attributes.size());
	return _attributes[idx];
}

// Adds an attribute missing from the list given at link time, at the location the linker chose.
// Returns false if the program has no active attribute of that name.
bool Shader::addAttribute(const char *attrib) {
	for (uint32 i = 0; i < _attributes.size(); ++i) {
		if (_attributes[i]._name == attrib)
			return true;
	}
	GLint location;
	GL_ASSIGN(location, glGetAttribLocation(getProgram(), attrib));
	if (location < 0)
		return false;
	const uint32 idx = (uint32)location;
	// Fills gaps with unnamed records to keep index equal to location: with 3 entries and location
	// 5, entries 3, 4 and 5 are added, and 5 then gets the name.
	while (_attributes.size() <= idx)
		_attributes.push_back(VertexAttrib(_attributes.size(), ""));
	_attributes[idx] = VertexAttrib(idx, attrib);
	return true;
}

// Stores just the address of client memory, so the data must stay valid until the draws that read
// it. The record reaches GL at the next use() that is not skipped.
void Shader::enableVertexAttribute(const char *attrib, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const void *pointer) {
	VertexAttrib &a = getAttribute(attrib);
	a._enabled = true;
	a._vbo = 0;
	a._size = size;
	a._type = type;
	a._normalized = normalized;
	a._stride = stride;
	a._pointer = reinterpret_cast<size_t>(pointer);
}

// The offset is in bytes. The buffer stays the caller's and must still exist when use() applies
// the record.
void Shader::enableVertexAttribute(const char *attrib, GLuint vbo, GLint size, GLenum type, GLboolean normalized,
                                   GLsizei stride, uint32 offset) {
	VertexAttrib &a = getAttribute(attrib);
	a._enabled = true;
	a._vbo = vbo;
	a._size = size;
	a._type = type;
	a._normalized = normalized;
	a._stride = stride;
	a._pointer = offset;
}

// Gives every vertex the same constant instead of array data. At most four floats are copied, even
// for a larger size.
void Shader::disableVertexAttribute(const char *attrib, int size, const float *data) {
	VertexAttrib &a = getAttribute(attrib);
	a._enabled = false;
	a._size = size;
	for (int i = 0; i < size && i < 4; ++i)
		a._const[i] = data[i];
}

// A uniform the program lacks is cached as -1 too, so GL is asked once per name, for copies as
// well. Before a program is loaded the result is -1.
GLint Shader::getUniformLocation(const char *uniform) const {
	if (!_uniforms)
		return -1;
	Common::HashMap<Common::String, GLint>::const_iterator it = _uniforms->find(uniform);
	if (it != _uniforms->end())
		return it->_value;
	GLint location;
	GL_ASSIGN(location, glGetUniformLocation(getProgram(), uniform));
	(*_uniforms)[uniform] = location;
	return location;
}

// glUniform calls act on the current program, so use() comes first and this shader stays current
// afterwards. An unknown uniform is skipped silently and before use(). The other setters follow
// the same steps.
void Shader::setUniform(const char *uniform, int value) {
	const GLint location = getUniformLocation(uniform);
	if (location == -1)
		return;
	use();
	GL_CALL(glUniform1i(location, value));
}

void Shader::setUniform1f(const char *uniform, float value) {
	const GLint location = getUniformLocation(uniform);
	if (location == -1)
		return;
	use();
	GL_CALL(glUniform1f(location, value));
}

void Shader::setUniform(const char *uniform, const Math::Vector2d &v) {
	const GLint location = getUniformLocation(uniform);
	if (location == -1)
		return;
	use();
	GL_CALL(glUniform2fv(location, 1, v.getData()));
}

void Shader::setUniform(const char *uniform, const Math::Matrix4 &m) {
	const GLint location = getUniformLocation(uniform);
	if (location == -1)
		return;
	use();
	// OpenGL ES 2 allows only GL_FALSE for the transpose argument; GL then takes the sixteen
	// floats as four columns.
	GL_CALL(glUniformMatrix4fv(location, 1, GL_FALSE, m.getData()));
}

// The caller owns the returned name and releases it with freeBuffer. Null data reserves the
// storage without filling it.
GLuint Shader::createBuffer(GLenum target, GLsizeiptr size, const GLvoid *data, GLenum usage) {
	GLuint vbo = 0;
	GL_CALL(glGenBuffers(1, &vbo));
	GL_CALL(glBindBuffer(target, vbo));
	GL_CALL(glBufferData(target, size, data, usage));
	GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, 0));
	return vbo;
}

void Shader::freeBuffer(GLuint vbo) {
	GL_CALL(glDeleteBuffers(1, &vbo));
}

// An array with two floats per vertex is enough for position, because GL fills in z = 0 and w = 1.
static const char *const kDefaultVertex = "in vec4 position;\n"
                                          "in vec2 texCoordIn;\n"
                                          "in vec4 blendColorIn;\n"
                                          "\n"
                                          "uniform mat4 projection;\n"
                                          "\n"
                                          "out vec2 texCoord;\n"
                                          "out vec4 blendColor;\n"
                                          "\n"
                                          "void main(void) {\n"
                                          "\ttexCoord = texCoordIn;\n"
                                          "\tblendColor = blendColorIn;\n"
                                          "\tgl_Position = projection * position;\n"
                                          "}\n";

static const char *const kDefaultFragment = "in vec2 texCoord;\n"
                                            "in vec4 blendColor;\n"
                                            "\n"
                                            "uniform sampler2D shaderTexture;\n"
                                            "OUTPUT\n"
                                            "\n"
                                            "void main(void) {\n"
                                            "\toutColor = blendColor * texture(shaderTexture, texCoord);\n"
                                            "}\n";

// Index k/255 lands on the centre of palette texel k.
static const char *const kLookUpFragment = "in vec2 texCoord;\n"
                                           "in vec4 blendColor;\n"
                                           "\n"
                                           "uniform sampler2D shaderTexture;\n"
                                           "uniform sampler2D palette;\n"
                                           "OUTPUT\n"
                                           "\n"
                                           "void main(void) {\n"
                                           "\tvec4 index = texture(shaderTexture, texCoord);\n"
                                           "\toutColor = blendColor * texture(palette, vec2(index.a * "
                                           "(255.0 / 256.0) + 1.0 / 512.0, 0.0));\n"
                                           "}\n";

// The order fixes the locations: position 0, texCoordIn 1, blendColorIn 2. The null ends the list
// for loadShader.
static const char *const kAttributes[] = {"position", "texCoordIn", "blendColorIn", nullptr};

ShaderManager::ShaderManager() : _builtIn() {}

ShaderManager::~ShaderManager() {
	for (int i = 0; i < kMaxUsages; ++i)
		delete _builtIn[i];
}

// Copies from query() keep their programs alive after this. The nulls prevent a second delete by
// the destructor or a later call.
void ShaderManager::notifyDestroy() {
	for (int i = 0; i < kMaxUsages; ++i) {
		delete _builtIn[i];
		_builtIn[i] = nullptr;
	}
}

void ShaderManager::notifyCreate() {
	notifyDestroy();
	_builtIn[kDefault] = Shader::fromStrings("default", kDefaultVertex, kDefaultFragment, kAttributes, 110);
	// This shader takes the index from the alpha channel, so an index texture has to deliver it
	// there.
	_builtIn[kCLUT8LookUp] = Shader::fromStrings("clut8lookup", kDefaultVertex, kLookUpFragment, kAttributes, 110);
	// Sampler uniforms hold texture unit numbers: palette on 1, drawn texture on 0. The values
	// stay in the program, so copies need not set them again.
	_builtIn[kCLUT8LookUp]->setUniform("palette", 1);
	for (int i = 0; i < kMaxUsages; ++i)
		_builtIn[i]->setUniform("shaderTexture", 0);
}

// The caller owns the copy and may change its attributes without touching the stored shader.
// Asking before notifyCreate trips the assert.
Shader *ShaderManager::query(ShaderUsage usage) const {
	if (usage == kMaxUsages) {
		warning("OpenGL: ShaderManager::query used with kMaxUsages");
		return nullptr;
	}
	assert(usage >= 0 && usage < kMaxUsages && _builtIn[usage]);
	return new Shader(*_builtIn[usage]);
}

} // namespace OpenGL
