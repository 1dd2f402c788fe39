// Particle system drawing: particles to camera-space quads, written by the platform's vertex layout.
#include "gr/Context.h"
#include "gr/LockGuard.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "hgr/Camera.h"
#include "hgr/ParticleQuad.h"
#include "hgr/ParticleSystem.h"
#include "hgr/ParticleSystemDescription.h"

#include <cfloat>
#include <cmath>

namespace hgr
{

namespace
{

using Particle = ParticleSystem::Particle;
using Description = ParticleSystem::Description;

const int LOCK_WRITE = 2;
const int TRIANGLE_LIST = 3;
const int USAGE_DYNAMIC = 2;
/** Points closer than this beyond the front plane are not drawn. */
const float FRONT_PLANE_MARGIN = 0.00001f;
/** Fixed-point texture coordinates and the scale that turns them back. */
const float FIXED_POINT_ONE = 4096.f;
/** Projected points need a w above this to be divided by. */
const float MIN_PROJECTED_W = 1e-9f;
/** Vertex order of a quad's two triangles, as corner numbers. */
const int TRIANGLE_CORNERS[6] = {0, 1, 2, 0, 2, 3};

// Keeps a cosine within -1 to 1 so that std::acos in baseAngle never gets a value that rounding
// has pushed just outside its domain.
float clampUnit(float v)
{
	return v < -1.f ? -1.f : (v > 1.f ? 1.f : v);
}

// Saturates to the int16_t range instead of wrapping. The negated first test also sends NaN to
// -32768. For example, 40000.f gives 32767, and -5.7f truncates toward zero to -5.
int16_t toFixed(float v)
{
	if (!(v > -32768.f))
		return -32768;
	if (v > 32767.f)
		return 32767;
	return int16_t(v);
}

// Maps a 0 to 1 channel onto 0 to 255 by truncation, so 0.5 gives 127.5 and is stored as 127.
// Negative values and NaN give 0, and values of 1 or more give 255.
uint32_t toByte(float channel)
{
	const float v = channel * 255.f;
	if (!(v > 0.f))
		return 0;
	if (v >= 255.f)
		return 255;
	return uint32_t(v);
}

/** Turns one particle into its camera-space quad; false when it lies in front of the front plane. */
bool makeQuad(const Particle& p, const lang::Matrix3x4& view, float frontLimit, float baseAngle, bool aligned,
	ParticleQuad& q)
{
	// The centre moves to camera space first. A centre nearer than frontLimit rejects the particle
	// before any other field of q is set.
	q.centre = view.transformPoint(p.position);
	if (frontLimit > q.centre.z)
		return false;
	q.particle = &p;
	q.half = p.size * 0.5f;
	q.elastic = p.elasticity != 0.f;
	if (q.elastic)
	{
		// A stretched quad has a along the camera-space velocity scaled by elasticity, so it
		// lengthens with speed. b is perpendicular to a in the view plane and stays half the size
		// wide. unitA and unitB are left unset here, and ProjectingWriter reads them only for
		// quads that are not elastic.
		const lang::Vector3 s = view.rotateVector(p.velocity) * p.elasticity;
		q.a = s;
		q.b = lang::Vector3(-s.y, s.x, 0.f).normalize() * q.half;
		return true;
	}
	const float theta = baseAngle + p.rotation;
	// An angle of exactly zero skips the trigonometry, and the axes are the view-plane x and y.
	if (theta == 0.f)
	{
		q.unitA = lang::Vector3(1.f, 0.f, 0.f);
		q.unitB = lang::Vector3(0.f, 1.f, 0.f);
	}
	else
	{
		const float c = std::cos(theta);
		const float s = std::sin(theta);
		q.unitA = lang::Vector3(c, s, 0.f);
		q.unitB = lang::Vector3(-s, c, 0.f);
	}
	// An aligned quad lies in the particle's own plane. Its orientation is first turned by theta
	// about its third column, and then its first two columns are rotated into camera space. A quad
	// that is not aligned faces the camera.
	if (aligned)
	{
		lang::Matrix3x3 m = p.orientation;
		if (theta != 0.f)
			m = lang::Matrix3x3(m.getColumn(2), theta) * m;
		q.a = view.rotateVector(m.getColumn(0)) * q.half;
		q.b = view.rotateVector(m.getColumn(1)) * q.half;
	}
	else
	{
		q.a = q.unitA * q.half;
		q.b = q.unitB * q.half;
	}
	return true;
}

/** Camera-space integer quads with 16-bit indices; the primitive scales positions back by 1/4096. */
class FixedPointWriter : public ParticleQuadWriter
{
public:
	FixedPointWriter()
	{
		m_format.setPosition(gr::VertexFormat::DF_V3_16);
		m_format.addTextureCoordinates(gr::VertexFormat::DF_V2_16);
	}

