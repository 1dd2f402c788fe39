// Sprites filled with a texture image that stays fixed in the scene: the sprite's alpha cuts the pattern out.
#include "gameapp/MaskedImage.h"

#include "game/ScriptNumber.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/BaseTexture.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/LockGuard.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "io/PathName.h"
#include "lang/Matrix4x4.h"

namespace
{

const char* const STRAIGHT_ALPHA_SHADER = "sprite-straightalpha";
const char* const MASKED_SHADER = "2d-sprite-alpha-masked";
/** The platform whose contexts cannot mask and get flat shapes instead. */
const int FLAT_PLATFORM = 8;
const int PRIMITIVE_TRIANGLES = 3;
const int LOCK_WRITE = 2;
const float CLIP_Z = 0.001f;
/** Corners in the order of the quad's two triangles: top-left, top-right, bottom-left twice, top-right, bottom-right. */
const int TRIANGLE_CORNERS[MaskedImage::QUAD_VERTICES] = {0, 1, 2, 2, 1, 3};

/** The shader a platform type draws the masked quads with, or null when it has none. */
const char* shaderNameFor(int platform)
{
	switch (platform)
	{
	case 1:
	case 6:
	case 8:
		return STRAIGHT_ALPHA_SHADER;
	case 5:
	case 7:
		return MASKED_SHADER;
	default:
		return nullptr;
	}
}

MaskedImage::Vertex vertex(float a, float b, float c, float d)
{
	MaskedImage::Vertex v = {{a, b, c, d}};
	return v;
}

/**
 * A script number truncated to an unsigned integer, saturating as the handset's conversion does: below 0 and
 * NaN give 0, beyond the range its top. A plain cast of such values is undefined.
 */
uint32_t unsignedOf(float value)
{
	if (!(value > 0.f))
		return 0;
	if (value >= 4294967296.f)
		return 0xFFFFFFFFu;
	return uint32_t(value);
}

/** Empties the batch when a flush ends, also when it ends by an exception. */
class FlushEnd
{
public:
	explicit FlushEnd(MaskedImage& image) : m_image(image) {}
	~FlushEnd() { m_image.reset(); }

private:
	MaskedImage& m_image;
};

} // namespace

MaskedImage::MaskedImage(gr::Context* context) :
	m_context(context), m_color(0)
{
	if (const char* name = shaderNameFor(context->getPlatformType()))
	{
		const io::PathName path(context->getShaderPath(), name);
		m_shader = context->createShader(path.m_path, 0);
	}
}

MaskedImage::~MaskedImage()
{
}

void MaskedImage::setColor(float red, float green, float blue)
{
	// Each channel as it is, not masked to 8 bits: a channel above 255 spills into the next one.
	m_color = 0xFF000000u | (unsignedOf(red) << 16) | (unsignedOf(green) << 8) | unsignedOf(blue);
}

void MaskedImage::drawFlat(float x, float y, game::Sprite* sprite, bool circle)
{
	const int left = game::scriptInt(x) - sprite->getPivotX();
	const int top = game::scriptInt(y) - sprite->getPivotY();
	if (circle)
		m_context->fillCircle(m_color, left, top, sprite->getWidth() / 2);
	else
		m_context->fillRect(m_color, left, top, sprite->getWidth(), sprite->getHeight());
}

