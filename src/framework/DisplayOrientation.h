// How the shell's window shows the portrait framebuffer turned to the display orientation and fitted, and back.
#pragma once

#include <cstdint>
#include <vector>

namespace framework
{

/** Orientations 1 and 3 show the portrait screen wide. */
inline bool isTurned(int orientation)
{
	return orientation == 1 || orientation == 3;
}

/**
 * A point of the window (which shows the logical screen upright, windowWidth
 * by windowHeight) as a point of the portrait screen, in the same units: the
 * inverse of gr::Context::toLogicalCoordinates, so a click maps back to where
 * the engine drew. Orientation 0 (and any unknown value) leaves the point.
 */
void portraitFromWindow(int orientation, float windowWidth, float windowHeight, float wx, float wy, float& px,
	float& py);

/**
 * The portrait image (RGBA, top row first) as the window shows it; width and
 * height receive the turned size.
 */
std::vector<uint8_t> turnToWindow(const std::vector<uint8_t>& portrait, int portraitWidth, int portraitHeight,
	int orientation, int& width, int& height);

/**
 * Where a window of any size shows the portrait frame turned to the display
 * orientation: scaled alike across and down to the largest size the window
 * holds, centred, the rest of the window bars. Drawing and the pointer both
 * go through it, so a point lands where it shows; it holds for any unit the
 * window is measured in (pixels to draw, points for the pointer). A window
 * of the frame's proportions is filled exactly.
 */
class FrameFit
{
public:
	/** The frame is portraitWidth by portraitHeight before it is turned; sizes of 0 show nothing. */
	FrameFit(int windowWidth, int windowHeight, int portraitWidth, int portraitHeight, int orientation);

	/** The frame's rectangle in the window, from the window's top left. */
	int x() const { return m_x; }
	int y() const { return m_y; }
	int width() const { return m_width; }
	int height() const { return m_height; }
	/** Whether the frame covers the whole window (no bars). */
	bool fillsWindow() const { return m_x == 0 && m_y == 0 && m_width == m_windowWidth && m_height == m_windowHeight; }

	/**
	 * A window point as a point of the portrait frame, in fractions of its
	 * width and height (0 to 1). False when the point lies in the bars (or
	 * nothing shows); the fractions are then those of the nearest point of
	 * the frame.
	 */
	bool portraitFromWindow(float wx, float wy, float& u, float& v) const;

private:
	int m_windowWidth;
	int m_windowHeight;
	int m_orientation;
	int m_x;
	int m_y;
	int m_width;
	int m_height;
};

} // framework
