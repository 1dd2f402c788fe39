// How the alert box looks on an X display: its message's lines over a row of buttons, in a core font.
#include "alertbox_dialog/AlertBoxLookX11.h"

#include <algorithm>

namespace pf
{

namespace
{
/** The box's size: at least this wide, each button at least this wide with this much room around its title. */
const int MIN_WIDTH = 220;
// Space between neighbouring buttons only, never before the first: two 80-wide buttons make a row
// 80 + 10 + 80 = 170 wide.
const int MIN_BUTTON_WIDTH = 80;
const int BUTTON_PADDING = 16;
const int BUTTON_GAP = 10;

/** Its colours, as 0xRRGGBB. */
const unsigned long BACKGROUND_RGB = 0xECECEC;
const unsigned long TEXT_RGB = 0x202020;
const unsigned long BUTTON_RGB = 0xD6D6D6;
const unsigned long PRESSED_RGB = 0xB0B0B0;
const unsigned long EDGE_RGB = 0x707070;

/** The fonts tried in turn: one with Unicode's characters first, then the server's own fixed font. */
const char* const FONTS[] = {"-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1", "fixed"};
/** Drawn for a character the font lacks or bytes that are no UTF-8. */
const unsigned REPLACEMENT = '?';

// A code counts as drawable only if it fits in two bytes, its high byte lies within the font's
// first-byte range and its low byte within its second-byte range; for example U+00E9 is row 0,
// column 0xE9.
bool hasGlyph(const XFontStruct* font, unsigned code)
{
	const unsigned row = code >> 8, column = code & 0xFF;
	return code <= 0xFFFF && row >= font->min_byte1 && row <= font->max_byte1 &&
		column >= font->min_char_or_byte2 && column <= font->max_char_or_byte2;
}

// Each 8-bit channel is widened to X's 16 bits by multiplying by 0x101, so 0xEC becomes 0xECEC;
// where the default colormap cannot give the colour, fallback is used.
unsigned long pixelOf(Display* display, unsigned long rgb, unsigned long fallback)
{
	XColor color;
	color.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
	color.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
	color.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
	color.flags = DoRed | DoGreen | DoBlue;
	return XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &color) ? color.pixel : fallback;
}
} // namespace

AlertBoxLookX11::AlertBoxLookX11(Display* display, const std::string& message,
	const std::vector<std::string>& buttons) :
	m_display(display), m_font(nullptr), m_fontLoaded(false), m_gc(nullptr), m_width(0), m_height(0)
{
	const int screen = DefaultScreen(display);
	// The first name that loads wins; once m_font is set, later names are not tried.
	for (const char* name : FONTS)
	{
		if (!m_font)
			m_font = XLoadQueryFont(display, name);
	}
	// Records which way the font was got, because the destructor must free a loaded font with
	// XFreeFont but only free the info of a queried one.
	m_fontLoaded = m_font != nullptr;
	// Else the font a new GC draws with.
	if (!m_font)
		m_font = XQueryFont(display, XGContextFromGC(DefaultGC(display, screen)));
	// With no font the box stays unlaid, with no GC and a zero size, and ok() reports false.
	if (!m_font)
		return;
	m_background = pixelOf(display, BACKGROUND_RGB, WhitePixel(display, screen));
	m_text = pixelOf(display, TEXT_RGB, BlackPixel(display, screen));
	m_button = pixelOf(display, BUTTON_RGB, WhitePixel(display, screen));
	m_pressed = pixelOf(display, PRESSED_RGB, BlackPixel(display, screen));
	m_edge = pixelOf(display, EDGE_RGB, BlackPixel(display, screen));
	// Made on the root window: the box's window shares its screen and depth.
	XGCValues values;
	values.font = m_font->fid;
	// The font is set in the GC only when loaded, since the queried one is already what a new GC
	// draws with.
	m_gc = XCreateGC(display, RootWindow(display, screen), m_fontLoaded ? GCFont : 0, &values);
	layOut(message, buttons);
}

AlertBoxLookX11::~AlertBoxLookX11()
{
	if (m_gc)
		XFreeGC(m_display, m_gc);
	if (m_fontLoaded)
		XFreeFont(m_display, m_font);
	else if (m_font)
		XFreeFontInfo(nullptr, m_font, 1);
}

// Decodes UTF-8 into two-byte glyphs: "é" (C3 A9) starts as 0x03 with one byte to follow, and 0xA9
// adds 0x29, giving (3 << 6) | 0x29 = 0xE9. A stray continuation byte, a cut-short sequence or a
// code above 0xFFFF becomes '?'.
AlertBoxLookX11::Glyphs AlertBoxLookX11::glyphsOf(const std::string& text) const
{
	Glyphs glyphs;
	size_t i = 0;
	while (i < text.size())
	{
		const unsigned char lead = static_cast<unsigned char>(text[i++]);
		unsigned code = lead;
		int more = 0;
		if (lead >= 0xF0)
			code = lead & 0x07, more = 3;
		else if (lead >= 0xE0)
			code = lead & 0x0F, more = 2;
		else if (lead >= 0xC0)
			code = lead & 0x1F, more = 1;
		else if (lead >= 0x80)
			code = REPLACEMENT;
		// Stops at the first byte that is no continuation, which is then read as the start of the
		// next character.
		for (; more > 0 && i < text.size() && (text[i] & 0xC0) == 0x80; --more, ++i)
			code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
		if (more > 0 || !hasGlyph(m_font, code))
			code = REPLACEMENT;
		// Control characters, tabs among them, are drawn as spaces.
		if (code < ' ')
			code = ' ';
		XChar2b glyph;
		glyph.byte1 = static_cast<unsigned char>(code >> 8);
		glyph.byte2 = static_cast<unsigned char>(code & 0xFF);
		glyphs.push_back(glyph);
	}
	return glyphs;
}

