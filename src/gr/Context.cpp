// The one drawing interface of the engine: resources, 2D drawing, state, clock and presentation.
#include "gr/Context.h"

namespace gr
{

// Every counter is reset to 0, including the allocation counts; the constructor uses this too, so
// a new record starts from zero.
void Context::Statistics::clear()
{
	renderedFrames = 0;
	renderedLines = 0;
	renderedPoints = 0;
	renderedTriangles = 0;
	renderedPrimitives = 0;
	renderedImages = 0;
	renderedImageFlushes = 0;
	allocatedTextureMemory = 0;
	allocatedTextures = 0;
	allocatedImageMemory = 0;
	allocatedImages = 0;
}

// An identity matrix, no translation or zoom, full opacity, no rotation and a wide clip rectangle,
// so a fresh state draws elements unchanged.
Context::DrawState::DrawState() :
	clipRect(-DEFAULT_CLIP_EXTENT, -DEFAULT_CLIP_EXTENT, DEFAULT_CLIP_EXTENT, DEFAULT_CLIP_EXTENT),
	a(1.f),
	b(0.f),
	c(0.f),
	d(1.f),
	tx(0.f),
	ty(0.f),
	scaleX(1.f),
	scaleY(1.f),
	originX(0.f),
	originY(0.f),
	reserved0(0),
	reserved1(0),
	alpha(1.f),
	rotation(0.f),
	reservedFlag(true),
	reservedCount(1),
	reservedLimit(5)
{
}

// With pivot (10, 0) and a 90-degree matrix a = 0, b = 1, c = -1, d = 0, local point (20, 0) gives
// dx = 10 and lands at (px + tx + 10, py + ty + 10).
void Context::DrawState::place(float px, float py, float lx, float ly, float& x, float& y) const
{
	const float dx = lx - originX;
	const float dy = ly - originY;
	x = px + tx + originX + a * dx + c * dy;
	y = py + ty + originY + b * dx + d * dy;
}

// Logical x from 0 to width maps to -1 to 1 and y is flipped, so on a 480-wide screen with scale
// 1, x = 240 gives 0 and y = 0 gives 1.
void Context::DrawState::toClipSpace(float x, float y, float width, float height, float out[3]) const
{
	const float fx = 2.f * scaleX / width;
	const float fy = -2.f * scaleY / height;
	out[0] = fx * x - 1.f;
	out[1] = 1.f + fy * y;
	out[2] = CLIP_Z;
}

Context::Context() : m_keepShadowCopies(false)
{
}

Context::~Context()
{
}

void Context::releaseContext()
{
}

void Context::resumeContext()
{
}

// With logical size 320 x 480 and orientation 2, physical (10, 20) becomes (310, 460); orientation
// 0 and any unknown value leave the point unchanged.
void Context::toLogicalCoordinates(int& x, int& y)
{
	const int w = getWidth();
	const int h = getHeight();
	const int px = x;
	const int py = y;
	switch (getOrientation())
	{
	case 1:
		x = py;
		y = h - px;
		break;
	case 2:
		x = w - px;
		y = h - py;
		break;
	case 3:
		x = w - py;
		y = px;
		break;
	default:
		break;
	}
}

} // gr