void MaskedImage::draw(float x, float y, gr::Image* texture, game::Sprite* sprite, bool circle)
{
	if (!sprite || !texture)
		return;
	if (m_context->getPlatformType() == FLAT_PLATFORM)
	{
		drawFlat(x, y, sprite, circle);
		return;
	}

	const gr::Context::DrawState& s = *m_context->getDrawState();
	const float w = float(sprite->getWidth());
	const float h = float(sprite->getHeight());
	const float px = float(sprite->getPivotX());
	const float py = float(sprite->getPivotY());
	const float kx = 2.f * s.scaleX / float(m_context->getWidth());
	const float ky = 2.f * s.scaleY / float(m_context->getHeight());

	// Corners relative to the origin, about which the draw state's matrix turns.
	const float local[4][2] = {{-s.originX, -s.originY}, {w - s.originX, -s.originY}, {-s.originX, h - s.originY},
		{w - s.originX, h - s.originY}};
	float clip[4][2];
	float scene[4][2];
	for (int i = 0; i < 4; ++i)
	{
		const float turnedX = s.a * local[i][0] + s.c * local[i][1];
		const float turnedY = s.b * local[i][0] + s.d * local[i][1];
		clip[i][0] = (s.originX + s.tx + (x - px) + turnedX) * kx - 1.f;
		clip[i][1] = 1.f - (s.originY + s.ty + (y - py) + turnedY) * ky;
		scene[i][0] = x + turnedX;
		scene[i][1] = y + turnedY;
	}
	float minX = clip[0][0], maxX = clip[0][0], minY = clip[0][1], maxY = clip[0][1];
	for (int i = 1; i < 4; ++i)
	{
		minX = clip[i][0] < minX ? clip[i][0] : minX;
		maxX = clip[i][0] > maxX ? clip[i][0] : maxX;
		minY = clip[i][1] < minY ? clip[i][1] : minY;
		maxY = clip[i][1] > maxY ? clip[i][1] : maxY;
	}
	if (maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f)
		return;

	gr::Image* sheetImage = sprite->getSpriteSheet()->getImage();

	// The pattern repeats every texture image width and height of the scene.
	gr::BaseTexture* patternTexture = texture->getTexture();
	const float tw = float(texture->getWidth());
	const float th = float(texture->getHeight());
	const float uScale = float(patternTexture->getWidth()) / (tw * tw);
	const float vScale = float(patternTexture->getHeight()) / (th * th);

	gr::BaseTexture* sheetTexture = sheetImage->getTexture();
	const float sw = float(sheetTexture->getWidth());
	const float sh = float(sheetTexture->getHeight());
	const float s0 = float(sprite->getX()) / sw;
	const float t0 = float(sprite->getY()) / sh;
	const float s1 = (float(sprite->getX()) + w) / sw;
	const float t1 = (float(sprite->getY()) + h) / sh;
	const float spriteCorner[4][2] = {{s0, t0}, {s1, t0}, {s0, t1}, {s1, t1}};

	const int first = m_positions.size();
	for (int corner : TRIANGLE_CORNERS)
	{
		m_positions.add(vertex(clip[corner][0], clip[corner][1], CLIP_Z, 1.f));
		m_texCoords.add(vertex(scene[corner][0] * uScale, scene[corner][1] * vScale, 0.f, 0.f));
		m_spriteCoords.add(vertex(spriteCorner[corner][0], spriteCorner[corner][1], 0.f, 0.f));
	}

	if (m_runs.size() > 0)
	{
		Run& last = m_runs[m_runs.size() - 1];
		if (last.texture == texture && last.spriteImage == sheetImage)
		{
			last.vertexCount += QUAD_VERTICES;
			return;
		}
	}
	const Run run = {texture, sheetImage, first, QUAD_VERTICES};
	m_runs.add(run);
}

void MaskedImage::flush()
{
	if (m_positions.size() == 0)
		return;
	FlushEnd end(*this);
	// A platform without a masking shader cannot draw the quads; they are dropped.
	if (!m_shader)
		return;

	const int passes = m_shader->begin();
	gr::VertexFormat format;
	format.setPosition(gr::VertexFormat::DF_V3_32);
	format.addTextureCoordinates(gr::VertexFormat::DF_V2_32);
	format.addTextureCoordinates(gr::VertexFormat::DF_V2_32);
	const int n = m_positions.size();
	gr::Primitive* primitive = m_context->getDynamicPrimitive(PRIMITIVE_TRIANGLES, format, n, 0);
	{
		gr::LockGuard lock(primitive, LOCK_WRITE);
		primitive->setVertexPositions(0, m_positions[0].v, n);
		primitive->setVertexTextureCoordinates(0, 0, m_texCoords[0].v, n);
		primitive->setVertexTextureCoordinates(0, 1, m_spriteCoords[0].v, n);
	}
	m_context->setIdentityProjection();

	const float alpha = m_context->getDrawState()->alpha;
	const lang::Matrix4x4 identity;
	m_shader->setFloat("ALPHA_FACTOR", alpha);
	m_shader->setMatrix("PROJTM", m_context->getProjectionTransform());
	primitive->setShader(m_shader);
	m_shader->setMatrix(gr::Shader::PARAM_WORLDTM, identity);
	m_shader->setMatrix(gr::Shader::PARAM_VIEWTM, identity);
	for (int r = 0; r < m_runs.size(); ++r)
	{
		const Run& run = m_runs[r];
		m_shader->setTexture("BASEMAP", run.texture->getTexture());
		m_shader->setTexture("BASEMAP1", run.spriteImage->getTexture());
		primitive->setVertexRangeBegin(run.firstVertex);
		primitive->setVertexRangeEnd(run.firstVertex + run.vertexCount);
		for (int pass = 0; pass < passes; ++pass)
		{
			m_shader->beginPass(pass);
			primitive->render();
			m_shader->endPass();
		}
	}
	m_shader->end();
}

void MaskedImage::reset()
{
	m_positions.resize(0);
	m_texCoords.resize(0);
	m_spriteCoords.resize(0);
	m_runs.resize(0);
}
