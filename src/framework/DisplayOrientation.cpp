// How the shell's window shows the portrait framebuffer turned to the display orientation and fitted, and back.
#include "framework/DisplayOrientation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

FrameFit::FrameFit(int windowWidth, int windowHeight, int portraitWidth, int portraitHeight, int orientation) :
	m_windowWidth(std::max(windowWidth, 0)),
	m_windowHeight(std::max(windowHeight, 0)),
	m_orientation(orientation),
	m_x(0),
	m_y(0),
	m_width(0),
	m_height(0)
{
	const int64_t frameWidth = isTurned(orientation) ? portraitHeight : portraitWidth;
	const int64_t frameHeight = isTurned(orientation) ? portraitWidth : portraitHeight;
	if (frameWidth <= 0 || frameHeight <= 0)
		return;
	// Whole numbers throughout, the side that limits the scale kept exact and the other rounded to the
	// nearest: a window of the frame's proportions is filled to the last pixel.
	const int64_t w = m_windowWidth;
	const int64_t h = m_windowHeight;
	if (w * frameHeight <= h * frameWidth)
	{
		m_width = m_windowWidth;
		m_height = static_cast<int>((2 * w * frameHeight + frameWidth) / (2 * frameWidth));
	}
	else
	{
		m_height = m_windowHeight;
		m_width = static_cast<int>((2 * h * frameWidth + frameHeight) / (2 * frameHeight));
	}
	m_x = (m_windowWidth - m_width) / 2;
	m_y = (m_windowHeight - m_height) / 2;
}

bool FrameFit::portraitFromWindow(float wx, float wy, float& u, float& v) const
{
	u = 0.0f;
	v = 0.0f;
	if (m_width <= 0 || m_height <= 0)
		return false;
	const float fx = (wx - float(m_x)) / float(m_width);
	const float fy = (wy - float(m_y)) / float(m_height);
	const bool inside = fx >= 0.0f && fx <= 1.0f && fy >= 0.0f && fy <= 1.0f;
	framework::portraitFromWindow(m_orientation, 1.0f, 1.0f, std::min(std::max(fx, 0.0f), 1.0f),
		std::min(std::max(fy, 0.0f), 1.0f), u, v);
	return inside;
}

} // framework
