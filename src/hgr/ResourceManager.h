// The scene graph's one cache of shaders, textures, cube textures and particle systems, and its engine-wide default.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace gr
{
class Context;
class CubeTexture;
class Shader;
class Texture;
}

namespace hgr
{

class ParticleSystem;

/**
 * Loads what the scene graph draws with. Results are plain pointers to
 * counted objects; a caller that keeps one takes a lang::Ptr.
 *
 * One manager is the engine-wide default: the shell installs one over its
 * graphics context at launch and releases it at termination, before the
 * context goes.
 */
class ResourceManager : public lang::Object
{
public:
	~ResourceManager() override;

	virtual gr::Shader* getShader(const lang::String& name, int arg) = 0;
	virtual gr::Texture* getTexture(const lang::String& name) = 0;
	virtual gr::CubeTexture* getCubeTexture(const lang::String& name) = 0;
	virtual ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
		const lang::String& shaderPath) = 0;

	/** Makes manager the default: it gains a reference, the previous default loses one. */
	static void setDefault(ResourceManager* manager);
	/** The default; when there is none, a new DefaultResourceManager over context becomes it. */
	static ResourceManager* getDefault(gr::Context* context);
	/** Drops the default and its holder; harmless when there is none. */
	static void releaseDefault();
};

} // hgr
