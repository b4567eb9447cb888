// Shaders on real Mesa contexts: the built-in programs, the compatibility header's version
// rules, the bind bookkeeping and the attribute and uniform records.

#include "graphics/opengl/shader.h"

#include "gl_harness.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Counts the recorded calls with exactly this name. The list is static and shared by all
// recorders, and it holds bare function names without arguments.
int count(const std::string &call) {
	const std::vector<std::string> &c = TestGL::CallRecorder::calls();
	return std::count(c.begin(), c.end(), call);
}

// Ties the built-in programs to a scope, so that they are also released when an ASSERT leaves the
// function early. It needs a current context for its whole life.
struct Built {
	Built() { ShaderMan.notifyCreate(); }
	~Built() { ShaderMan.notifyDestroy(); }
};

// Works on whichever context the caller has entered. The programs exist only while this function
// runs, so a caller that looks at the warnings afterwards also sees those of their destruction.
void expectBuiltInsLink() {
	Built built;
	for (OpenGL::ShaderUsage u : {OpenGL::kDefault, OpenGL::kCLUT8LookUp}) {
		OpenGL::Shader *s = ShaderMan.query(u);
		ASSERT_NE(s, nullptr);
		EXPECT_NE(s->getProgram(), 0u);
		EXPECT_EQ(s->getNumAttributes(), 3u);
		// A location of -1 means that the linked program has no such uniform, and 0 is a valid
		// location.
		EXPECT_GE(s->getUniformLocation("projection"), 0);
		EXPECT_GE(s->getUniformLocation("shaderTexture"), 0);
		// query() hands over an object that the caller must delete. The lookup shader is queried
		// again below after its first object is gone, so deleting one does not use up the
		// built-in.
		delete s;
	}
	OpenGL::Shader *lookup = ShaderMan.query(OpenGL::kCLUT8LookUp);
	// Starts at a value that no sampler should hold, so a query that writes nothing fails the
	// check.
	GLint unit = -1;
	// Reads the value from the GL program itself, not from the class's records. The test sets no
	// uniform, so unit 1 for the palette must come from the creation of the built-ins.
	reinterpret_cast<PFNGLGETUNIFORMIVPROC>(SDL_GL_GetProcAddress("glGetUniformiv"))(
	    lookup->getProgram(), lookup->getUniformLocation("palette"), &unit);
	EXPECT_EQ(unit, 1);
	delete lookup;
}

TEST(GLShaderReal, BuiltInsLinkOnDesktop) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	expectBuiltInsLink();
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
}

TEST(GLShaderReal, BuiltInsLinkOnEs2) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGLES2))
		return;
	// 100 is the version the built-ins require, so a lower one would make the next call fail for a
	// reason that has nothing to do with linking.
	ASSERT_GE(OpenGLContext.glslVersion, 100);
	expectBuiltInsLink();
	EXPECT_THAT(gl.system().warnings(), IsEmpty());
	// Without a shading language the compatibility header refuses them, and that is fatal.
	OpenGLContext.glslVersion = 0;
	// The statement runs in a child process, so the fatal error does not end the test program. The
	// pattern is a regular expression, hence the escaped parentheses.
	EXPECT_DEATH(ShaderMan.notifyCreate(), "Required GLSL version 100 is not supported \\(0 maximum\\)!");
}

