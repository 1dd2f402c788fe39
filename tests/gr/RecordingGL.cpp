// A GL for unit tests: every call through the dispatch table is written down as text instead of drawn.
#include "RecordingGL.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>

using gr::gl;

namespace grtest
{

// Shared by every RecordingGL; the constructor sets it back to 2048, so a test that changes it
// keeps the new value only until the next recorder is built.
int RecordingGL::maxTextureSize = 2048;
// glGetString hands out this string's c_str(), so the pointer it returns stays usable only until
// the string is next assigned, which the constructor does each time.
std::string RecordingGL::extensions;

namespace
{
// The lambdas put into gr::gl capture nothing, so the state they write lives at file scope; every
// RecordingGL instance reads this one log.
std::vector<std::string> g_calls;
// Only glDrawElements fills this; each draw and clear() empty it, but the constructor does not.
std::vector<uint16_t> g_lastIndices;
// Names come from one counter starting at 1 and are never reused, even after a delete:
// glGenTextures(2) then glGenBuffers(1) yields textures 1 and 2 and buffer 3.
GLuint g_nextName = 1;
// Offsets into buffer objects are small; anything above is an address in client memory.
const uintptr_t MAX_OFFSET = 0x10000;

// The format attribute lets GCC and Clang check each call's arguments against its printf format,
// which matters because every lambda below pairs %u, %d and %s by hand.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));

void record(const char* format, ...)
{
	// vsnprintf cuts anything longer than 511 characters, so a very long call is logged truncated
	// rather than overflowing.
	char text[512];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	g_calls.push_back(text);
}

// Short name used throughout the lambdas below.
std::string e(GLenum value)
{
	return RecordingGL::enumName(value);
}

// Draw modes share their values with blend factors (GL_LINES is GL_ONE), so they have their own names.
std::string mode(GLenum value)
{
	static const char* const MODES[] = {"GL_POINTS", "GL_LINES", "GL_LINE_LOOP", "GL_LINE_STRIP", "GL_TRIANGLES",
		"GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN"};
	// The draw modes are the values 0 to 6 in this order, so value 4 gives "GL_TRIANGLES";
	// anything from 7 up goes through the shared enum table instead.
	if (value < sizeof(MODES) / sizeof(MODES[0]))
		return MODES[value];
	return RecordingGL::enumName(value);
}

const char* b(GLboolean value)
{
	return value ? "GL_TRUE" : "GL_FALSE";
}

std::string p(const void* pointer)
{
	if (!pointer)
		return "null";
	// Values below MAX_OFFSET print as decimal offsets, so (const void*)12 logs "12". Every other
	// address logs as "mem", which keeps the log the same from run to run.
	const uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
	if (value < MAX_OFFSET)
		return std::to_string(value);
	return "mem";
}

std::string floats(const GLfloat* v, int n)
{
	std::string s;
	char one[32];
	// Reads exactly n values and joins them with ", " using %g, so {1, 0, 0.5, 1} becomes "1, 0,
	// 0.5, 1".
	for (int i = 0; i < n; ++i)
	{
		snprintf(one, sizeof(one), i ? ", %g" : "%g", double(v[i]));
		s += one;
	}
	return s;
}

void genNames(GLsizei n, GLuint* names)
{
	for (GLsizei i = 0; i < n; ++i)
		names[i] = g_nextName++;
}

// Only the slots assigned here are replaced; any other slot in gr::gl keeps what it held before.
void install()
{
	gl.glActiveTexture = [](GLenum t) { record("glActiveTexture(%s)", e(t).c_str()); };
	gl.glBindBuffer = [](GLenum t, GLuint n) { record("glBindBuffer(%s, %u)", e(t).c_str(), n); };
	gl.glBindFramebufferOES = [](GLenum t, GLuint n) { record("glBindFramebufferOES(%s, %u)", e(t).c_str(), n); };
	gl.glBindRenderbufferOES = [](GLenum t, GLuint n) { record("glBindRenderbufferOES(%s, %u)", e(t).c_str(), n); };
	gl.glBindTexture = [](GLenum t, GLuint n) { record("glBindTexture(%s, %u)", e(t).c_str(), n); };
	gl.glBlendFunc = [](GLenum s, GLenum d) { record("glBlendFunc(%s, %s)", e(s).c_str(), e(d).c_str()); };
	gl.glBufferData = [](GLenum t, GLsizeiptr size, const void* data, GLenum u) {
		record("glBufferData(%s, %ld, %s, %s)", e(t).c_str(), long(size), p(data).c_str(), e(u).c_str());
	};
	// Always reports a complete framebuffer, so code under test takes its success path without
	// real storage behind it.
	gl.glCheckFramebufferStatusOES = [](GLenum t) -> GLenum {
		record("glCheckFramebufferStatusOES(%s)", e(t).c_str());
		return GL_FRAMEBUFFER_COMPLETE_OES;
	};
	gl.glClear = [](GLbitfield mask) { record("glClear(0x%x)", mask); };
	gl.glClearColor = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
		record("glClearColor(%g, %g, %g, %g)", double(r), double(g), double(b), double(a));
	};
	gl.glClientActiveTexture = [](GLenum t) { record("glClientActiveTexture(%s)", e(t).c_str()); };
	gl.glColor4f = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
		record("glColor4f(%g, %g, %g, %g)", double(r), double(g), double(b), double(a));
	};
	gl.glColorPointer = [](GLint size, GLenum type, GLsizei stride, const void* ptr) {
		record("glColorPointer(%d, %s, %d, %s)", size, e(type).c_str(), stride, p(ptr).c_str());
	};
	gl.glCompressedTexImage2D = [](GLenum t, GLint level, GLenum f, GLsizei w, GLsizei h, GLint border,
									GLsizei size, const void* data) {
		record("glCompressedTexImage2D(%s, %d, %s, %d, %d, %d, %d, %s)", e(t).c_str(), level, e(f).c_str(), w, h,
			border, size, p(data).c_str());
	};
	// The delete lambdas log the count and only the first name, so a multi-name delete shows just
	// names[0].
	gl.glDeleteBuffers = [](GLsizei n, const GLuint* names) { record("glDeleteBuffers(%d, %u)", n, names[0]); };
	gl.glDeleteFramebuffersOES = [](GLsizei n, const GLuint* names) {
		record("glDeleteFramebuffersOES(%d, %u)", n, names[0]);
	};
	gl.glDeleteRenderbuffersOES = [](GLsizei n, const GLuint* names) {
		record("glDeleteRenderbuffersOES(%d, %u)", n, names[0]);
	};
	gl.glDeleteTextures = [](GLsizei n, const GLuint* names) { record("glDeleteTextures(%d, %u)", n, names[0]); };
	gl.glDepthFunc = [](GLenum f) { record("glDepthFunc(%s)", e(f).c_str()); };
	gl.glDepthMask = [](GLboolean on) { record("glDepthMask(%s)", b(on)); };
	gl.glDisable = [](GLenum c) { record("glDisable(%s)", e(c).c_str()); };
	gl.glDisableClientState = [](GLenum a) { record("glDisableClientState(%s)", e(a).c_str()); };
	gl.glDrawArrays = [](GLenum m, GLint first, GLsizei count) {
		record("glDrawArrays(%s, %d, %d)", mode(m).c_str(), first, count);
	};
	gl.glDrawElements = [](GLenum m, GLsizei count, GLenum type, const void* indices) {
		record("glDrawElements(%s, %d, %s, %s)", mode(m).c_str(), count, e(type).c_str(), p(indices).c_str());
		// Cleared before anything is copied, so a draw that reads indices from a bound buffer
		// leaves this empty instead of showing the previous draw's indices.
		g_lastIndices.clear();
		// Only 16-bit indices in client memory are copied, count values from the pointer; buffer
		// offsets and other index types are logged but not read.
		if (type == GL_UNSIGNED_SHORT && reinterpret_cast<uintptr_t>(indices) > MAX_OFFSET)
		{
			const uint16_t* read = static_cast<const uint16_t*>(indices);
			g_lastIndices.assign(read, read + count);
		}
	};
	gl.glEnable = [](GLenum c) { record("glEnable(%s)", e(c).c_str()); };
	gl.glEnableClientState = [](GLenum a) { record("glEnableClientState(%s)", e(a).c_str()); };
	gl.glFinish = []() { record("glFinish()"); };
	gl.glFramebufferRenderbufferOES = [](GLenum t, GLenum a, GLenum rt, GLuint n) {
		record("glFramebufferRenderbufferOES(%s, %s, %s, %u)", e(t).c_str(), e(a).c_str(), e(rt).c_str(), n);
	};
	gl.glFramebufferTexture2DOES = [](GLenum t, GLenum a, GLenum tt, GLuint n, GLint level) {
		record("glFramebufferTexture2DOES(%s, %s, %s, %u, %d)", e(t).c_str(), e(a).c_str(), e(tt).c_str(), n, level);
	};
	gl.glFrontFace = [](GLenum m) { record("glFrontFace(%s)", e(m).c_str()); };
	gl.glGenBuffers = [](GLsizei n, GLuint* names) {
		genNames(n, names);
		// The log shows the count and the first generated name, e.g. "glGenTextures(1) = 1" for a
		// recorder's first texture.
		record("glGenBuffers(%d) = %u", n, names[0]);
	};
	gl.glGenFramebuffersOES = [](GLsizei n, GLuint* names) {
		genNames(n, names);
		record("glGenFramebuffersOES(%d) = %u", n, names[0]);
	};
	gl.glGenRenderbuffersOES = [](GLsizei n, GLuint* names) {
		genNames(n, names);
		record("glGenRenderbuffersOES(%d) = %u", n, names[0]);
	};
	gl.glGenTextures = [](GLsizei n, GLuint* names) {
		genNames(n, names);
		record("glGenTextures(%d) = %u", n, names[0]);
	};
	// Every query other than GL_MAX_TEXTURE_SIZE answers 0.
	gl.glGetIntegerv = [](GLenum name, GLint* data) {
		record("glGetIntegerv(%s)", e(name).c_str());
		*data = name == GL_MAX_TEXTURE_SIZE ? RecordingGL::maxTextureSize : 0;
	};
	gl.glGetString = [](GLenum name) -> const GLubyte* {
		record("glGetString(%s)", e(name).c_str());
		// Any string query other than GL_EXTENSIONS answers an empty string.
		return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? RecordingGL::extensions.c_str() : "");
	};
	gl.glLightfv = [](GLenum light, GLenum name, const GLfloat* v) {
		record("glLightfv(%s, %s, %s)", e(light).c_str(), e(name).c_str(), floats(v, 4).c_str());
	};
	gl.glLineWidth = [](GLfloat w) { record("glLineWidth(%g)", double(w)); };
	gl.glLoadMatrixf = [](const GLfloat* m) { record("glLoadMatrixf(%s)", floats(m, 16).c_str()); };
	gl.glMaterialfv = [](GLenum face, GLenum name, const GLfloat* v) {
		record("glMaterialfv(%s, %s, %s)", e(face).c_str(), e(name).c_str(), floats(v, 4).c_str());
	};
	gl.glMatrixMode = [](GLenum m) { record("glMatrixMode(%s)", e(m).c_str()); };
	gl.glNormalPointer = [](GLenum type, GLsizei stride, const void* ptr) {
		record("glNormalPointer(%s, %d, %s)", e(type).c_str(), stride, p(ptr).c_str());
	};
	gl.glPixelStorei = [](GLenum name, GLint v) { record("glPixelStorei(%s, %d)", e(name).c_str(), v); };
	// The pixel buffer is never written, so a readback leaves the caller's memory exactly as it
	// was.
	gl.glReadPixels = [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void*) {
		record("glReadPixels(%d, %d, %d, %d, %s, %s)", x, y, w, h, e(f).c_str(), e(t).c_str());
	};
	gl.glRenderbufferStorageOES = [](GLenum t, GLenum f, GLsizei w, GLsizei h) {
		record("glRenderbufferStorageOES(%s, %s, %d, %d)", e(t).c_str(), e(f).c_str(), w, h);
	};
	gl.glScissor = [](GLint x, GLint y, GLsizei w, GLsizei h) { record("glScissor(%d, %d, %d, %d)", x, y, w, h); };
	gl.glTexCoordPointer = [](GLint size, GLenum type, GLsizei stride, const void* ptr) {
		record("glTexCoordPointer(%d, %s, %d, %s)", size, e(type).c_str(), stride, p(ptr).c_str());
	};
	gl.glTexEnvi = [](GLenum t, GLenum name, GLint v) {
		// The integer parameter is written as an enum name because these parameters are normally
		// enums: a value of 0 logs as "GL_ZERO", and a value the table lacks logs in hex.
		record("glTexEnvi(%s, %s, %s)", e(t).c_str(), e(name).c_str(), e(GLenum(v)).c_str());
	};
	gl.glTexImage2D = [](GLenum t, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum f,
						  GLenum type, const void* data) {
		record("glTexImage2D(%s, %d, %s, %d, %d, %d, %s, %s, %s)", e(t).c_str(), level, e(GLenum(internal)).c_str(), w,
			h, border, e(f).c_str(), e(type).c_str(), p(data).c_str());
	};
	gl.glTexParameteri = [](GLenum t, GLenum name, GLint v) {
		record("glTexParameteri(%s, %s, %s)", e(t).c_str(), e(name).c_str(), e(GLenum(v)).c_str());
	};
	gl.glTexSubImage2D = [](GLenum t, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum type,
							 const void* data) {
		record("glTexSubImage2D(%s, %d, %d, %d, %d, %d, %s, %s, %s)", e(t).c_str(), level, x, y, w, h, e(f).c_str(),
			e(type).c_str(), p(data).c_str());
	};
	gl.glVertexPointer = [](GLint size, GLenum type, GLsizei stride, const void* ptr) {
		record("glVertexPointer(%d, %s, %d, %s)", size, e(type).c_str(), stride, p(ptr).c_str());
	};
	gl.glViewport = [](GLint x, GLint y, GLsizei w, GLsizei h) { record("glViewport(%d, %d, %d, %d)", x, y, w, h); };
}

