// Textures and cube textures loaded through the context once per name, with the base-name fallback; particle systems by base name.
#include "hgr/DefaultResourceManager.h"

#include "gr/Context.h"
#include "gr/CubeTexture.h"
#include "gr/GraphicsException.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "io/PathName.h"
#include "lang/throwError.h"

namespace hgr
{

namespace
{
/** Length of the extension that the override replaces, dot included (".png"). */
const int EXTENSION_LENGTH = 4;
} // namespace

DefaultResourceManager::DefaultResourceManager(gr::Context* context) : m_context(context)
{
}

DefaultResourceManager::~DefaultResourceManager()
{
	// Textures go first, while the context that made them is surely alive.
	m_textures.clear();
}

gr::Shader* DefaultResourceManager::getShader(const lang::String& name, int arg)
{
	return m_context->createShader(name, arg);
}

lang::String DefaultResourceManager::loadName(const lang::String& name) const
{
	if (m_extensionOverride.length() == 0 || name.length() <= EXTENSION_LENGTH)
		return name;
	lang::String result;
	result.assign(name, 0, name.length() - EXTENSION_LENGTH);
	result += m_extensionOverride;
	return result;
}

gr::Texture* DefaultResourceManager::getTexture(const lang::String& name)
{
	TextureResource& entry = m_textures[name];
	if (entry.texture)
		return entry.texture;
	try
	{
		entry.texture = m_context->loadTexture(loadName(name));
		return entry.texture;
	}
	catch (...)
	{
		// The first failure is answered from the texture of the same base name, or its recorded file.
	}
	return getTextureByBaseName(name);
}

gr::Texture* DefaultResourceManager::getTextureByBaseName(const lang::String& name)
{
	const io::PathName path(name);
	TextureResource& entry = m_textures[lang::String(path.m_basename)];
	if (entry.texture)
		return entry.texture;
	if (entry.fileName.length() == 0)
		entry.fileName = name;
	entry.texture = m_context->loadTexture(loadName(entry.fileName));
	return entry.texture;
}

gr::CubeTexture* DefaultResourceManager::getCubeTexture(const lang::String& name)
{
	lang::Ptr<gr::CubeTexture>& entry = m_cubeTextures[name];
	if (!entry)
		entry = m_context->loadCubeTexture(name);
	// A context without cube textures answers as the OpenGL ES one does, never with a null texture.
	if (!entry)
		lang::throwError(gr::GraphicsException(lang::Format("Cube textures not supported")));
	return entry;
}

ParticleSystem* DefaultResourceManager::getParticleSystem(const lang::String& name, const lang::String& texturePath,
	const lang::String& shaderPath)
{
	lang::Ptr<ParticleSystem>& entry = m_particleSystems[lang::String(io::PathName(name).m_basename)];
	if (entry)
		return new ParticleSystem(*entry);
	entry = new ParticleSystem(m_context, name, this, texturePath, shaderPath);
	return entry;
}

} // hgr
