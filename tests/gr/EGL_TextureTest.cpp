// OpenGL ES textures: creation, filters and level storage, uploads, render targets, kept copies.
#include "RecordingContext.h"

#include "gr/EGL_Shader_Default.h"
#include "gr/EGL_StateCache.h"
#include "gr/EGL_Texture.h"
#include "gr/GraphicsException.h"

#include "gtest/gtest.h"

#include <vector>

using namespace gr;
using grtest::RecordingContext;
using grtest::RecordingGL;

namespace
{

class EGL_TextureTest : public RecordingContext
{
protected:
	lang::Ptr<Texture> create(int width, int height, int mipLevels, SurfaceFormat format = SurfaceFormat::A8B8G8R8,
		int usage = 0)
	{
		// Every texture is made through the fixture's context with 0 as the fifth argument, so
		// tests differ only in size, levels, format and usage.
		return m_context->createTexture(width, height, mipLevels, format, 0, usage);
	}
};

// A context that keeps a copy of every uploaded level, so its textures survive a lost GL context.
class ShadowingContext : public EGL_Context
{
public:
	// The size is 480x320 and orientation 0, with no present callback; setting the flag here makes
	// every upload keep a copy of its data.
	ShadowingContext() : EGL_Context(480, 320, 0, nullptr) { m_keepShadowCopies = true; }
};

TEST_F(EGL_TextureTest, MinificationUsesMipmapsOnlyWhenEveryLevelIsThere)
{
	struct Case
	{
		int width, height, mipLevels;
		const char* minFilter;
	};
	// The mipmap filter is used only when mipLevels equals the full count: 256x64 needs 8 levels
	// (256 halves 8 times to 1), 3x5 needs 2 (5, 2, 1), and 1x1 needs 0, so 0 levels counts as
	// full there.
	const Case cases[] = {
		{1, 1, 0, "GL_LINEAR_MIPMAP_NEAREST"},
		{256, 64, 8, "GL_LINEAR_MIPMAP_NEAREST"},
		{256, 64, 0, "GL_LINEAR"},
		{256, 64, 5, "GL_LINEAR"},
		{3, 5, 2, "GL_LINEAR_MIPMAP_NEAREST"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.mipLevels);
		m_gl.clear();
		lang::Ptr<Texture> t = create(c.width, c.height, c.mipLevels);
		EXPECT_TRUE(m_gl.has(std::string("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, ") + c.minFilter + ")"));
		EXPECT_TRUE(m_gl.has("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)"));
		// Level 0 is allocated as well as each mip level, hence mipLevels + 1 glTexImage2D calls.
		EXPECT_EQ(m_gl.count("glTexImage2D"), c.mipLevels + 1);
	}
	EXPECT_EQ(EGL_Texture::getFullMipCount(3, 5), 2);
	EXPECT_EQ(EGL_Texture::getFullMipCount(256, 64), 8);
}

TEST_F(EGL_TextureTest, CreationBindsOnUnitZeroAllocatesEveryLevelAndUnbinds)
{
	lang::Ptr<Texture> t = create(16, 2, 4, SurfaceFormat::R5G6B5);
	const GLuint name = static_cast<EGL_Texture*>(t.ptr())->getGLTexture();
	const std::string n = std::to_string(name);
	// Each level halves both sides but never goes below 1: 16x2, 8x1, 4x1, 2x1, 1x1. The data is
	// null, so storage is only reserved, and R5G6B5 maps to GL_RGB with GL_UNSIGNED_SHORT_5_6_5.
	EXPECT_EQ(m_gl.text(),
		"glFinish(); glGetIntegerv(GL_MAX_TEXTURE_SIZE); glGenTextures(1) = " + n + "; glBindTexture(GL_TEXTURE_2D, " + n +
			"); glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST); "
			"glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR); "
			"glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 2, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, null); "
			"glTexImage2D(GL_TEXTURE_2D, 1, GL_RGB, 8, 1, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, null); "
			"glTexImage2D(GL_TEXTURE_2D, 2, GL_RGB, 4, 1, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, null); "
			"glTexImage2D(GL_TEXTURE_2D, 3, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, null); "
			"glTexImage2D(GL_TEXTURE_2D, 4, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, null); "
			"glBindTexture(GL_TEXTURE_2D, 0)");
	EXPECT_EQ(t->getWidth(), 16);
	EXPECT_TRUE(t->getRect() == Rect(0, 0, 16, 2));
}

TEST_F(EGL_TextureTest, SidesUpToTheGLLimitAreAccepted)
{
	// The recorder reports 64 as GL_MAX_TEXTURE_SIZE, so a 64x64 texture is the largest one that
	// passes.
	RecordingGL::maxTextureSize = 64;
	lang::Ptr<Texture> t = create(64, 64, 0);
	EXPECT_EQ(m_context->getTextures().size(), 1);
	m_gl.clear();
	try
	{
		// A side over the limit throws before any glGenTextures, and the context's texture list
		// does not grow.
		create(65, 4, 0);
		FAIL() << "no exception";
	}
	catch (const GraphicsException& e)
	{
		EXPECT_EQ(messageOf(e), "Texture is too large: 65x4, maximum supported size: 64x64");
	}
	EXPECT_EQ(m_gl.count("glGenTextures"), 0);
	EXPECT_EQ(m_context->getTextures().size(), 1);
	// The height is checked as well as the width.
	EXPECT_THROW(create(4, 65, 0), GraphicsException);
}

TEST_F(EGL_TextureTest, FormatsGLHasNoEquivalentOfGoOnWithFormatZero)
{
	struct Case
	{
		SurfaceFormat::SurfaceFormatType format;
		GLenum glFormat, glType;
	};
	const Case cases[] = {
		{SurfaceFormat::R8G8B8, GL_RGB, GL_UNSIGNED_BYTE},
		{SurfaceFormat::B8G8R8, GL_RGB, GL_UNSIGNED_BYTE},
		{SurfaceFormat::A8R8G8B8, GL_RGBA, GL_UNSIGNED_BYTE},
		{SurfaceFormat::A8B8G8R8, GL_RGBA, GL_UNSIGNED_BYTE},
		{SurfaceFormat::R5G6B5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
		{SurfaceFormat::P8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
		{SurfaceFormat::L8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
		{SurfaceFormat::A8L8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
		{SurfaceFormat::R4G4B4A4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
		{SurfaceFormat::R5G5B5A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
		{SurfaceFormat::RGB_PVRTC_GL_2BPP, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0},
		{SurfaceFormat::RGBA_PVRTC_GL_4BPP, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0},
		{SurfaceFormat::ETC1_RGB_4BPP, GL_ETC1_RGB8_OES, 0},
		{SurfaceFormat::DXT1, 0, 0},
		{SurfaceFormat::X8R8G8B8, 0, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(SurfaceFormat(c.format).toString());
		// Both outputs start at 1, so the test can see that toGLFormat writes them even when it
		// returns false.
		GLenum f = 1, t = 1;
		// The return value is true exactly when a GL format exists; compressed formats give type
		// 0, and formats without an equivalent give 0 for both.
		EXPECT_EQ(EGL_Texture::toGLFormat(c.format, f, t), c.glFormat != 0);
		EXPECT_EQ(f, c.glFormat);
		EXPECT_EQ(t, c.glType);
	}
	lang::Ptr<Texture> t = create(4, 4, 0, SurfaceFormat::X8R8G8B8);
	// Creation still goes ahead with the zero enums, which are printed as GL_ZERO.
	EXPECT_TRUE(m_gl.has("glTexImage2D(GL_TEXTURE_2D, 0, GL_ZERO, 4, 4, 0, GL_ZERO, GL_ZERO, null)")) << m_gl.text();
}

TEST_F(EGL_TextureTest, UploadUsesTheDataFormatAndTightRows)
{
	lang::Ptr<Texture> t = create(8, 8, 0);
	const std::vector<uint8_t> pixels(64 * 2);
	m_gl.clear();
	// The GL format comes from the data's R5G6B5, not from the texture's A8B8G8R8. The fourth
	// argument, 99, shows up in no GL call, and an unpack alignment of 1 makes GL read the rows
	// with no padding.
	t->upload(2, 3, pixels.data(), 99, 0, 4, 4, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat());
	const std::string n = std::to_string(static_cast<EGL_Texture*>(t.ptr())->getGLTexture());
	EXPECT_EQ(m_gl.text(), "glBindTexture(GL_TEXTURE_2D, " + n +
							   "); glPixelStorei(GL_UNPACK_ALIGNMENT, 1); "
							   "glTexSubImage2D(GL_TEXTURE_2D, 0, 2, 3, 4, 4, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, mem); "
							   "glBindTexture(GL_TEXTURE_2D, 0)");
}

TEST_F(EGL_TextureTest, CompressedUploadReplacesTheWholeLevelWithItsBlockSize)
{
	// Both compressed extensions are advertised, so the ETC1 and PVRTC uploads are allowed.
	RecordingGL::extensions = "GL_OES_compressed_ETC1_RGB8_texture GL_IMG_texture_compression_pvrtc";
	const std::vector<uint8_t> data(64);
	lang::Ptr<Texture> etc = create(2, 2, 0, SurfaceFormat::ETC1_RGB_4BPP);
	lang::Ptr<Texture> pvr = create(4, 4, 0, SurfaceFormat::RGBA_PVRTC_GL_2BPP);
	// Compressed textures reserve no storage at creation; their storage comes from the upload.
	EXPECT_EQ(m_gl.count("glTexImage2D"), 0);
	m_gl.clear();
	// A compressed upload replaces the whole level 0 at its full size, so the offset of 16 does
	// not appear. Sizes count whole blocks: 8 bytes for 2x2 ETC1 and 32 for 4x4 PVRTC 2bpp, not 2
	// and 4 from pixels times bits.
	etc->upload(16, 0, data.data(), 0, 0, 2, 2, SurfaceFormat::ETC1_RGB_4BPP, nullptr, SurfaceFormat());
	pvr->upload(0, 0, data.data(), 0, 0, 4, 4, SurfaceFormat::RGBA_PVRTC_GL_2BPP, nullptr, SurfaceFormat());
	EXPECT_EQ(m_gl.callsOf("glCompressedTexImage2D"),
		(std::vector<std::string>{"glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 2, 2, 0, 8, mem)",
			"glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 4, 4, 0, 32, mem)"}));
	// Compressed data has its own byte size, so no unpack alignment is set.
	EXPECT_EQ(m_gl.count("glPixelStorei"), 0);
}

TEST_F(EGL_TextureTest, PVRTCDataOnAGLWithoutItFailsNamingTheTexture)
{
	const std::vector<uint8_t> data(32);
	lang::Ptr<Texture> t = create(8, 8, 0, SurfaceFormat::RGB_PVRTC_GL_4BPP);
	t->setName("pictures/sky.pvr");
	m_gl.clear();
	try
	{
		// Creating the texture succeeds; the upload fails, naming both the texture and the data
		// format, before any compressed call is made.
		t->upload(0, 0, data.data(), 0, 0, 8, 8, SurfaceFormat::RGB_PVRTC_GL_4BPP, nullptr, SurfaceFormat());
		FAIL() << "no exception";
	}
	catch (const GraphicsException& e)
	{
		EXPECT_EQ(messageOf(e), "Texture pictures/sky.pvr holds RGB_PVRTC_GL_4BPP data, which this GL cannot draw");
	}
	EXPECT_EQ(m_gl.count("glCompressedTexImage2D"), 0);
}

TEST_F(EGL_TextureTest, RenderTargetIsClearedMagentaAndLeavesNothingBound)
{
	// A render-target texture also gets a framebuffer and a 16-bit depth renderbuffer of the same
	// size, checked for completeness, clamped at its edges and cleared magenta.
	lang::Ptr<Texture> t = create(32, 16, 0, SurfaceFormat::A8B8G8R8, EGL_Texture::USAGE_RENDER_TARGET);
	EGL_Texture* target = static_cast<EGL_Texture*>(t.ptr());
	const std::string fb = std::to_string(target->getFramebuffer());
	const std::string rb = std::to_string(target->getDepthRenderbuffer());
	const std::string tex = std::to_string(target->getGLTexture());
	const std::vector<std::string>& calls = m_gl.calls();
	// Only the last 16 calls are compared, which skips the ordinary creation steps already checked
	// above.
	const std::vector<std::string> tail(calls.end() - 16, calls.end());
	EXPECT_EQ(tail, (std::vector<std::string>{"glGenFramebuffersOES(1) = " + fb,
						"glBindFramebufferOES(GL_FRAMEBUFFER_OES, " + fb + ")",
						"glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, " +
							tex + ", 0)",
						"glGenRenderbuffersOES(1) = " + rb, "glBindRenderbufferOES(GL_RENDERBUFFER_OES, " + rb + ")",
						"glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 32, 16)",
						"glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, "
						"GL_RENDERBUFFER_OES, " +
							rb + ")",
						"glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES)",
						"glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)",
						"glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)",
						"glClearColor(1, 0, 1, 1)", "glClear(0x4100)", "glDepthMask(GL_FALSE)",
						"glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0)", "glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0)",
						"glBindTexture(GL_TEXTURE_2D, 0)"}))
		<< m_gl.text();
	// The clear color and depth mask went through the state cache, so later setters compare
	// against magenta and a false depth mask.
	EXPECT_FALSE(glStateCache.m_depthMask);
	EXPECT_EQ(glStateCache.m_clearColor[0], 1.f);
	EXPECT_EQ(glStateCache.m_clearColor[2], 1.f);
}

TEST_F(EGL_TextureTest, DestroyingDeletesTheGLObjectsAndLeavesTheList)
{
	lang::Ptr<Texture> t = create(8, 8, 0, SurfaceFormat::A8B8G8R8, EGL_Texture::USAGE_RENDER_TARGET);
	EGL_Texture* target = static_cast<EGL_Texture*>(t.ptr());
	const std::string fb = std::to_string(target->getFramebuffer());
	const std::string rb = std::to_string(target->getDepthRenderbuffer());
	const std::string tex = std::to_string(target->getGLTexture());
	m_gl.clear();
	// Dropping the last reference destroys the texture. It deletes the texture, then the
	// renderbuffer, then the framebuffer, finishes GL and leaves the context's list.
	t = nullptr;
	EXPECT_EQ(m_gl.text(), "glDeleteTextures(1, " + tex + "); glDeleteRenderbuffersOES(1, " + rb +
							   "); glDeleteFramebuffersOES(1, " + fb + "); glFinish()");
	EXPECT_EQ(m_context->getTextures().size(), 0);
}

TEST_F(EGL_TextureTest, LockingATextureChangesNothing)
{
	lang::Ptr<Texture> t = create(8, 8, 0);
	m_gl.clear();
	t->lock(3);
	t->unlock();
	// Locking makes no GL call and keeps no copy; the test expects reserved4 to report the lock
	// argument, 3.
	EXPECT_EQ(t->reserved4(), 3);
	EXPECT_EQ(m_gl.text(), "");
	EXPECT_EQ(static_cast<EGL_Texture*>(t.ptr())->getShadowCopies().size(), 0);
}

TEST_F(EGL_TextureTest, KeptCopiesRebuildTheTextureForANewGLContext)
{
	// The fixture's context is dropped first, so the shadowing context is the only one alive
	// during this test.
	m_context = nullptr;
	lang::Ptr<EGL_Context> context = new ShadowingContext;
	EGL_Shader_Default::registerBuiltinShaders(context);
	lang::Ptr<Texture> t = context->createTexture(4, 4, 0, SurfaceFormat::A8B8G8R8, 0, 0);
	EGL_Texture* texture = static_cast<EGL_Texture*>(t.ptr());
	std::vector<uint8_t> pixels(64);
	for (int i = 0; i < 3; ++i)
	{
		pixels[0] = uint8_t(i + 1);
		// Each upload writes one 2x2 block at x = i and sets the first byte to i + 1, so copy 2
		// starts with 3.
		t->upload(i, 0, pixels.data(), 16, 0, 2, 2, SurfaceFormat::A8B8G8R8, nullptr, SurfaceFormat());
	}
	ASSERT_EQ(texture->getShadowCopies().size(), 3);
	EXPECT_EQ(texture->getShadowCopies()[2]->m_data[0], 3);
	// A copy holds only the uploaded region, 2 by 2 pixels at 4 bytes each, which is 16 bytes
	// rather than the 64-byte buffer.
	EXPECT_EQ(texture->getShadowCopies()[1]->m_data.size(), 16);

	m_gl.clear();
	// Releasing the context deletes the GL texture and clears its name, but the copies remain.
	context->releaseContext();
	EXPECT_EQ(texture->getGLTexture(), 0u);
	EXPECT_EQ(m_gl.count("glDeleteTextures"), 1);

	m_gl.clear();
	// Resuming creates a new GL texture and replays the copies in upload order at x 0, 1 and 2,
	// keeping all three copies.
	context->resumeContext();
	EXPECT_NE(texture->getGLTexture(), 0u);
	EXPECT_EQ(m_gl.callsOf("glTexSubImage2D"),
		(std::vector<std::string>{"glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, mem)",
			"glTexSubImage2D(GL_TEXTURE_2D, 0, 1, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, mem)",
			"glTexSubImage2D(GL_TEXTURE_2D, 0, 2, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, mem)"}));
	EXPECT_EQ(texture->getShadowCopies().size(), 3);
	// The texture is released before its context.
	t = nullptr;
	context = nullptr;
}

} // namespace