// Built once on first use. N pairs each constant with its own spelling, and if a value were listed
// twice, the map would keep the first spelling, since later duplicates are ignored on insert.
const std::map<unsigned, const char*>& names()
{
#define N(x) {x, #x}
	static const std::map<unsigned, const char*> table = {N(GL_ACTIVE_TEXTURE), N(GL_ALPHA_TEST), N(GL_AMBIENT),
		N(GL_ARRAY_BUFFER), N(GL_BLEND), N(GL_BYTE), N(GL_CCW), N(GL_CLAMP_TO_EDGE), N(GL_COLOR_ARRAY),
		N(GL_COLOR_ATTACHMENT0_OES), N(GL_COLOR_MATERIAL), N(GL_COMBINE), N(GL_COMBINE_RGB),
		N(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG), N(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG),
		N(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG), N(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG), N(GL_CULL_FACE), N(GL_CW),
		N(GL_DEPTH_ATTACHMENT_OES), N(GL_DEPTH_COMPONENT16_OES), N(GL_DEPTH_TEST), N(GL_DIFFUSE), N(GL_DITHER),
		N(GL_DST_ALPHA), N(GL_ELEMENT_ARRAY_BUFFER), N(GL_ETC1_RGB8_OES), N(GL_EXTENSIONS), N(GL_FLOAT),
		N(GL_FOG), N(GL_FRAMEBUFFER_OES), N(GL_FRONT_AND_BACK), N(GL_LESS), N(GL_LIGHT0), N(GL_LIGHTING),
		N(GL_LINEAR), N(GL_LINEAR_MIPMAP_NEAREST), N(GL_LUMINANCE),
		N(GL_LUMINANCE_ALPHA), N(GL_MAX_TEXTURE_SIZE), N(GL_MODELVIEW), N(GL_MULTISAMPLE), N(GL_NORMALIZE),
		N(GL_NORMAL_ARRAY), N(GL_ONE), N(GL_ONE_MINUS_SRC_ALPHA), N(GL_OPERAND0_RGB), N(GL_POSITION),
		N(GL_PREVIOUS), N(GL_PROJECTION), N(GL_RENDERBUFFER_OES), N(GL_REPLACE), N(GL_RGB), N(GL_RGBA),
		N(GL_SCISSOR_TEST), N(GL_SHORT), N(GL_SPECULAR), N(GL_SRC0_RGB), N(GL_SRC_ALPHA), N(GL_SRC_COLOR),
		N(GL_STATIC_DRAW), N(GL_TEXTURE), N(GL_TEXTURE0), N(GL_TEXTURE1), N(GL_TEXTURE2), N(GL_TEXTURE3),
		N(GL_TEXTURE_2D), N(GL_TEXTURE_COORD_ARRAY), N(GL_TEXTURE_ENV), N(GL_TEXTURE_ENV_MODE),
		N(GL_TEXTURE_MAG_FILTER), N(GL_TEXTURE_MIN_FILTER), N(GL_TEXTURE_WRAP_S), N(GL_TEXTURE_WRAP_T),
		N(GL_UNPACK_ALIGNMENT), N(GL_UNSIGNED_BYTE),
		N(GL_UNSIGNED_SHORT), N(GL_UNSIGNED_SHORT_4_4_4_4), N(GL_UNSIGNED_SHORT_5_5_5_1),
		N(GL_UNSIGNED_SHORT_5_6_5), N(GL_VERTEX_ARRAY), N(GL_ZERO)};
#undef N
	return table;
}
} // namespace

