// The context's 2D drawing: lines, filled rectangles and screen-mapped images placed by the drawing state.
#include "gr/EGL_Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"

#include "lang/truncateToInt.h"

#include <algorithm>
#include <cmath>

namespace gr
{

namespace
{
const int RECT_CORNERS = EGL_SpriteBatch::QUAD_CORNERS;
const int LINE_POINTS = EGL_SpriteBatch::LINE_VERTICES;
const int XYZ = EGL_SpriteBatch::POSITION_FLOATS;
const int RGBA = EGL_SpriteBatch::COLOUR_FLOATS;
const float COLOUR_SCALE = 255.f;

// True when all points lie on one side of the clip square: such an element is dropped.
bool isOffScreen(const float* points, int count)
{
	float minX = points[0];
	float maxX = points[0];
	float minY = points[1];
	float maxY = points[1];
	for (int i = 1; i < count; ++i)
	{
		const float x = points[i * XYZ];
		const float y = points[i * XYZ + 1];
		minX = x < minX ? x : minX;
		maxX = x > maxX ? x : maxX;
		minY = y < minY ? y : minY;
		maxY = y > maxY ? y : maxY;
	}
	return maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f;
}

// The ARGB colour as red, green, blue and alpha from 0 to 1.
void toFloats(uint32_t colour, float rgba[4])
{
	SurfaceFormat(SurfaceFormat::A32B32G32R32F)
		.copyPixels(rgba, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8, &colour, SurfaceFormat(), nullptr, 1);
}

// The colour from 0 to 255 in each of `count` vertices.
void fillColours(const float rgba[4], float* colours, int count)
{
	for (int v = 0; v < count; ++v)
		for (int i = 0; i < RGBA; ++i)
			colours[v * RGBA + i] = rgba[i] * COLOUR_SCALE;
}

// A line width truncated toward zero and at least 1; a scale beyond int, or not a number, cannot overflow it.
int toLineWidth(float width)
{
	return std::max(1, lang::truncateToInt(width));
}

// Places the corners of a width x height rectangle at (x, y): logical points into `logical` (may be null)
// and clip-space points into `clip`.
void placeRect(Context& context, float x, float y, float width, float height, float* logical, float* clip)
{
	const Context::DrawState& state = *context.getDrawState();
	const float w = float(context.getWidth());
	const float h = float(context.getHeight());
	const float local[RECT_CORNERS][2] = {{0.f, 0.f}, {width, 0.f}, {0.f, height}, {width, height}};
	for (int i = 0; i < RECT_CORNERS; ++i)
	{
		float lx, ly;
		state.place(x, y, local[i][0], local[i][1], lx, ly);
		if (logical)
		{
			logical[2 * i] = lx;
			logical[2 * i + 1] = ly;
		}
		state.toClipSpace(lx, ly, w, h, clip + XYZ * i);
	}
}
} // namespace

void EGL_Context::drawLine(uint32_t colour, int x0, int y0, int x1, int y1, int width)
{
	const float dx = float(x1) - float(x0);
	const float dy = float(y1) - float(y0);
	if (dx == 0.f && dy == 0.f)
		return;

	const DrawState& state = m_drawState;
	const float w = float(getWidth());
	const float h = float(getHeight());
	const float local[LINE_POINTS][2] = {{0.f, 0.f}, {dx, dy}};
	float points[LINE_POINTS * XYZ];
	for (int i = 0; i < LINE_POINTS; ++i)
	{
		float lx, ly;
		state.place(float(x0), float(y0), local[i][0], local[i][1], lx, ly);
		state.toClipSpace(lx, ly, w, h, points + XYZ * i);
	}
	if (isOffScreen(points, LINE_POINTS))
		return;

	float rgba[4];
	toFloats(colour, rgba);
	float colours[LINE_POINTS * RGBA];
	fillColours(rgba, colours, LINE_POINTS);
	Shader* shader = getPlainShader(rgba[3] != 1.f || state.alpha != 1.f);

	// The width follows the scale across the line's direction.
	const float length = std::sqrt(dx * dx + dy * dy);
	const float nx = dx / length;
	const float ny = dy / length;
	const int lineWidth = toLineWidth(float(width) * (nx * nx * state.scaleY + ny * ny * state.scaleX));

	m_spriteBatch.add(EGL_SpriteBatch::MODE_LINES, shader, points, nullptr, colours, nullptr, lineWidth);
}

void EGL_Context::fillRect(uint32_t colour, int x, int y, int width, int height)
{
	float corners[RECT_CORNERS * XYZ];
	placeRect(*this, float(x), float(y), float(width), float(height), nullptr, corners);
	if (isOffScreen(corners, RECT_CORNERS))
		return;

	float rgba[4];
	toFloats(colour, rgba);
	float colours[RECT_CORNERS * RGBA];
	fillColours(rgba, colours, RECT_CORNERS);
	Shader* shader = getPlainShader(rgba[3] != 1.f || m_drawState.alpha != 1.f);
	m_spriteBatch.add(EGL_SpriteBatch::MODE_QUADS, shader, corners, nullptr, colours, nullptr, 1);
}

void EGL_Context::drawImage(Image* image, const float mapping[4], int x, int y, int width, int height)
{
	float logical[RECT_CORNERS * 2];
	float corners[RECT_CORNERS * XYZ];
	placeRect(*this, float(x), float(y), float(width), float(height), logical, corners);
	if (isOffScreen(corners, RECT_CORNERS))
		return;

	// Texture coordinates follow the screen position, so the picture stays put while the rectangle moves.
	Texture* texture = image->getTexture();
	const float iw = float(image->getWidth());
	const float ih = float(image->getHeight());
	const float tw = float(texture->getWidth());
	const float th = float(texture->getHeight());
	const float sFactor = 1.f / (iw / tw * mapping[0]);
	const float tFactor = 1.f / (ih / th * mapping[1]);
	float texCoords[RECT_CORNERS * 2];
	for (int i = 0; i < RECT_CORNERS; ++i)
	{
		texCoords[2 * i] = (logical[2 * i] + mapping[2]) * sFactor;
		texCoords[2 * i + 1] = (logical[2 * i + 1] + mapping[3]) * tFactor;
	}

	Shader* shader = getSpriteShader(texture->getFormat().hasAlpha() || m_drawState.alpha < 1.f);
	m_spriteBatch.add(EGL_SpriteBatch::MODE_TEXTURED_QUADS, shader, corners, texCoords, nullptr, image, 1);
}

} // gr
