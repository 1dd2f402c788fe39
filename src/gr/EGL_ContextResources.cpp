// The context as factory: shaders, palettes, textures, images, primitives and the pool of dynamic primitives.
#include "gr/EGL_Context.h"
#include "gr/EGL_Image.h"
#include "gr/EGL_Palette.h"
#include "gr/EGL_Primitive.h"
#include "gr/EGL_Texture.h"
#include "gr/GraphicsException.h"
#include "gr/Shader.h"
#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cstring>

namespace gr
{

// Compared as a whole word against the GL extension string by hasExtension; ETC1 data keeps its
// compressed storage format only when this name is found.
const char* const EGL_Context::ETC1_EXTENSION = "GL_OES_compressed_ETC1_RGB8_texture";
const char* const EGL_Context::PVRTC_EXTENSION = "GL_IMG_texture_compression_pvrtc";

namespace
{
// Rounds a dynamic primitive's capacity up to the pool's step.
int roundUpToStep(int count)
{
	// The mask works because the step is a power of two: 33 gives (33 + 31) & ~31 = 64, 32 stays
	// 32, and 0 stays 0.
	return (count + EGL_Context::DYNAMIC_PRIMITIVE_STEP - 1) & ~(EGL_Context::DYNAMIC_PRIMITIVE_STEP - 1);
}

/**
 * Reads every level of the reader in the storage format and uploads it into
 * the target (a texture or an image); the bytes of the levels below the base
 * are added to `memory`. One buffer, reused for each level.
 */
template <class Target>
void uploadLevels(img::ImageReader& reader, Target* target, const SurfaceFormat& format, int& memory)
{
	lang::Array<uint8_t> buffer;
	const int levels = reader.getMipLevels();
	for (int level = 0; level < levels; ++level)
	{
		// Width and height are asked inside the loop, so each level uses the size the reader
		// reports at that point.
		const int w = reader.getWidth();
		const int h = reader.getHeight();
		const int size = format.getByteSize(w, h);
		const int pitch = format.getByteSize(w, 1);
		buffer.resize(size);
		// The reused buffer is zeroed before each read, so no bytes of an earlier level remain in
		// it.
		if (size > 0)
			std::memset(buffer.m_a, 0, size_t(size));
		reader.readSurface(buffer.m_a, pitch, w, h, format, nullptr, SurfaceFormat());
		target->upload(0, 0, buffer.m_a, pitch, level, w, h, format, nullptr, SurfaceFormat());
		// Level 0 is not added because createTexture and createImage already count the base size
		// when the object is made.
		if (level >= 1)
			memory += size;
	}
}
} // namespace

bool EGL_Context::hasExtension(const char* name)
{
	const char* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
	if (!extensions)
		return false;
	const size_t length = std::strlen(name);
	// An empty name would match at every position of the string, so it is rejected outright.
	if (length == 0)
		return false;
	// A whole word: after the start or a space, before the end or a space; every occurrence is tried.
	for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name))
	{
		const bool starts = at == extensions || at[-1] == ' ';
		// Reading at[length] stays inside the string because strstr only reports a full match.
		// Searching for GL_X in "GL_X_more GL_X" fails at the first hit and succeeds at the
		// second.
		const bool ends = at[length] == '\0' || at[length] == ' ';
		if (starts && ends)
			return true;
	}
	return false;
}

SurfaceFormat EGL_Context::chooseTextureFormat(const SurfaceFormat& requested)
{
	switch (requested.type())
	{
	case SurfaceFormat::R8G8B8:
		return SurfaceFormat::B8G8R8;
	case SurfaceFormat::A8R8G8B8:
	case SurfaceFormat::P4:
	case SurfaceFormat::P8:
		return SurfaceFormat::A8B8G8R8;
	case SurfaceFormat::ETC1_RGB_4BPP:
		// The extension is queried from GL on each call, so a GL context must be current. Without
		// it, ETC1 falls back to the uncompressed R5G6B5 storage format.
		return hasExtension(ETC1_EXTENSION) ? requested : SurfaceFormat(SurfaceFormat::R5G6B5);
	default:
		return requested;
	}
}

void EGL_Context::addShaderTemplate(Shader* shader)
{
	// The template list holds a reference to each shader through its Ptr.
	m_shaderTemplates.add(shader);
}

Shader* EGL_Context::createShader(const lang::String& name)
{
	// Only the base name selects: a folder in front of a built-in name finds the same template.
	const io::PathName path(name);
	const char* base = path.m_basename;
	const int baseLength = int(std::strlen(base));
	for (int i = 0; i < m_shaderTemplates.size(); ++i)
	{
		Shader* shader = m_shaderTemplates[i];
		const lang::String& templateName = shader->getName();
		// The base name must match exactly and case-sensitively, and the first matching template
		// wins. Both "shaders/sprite" and "sprite" find "sprite", and each caller gets its own
		// clone.
		if (templateName.length() == baseLength && std::memcmp(templateName.c_str(), base, size_t(baseLength)) == 0)
			return shader->clone();
	}
	lang::throwError(GraphicsException(lang::Format("Shader template {0} not found", name)));
}

Palette* EGL_Context::createPalette(int entries)
{
	return new EGL_Palette(entries);
}

