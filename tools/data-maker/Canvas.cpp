// An RGBA picture in memory with the few drawing operations the demo art needs.
#include "Canvas.h"

#include "PngFile.h"

#include <algorithm>
#include <cmath>

namespace datamaker
{

Colour mix(Colour a, Colour b, float t)
{
	// t is clamped, so callers may pass weights outside 0..1, such as paintRock's 1.3. Each
	// channel rounds to the nearest value: halfway between 0 and 255 gives 128.
	t = std::min(1.f, std::max(0.f, t));
	auto channel = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(lroundf(x + (y - x) * t)); };
	return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// The new picture is all zeros, which is transparent black, so anything a painter leaves undrawn
// stays transparent.
Canvas::Canvas(int width, int height) : m_width(width), m_height(height), m_rgba(size_t(width) * height * 4, 0) {}

void Canvas::set(int x, int y, Colour c)
{
	if (x < 0 || y < 0 || x >= m_width || y >= m_height)
		return;
	uint8_t* p = &m_rgba[(size_t(y) * m_width + x) * 4];
	p[0] = c.r;
	p[1] = c.g;
	p[2] = c.b;
	p[3] = c.a;
}

Colour Canvas::get(int x, int y) const
{
	if (x < 0 || y < 0 || x >= m_width || y >= m_height)
		return {0, 0, 0, 0};
	const uint8_t* p = &m_rgba[(size_t(y) * m_width + x) * 4];
	return {p[0], p[1], p[2], p[3]};
}

void Canvas::blend(int x, int y, Colour c)
{
	// An opaque colour replaces the pixel outright; other colours are composited source-over onto
	// what is already there.
	if (c.a == 255)
	{
		set(x, y, c);
		return;
	}
	const Colour d = get(x, y);
	const float a = c.a / 255.f;
	// Over a transparent pixel, a colour with alpha 128 gives outA ≈ 0.5 and its own colour back,
	// since s·a/outA = s.
	const float outA = a + d.a / 255.f * (1 - a);
	if (outA <= 0)
		return;
	auto channel = [&](uint8_t s, uint8_t t) {
		return static_cast<uint8_t>(lroundf((s * a + t * (d.a / 255.f) * (1 - a)) / outA));
	};
	set(x, y, {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), static_cast<uint8_t>(lroundf(outA * 255))});
}

void Canvas::fillRect(int x, int y, int w, int h, Colour c)
{
	for (int j = y; j < y + h; ++j)
		for (int i = x; i < x + w; ++i)
			blend(i, j, c);
}

void Canvas::fillCircle(float cx, float cy, float radius, Colour c)
{
	for (int y = int(floorf(cy - radius)); y <= int(ceilf(cy + radius)); ++y)
		for (int x = int(floorf(cx - radius)); x <= int(ceilf(cx + radius)); ++x)
		{
			// Four samples a pixel give the edge a soft, even look.
			int inside = 0;
			for (int s = 0; s < 4; ++s)
			{
				// Four samples at the quarter points of the pixel are taken, and alpha is scaled
				// by how many fall inside; two of four give half alpha.
				const float dx = x + 0.25f + 0.5f * (s & 1) - cx, dy = y + 0.25f + 0.5f * (s >> 1) - cy;
				inside += dx * dx + dy * dy <= radius * radius;
			}
			if (inside)
				blend(x, y, {c.r, c.g, c.b, static_cast<uint8_t>(c.a * inside / 4)});
		}
}

void Canvas::fillPolygon(const std::vector<float>& xy, Colour c)
{
	const size_t n = xy.size() / 2;
	if (n < 3)
		return;
	// Every row of the canvas is scanned at its centre. The half-open test counts a vertex lying
	// on the scan line once and skips horizontal edges.
	for (int y = 0; y < m_height; ++y)
	{
		const float sy = y + 0.5f;
		std::vector<float> crossings;
		for (size_t i = 0; i < n; ++i)
		{
			const float x0 = xy[2 * i], y0 = xy[2 * i + 1];
			const float x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
			if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy))
				crossings.push_back(x0 + (sy - y0) / (y1 - y0) * (x1 - x0));
		}
		std::sort(crossings.begin(), crossings.end());
		// Sorted crossings are filled in pairs, which is the even-odd rule. A pixel is filled when
		// its centre lies in [crossing k, crossing k+1).
		for (size_t k = 0; k + 1 < crossings.size(); k += 2)
			for (int x = int(ceilf(crossings[k] - 0.5f)); x < int(ceilf(crossings[k + 1] - 0.5f)); ++x)
				blend(x, y, c);
	}
}

void Canvas::verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom)
{
	for (int j = 0; j < h; ++j)
	{
		// With one row there is no step, which avoids dividing by zero; the row takes the top
		// colour.
		const Colour c = mix(top, bottom, h > 1 ? float(j) / (h - 1) : 0.f);
		for (int i = 0; i < w; ++i)
			blend(x + i, y + j, c);
	}
}

void Canvas::frameRect(int x, int y, int w, int h, Colour c)
{
	fillRect(x, y, w, 1, c);
	fillRect(x, y + h - 1, w, 1, c);
	// The side strips skip the top and bottom rows, so no pixel is blended twice in the corners.
	fillRect(x, y + 1, 1, h - 2, c);
	fillRect(x + w - 1, y + 1, 1, h - 2, c);
}

void Canvas::writePng(const std::string& path) const
{
	vx3d::writePng(path, m_width, m_height, m_rgba);
}

float hashNoise(int x, int y, int seed)
{
	// The three integers are mixed by multiplying and xor-shifting. The low 24 bits, divided by
	// their maximum, give a value in 0..1 with both ends included.
	uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
	h = (h ^ (h >> 13)) * 1274126177u;
	h ^= h >> 16;
	return (h & 0xffffff) / float(0xffffff);
}

} // datamaker
