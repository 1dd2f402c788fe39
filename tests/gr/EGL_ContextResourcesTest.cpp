// The context as factory: storage formats, shaders by name, the dynamic primitive pool, loading image files.
#include "ImageFiles.h"
#include "RecordingContext.h"

#include "gr/EGL_Texture.h"
#include "gr/GraphicsException.h"
#include "gr/Image.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "io/IOException.h"

#include "gtest/gtest.h"

using namespace gr;
using grtest::RecordingContext;
using grtest::RecordingGL;

namespace
{

// Pixel type codes handed to makePVR as its pixelType argument, one for each kind of PVR file the
// tests write; they are passed as given.
const int PVR_RGBA_8888 = 0x12;
const int PVR_PVRTC_4BPP = 0x19;
const int PVR_ETC1 = 0x36;

// Each test gets a context from RecordingContext, whose GL calls are recorded in m_gl, plus a
// scratch directory that the png and pvr helpers write their input files into.
class EGL_ContextResourcesTest : public RecordingContext
{
protected:
	grtest::ScratchDir m_files;

	// A PNG of the given size, every pixel (r, g, b, a).
	std::string png(const std::string& name, int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
	{
		grtest::Pixels pixels;
		for (int i = 0; i < width * height; ++i)
			pixels.insert(pixels.end(), {r, g, b, a});
		const std::string path = m_files.file(name);
		// EXPECT rather than ASSERT, because a gtest ASSERT can only stand in a function returning
		// void; a failed write is reported and the path is still returned, so the load that
		// follows fails as well.
		EXPECT_TRUE(grtest::writePNG(path, width, height, pixels));
		return path;
	}

	// Writes a PVR file of the given size and number of mip levels, where format is the
	// SurfaceFormat the file names and pixelType one of the PVR_ codes above, and returns its
	// path.
	std::string pvr(const std::string& name, int width, int height, int levels, int pixelType, int format)
	{
		const std::string path = m_files.file(name);
		EXPECT_TRUE(grtest::writeFile(path, grtest::makePVR(width, height, levels, pixelType, 0, format, 0x5A)));
		return path;
	}
};

TEST_F(EGL_ContextResourcesTest, StorageFormatIsOneGLTakes)
{
	struct Case
	{
		SurfaceFormat::SurfaceFormatType requested, chosen;
	};
	// Formats GL can take are kept; R8G8B8 and A8R8G8B8 come back in their B-first orders, and
	// both palettized formats are expanded to A8B8G8R8.
	const Case cases[] = {
		{SurfaceFormat::R8G8B8, SurfaceFormat::B8G8R8},
		{SurfaceFormat::A8R8G8B8, SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::P4, SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::P8, SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::R5G6B5, SurfaceFormat::R5G6B5},
		{SurfaceFormat::RGBA_PVRTC_GL_4BPP, SurfaceFormat::RGBA_PVRTC_GL_4BPP},
		{SurfaceFormat::L8, SurfaceFormat::L8},
	};
	for (const Case& c : cases)
	{
		// Names the requested format in failure output, so a wrong case can be told apart from the
		// others in the loop.
		SCOPED_TRACE(SurfaceFormat(c.requested).toString());
		EXPECT_TRUE(m_context->chooseTextureFormat(c.requested) == c.chosen);
	}
}

TEST_F(EGL_ContextResourcesTest, ETC1IsKeptOnlyWhenTheExtensionIsAWholeWord)
{
	struct Case
	{
		const char* extensions;
		bool etc1;
	};
	// The extension must match a whole space-separated word: a longer name that starts or ends
	// with it does not count, an exact copy elsewhere in the list does, and an empty list gives
	// none.
	const Case cases[] = {
		{"GL_OES_compressed_ETC1_RGB8_textureX GL_OES_foo", false},
		{"GL_OES_foo GL_OES_compressed_ETC1_RGB8_texture", true},
		{"GL_OES_compressed_ETC1_RGB8_texture GL_OES_foo", true},
		{"XGL_OES_compressed_ETC1_RGB8_texture GL_OES_compressed_ETC1_RGB8_texture", true}, // the second counts
		{"", false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.extensions);
		RecordingGL::extensions = c.extensions;
		// Without the extension, ETC1 falls back to R5G6B5.
		EXPECT_TRUE(m_context->chooseTextureFormat(SurfaceFormat::ETC1_RGB_4BPP) ==
			(c.etc1 ? SurfaceFormat::ETC1_RGB_4BPP : SurfaceFormat::R5G6B5));
	}
}

TEST_F(EGL_ContextResourcesTest, ShaderIsFoundByTheBaseNameOfItsPath)
{
	// The name is the path without its directories and its .fx ending, so a full path and the bare
	// name reach the same template.
	lang::Ptr<Shader> a = m_context->createShader("data/shaders/sprite-alpha.fx");
	EXPECT_EQ(a->getName(), lang::String("sprite-alpha"));
	lang::Ptr<Shader> b = m_context->createShader("sprite-alpha");
	EXPECT_NE(a.ptr(), b.ptr()); // each call gives a fresh copy
	// The game host's form with a second argument, through the base interface and the context itself.
	Context& base = *m_context;
	lang::Ptr<Shader> c = base.createShader("data/shaders/sprite-alpha.fx", 3);
	EXPECT_EQ(c->getName(), lang::String("sprite-alpha"));
	// The second argument does not change the name: 0 here and 3 above both give the base name.
	lang::Ptr<Shader> d = m_context->createShader("sprite", 0);
	EXPECT_EQ(d->getName(), lang::String("sprite"));
	try
	{
		// A path whose base name matches no template throws, and the message repeats the path as
		// it was passed.
		m_context->createShader("data/shaders/glow");
		FAIL() << "no exception";
	}
	catch (const GraphicsException& e)
	{
		EXPECT_EQ(messageOf(e), "Shader template data/shaders/glow not found");
	}
}

TEST_F(EGL_ContextResourcesTest, TwoDShadersAreFoundUnderTheShaderPath)
{
	// Only the directory differs from the default; the 2D shader is still found by its base name,
	// and fillRect queues a quad drawn with sprite-plain.
	m_context->setShaderPath("anything/shaders");
	m_context->fillRect(0xFFFFFFFF, 0, 0, 10, 10);
	EXPECT_EQ(m_context->getSpriteBatch()->getShader()->getName(), lang::String("sprite-plain"));
}

TEST_F(EGL_ContextResourcesTest, DynamicPrimitivesArePooledInStepsOf32)
{
	VertexFormat f;
	f.setPosition(VertexFormat::DF_V3_32);
	// Sizes are rounded up to a multiple of 32. So 10 gives 32, and 30 still fits that primitive
	// and gets it again, while 33 needs 64 and so gets a separate one.
	Primitive* first = m_context->getDynamicPrimitive(3, f, 10, 0);
	EXPECT_EQ(first->getVertexCount(), 32);
	EXPECT_EQ(first->getIndexCount(), 0);
	EXPECT_EQ(m_context->getDynamicPrimitive(3, f, 30, 0), first);
	Primitive* second = m_context->getDynamicPrimitive(3, f, 33, 0);
	EXPECT_NE(second, first);
	EXPECT_EQ(second->getVertexCount(), 64);
	// The pool is keyed by primitive type and vertex format as well as size, so changing either
	// gives a different primitive.
	EXPECT_NE(m_context->getDynamicPrimitive(1, f, 10, 0), first); // another type
	VertexFormat g = f;
	g.setDiffuse(VertexFormat::DF_V4_8);
	EXPECT_NE(m_context->getDynamicPrimitive(3, g, 10, 0), first); // another format
	// A nonzero index request is rounded the same way, 1 up to 32.
	EXPECT_EQ(m_context->getDynamicPrimitive(3, f, 10, 1)->getIndexCount(), 32);
	// Pooled primitives create no GL buffer objects.
	EXPECT_EQ(m_gl.count("glGenBuffers"), 0);
}

TEST_F(EGL_ContextResourcesTest, CreatedTexturesAndImagesAreCounted)
{
	// Cleared first so the counts cover only the two allocations below.
	m_context->m_statistics.clear();
	lang::Ptr<Texture> t = m_context->createTexture(8, 4, 0, SurfaceFormat::R8G8B8, 0, 0);
	EXPECT_TRUE(t->getFormat() == SurfaceFormat::B8G8R8);
	lang::Ptr<Image> i = m_context->createImage(10, 10, 0, SurfaceFormat::R5G6B5, 0);
	const Context::Statistics& s = m_context->m_statistics;
	EXPECT_EQ(s.allocatedTextures, 2); // the image's texture counts too
	// 8 x 4 at 3 bytes per pixel in B8G8R8 is 96, and the 10 x 10 image sits in a 16 x 16 R5G6B5
	// texture at 2 bytes, 512, for 608 in all.
	EXPECT_EQ(s.allocatedTextureMemory, 8 * 4 * 3 + 16 * 16 * 2);
	EXPECT_EQ(s.allocatedImages, 1);
	// Image memory counts the picture's own 10 x 10 pixels, 200 bytes, not the power-of-two
	// texture under it.
	EXPECT_EQ(s.allocatedImageMemory, 10 * 10 * 2);
}

TEST_F(EGL_ContextResourcesTest, LoadedPNGTextureHasOneLevelNamedAfterItsFile)
{
	const std::string path = png("red.png", 4, 2, 255, 0, 0, 255);
	// Both are cleared after the PNG is written so that only what loadTexture does is counted.
	m_context->m_statistics.clear();
	m_gl.clear();
	lang::Ptr<Texture> t = m_context->loadTexture(path.c_str());
	// The texture keeps the path exactly as passed, directories included.
	EXPECT_EQ(t->getName(), lang::String(path.c_str()));
	EXPECT_EQ(t->getWidth(), 4);
	EXPECT_EQ(t->getHeight(), 2);
	EXPECT_EQ(m_context->m_statistics.allocatedTextures, 1);
	EXPECT_EQ(m_context->m_statistics.allocatedTextureMemory, t->getFormat().getByteSize(4, 2));
	EXPECT_EQ(m_gl.count("glTexSubImage2D"), 1);
	EXPECT_EQ(m_context->getTextures().size(), 1);
}

TEST_F(EGL_ContextResourcesTest, LoadedMipChainCountsEveryLevel)
{
	// 9 levels take a 256 x 256 chain down to 1 x 1, since 256 >> 8 is 1.
	const std::string path = pvr("chain.pvr", 256, 256, 9, PVR_RGBA_8888, SurfaceFormat::A8B8G8R8);
	m_context->m_statistics.clear();
	m_gl.clear();
	lang::Ptr<Texture> t = m_context->loadTexture(path.c_str());
	int bytes = 0;
	for (int level = 0; level < 9; ++level)
		bytes += SurfaceFormat(SurfaceFormat::A8B8G8R8).getByteSize(256 >> level, 256 >> level);
	EXPECT_EQ(m_context->m_statistics.allocatedTextureMemory, bytes);
	EXPECT_EQ(m_gl.count("glTexSubImage2D"), 9);
	// A texture with more than one level gets a mipmapping minification filter.
	EXPECT_TRUE(m_gl.has("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST)"));
	// The last level, 8, is uploaded as 1 x 1.
	EXPECT_TRUE(m_gl.has("glTexSubImage2D(GL_TEXTURE_2D, 8, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, mem)"));
}

TEST_F(EGL_ContextResourcesTest, LoadedImageNamesItsTexture)
{
	const std::string path = png("sheet.png", 5, 3, 0, 0, 255, 128);
	m_context->m_statistics.clear();
	lang::Ptr<Image> i = m_context->loadImage(path.c_str());
	EXPECT_EQ(i->getWidth(), 5);
	// The 5 pixel width is stored in a texture rounded up to 8, while the image still reports 5.
	EXPECT_EQ(i->getTexture()->getWidth(), 8);
	EXPECT_EQ(i->getTexture()->getName(), lang::String(path.c_str()));
	EXPECT_EQ(m_context->m_statistics.allocatedImages, 1);
	EXPECT_EQ(m_context->m_statistics.allocatedImageMemory, i->getFormat().getByteSize(5, 3));
	// Only the 5 x 3 picture is uploaded, at the texture's corner.
	EXPECT_TRUE(m_gl.has("glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 5, 3, GL_RGBA, GL_UNSIGNED_BYTE, mem)"));
}

TEST_F(EGL_ContextResourcesTest, ETC1DataIsDecodedWhereTheGLCannotTakeIt)
{
	const std::string path = pvr("stone.pvr", 8, 8, 1, PVR_ETC1, SurfaceFormat::ETC1_RGB_4BPP);
	// With a list lacking the ETC1 extension, the loader decodes the data itself into R5G6B5 and
	// uploads it uncompressed.
	RecordingGL::extensions = "GL_OES_framebuffer_object";
	lang::Ptr<Texture> decoded = m_context->loadTexture(path.c_str());
	EXPECT_TRUE(decoded->getFormat() == SurfaceFormat::R5G6B5);
	EXPECT_EQ(m_gl.count("glCompressedTexImage2D"), 0);

	RecordingGL::extensions = "GL_OES_compressed_ETC1_RGB8_texture";
	m_gl.clear();
	lang::Ptr<Texture> kept = m_context->loadTexture(path.c_str());
	EXPECT_TRUE(kept->getFormat() == SurfaceFormat::ETC1_RGB_4BPP);
	// Now the data goes up compressed: 8 x 8 pixels at 4 bits each is 32 bytes.
	EXPECT_TRUE(m_gl.has("glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 8, 8, 0, 32, mem)"));
}

TEST_F(EGL_ContextResourcesTest, PVRTCFileOnAGLWithoutPVRTCFailsNamingTheFile)
{
	const std::string path = pvr("hero.pvr", 16, 16, 1, PVR_PVRTC_4BPP, SurfaceFormat::RGB_PVRTC_GL_4BPP);
	try
	{
		m_context->loadImage(path.c_str());
		FAIL() << "no exception";
	}
	catch (const GraphicsException& e)
	{
		// The message names the file and the format of the data it holds.
		EXPECT_EQ(messageOf(e), "Texture " + path + " holds RGB_PVRTC_GL_4BPP data, which this GL cannot draw");
	}
	// The failed load leaves no texture in the context's list.
	EXPECT_EQ(m_context->getTextures().size(), 0); // nothing half-made stays behind

	// Adding the PVRTC extension lets the same file load in its own format.
	RecordingGL::extensions = "GL_IMG_texture_compression_pvrtc";
	lang::Ptr<Texture> t = m_context->loadTexture(path.c_str());
	EXPECT_TRUE(t->getFormat() == SurfaceFormat::RGB_PVRTC_GL_4BPP);
}

TEST_F(EGL_ContextResourcesTest, LoadingFailuresLeaveNoTextureBehind)
{
	// A path with no file behind it throws an IOException rather than a GraphicsException.
	EXPECT_THROW(m_context->loadTexture(m_files.file("missing.png").c_str()), io::IOException);
	const std::string bogus = m_files.file("notes.txt");
	// Three bytes match no image format the loader knows.
	ASSERT_TRUE(grtest::writeFile(bogus, std::vector<uint8_t>{1, 2, 3}));
	try
	{
		m_context->loadImage(bogus.c_str());
		FAIL() << "no exception";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ(messageOf(e), "Unsupported image file format while reading " + bogus);
	}
	const std::string cut = m_files.file("cut.pvr");
	std::vector<uint8_t> data = grtest::makePVR(8, 8, 1, PVR_RGBA_8888, 0, SurfaceFormat::A8B8G8R8, 0);
	// Dropping the last byte leaves the pixel data one byte short, which must fail the load too.
	data.resize(data.size() - 1);
	ASSERT_TRUE(grtest::writeFile(cut, data));
	EXPECT_THROW(m_context->loadTexture(cut.c_str()), io::IOException);
	// None of the three failures leaves a texture registered.
	EXPECT_EQ(m_context->getTextures().size(), 0);
}

TEST_F(EGL_ContextResourcesTest, CubeTexturesAreRefusedWithoutReadingTheFile)
{
	const std::string path = png("cube.png", 2, 2, 0, 0, 0, 255);
	try
	{
		m_context->loadCubeTexture(path.c_str());
		FAIL() << "no exception";
	}
	catch (const GraphicsException& e)
	{
		EXPECT_EQ(messageOf(e), "Cube textures not supported");
	}
	// A path with no file gets the same GraphicsException, so the refusal comes before any attempt
	// to open the file.
	EXPECT_THROW(m_context->loadCubeTexture("no/such/file.dds"), GraphicsException);
}

} // namespace
