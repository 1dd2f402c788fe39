// A scene-graph visual loaded from a particle system description file, drawn as textured quads.
#pragma once

#include "hgr/Visual.h"
#include "lang/Array.h"
#include "lang/Matrix3x3.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lang/Vector3.h"

namespace gr
{
class Context;
class Primitive;
class Shader;
}

namespace hgr
{

class ParticleQuadWriter;
class ResourceManager;

/**
 * A particle system node: a shared description, emitters holding particles,
 * a restartable run state and one primitive the renderers fill. The engine
 * defines no step that emits or moves particles; rendering draws whatever the
 * emitters hold, with the renderer the context's platform type selects.
 */
class ParticleSystem : public Visual
{
public:
	class Description;

	/** One particle as the renderers read it; copied as bytes. */
	struct Particle
	{
		float state[2];
		float rotation;   // radians, in the view plane
		float elasticity; // not 0: the quad stretches along the velocity
		float size;       // full width of the quad
		float reserved0;
		float red, green, blue;
		float reserved1[3];
		float alpha;
		float reserved2[3];
		int frame;        // index into the description's frame table
		lang::Vector3 velocity;
		lang::Vector3 position;
		lang::Matrix3x3 orientation;
	};

	/** Emission state (no operation of the engine uses it) and the emitter's particles. */
	struct Emitter
	{
		int state[7] = {};
		lang::Array<Particle> particles;
	};

	/**
	 * Platform types with a renderer. The fixed-point renderer writes camera-space
	 * integer quads with indices, the projected one normalised device coordinates,
	 * the screen-space one pixels.
	 */
	static const int PLATFORM_SCREEN_SPACE = 0;
	static const int PLATFORM_FIXED_POINT = 4;
	static const int PLATFORM_PROJECTED = 5;

	/**
	 * Most particles one primitive takes: six 16-bit indices each must stay
	 * within 65535, so neither the index count nor a vertex number wraps. More
	 * particles are drawn in further batches.
	 */
	static const int MAX_PARTICLES_PER_PRIMITIVE = 0xFFFF / 6;

	/** Loads fileName (see load); a null manager means the default manager of context. */
	ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
		const lang::String& texturePath, const lang::String& shaderPath);

	/** Shares other's description and basis, copies the node; starts restarted, without particles. */
	ParticleSystem(const ParticleSystem& other);

	~ParticleSystem() override;

	Node* clone() const override;

	/**
	 * Reads and validates the description file, resolves texture and shader
	 * through manager from texturePath and shaderPath (or the file's folder when
	 * empty), sizes the buffers and restarts. Every failure propagates.
	 */
	void load(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
		const lang::String& texturePath, const lang::String& shaderPath);

	/** Reserves emitter and particle storage and builds the description's frame table. */
	void allocateBuffers();

	/** Resets the run state, samples stop and life times, rebuilds the basis and empties the emitters. */
	void restart();

	void render(gr::Context* context, Camera* camera, int pass) override;
	void getShaders(lang::Array<gr::Shader*>& out) override;
	void reserved6() override {}

	Description* getDescription() const { return m_description; }
	lang::Array<Emitter>& getEmitters() { return m_emitters; }
	const lang::Matrix3x3& getBasis() const { return m_basis; }
	float getStopTime() const { return m_stopTime; }
	float getLifeTime() const { return m_lifeTime; }
	gr::Primitive* getPrimitive() const { return m_primitive; }

	void renderFixedPoint(gr::Context* context, Camera* camera);
	void renderProjected(gr::Context* context, Camera* camera);
	void renderScreenSpace(gr::Context* context, Camera* camera);

private:
	lang::Ptr<Description> m_description;
	lang::Array<Emitter> m_emitters;
	float m_time = 0.f;
	float m_lastRender = 0.f;
	int m_counter = 0;
	float m_stopTime = 0.f;
	float m_lifeTime = 0.f;
	int m_reserved[4] = {};
	lang::Matrix3x3 m_basis;
	lang::Ptr<gr::Primitive> m_primitive;

	/** Capacity of the primitive in particles: every particle of every emitter, capped per batch. */
	int particleCapacity() const;

	/** The roll that keeps WORLDUP particles upright under the camera; 0 for CAMERAUP. */
	float baseAngle(Camera* camera) const;

	/** The loop all renderers share: visible particles become quads, written and drawn in batches. */
	void renderQuads(gr::Context* context, Camera* camera, ParticleQuadWriter& writer);

	/** Draws the primitive's ranges with the description's shader in each of its passes. */
	void drawPrimitive(ParticleQuadWriter& writer);
};

} // hgr
