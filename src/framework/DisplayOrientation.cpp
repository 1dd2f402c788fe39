// How the shell's window shows the portrait framebuffer turned to the display orientation, and back.
#include "framework/DisplayOrientation.h"

#include <cmath>
#include <cstring>

namespace framework
{

void portraitFromWindow(int orientation, float windowWidth, float windowHeight, float wx, float wy, float& px,
	float& py)
{
	switch (orientation)
	{
	case 1:
		px = windowHeight - wy;
		py = wx;
		break;
	case 2:
		px = windowWidth - wx;
		py = windowHeight - wy;
		break;
	case 3:
		px = wy;
		py = windowWidth - wx;
		break;
	default:
		px = wx;
		py = wy;
		break;
	}
}

std::vector<uint8_t> turnToWindow(const std::vector<uint8_t>& portrait, int portraitWidth, int portraitHeight,
	int orientation, int& width, int& height)
{
	width = isTurned(orientation) ? portraitHeight : portraitWidth;
	height = isTurned(orientation) ? portraitWidth : portraitHeight;
	std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
	for (int y = 0; y < height; ++y)
	{
		for (int x = 0; x < width; ++x)
		{
			// Pixel centres map to pixel centres, so the floor names the source pixel exactly.
			float px, py;
			portraitFromWindow(orientation, float(width), float(height), x + 0.5f, y + 0.5f, px, py);
			const size_t from = (size_t(std::floor(py)) * size_t(portraitWidth) + size_t(std::floor(px))) * 4;
			std::memcpy(&out[(size_t(y) * size_t(width) + size_t(x)) * 4], &portrait[from], 4);
		}
	}
	return out;
}

} // framework
