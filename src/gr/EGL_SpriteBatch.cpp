// The 2D sprite batch: consecutive like elements collected in clip space and drawn with one call.
#include "gr/EGL_SpriteBatch.h"
#include "gr/EGL_Context.h"
#include "gr/Image.h"
#include "gr/LockGuard.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"

namespace gr
{

namespace
{
// Corner order of the two triangles of a quad: c0, c1, c2, c2, c1, c3.
const int QUAD_TRIANGLES[EGL_SpriteBatch::QUAD_INDICES] = {0, 1, 2, 2, 1, 3};

// Same values as EGL_Primitive's TYPE_LINES position, TYPE_TRIANGLES and LOCK_WRITE.
const int PRIMITIVE_LINES = 1;
const int PRIMITIVE_TRIANGLES = 3;
const int LOCK_WRITE = 2;

// Appends `count` floats, growing the array once.
void appendFloats(lang::Array<float>& array, const float* src, int count)
{
	const int needed = array.m_size + count;
	// Capacity grows to exactly the size needed.
	if (needed > array.m_cap)
		array.setCapacity(needed);
	float* dst = array.m_a + array.m_size;
	for (int i = 0; i < count; ++i)
		dst[i] = src[i];
	array.m_size = needed;
}

// Empties the batch and lets flushing run again when a flush ends, also when it ends by an exception.
class FlushEnd
{
public:
	FlushEnd(EGL_SpriteBatch& batch) : m_batch(batch) {}
	~FlushEnd() { m_batch.reset(); }

private:
	EGL_SpriteBatch& m_batch;
};
} // namespace

EGL_SpriteBatch::EGL_SpriteBatch(EGL_Context* context) :
	m_mode(MODE_TEXTURED_QUADS), m_context(context), m_lineWidth(1), m_enabled(true)
{
}

EGL_SpriteBatch::~EGL_SpriteBatch()
{
}

void EGL_SpriteBatch::add(int mode, Shader* shader, const float* corners, const float* texCoords,
	const float* colours, Image* image, int lineWidth)
{
	// Counted for every quad added, whether or not it starts a new batch.
	if (mode == MODE_TEXTURED_QUADS)
		++m_context->m_statistics.renderedImages;

	const Context::DrawState& state = *m_context->getDrawState();
	// A batch holds one mode, image, clip rectangle and alpha, and for lines one width; a change
	// flushes what was gathered. Quads also flush once the vertex limit is reached.
	if (!isEmpty() &&
		(mode != m_mode || (mode == MODE_LINES && lineWidth != m_lineWidth) || image != m_image.ptr() ||
			state.clipRect != m_drawState.clipRect || state.alpha != m_drawState.alpha ||
			(mode != MODE_LINES && getVertexCount() >= MAX_QUADS * QUAD_CORNERS)))
		flush();

	// The first element of a batch fixes the state the whole batch is drawn with.
	if (isEmpty())
	{
		m_mode = mode;
		m_shader = shader;
		m_image = image;
		m_drawState = state;
		m_lineWidth = lineWidth;
	}

	const int vertices = mode == MODE_LINES ? LINE_VERTICES : QUAD_CORNERS;
	appendFloats(m_positions, corners, vertices * POSITION_FLOATS);
	// Texture coordinates and colours are optional per element; draw adds them to the format only
	// when any were gathered.
	if (texCoords)
		appendFloats(m_texCoords, texCoords, vertices * TEXCOORD_FLOATS);
	if (colours)
		appendFloats(m_colours, colours, vertices * COLOUR_FLOATS);
}

void EGL_SpriteBatch::flush()
{
	// Guards re-entry: shader->begin in draw flushes the batch again, and returns here since
	// m_enabled is false.
	if (!m_enabled || (!m_image && !m_shader))
		return;
	if (m_mode == MODE_TEXTURED_QUADS)
		++m_context->m_statistics.renderedImageFlushes;

	m_enabled = false;
	FlushEnd end(*this);
	draw();
}

void EGL_SpriteBatch::draw()
{
	const int n = getVertexCount();
	const bool hasTexCoords = m_texCoords.size() > 0;
	const bool hasColours = m_colours.size() > 0;

	VertexFormat format;
	format.setPosition(VertexFormat::DF_V3_32);
	if (hasTexCoords)
		format.addTextureCoordinates(VertexFormat::DF_V2_32);
	if (hasColours)
		format.setDiffuse(VertexFormat::DF_V4_8);

	const int indices = getIndexCount();
	// The cached quad index table only grows, so later flushes reuse it.
	if (indices > m_quadIndices.size())
		growQuadIndices(indices);
	Primitive* primitive = m_context->getDynamicPrimitive(
		m_mode == MODE_LINES ? PRIMITIVE_LINES : PRIMITIVE_TRIANGLES, format, n, indices);
	{
		// The scope ends the lock before rendering.
		LockGuard lock(primitive, LOCK_WRITE);
		if (indices > 0)
		{
			primitive->setIndices(0, m_quadIndices.m_a, sizeof(uint16_t), indices);
			primitive->setIndexRangeBegin(0);
			primitive->setIndexRangeEnd(indices);
		}
		primitive->setVertexData(VertexFormat::COMPONENT_POSITION, 0, m_positions.m_a, VertexFormat::DF_V3_32, n);
		if (hasTexCoords)
			primitive->setVertexData(VertexFormat::COMPONENT_TEXCOORD0, 0, m_texCoords.m_a, VertexFormat::DF_V2_32, n);
		if (hasColours)
			primitive->setVertexData(VertexFormat::COMPONENT_DIFFUSE, 0, m_colours.m_a, VertexFormat::DF_V4_32, n);
		primitive->setVertexRangeBegin(0);
		primitive->setVertexRangeEnd(n);
	}

	m_context->setScissor(m_drawState.clipRect);
	// The corners are already in clip space, so projection, world and view below are identities.
	m_context->setIdentityProjection();

	Shader* shader = m_shader;
	if (!shader)
		return;
	if (m_mode == MODE_LINES)
		shader->setFloat("LINE_WIDTH", float(m_lineWidth));
	shader->setFloat("ALPHA_FACTOR", m_drawState.alpha);
	if (m_image)
		shader->setTexture("BASEMAP", m_image->getTexture());

	primitive->setShader(shader);
	const int passes = shader->begin();
	const lang::Matrix4x4 identity;
	shader->setMatrix(Shader::PARAM_WORLDTM, identity);
	shader->setMatrix(Shader::PARAM_VIEWTM, identity);
	for (int pass = 0; pass < passes; ++pass)
	{
		shader->beginPass(pass);
		primitive->render();
		shader->endPass();
	}
	shader->end();
}

void EGL_SpriteBatch::growQuadIndices(int count)
{
	// Rounds up to whole quads and fills only the new ones. For example, 12 indices give 2 quads,
	// and quad 1 becomes 4, 5, 6, 6, 5, 7.
	const int quads = (count + QUAD_INDICES - 1) / QUAD_INDICES;
	const int first = m_quadIndices.size() / QUAD_INDICES;
	m_quadIndices.resize(quads * QUAD_INDICES);
	for (int q = first; q < quads; ++q)
		for (int i = 0; i < QUAD_INDICES; ++i)
			m_quadIndices[q * QUAD_INDICES + i] = uint16_t(q * QUAD_CORNERS + QUAD_TRIANGLES[i]);
}

void EGL_SpriteBatch::reset()
{
	// Flushing is off while the arrays and references are cleared and on again when done.
	m_enabled = false;
	m_positions.resize(0);
	m_texCoords.resize(0);
	m_colours.resize(0);
	m_image = nullptr;
	m_shader = nullptr;
	m_enabled = true;
}

} // gr
