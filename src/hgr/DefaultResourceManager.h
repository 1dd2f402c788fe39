// The engine's resource manager over one graphics context: textures, cube textures and particle systems cached.
#pragma once

#include "hgr/ParticleSystem.h"
#include "hgr/ResourceManager.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"

namespace gr
{
class Context;
}

namespace hgr
{

/**
 * Textures and cube textures are loaded through the context once per name
 * and kept. A texture that fails to load under one path is served from the
 * one cached under the same base name, when there is one. A failed load
 * leaves its key in the table with an empty value, so the next request loads
 * again. A particle system is read once per base name; the first caller
 * gets the cached system, later callers copies of it. Main thread only.
 */
class DefaultResourceManager : public ResourceManager
{
public:
	/** One cached texture and the file it is loaded from (recorded by the base-name fallback). */
	struct TextureResource
	{
		lang::Ptr<gr::Texture> texture;
		lang::String fileName;
	};

	/** Takes a reference to context. */
	explicit DefaultResourceManager(gr::Context* context);
	~DefaultResourceManager() override;

	/** Straight from the context; nothing is cached. */
	gr::Shader* getShader(const lang::String& name, int arg) override;
	gr::Texture* getTexture(const lang::String& name) override;
	gr::CubeTexture* getCubeTexture(const lang::String& name) override;
	ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
		const lang::String& shaderPath) override;

	gr::Context* getContext() const { return m_context; }

protected:
	/** When not empty, replaces the last four characters of texture names longer than four. */
	lang::String m_extensionOverride;
	lang::Ptr<gr::Context> m_context;
	lang::Hashtable<lang::String, TextureResource> m_textures;
	lang::Hashtable<lang::String, lang::Ptr<gr::CubeTexture>> m_cubeTextures;
	lang::Hashtable<lang::String, lang::Ptr<ParticleSystem>> m_particleSystems;

	/** The name a texture is loaded under: the extension override applied. */
	lang::String loadName(const lang::String& name) const;
	/** Loads the texture cached under name's base name, or the file recorded there. */
	gr::Texture* getTextureByBaseName(const lang::String& name);
};

} // hgr