TEST(GLShaderReal, CompatVersionRules) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	// Set by hand, so that the outcome depends on the record and not on what Mesa offers. Against
	// 110, a demand for 120 is too high and 110 itself is accepted.
	OpenGLContext.glslVersion = 110;
	const char *vs = "void main(void) { gl_Position = vec4(0.0); }\n";
	// OUTPUT and outColor are not GLSL names; the compatibility header has to supply them, so this
	// source compiles only with the header in front.
	const char *fs = "OUTPUT\nvoid main(void) { outColor = vec4(1.0); }\n";
	const char *const attributes[] = {nullptr};
	// One object takes all the loads in turn: a failed load does not prevent a later one, and
	// getError() speaks of the latest failure.
	OpenGL::Shader s;
	EXPECT_FALSE(s.loadFromStrings("t", vs, fs, attributes, 120));
	EXPECT_EQ(s.getError(), "Required GLSL version 120 is not supported (110 maximum)");
	EXPECT_TRUE(s.loadFromStrings("t", vs, fs, attributes, 110));
	EXPECT_FALSE(s.loadFromStrings("t", vs, fs, attributes, 300));
	// 300 is also above the maximum of 110, yet the error is a different one, so an unknown
	// version is recognised before the maximum is compared.
	EXPECT_EQ(s.getError(), "Invalid GLSL version 300");
	// A source that does not compile names its stage.
	EXPECT_FALSE(s.loadFromStrings("broken", "not glsl", fs, attributes, 110));
	// What follows the prefix is the driver's own compile log, which differs between drivers.
	EXPECT_THAT(s.getError().c_str(), ::testing::StartsWith("Could not compile shader broken.vertex: "));
	EXPECT_THAT(gl.system().warnings(),
	            Contains("Shader: createCompatShader(): Required GLSL version 120 is not supported (110 maximum)"));
}

// Both attributes feed an output. A GLSL linker may drop an attribute that has no effect, and it
// would then have no location to bind.
const char *const kTwoVs = "attribute vec4 position;\nattribute vec2 texCoordIn;\nvarying vec2 t;\n"
                           "void main(void) { t = texCoordIn; gl_Position = position; }\n";
// The multiplication by texCoordIn.x has no other use than to keep that attribute active in the
// linked program.
const char *const kThreeVs = "attribute vec4 position;\nattribute vec2 texCoordIn;\nattribute vec4 blendColorIn;\n"
                             "varying vec4 c;\nvoid main(void) { c = blendColorIn * texCoordIn.x; gl_Position = "
                             "position; }\n";
const char *const kFs = "varying vec2 t;\nvoid main(void) { gl_FragColor = vec4(t, 0.0, 1.0); }\n";
const char *const kThreeFs = "varying vec4 c;\nvoid main(void) { gl_FragColor = c; }\n";

TEST(GLShaderReal, UseBindsOnceAndDisablesArraysItNoLongerUses) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	const char *const three[] = {"position", "texCoordIn", "blendColorIn", nullptr};
	const char *const two[] = {"position", "texCoordIn", nullptr};
	OpenGL::Shader a, b;
	ASSERT_TRUE(a.loadFromStrings("three", kThreeVs, kThreeFs, three));
	ASSERT_TRUE(b.loadFromStrings("two", kTwoVs, kFs, two));
	// Recording starts after both programs are built, so only the calls made by use() are counted.
	TestGL::CallRecorder rec;
	rec.start();
	// The first use() binds, the second finds the shader already bound, and use(true) binds
	// regardless: one glUseProgram and then two.
	a.use();
	a.use();
	EXPECT_EQ(count("glUseProgram"), 1);
	a.use(true);
	EXPECT_EQ(count("glUseProgram"), 2);
	// Empties the shared list, so that its first entry is the first call made by the change of
	// shader.
	TestGL::CallRecorder::calls().clear();
	b.use();
	rec.stop();
	std::vector<std::string> calls = TestGL::CallRecorder::calls();
	// Drops the error checks between the calls, leaving only those that change state.
	calls.erase(std::remove(calls.begin(), calls.end(), "glGetError"), calls.end());
	ASSERT_FALSE(calls.empty());
	// The surplus array is switched off before anything else is done for the new shader.
	EXPECT_EQ(calls.front(), "glDisableVertexAttribArray");
	GLint enabled = 1;
	// Asks GL itself about array 2, which belongs to blendColorIn, the third attribute of the
	// first shader and one the second does not have.
	reinterpret_cast<PFNGLGETVERTEXATTRIBIVPROC>(SDL_GL_GetProcAddress("glGetVertexAttribiv"))(
	    2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
	EXPECT_EQ(enabled, 0);
	// Done while the context is still current and before the two local shaders are destroyed, so
	// that neither is bound when it goes.
	OpenGL::Shader::unbind();
}