// Falls back to lowercase hex with a 0x prefix, so an unlisted value such as 0x1234 reads
// "0x1234".
std::string RecordingGL::enumName(unsigned value)
{
	const auto it = names().find(value);
	if (it != names().end())
		return it->second;
	char hex[16];
	snprintf(hex, sizeof(hex), "0x%x", value);
	return hex;
}

// Resets the answers, the name counter and the log before installing, so each recorder starts from
// the same responses and numbering.
RecordingGL::RecordingGL()
{
	maxTextureSize = 2048;
	extensions = "GL_OES_framebuffer_object";
	g_nextName = 1;
	g_calls.clear();
	install();
}

RecordingGL::~RecordingGL()
{
	// maxTextureSize and extensions keep their values after this; only the table and the log are
	// reset.
	gl.clear();
	g_calls.clear();
}

const std::vector<std::string>& RecordingGL::calls() const
{
	return g_calls;
}

void RecordingGL::clear()
{
	// The name counter is not reset, so names generated after a clear continue from where they
	// were.
	g_calls.clear();
	g_lastIndices.clear();
}

std::vector<std::string> RecordingGL::callsOf(const std::string& prefix) const
{
	std::vector<std::string> found;
	for (const std::string& call : g_calls)
	{
		// compare returns 0 only when the call begins with the whole prefix. "glEnable" therefore
		// also matches "glEnableClientState(...)"; pass "glEnable(" to exclude it.
		if (call.compare(0, prefix.size(), prefix) == 0)
			found.push_back(call);
	}
	return found;
}

bool RecordingGL::has(const std::string& call) const
{
	// Matches the full text exactly, arguments included, e.g. "glEnable(GL_BLEND)".
	for (const std::string& c : g_calls)
	{
		if (c == call)
			return true;
	}
	return false;
}

// Returns a reference to the shared vector, which the next glDrawElements or clear() changes.
const std::vector<uint16_t>& RecordingGL::lastIndices()
{
	return g_lastIndices;
}

std::string RecordingGL::text() const
{
	std::string all;
	for (const std::string& call : g_calls)
	{
		// The separator goes only between calls, so an empty log gives "" and one call gives its
		// text alone.
		if (!all.empty())
			all += "; ";
		all += call;
	}
	return all;
}

} // grtest