	const gr::VertexFormat& getFormat() const override { return m_format; }

	gr::Primitive* create(gr::Context* context, int capacity) override
	{
		// Four vertices and six indices for each slot, so one primitive holds capacity quads.
		gr::Primitive* primitive =
			context->createPrimitive(TRIANGLE_LIST, m_format, 4 * capacity, 6 * capacity, USAGE_DYNAMIC);
		// Handed to the primitive as its rotation. Only the first entry is non-zero, at 1/4096.
		const float scale[4] = {1.f / FIXED_POINT_ONE, 0.f, 0.f, 0.f};
		primitive->setRotation(scale);
		return primitive;
	}

	// Lets renderQuads use the particle orientation whenever the description asks for it.
	bool alignsToUserNormal() const override { return true; }

	void begin(gr::Primitive* primitive) override
	{
		// The strides come from the primitive, so each vertex is reached as base pointer plus
		// vertex times stride, with no packed layout assumed.
		m_positions = componentPointer(primitive, gr::VertexFormat::COMPONENT_POSITION, &m_positionStride);
		m_texCoords = componentPointer(primitive, gr::VertexFormat::COMPONENT_TEXCOORD0, &m_texStride);
		int indexSize = 0;
		primitive->getIndexPointer(&m_indices, &indexSize);
	}

	bool write(const ParticleQuad& quad, int slot) override
	{
		// Slot n owns vertices 4n to 4n+3 and indices 6n to 6n+5. For example, slot 2 uses
		// vertices 8 to 11.
		const int first = 4 * slot;
		for (int k = 0; k < 4; ++k)
		{
			const lang::Vector3 corner = quad.corner(k);
			int16_t* position = reinterpret_cast<int16_t*>(m_positions + (first + k) * m_positionStride);
			position[0] = toFixed(corner.x);
			position[1] = toFixed(corner.y);
			position[2] = toFixed(corner.z);
			float u, v;
			frameCoordinates(*quad.particle, k, &u, &v);
			int16_t* tex = reinterpret_cast<int16_t*>(m_texCoords + (first + k) * m_texStride);
			// Texture coordinates are stored in units of 1/4096, so u = 0.25 becomes 1024. Values
			// past about 8 saturate at 32767.
			tex[0] = toFixed(u * FIXED_POINT_ONE);
			tex[1] = toFixed(v * FIXED_POINT_ONE);
		}
		// These are the two triangles of TRIANGLE_CORNERS with the last two corners of each
		// triangle swapped, which gives the opposite winding. Slot 2 yields 8, 10, 9, 8, 11, 10.
		const int offsets[6] = {0, 2, 1, 0, 3, 2};
		for (int i = 0; i < 6; ++i)
			m_indices[6 * slot + i] = uint16_t(first + offsets[i]);
		return true;
	}

	void end(gr::Primitive* primitive, int count) override
	{
		// Only written quads are drawn. Rejected particles take no slot, so the count covers a
		// contiguous run.
		primitive->setVertexRangeEnd(4 * count);
		primitive->setIndexRangeEnd(6 * count);
	}