TEST(GLShaderReal, AttributesAndUniforms) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	// The shader fixes "extra" at location 3, and the list passed to the load leaves it out, so
	// addAttribute() has to find it in the linked program.
	const char *vs = "#version 330\nlayout(location = 3) in vec4 extra;\nin vec4 position;\n"
	                 "void main(void) { gl_Position = position + extra; }\n";
	const char *fs = "#version 330\nout vec4 c;\nvoid main(void) { c = vec4(1.0); }\n";
	const char *const attributes[] = {"position", nullptr};
	OpenGL::Shader s;
	ASSERT_TRUE(s.loadFromStrings("layout", vs, fs, attributes));
	EXPECT_TRUE(s.addAttribute("extra"));
	// A record's index is its GL location. Adding one at location 3 therefore extends the list to
	// four, and places 1 and 2 are filled with nameless records.
	ASSERT_EQ(s.getNumAttributes(), 4u);
	EXPECT_EQ(s.getAttributeAt(1)._name, "");
	EXPECT_EQ(s.getAttributeAt(2)._name, "");
	EXPECT_EQ(s.getAttributeAt(3)._name, "extra");
	EXPECT_EQ(s.getAttributeAt(3)._idx, 3u);
	EXPECT_FALSE(s.addAttribute("absent"));

	// A missing attribute gives a record that reaches no program.
	s.enableVertexAttribute("nothere", 2, GL_FLOAT, GL_FALSE, 0, nullptr);
	// Record 0 belongs to "position". It would be enabled here if an unknown name fell back to the
	// first record.
	EXPECT_FALSE(s.getAttributeAt(0)._enabled);
	EXPECT_THAT(gl.system().warnings(),
	            ElementsAre("Shader: getAttribute(): Could not find attribute nothere in shader layout"));

	// A missing uniform is looked up once, cached as -1, and its setters do nothing.
	TestGL::CallRecorder rec;
	rec.start();
	EXPECT_EQ(s.getUniformLocation("nothere"), -1);
	EXPECT_EQ(s.getUniformLocation("nothere"), -1);
	s.setUniform("nothere", 3);
	s.setUniform("nothere", Math::Matrix4());
	rec.stop();
	// The three calls belong to the first lookup, one query between two error checks. The second
	// lookup and both setters add none, because they find the cached -1.
	EXPECT_THAT(TestGL::CallRecorder::calls(), ElementsAre("glGetError", "glGetUniformLocation", "glGetError"));
}

// A separator in the name is enough for a refusal, even without "..". The message joins the two
// names with a slash, and the caller gets a null pointer.
TEST(GLShaderReal, FileNamesAreNamesNotPaths) {
	TestGL::RealContext gl;
	if (!gl.enter(OpenGL::kContextGL))
		return;
	const char *const attributes[] = {nullptr};
	EXPECT_EQ(OpenGL::Shader::fromFiles("../secret", "x", attributes), nullptr);
	EXPECT_EQ(OpenGL::Shader::fromFiles("a/b", "x", attributes), nullptr);
	EXPECT_THAT(gl.system().warnings(), ElementsAre("Shader: loadFromFiles(): Refused shader name '../secret/x'",
	                                                "Shader: loadFromFiles(): Refused shader name 'a/b/x'"));
}

// kMaxUsages is the number of usages and so lies one past the last valid one. It is refused before
// any GL call is needed, so a system scope without a context will do.
TEST(GLShaderManager, QueryOfTheCountIsRefused) {
	TestGL::SystemScope scope;
	EXPECT_EQ(ShaderMan.query(OpenGL::kMaxUsages), nullptr);
	EXPECT_THAT(scope.system().warnings(), ElementsAre("OpenGL: ShaderManager::query used with kMaxUsages"));
}

} // namespace
