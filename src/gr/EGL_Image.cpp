// An OpenGL ES image: a picture in the top-left part of a power-of-two texture, drawn through the sprite batch.
#include "gr/EGL_Image.h"
#include "gr/EGL_Context.h"

namespace gr
{

namespace
{
const int CORNERS = EGL_SpriteBatch::QUAD_CORNERS;
const int XYZ = EGL_SpriteBatch::POSITION_FLOATS;
// This usage is given to each image's storage texture, unlike USAGE_LOADED for textures loaded
// from files.
const int IMAGE_TEXTURE_USAGE = 0;
} // namespace

int EGL_Image::nextPowerOfTwo(int n)
{
	// The shifts copy the highest set bit of n - 1 into every lower bit, and adding 1 carries to
	// the next power. For 100, 99 becomes 127, which gives 128; 64 stays 64.
	uint32_t v = uint32_t(n) - 1u;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	v |= v >> 16;
	return int(v + 1u);
}

EGL_Image::EGL_Image(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
	int flags) :
	m_context(context), m_width(width), m_height(height)
{
	// The texture is made through the context, so it is counted and listed like any other texture.
	// The picture fills only its top-left part.
	m_texture = context->createTexture(nextPowerOfTwo(width), nextPowerOfTwo(height), mipLevels, format, flags,
		IMAGE_TEXTURE_USAGE);
}

EGL_Image::~EGL_Image()
{
	EGL_SpriteBatch* batch = m_context->getSpriteBatch();
	// The batch is flushed only when its current image is this one.
	if (batch->getImage() == this)
		batch->flush();
}

void EGL_Image::upload(int x, int y, const void* data, int pitch, int level, int width, int height,
	const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat)
{
	// Coordinates pass through unchanged, so image pixel (x, y) lands on texel (x, y) in the
	// top-left region.
	m_texture->upload(x, y, data, pitch, level, width, height, format, palette, paletteFormat);
}

void EGL_Image::draw(Context*, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
	float height)
{
	// Coordinates are divided by the texture size, not the image size. A 100x50 image in a 128x64
	// texture drawn whole gives s1 = 100 / 128 and t1 = 50 / 64.
	const float sScale = 1.f / float(m_texture->getWidth());
	const float tScale = 1.f / float(m_texture->getHeight());
	const float s0 = float(srcX) * sScale;
	const float s1 = float(srcX + srcWidth) * sScale;
	const float t0 = float(srcY) * tScale;
	const float t1 = float(srcY + srcHeight) * tScale;
	const float texCoords[2 * CORNERS] = {s0, t0, s1, t0, s0, t1, s1, t1};
	drawPrepared(nullptr, x, y, width, height, texCoords);
}

void EGL_Image::drawPrepared(Context*, float x, float y, float width, float height, const float* texCoords)
{
	const Context::DrawState& s = *m_context->getDrawState();
	// The scale is folded into kx and ky, with y flipped. At width 320 and scale 1, x = 0 maps to
	// -1 and x = 320 maps to 1.
	const float kx = 2.f * s.scaleX / float(m_context->getWidth());
	const float ky = -2.f * s.scaleY / float(m_context->getHeight());
	const float local[CORNERS][2] = {{0.f, 0.f}, {width, 0.f}, {0.f, height}, {width, height}};
	float corners[CORNERS * XYZ];

	if (s.rotation == 0.f)
	{
		// Unturned: the matrix and the pivot do not apply, and the edges tell whether it is on screen.
		for (int i = 0; i < CORNERS; ++i)
		{
			corners[XYZ * i] = kx * (x + s.tx + local[i][0]) - 1.f;
			corners[XYZ * i + 1] = ky * (y + s.ty + local[i][1]) + 1.f;
			corners[XYZ * i + 2] = Context::DrawState::CLIP_Z;
		}
		const float left = corners[0];
		const float right = corners[XYZ];
		const float top = corners[1];
		const float bottom = corners[2 * XYZ + 1];
		// A negative scale mirrors the quad, which swaps its left and right edges, so the test
		// picks the edge that is then on the high side.
		if (s.scaleX >= 0.f ? (right < -1.f || left >= 1.f) : (left < -1.f || right >= 1.f))
			return;
		// Clip y points up, so with a positive scale the bottom has the smaller y. The quad is
		// dropped when it lies wholly above or wholly below the screen.
		if (s.scaleY >= 0.f ? (bottom > 1.f || top <= -1.f) : (top > 1.f || bottom <= -1.f))
			return;
	}
	else
	{
		float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
		for (int i = 0; i < CORNERS; ++i)
		{
			// Corners are turned around the pivot by the a, b, c, d matrix. The bounding box of
			// the four turned corners then decides the drop.
			const float dx = local[i][0] - s.originX;
			const float dy = local[i][1] - s.originY;
			const float cx = kx * (x + s.tx + s.originX + s.a * dx + s.c * dy) - 1.f;
			const float cy = ky * (y + s.ty + s.originY + s.b * dx + s.d * dy) + 1.f;
			corners[XYZ * i] = cx;
			corners[XYZ * i + 1] = cy;
			corners[XYZ * i + 2] = Context::DrawState::CLIP_Z;
			if (i == 0 || cx < minX)
				minX = cx;
			if (i == 0 || cx > maxX)
				maxX = cx;
			if (i == 0 || cy < minY)
				minY = cy;
			if (i == 0 || cy > maxY)
				maxY = cy;
		}
		if (maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f)
			return;
	}

	// The alpha variant is used when the texture has alpha or the draw state is translucent.
	Shader* shader = m_context->getSpriteShader(m_texture->getFormat().hasAlpha() || s.alpha < 1.f);
	m_context->getSpriteBatch()->add(EGL_SpriteBatch::MODE_TEXTURED_QUADS, shader, corners, texCoords, nullptr,
		this, 1);
}

} // gr
