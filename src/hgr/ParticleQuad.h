// The quad one particle becomes, and the interface of the renderers that write quads into a primitive.
#pragma once

#include "hgr/ParticleSystem.h"
#include "gr/VertexFormat.h"
#include "lang/Vector3.h"

#include <cstdint>

namespace hgr
{

/**
 * A particle's quad in camera space: centre, half axes a and b, and for a quad
 * facing the camera (not elastic) the unit directions of a and b.
 */
struct ParticleQuad
{
	const ParticleSystem::Particle* particle;
	lang::Vector3 centre;
	float half;
	lang::Vector3 a;
	lang::Vector3 b;
	lang::Vector3 unitA;
	lang::Vector3 unitB;
	bool elastic;

	/** Signs of a and b at corners 1 to 4: c - a + b, c + a + b, c + a - b, c - a - b. */
	static constexpr float SIGN_A[4] = {-1.f, 1.f, 1.f, -1.f};
	static constexpr float SIGN_B[4] = {1.f, 1.f, -1.f, -1.f};
	/** Steps of the frame's texture coordinates at corners 1 to 4. */
	static constexpr float STEP_U[4] = {0.f, 1.f, 1.f, 0.f};
	static constexpr float STEP_V[4] = {0.f, 0.f, 1.f, 1.f};

	lang::Vector3 corner(int k) const { return centre + a * SIGN_A[k] + b * SIGN_B[k]; }
};

/**
 * One renderer's vertex layout: makes the primitive, takes its write pointers
 * under the lock, writes quads at particle slots and sets the drawn ranges.
 */
class ParticleQuadWriter
{
public:
	virtual ~ParticleQuadWriter() {}

	virtual const gr::VertexFormat& getFormat() const = 0;

	/** A primitive for capacity particles. */
	virtual gr::Primitive* create(gr::Context* context, int capacity) = 0;

	/** Whether quads of particles aligned to the user normal lie in the particle's own plane. */
	virtual bool alignsToUserNormal() const { return false; }

	/** Takes the write pointers of the locked primitive. */
	virtual void begin(gr::Primitive* primitive) = 0;

	/** Writes quad at particle slot; false when the quad cannot be projected and is skipped. */
	virtual bool write(const ParticleQuad& quad, int slot) = 0;

	/** Sets the vertex (and index) range to count particles. */
	virtual void end(gr::Primitive* primitive, int count) = 0;

	/** Sets the shader matrices this layout needs as identity. */
	virtual void setMatrices(gr::Shader* shader) = 0;

	/** Front plane plus the margin a visible point must reach; set before the first write. */
	float frontLimit = 0.f;
	/** The description's frame table and frame step. */
	const ParticleSystem::Description* description = nullptr;

	/** The write pointer of one vertex component of the locked primitive, and its stride in bytes. */
	static uint8_t* componentPointer(gr::Primitive* primitive, int component, int* stride);

	/** Texture coordinates u and v of corner k of the particle's frame. */
	void frameCoordinates(const ParticleSystem::Particle& particle, int k, float* u, float* v) const;

	/** The particle's colour as ARGB, each channel times 255, clamped to 0 to 255. */
	static uint32_t packColour(const ParticleSystem::Particle& particle);
};

} // hgr
