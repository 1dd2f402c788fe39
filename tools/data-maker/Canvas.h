// An RGBA picture in memory with the few drawing operations the demo art needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datamaker
{

struct Colour
{
	uint8_t r, g, b, a;
};

/** Mixes two colours: t = 0 gives a, t = 1 gives b. */
Colour mix(Colour a, Colour b, float t);

/** Rows top to bottom, four bytes a pixel; drawing clips to the picture and blends by alpha. */
class Canvas
{
public:
	Canvas(int width, int height);

	int width() const { return m_width; }
	int height() const { return m_height; }

	void blend(int x, int y, Colour c);
	void set(int x, int y, Colour c);
	Colour get(int x, int y) const;

	void fillRect(int x, int y, int w, int h, Colour c);
	void fillCircle(float cx, float cy, float radius, Colour c);
	/** Fills the convex or concave polygon by the even-odd rule. */
	void fillPolygon(const std::vector<float>& xy, Colour c);
	void verticalGradient(int x, int y, int w, int h, Colour top, Colour bottom);
	/** A one-pixel frame inside the rectangle. */
	void frameRect(int x, int y, int w, int h, Colour c);

	void writePng(const std::string& path) const;

private:
	int m_width, m_height;
	std::vector<uint8_t> m_rgba;
};

/** Deterministic noise in 0..1 from integer coordinates and a seed, so the art is the same every build. */
float hashNoise(int x, int y, int seed);

} // datamaker