int AlertBoxLookX11::widthOf(const Glyphs& glyphs) const
{
	return XTextWidth16(m_font, glyphs.data(), static_cast<int>(glyphs.size()));
}

// An empty message gives no lines, and a trailing newline adds no empty line because the loop ends
// once start reaches the size.
void AlertBoxLookX11::layOut(const std::string& message, const std::vector<std::string>& buttons)
{
	const int screen = DefaultScreen(m_display);
	const int lineHeight = m_font->ascent + m_font->descent;
	size_t start = 0;
	while (start < message.size())
	{
		size_t end = message.find('\n', start);
		if (end == std::string::npos)
			end = message.size();
		m_lines.push_back(glyphsOf(message.substr(start, end - start)));
		start = end + 1;
	}
	int textWidth = 0;
	for (const Glyphs& line : m_lines)
		textWidth = std::max(textWidth, widthOf(line));
	std::vector<int> buttonWidths;
	int rowWidth = 0;
	for (const std::string& title : buttons)
	{
		m_labels.push_back(glyphsOf(title));
		// A 20-pixel label gets max(80, 20 + 32) = 80 pixels, a 70-pixel label 102.
		buttonWidths.push_back(std::max(MIN_BUTTON_WIDTH, widthOf(m_labels.back()) + 2 * BUTTON_PADDING));
		rowWidth += buttonWidths.back() + (rowWidth > 0 ? BUTTON_GAP : 0);
	}
	// The widest of 220, the text plus two margins and the button row plus two margins, never
	// wider than the screen.
	m_width = std::min(std::max({MIN_WIDTH, textWidth + 2 * MARGIN, rowWidth + 2 * MARGIN}),
		DisplayWidth(m_display, screen));
	// Lines that would not fit on the screen are left out.
	const int fixed = 2 * MARGIN + BUTTON_HEIGHT;
	// Room for text is the screen height less the margins, the button and the margin between text
	// and buttons: 768 - 50 - 12 = 706, so 54 lines of 13 pixels fit.
	const int room = std::max(0, DisplayHeight(m_display, screen) - fixed - MARGIN);
	const size_t fitting = lineHeight > 0 ? static_cast<size_t>(room / lineHeight) : 0;
	if (m_lines.size() > fitting)
		m_lines.resize(fitting);
	const int textHeight = static_cast<int>(m_lines.size()) * lineHeight;
	// Three 13-pixel lines give 50 + 39 + 12 = 101; with no lines the box is 50 high.
	m_height = fixed + (textHeight > 0 ? textHeight + MARGIN : 0);
	// The row is centred: in a 220-wide box a 170-wide row starts at x = 25.
	int x = (m_width - rowWidth) / 2;
	const int y = m_height - MARGIN - BUTTON_HEIGHT;
	for (int width : buttonWidths)
	{
		m_buttons.push_back(Rect{x, y, width, BUTTON_HEIGHT});
		x += width + BUTTON_GAP;
	}
}

// The whole box is repainted on every call, and XFlush sends the drawing without waiting for the
// next event read.
void AlertBoxLookX11::draw(Window window, int pressed) const
{
	const int lineHeight = m_font->ascent + m_font->descent;
	XSetForeground(m_display, m_gc, m_background);
	XFillRectangle(m_display, window, m_gc, 0, 0, m_width, m_height);
	XSetForeground(m_display, m_gc, m_edge);
	XDrawRectangle(m_display, window, m_gc, 0, 0, m_width - 1, m_height - 1);
	XSetForeground(m_display, m_gc, m_text);
	int y = MARGIN + m_font->ascent;
	for (const Glyphs& line : m_lines)
	{
		XDrawString16(m_display, window, m_gc, MARGIN, y, line.data(), static_cast<int>(line.size()));
		y += lineHeight;
	}
	for (size_t i = 0; i < m_buttons.size(); ++i)
	{
		const Rect& b = m_buttons[i];
		XSetForeground(m_display, m_gc, static_cast<int>(i) == pressed ? m_pressed : m_button);
		XFillRectangle(m_display, window, m_gc, b.x, b.y, b.width, b.height);
		XSetForeground(m_display, m_gc, m_edge);
		XDrawRectangle(m_display, window, m_gc, b.x, b.y, b.width - 1, b.height - 1);
		XSetForeground(m_display, m_gc, m_text);
		const Glyphs& label = m_labels[i];
		XDrawString16(m_display, window, m_gc, b.x + (b.width - widthOf(label)) / 2,
			b.y + (b.height - lineHeight) / 2 + m_font->ascent, label.data(), static_cast<int>(label.size()));
	}
	XFlush(m_display);
}

// Rectangles include their left and top edges but not their right and bottom ones, so gaps and
// text give -1.
int AlertBoxLookX11::buttonAt(int x, int y) const
{
	for (size_t i = 0; i < m_buttons.size(); ++i)
	{
		const Rect& b = m_buttons[i];
		if (x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height)
			return static_cast<int>(i);
	}
	return -1;
}

} // pf