	void setMatrices(gr::Shader* shader) override
	{
		// The world and view matrices are identity because the vertices are already in camera
		// space.
		const lang::Matrix4x4 identity(1.f);
		shader->setMatrix(gr::Shader::PARAM_WORLDTM, identity);
		shader->setMatrix(gr::Shader::PARAM_VIEWTM, identity);
	}

private:
	gr::VertexFormat m_format;
	uint8_t* m_positions = nullptr;
	uint8_t* m_texCoords = nullptr;
	uint16_t* m_indices = nullptr;
	int m_positionStride = 0;
	int m_texStride = 0;
};

/**
 * Quads projected by the context's projection: in normalised device
 * coordinates for the projected platform, in viewport pixels (y down) for the
 * screen-space one. Six vertices per quad, no indices.
 */
class ProjectingWriter : public ParticleQuadWriter
{
public:
	ProjectingWriter(gr::Context* context, bool screenSpace) :
		m_screenSpace(screenSpace), m_projection(context->getProjectionTransform())
	{
		const gr::Rect& viewport = context->getViewport();
		// Half extents and centre are in pixels. For example, left 0, right 640, top 0, bottom 480
		// gives halves of 320 and 240 and a centre of (320, 240).
		m_halfWidth = float(viewport.right - viewport.left) * 0.5f;
		m_halfHeight = float(viewport.bottom - viewport.top) * 0.5f;
		m_centreX = float(viewport.right + viewport.left) * 0.5f;
		m_centreY = float(viewport.bottom + viewport.top) * 0.5f;
		const int orientation = context->getOrientation();
		// Only on the projected path, orientation values 1 and 3 make the two half extents trade
		// places. Screen-space output keeps the viewport's own halves.
		if (!screenSpace && (orientation == 1 || orientation == 3))
		{
			const float swap = m_halfWidth;
			m_halfWidth = m_halfHeight;
			m_halfHeight = swap;
		}
		// Screen-space vertices use the transformed-position component and projected ones the
		// ordinary position. Both carry four floats: x, y, z and 1/w.
		m_positionComponent =
			screenSpace ? gr::VertexFormat::COMPONENT_TRANSFORMED_POSITION : gr::VertexFormat::COMPONENT_POSITION;
		m_format.setDataType(m_positionComponent, gr::VertexFormat::DF_V4_32);
		m_format.setDiffuse(gr::VertexFormat::DF_V4_8);
		m_format.addTextureCoordinates(gr::VertexFormat::DF_V2_32);
	}

	const gr::VertexFormat& getFormat() const override { return m_format; }

	gr::Primitive* create(gr::Context* context, int capacity) override
	{
		// Screen space creates its own dynamic primitive, while the projected path takes the
		// context's dynamic primitive. Neither has indices.
		if (m_screenSpace)
			return context->createPrimitive(TRIANGLE_LIST, m_format, 6 * capacity, 0, USAGE_DYNAMIC);
		return context->getDynamicPrimitive(TRIANGLE_LIST, m_format, 6 * capacity, 0);
	}

	void begin(gr::Primitive* primitive) override
	{
		m_positions = componentPointer(primitive, m_positionComponent, &m_positionStride);
		m_diffuse = componentPointer(primitive, gr::VertexFormat::COMPONENT_DIFFUSE, &m_diffuseStride);
		m_texCoords = componentPointer(primitive, gr::VertexFormat::COMPONENT_TEXCOORD0, &m_texStride);
	}

	bool write(const ParticleQuad& quad, int slot) override
	{
		const lang::Vector3& c = quad.centre;
		// Projects a point at the quad's depth, offset by the half size, so that x over w gives
		// the half size in normalised units. In screen space the y offset is zero because only x
		// is used.
		const lang::Vector4 size =
			m_projection.transform(lang::Vector4(quad.half, m_screenSpace ? 0.f : quad.half, c.z, 1.f));
		// The negated test rejects a w at or below the threshold and also NaN, which drops the
		// quad before any division.
		if (!(size.w > MIN_PROJECTED_W))
			return false;
		const float r = 1.f / size.w;
		// The centre's projection is later divided by the w of the size point, through r.
		const lang::Vector4 p = m_projection.transform(lang::Vector4(c, 1.f));

		float x[4];
		float y[4];
		if (quad.elastic)
		{
			if (!projectCorners(quad, x, y))
				return false;
		}
		else
		{
			// The quad's half size on screen, in pixels.
			const float s = r * size.x * m_halfWidth;
			const float px = r * p.x;
			const float py = r * p.y;
			// Both axes use s, which comes from the width, so the quad is square in pixels. For
			// example, r * size.x = 0.1 with m_halfWidth = 320 gives s = 32 pixels.
			for (int k = 0; k < 4; ++k)
			{
				const lang::Vector3 offset =
					quad.unitA * (ParticleQuad::SIGN_A[k] * s) + quad.unitB * (ParticleQuad::SIGN_B[k] * s);
				if (m_screenSpace)
				{
					// Normalised coordinates become pixels, with y negated because screen rows
					// grow downward.
					x[k] = m_centreX + m_halfWidth * px + offset.x;
					y[k] = m_centreY - m_halfHeight * py - offset.y;
				}
				else
				{
					// Each pixel offset goes back to normalised units on its own axis. With halves
					// of 320 and 240, 32 pixels becomes 0.1 in x and about 0.133 in y.
					x[k] = px + offset.x / m_halfWidth;
					y[k] = py + offset.y / m_halfHeight;
				}
			}
		}

		// Every vertex shares the same depth and 1/w, so the quad lies flat at the centre's depth.
		const float z = r * p.z;
		const uint32_t colour = packColour(*quad.particle);
		// Six unindexed vertices per slot in TRIANGLE_CORNERS order, so slot n fills vertices 6n
		// to 6n+5.
		for (int i = 0; i < 6; ++i)
		{
			const int k = TRIANGLE_CORNERS[i];
			const int vertex = 6 * slot + i;
			float* position = reinterpret_cast<float*>(m_positions + vertex * m_positionStride);
			position[0] = x[k];
			position[1] = y[k];
			position[2] = z;
			position[3] = r;
			*reinterpret_cast<uint32_t*>(m_diffuse + vertex * m_diffuseStride) = colour;
			float* tex = reinterpret_cast<float*>(m_texCoords + vertex * m_texStride);
			frameCoordinates(*quad.particle, k, &tex[0], &tex[1]);
		}
		return true;
	}