Texture* EGL_Context::createTexture(int width, int height, int mipLevels, const SurfaceFormat& format, int flags,
	int usage)
{
	const SurfaceFormat chosen = chooseTextureFormat(format);
	EGL_Texture* texture = new EGL_Texture(this, width, height, mipLevels, chosen, flags, usage);
	m_statistics.allocatedTextures += 1;
	// Only the base level is counted here, at the size of the chosen storage format. uploadLevels
	// adds the lower levels.
	m_statistics.allocatedTextureMemory += texture->getFormat().getByteSize(width, height);
	try
	{
		m_textures.add(texture);
	}
	catch (...)
	{
		// If listing the texture fails, it is deleted and the exception is passed on.
		delete texture;
		throw;
	}
	return texture;
}

Image* EGL_Context::createImage(int width, int height, int mipLevels, const SurfaceFormat& format, int flags)
{
	const SurfaceFormat chosen = chooseTextureFormat(format);
	EGL_Image* image = new EGL_Image(this, width, height, mipLevels, chosen, flags);
	m_statistics.allocatedImages += 1;
	// The count uses the image's own size, not its texture's. A 100x50 image counts
	// getByteSize(100, 50), while its 128x64 storage texture is counted separately by
	// createTexture.
	m_statistics.allocatedImageMemory += image->getFormat().getByteSize(width, height);
	return image;
}

Texture* EGL_Context::loadTexture(const lang::String& fileName)
{
	io::FileInputStream stream(fileName);
	// The reader is declared after the stream it reads, so it is released before the stream goes
	// out of scope.
	lang::Ptr<img::ImageReader> reader = new img::ImageReader(&stream, io::getFileFormat(fileName));
	// The reader's level count includes the base level, and the texture takes only the levels
	// below it. A reader with 7 levels gives 6 mip levels.
	Texture* texture = createTexture(reader->getWidth(), reader->getHeight(), reader->getMipLevels() - 1,
		reader->getFormat(), 0, USAGE_LOADED);
	try
	{
		texture->setName(fileName);
		const SurfaceFormat format = texture->getFormat();
		lang::printDebug("Loading texture %s: %dx%d %s (as %s) mips: %d\n", fileName.c_str(), reader->getWidth(),
			reader->getHeight(), reader->getFormat().toString(), format.toString(), reader->getMipLevels() - 1);
		// Levels are read in the texture's chosen storage format, so the reader converts from the
		// file's format.
		uploadLevels(*reader, texture, format, m_statistics.allocatedTextureMemory);
	}
	catch (...)
	{
		// Any failure while naming or uploading deletes the half-loaded texture before passing the
		// exception on.
		delete texture;
		throw;
	}
	return texture;
}

Image* EGL_Context::loadImage(const lang::String& fileName)
{
	io::FileInputStream stream(fileName);
	lang::Ptr<img::ImageReader> reader = new img::ImageReader(&stream, io::getFileFormat(fileName));
	Image* image =
		createImage(reader->getWidth(), reader->getHeight(), reader->getMipLevels() - 1, reader->getFormat(), 0);
	try
	{
		Texture* texture = image->getTexture();
		texture->setName(fileName);
		const SurfaceFormat format = image->getFormat();
		lang::printDebug("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", fileName.c_str(), reader->getWidth(),
			reader->getHeight(), reader->getFormat().toString(), texture->getWidth(), texture->getHeight(),
			format.toString(), reader->getMipLevels() - 1);
		uploadLevels(*reader, image, format, m_statistics.allocatedImageMemory);
	}
	catch (...)
	{
		delete image;
		throw;
	}
	return image;
}

CubeTexture* EGL_Context::loadCubeTexture(const lang::String&)
{
	// Every call throws, so no cube texture is ever returned.
	lang::throwError(GraphicsException(lang::Format("Cube textures not supported")));
}

Primitive* EGL_Context::createPrimitive(int type, const VertexFormat& format, int vertexCount, int indexCount,
	int usage)
{
	return new EGL_Primitive(this, type, format, vertexCount, indexCount, usage);
}

Primitive* EGL_Context::getDynamicPrimitive(int type, const VertexFormat& format, int vertexCount, int indexCount)
{
	for (int i = 0; i < m_dynamicPrimitives.size(); ++i)
	{
		// The first pooled primitive with the same format and type and enough room is returned.
		// The same object goes to every matching request, and nothing marks it as in use.
		Primitive* p = m_dynamicPrimitives[i];
		if (p->getVertexFormat() == format && p->getType() == type && p->getVertexCount() >= vertexCount &&
			p->getIndexCount() >= indexCount)
			return p;
	}
	// A new primitive gets rounded capacities: a request for 40 vertices and 6 indices makes one
	// with 64 and 32.
	lang::Ptr<Primitive> primitive = new EGL_Primitive(this, type, format, roundUpToStep(vertexCount),
		roundUpToStep(indexCount), EGL_Primitive::USAGE_DYNAMIC);
	// The pool's Ptr keeps the primitive alive after the local Ptr ends, so the returned pointer
	// stays owned by the pool.
	m_dynamicPrimitives.add(primitive);
	return primitive;
}

} // gr
