// How the alert box looks on an X display: its message's lines over a row of buttons, in a core font.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace pf
{

/**
 * The alert box's window laid out for its font and drawn, no larger than
 * the screen; made and used in the box's own process.
 */
class AlertBoxLookX11
{
public:
	/** The layout, which tests find the buttons by: a row centred along the foot, this high, this far from the edge. */
	static constexpr int BUTTON_HEIGHT = 26;
	static constexpr int MARGIN = 12;

	/** Loads the font and the colours and lays the box out; ok() is false where no font loads. */
	AlertBoxLookX11(Display* display, const std::string& message, const std::vector<std::string>& buttons);
	~AlertBoxLookX11();

	bool ok() const { return m_font != nullptr; }
	int width() const { return m_width; }
	int height() const { return m_height; }
	unsigned long background() const { return m_background; }

	/** Draws the box into its window, the pressed button (or -1) shown down. */
	void draw(Window window, int pressed) const;

	/** The index of the button at a point of the window, or -1. */
	int buttonAt(int x, int y) const;

private:
	struct Rect
	{
		int x, y, width, height;
	};
	typedef std::vector<XChar2b> Glyphs;

	Display* m_display;
	XFontStruct* m_font;
	bool m_fontLoaded;  // else the default GC's, only queried
	GC m_gc;
	int m_width;
	int m_height;
	std::vector<Glyphs> m_lines;
	std::vector<Glyphs> m_labels;
	std::vector<Rect> m_buttons;
	unsigned long m_background, m_text, m_button, m_pressed, m_edge;

	Glyphs glyphsOf(const std::string& text) const;
	int widthOf(const Glyphs& glyphs) const;
	void layOut(const std::string& message, const std::vector<std::string>& buttons);

	AlertBoxLookX11(const AlertBoxLookX11&) = delete;
	AlertBoxLookX11& operator=(const AlertBoxLookX11&) = delete;
};

} // pf