	void end(gr::Primitive* primitive, int count) override { primitive->setVertexRangeEnd(6 * count); }

	void setMatrices(gr::Shader* shader) override
	{
		// Projected vertices are already in normalised coordinates, so the projection matrix is
		// set to identity. Screen space sets no matrix at all.
		if (!m_screenSpace)
			shader->setMatrix(gr::Shader::PARAM_PROJTM, lang::Matrix4x4(1.f));
	}

private:
	bool m_screenSpace;
	lang::Matrix4x4 m_projection;
	float m_halfWidth;
	float m_halfHeight;
	float m_centreX;
	float m_centreY;
	int m_positionComponent;
	gr::VertexFormat m_format;
	uint8_t* m_positions = nullptr;
	uint8_t* m_diffuse = nullptr;
	uint8_t* m_texCoords = nullptr;
	int m_positionStride = 0;
	int m_diffuseStride = 0;
	int m_texStride = 0;

	/**
	 * Projects the four corners of a stretched quad one by one and rebuilds it
	 * as the parallelogram through projected corners 1, 2 and 3. False when a
	 * corner lies before the front plane or cannot be divided by its w.
	 */
	bool projectCorners(const ParticleQuad& quad, float x[4], float y[4]) const
	{
		// Only corners 0 to 2 are projected. Each must lie beyond frontLimit and have a positive w
		// before the division.
		for (int k = 0; k < 3; ++k)
		{
			const lang::Vector3 corner = quad.corner(k);
			if (frontLimit > corner.z)
				return false;
			const lang::Vector4 v = m_projection.transform(lang::Vector4(corner, 1.f));
			if (!(v.w > FLT_MIN))
				return false;
			x[k] = v.x / v.w;
			y[k] = v.y / v.w;
			if (m_screenSpace)
			{
				x[k] = m_centreX + m_halfWidth * x[k];
				y[k] = m_centreY - m_halfHeight * y[k];
			}
		}
		// Corner 3 passes the same two tests, but its position is derived as corner 0 + corner 2 -
		// corner 1. For example, (0,0), (1,0), (1,1) give (0,1), which keeps opposite edges
		// parallel on screen.
		const lang::Vector3 last = quad.corner(3);
		if (frontLimit > last.z || !(m_projection.transform(lang::Vector4(last, 1.f)).w > FLT_MIN))
			return false;
		x[3] = x[0] + x[2] - x[1];
		y[3] = y[0] + y[2] - y[1];
		return true;
	}
};

} // namespace

// Returns the base address of one vertex component, and getVertexPointer writes that component's
// stride through stride.
uint8_t* ParticleQuadWriter::componentPointer(gr::Primitive* primitive, int component, int* stride)
{
	void* data = nullptr;
	primitive->getVertexPointer(component, &data, stride);
	return static_cast<uint8_t*>(data);
}

void ParticleQuadWriter::frameCoordinates(const Particle& particle, int k, float* u, float* v) const
{
	// A frame outside the table reads frame 0 rather than memory beyond it.
	const int frames = description->frameCoordinates.size() / 2;
	const int frame = particle.frame >= 0 && particle.frame < frames ? particle.frame : 0;
	const float step = description->frameStep;
	// With an empty table every corner starts from (0, 0). Frame 1 reads table entries 2 and 3.
	const float u0 = frames > 0 ? description->frameCoordinates[2 * frame] : 0.f;
	const float v0 = frames > 0 ? description->frameCoordinates[2 * frame + 1] : 0.f;
	*u = u0 + ParticleQuad::STEP_U[k] * step;
	*v = v0 + ParticleQuad::STEP_V[k] * step;
}

uint32_t ParticleQuadWriter::packColour(const Particle& particle)
{
	// Alpha goes in the top byte, then red, green and blue. Alpha 1 and red 1 with the others 0
	// give 0xFFFF0000.
	return toByte(particle.alpha) << 24 | toByte(particle.red) << 16 | toByte(particle.green) << 8 |
		toByte(particle.blue);
}

void ParticleSystem::renderFixedPoint(gr::Context* context, Camera* camera)
{
	// Each entry point builds its writer on the stack for this one draw. The primitive it creates
	// stays in m_primitive.
	FixedPointWriter writer;
	renderQuads(context, camera, writer);
}

void ParticleSystem::renderProjected(gr::Context* context, Camera* camera)
{
	ProjectingWriter writer(context, false);
	renderQuads(context, camera, writer);
}

void ParticleSystem::renderScreenSpace(gr::Context* context, Camera* camera)
{
	ProjectingWriter writer(context, true);
	renderQuads(context, camera, writer);
}

float ParticleSystem::baseAngle(Camera* camera) const
{
	// Only the world-up texture view turns quads; every other view uses angle 0.
	if (m_description->textureView != Description::VIEW_WORLDUP)
		return 0.f;
	const lang::Matrix3x4& world = camera->getWorldTransform();
	const lang::Vector3 forward = world.getColumn(2);
	// World up with its part along the camera's forward axis removed, that is, world up projected
	// onto the view plane.
	lang::Vector3 up = (lang::Vector3(0.f, 1.f, 0.f) - forward * forward.y).normalize();
	// Looking straight up or down leaves almost nothing, so the camera's own up is used instead
	// and the angle comes out as 0.
	if (up.lengthSquared() <= FLT_MIN)
		up = world.getColumn(1);
	// The angle between the projected up and the camera's up. Its sign depends on which side of
	// the camera's right axis the projected up lies.
	float angle = std::acos(clampUnit(up.dot(world.getColumn(1))));
	if (up.dot(world.getColumn(0)) < 0.f)
		angle = -angle;
	return angle;
}

void ParticleSystem::renderQuads(gr::Context* context, Camera* camera, ParticleQuadWriter& writer)
{
	const int capacity = particleCapacity();
	// With no capacity nothing is drawn and no zero-sized primitive is created.
	if (capacity < 1)
		return;
	// The primitive is kept between draws and rebuilt only when there is none or its vertex format
	// differs from the writer's, as when switching between fixed-point and projected drawing.
	if (!m_primitive || m_primitive->getVertexFormat() != writer.getFormat())
		m_primitive = writer.create(context, capacity);
	writer.description = m_description;
	// The margin also drops points lying exactly on the front plane.
	writer.frontLimit = camera->getFrontPlane() + FRONT_PLANE_MARGIN;
	const float angle = baseAngle(camera);
	const bool aligned = writer.alignsToUserNormal() && m_description->particleAlignedToUserNormal;
	const lang::Matrix3x4& view = camera->getViewTransform();

	// Particles beyond one primitive's capacity go into further batches of the same primitive.
	int emitter = 0;
	// emitter and index persist across batches, so each batch resumes at the particle after the
	// last one examined.
	int index = 0;
	while (emitter < m_emitters.size())
	{
		int written = 0;
		{
			// The lock lasts only while the batch is filled. The guard's scope closes before
			// drawPrimitive, so rendering happens on an unlocked primitive.
			gr::LockGuard lock(m_primitive, LOCK_WRITE);
			writer.begin(m_primitive);
			while (emitter < m_emitters.size() && written < capacity)
			{
				const lang::Array<Particle>& particles = m_emitters[emitter].particles;
				if (index >= particles.size())
				{
					++emitter;
					index = 0;
					continue;
				}
				ParticleQuad quad;
				// A particle rejected by makeQuad or by write is still consumed but takes no slot,
				// so written counts only drawable quads.
				if (makeQuad(particles[index++], view, writer.frontLimit, angle, aligned, quad) &&
					writer.write(quad, written))
					++written;
			}
			writer.end(m_primitive, written);
		}
		drawPrimitive(writer);
	}
}

void ParticleSystem::drawPrimitive(ParticleQuadWriter& writer)
{
	// A batch whose particles were all rejected draws nothing and never touches the shader.
	if (m_primitive->getVertexRangeEnd() <= 0)
		return;
	gr::Shader* shader = m_description->shader;
	m_primitive->setShader(shader);
	const int passes = shader->begin();
	// Matrices are set after shader->begin and before the first pass.
	writer.setMatrices(shader);
	for (int i = 0; i < passes; ++i)
	{
		shader->beginPass(i);
		m_primitive->render();
		shader->endPass();
	}
	shader->end();
}

} // hgr
