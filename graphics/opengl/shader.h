#ifndef GRAPHICS_OPENGL_SHADER_H
#define GRAPHICS_OPENGL_SHADER_H

// One linked GL program with its vertex attributes and a cache of uniform locations.
// Copies share the program and the cache but keep their own attribute bindings.

#include "common/array.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/singleton.h"
#include "common/str.h"
#include "graphics/opengl/opengl-sys.h"
#include "math/matrix4.h"
#include "math/vector.h"

namespace OpenGL {

struct VertexAttrib {
	VertexAttrib(uint32 idx, const Common::String &name)
	    : _enabled(false), _idx(idx), _name(name), _vbo(0), _size(0), _type(GL_FLOAT), _normalized(false), _stride(0),
	      _pointer(0), _const{0, 0, 0, 0} {}

	bool _enabled;
	uint32 _idx;
	Common::String _name;
	GLuint _vbo;
	int _size;
	GLenum _type;
	bool _normalized;
	int _stride;
	size_t _pointer;
	float _const[4];
};

struct SharedPtrProgramDeleter {
	void operator()(GLuint *program) const;
};

class Shader {
public:
	Shader();
	Shader(const Shader &other);
	Shader &operator=(const Shader &other) = delete;
	~Shader();

	// The loaders below; an error text afterwards ends the program with it.
	static Shader *fromStrings(const Common::String &name, const char *vertex, const char *fragment,
	                           const char *const *attributes, int glslVersion = 0);
	// Null when the names are refused (a path, not a name).
	static Shader *fromFiles(const char *vertex, const char *fragment, const char *const *attributes,
	                         int glslVersion = 0);

	// With glslVersion 0 the sources are compiled as they are, else behind the compatibility
	// header that lets one source serve desktop GL and ES.
	bool loadFromStrings(const Common::String &name, const char *vertex, const char *fragment,
	                     const char *const *attributes, int glslVersion = 0);
	bool loadFromStringsArray(const Common::String &name, int vertexCount, const char *const *vertexSources,
	                          int fragmentCount, const char *const *fragmentSources, const char *const *attributes);
	bool loadFromFiles(const char *vertex, const char *fragment, const char *const *attributes, int glslVersion = 0);

	GLuint createDirectShader(int count, const char *const *sources, GLenum shaderType, const Common::String &name);
	GLuint createCompatShader(const char *source, GLenum shaderType, const Common::String &name, int glslVersion);
	// Links; attributes is a null-terminated list and gets locations 0, 1, ...
	bool loadShader(const Common::String &name, GLuint vertexShader, GLuint fragmentShader,
	                const char *const *attributes);

	void use(bool forceReload = false);
	static void unbind();

	// A do-nothing record (and a warning) when the name is not there.
	VertexAttrib &getAttribute(const char *attrib);
	VertexAttrib &getAttributeAt(uint32 idx);
	bool addAttribute(const char *attrib);
	uint32 getNumAttributes() const { return _attributes.size(); }

	void enableVertexAttribute(const char *attrib, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
	                           const void *pointer);
	void enableVertexAttribute(const char *attrib, GLuint vbo, GLint size, GLenum type, GLboolean normalized,
	                           GLsizei stride, uint32 offset);
	void disableVertexAttribute(const char *attrib, int size, const float *data);

	GLint getUniformLocation(const char *uniform) const;
	void setUniform(const char *uniform, int value);
	void setUniform1f(const char *uniform, float value);
	void setUniform(const char *uniform, const Math::Vector2d &v);
	void setUniform(const char *uniform, const Math::Matrix4 &m);

	static GLuint createBuffer(GLenum target, GLsizeiptr size, const GLvoid *data, GLenum usage);
	static void freeBuffer(GLuint vbo);

	const Common::String &getName() const { return _name; }
	const Common::String &getError() const { return _error; }
	GLuint getProgram() const { return _shaderNo ? *_shaderNo : 0; }

private:
	Common::SharedPtr<GLuint> _shaderNo;
	Common::String _name;
	Common::Array<VertexAttrib> _attributes;
	Common::SharedPtr<Common::HashMap<Common::String, GLint>> _uniforms;
	Common::String _error;
	// Handed out for a missing attribute: writes to it change nothing.
	VertexAttrib _missing;

	static Shader *_previousShader;
	static uint32 _previousNumAttributes;
};

enum ShaderUsage {
	kDefault = 0,
	kCLUT8LookUp = 1,
	kMaxUsages = 2,
};

// The output's built-in programs, made when a context is created.
class ShaderManager : public Common::Singleton<ShaderManager> {
public:
	ShaderManager();
	~ShaderManager() override;

	void notifyCreate();
	void notifyDestroy();
	// A copy of the built-in program that the caller owns; null for kMaxUsages.
	Shader *query(ShaderUsage usage) const;

private:
	Shader *_builtIn[kMaxUsages];
};

} // namespace OpenGL

#define ShaderMan (::OpenGL::ShaderManager::instance())

#endif
