// The alert box's window on an X display, run by a process forked for it that leaves only through _exit.
#include "pf/AlertBoxWindowX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pf
{

namespace
{
/**
 * How the box's process ends: a pressed button as STATUS_PRESSED plus its index, far from the statuses a
 * stray exit would give; the game takes any other as closed without a button.
 */
const int STATUS_PRESSED = 80;
const int STATUS_CLOSED = 64;        // its close asked for, its window or the one it sits over destroyed
const int STATUS_X_ERROR = 65;
const int STATUS_DISPLAY_LOST = 66;
const int STATUS_NO_DISPLAY = 67;
const int STATUS_FAILED = 68;        // no font, or anything thrown

/** The layout the header gives. */
constexpr int MARGIN = AlertBoxWindowX11::MARGIN;
constexpr int BUTTON_HEIGHT = AlertBoxWindowX11::BUTTON_HEIGHT;

/** The box's size: at least this wide, each button at least this wide with this much room around its title. */
const int MIN_WIDTH = 220;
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

/** What the box shows, copied before the fork. */
struct Request
{
	std::string display;
	unsigned long parent;
	std::string title;
	std::string message;
	std::vector<std::string> buttons;
	pid_t game;
};

struct Rect
{
	int x, y, width, height;

	bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

typedef std::vector<XChar2b> Glyphs;

struct Layout
{
	int width = 0;
	int height = 0;
	int ascent = 0;
	int lineHeight = 0;
	std::vector<Glyphs> lines;
	std::vector<Glyphs> labels;
	std::vector<Rect> buttons;
};

int onBoxXError(Display*, XErrorEvent*)
{
	_exit(STATUS_X_ERROR);
}

int onBoxIOError(Display*)
{
	_exit(STATUS_DISPLAY_LOST);
}

bool hasGlyph(const XFontStruct* font, unsigned code)
{
	const unsigned row = code >> 8, column = code & 0xFF;
	return code <= 0xFFFF && row >= font->min_byte1 && row <= font->max_byte1 &&
		column >= font->min_char_or_byte2 && column <= font->max_char_or_byte2;
}

/** UTF-8 text as the font's characters. */
Glyphs glyphsOf(const std::string& text, const XFontStruct* font)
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
		for (; more > 0 && i < text.size() && (text[i] & 0xC0) == 0x80; --more, ++i)
			code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
		if (more > 0 || !hasGlyph(font, code))
			code = REPLACEMENT;
		if (code < ' ')
			code = ' ';
		XChar2b glyph;
		glyph.byte1 = static_cast<unsigned char>(code >> 8);
		glyph.byte2 = static_cast<unsigned char>(code & 0xFF);
		glyphs.push_back(glyph);
	}
	return glyphs;
}

int widthOf(const XFontStruct* font, const Glyphs& glyphs)
{
	return XTextWidth16(const_cast<XFontStruct*>(font), glyphs.data(), static_cast<int>(glyphs.size()));
}

/** The message's lines over a row of buttons, as large as they need and no larger than the screen. */
Layout layOut(const Request& request, const XFontStruct* font, int screenWidth, int screenHeight)
{
	Layout layout;
	layout.ascent = font->ascent;
	layout.lineHeight = font->ascent + font->descent;
	size_t start = 0;
	while (start < request.message.size())
	{
		size_t end = request.message.find('\n', start);
		if (end == std::string::npos)
			end = request.message.size();
		layout.lines.push_back(glyphsOf(request.message.substr(start, end - start), font));
		start = end + 1;
	}
	int textWidth = 0;
	for (const Glyphs& line : layout.lines)
		textWidth = std::max(textWidth, widthOf(font, line));
	std::vector<int> buttonWidths;
	int rowWidth = 0;
	for (const std::string& title : request.buttons)
	{
		layout.labels.push_back(glyphsOf(title, font));
		buttonWidths.push_back(std::max(MIN_BUTTON_WIDTH, widthOf(font, layout.labels.back()) + 2 * BUTTON_PADDING));
		rowWidth += buttonWidths.back() + (rowWidth > 0 ? BUTTON_GAP : 0);
	}
	layout.width = std::min(std::max({MIN_WIDTH, textWidth + 2 * MARGIN, rowWidth + 2 * MARGIN}),
		screenWidth);
	// Lines that would not fit on the screen are left out.
	const int fixed = 2 * MARGIN + BUTTON_HEIGHT;
	const int room = std::max(0, screenHeight - fixed - MARGIN);
	const size_t fitting = layout.lineHeight > 0 ? static_cast<size_t>(room / layout.lineHeight) : 0;
	if (layout.lines.size() > fitting)
		layout.lines.resize(fitting);
	const int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
	layout.height = fixed + (textHeight > 0 ? textHeight + MARGIN : 0);
	int x = (layout.width - rowWidth) / 2;
	const int y = layout.height - MARGIN - BUTTON_HEIGHT;
	for (int width : buttonWidths)
	{
		layout.buttons.push_back(Rect{x, y, width, BUTTON_HEIGHT});
		x += width + BUTTON_GAP;
	}
	return layout;
}

unsigned long pixelOf(Display* display, unsigned long rgb, unsigned long fallback)
{
	XColor color;
	color.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
	color.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
	color.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
	color.flags = DoRed | DoGreen | DoBlue;
	return XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &color) ? color.pixel : fallback;
}

struct Colours
{
	unsigned long background, text, button, pressed, edge;
};

void draw(Display* display, Window window, GC gc, const XFontStruct* font, const Layout& layout,
	const Colours& colours, int pressed)
{
	XSetForeground(display, gc, colours.background);
	XFillRectangle(display, window, gc, 0, 0, layout.width, layout.height);
	XSetForeground(display, gc, colours.edge);
	XDrawRectangle(display, window, gc, 0, 0, layout.width - 1, layout.height - 1);
	XSetForeground(display, gc, colours.text);
	int y = MARGIN + layout.ascent;
	for (const Glyphs& line : layout.lines)
	{
		XDrawString16(display, window, gc, MARGIN, y, line.data(), static_cast<int>(line.size()));
		y += layout.lineHeight;
	}
	for (size_t i = 0; i < layout.buttons.size(); ++i)
	{
		const Rect& b = layout.buttons[i];
		XSetForeground(display, gc, static_cast<int>(i) == pressed ? colours.pressed : colours.button);
		XFillRectangle(display, window, gc, b.x, b.y, b.width, b.height);
		XSetForeground(display, gc, colours.edge);
		XDrawRectangle(display, window, gc, b.x, b.y, b.width - 1, b.height - 1);
		XSetForeground(display, gc, colours.text);
		const Glyphs& label = layout.labels[i];
		XDrawString16(display, window, gc, b.x + (b.width - widthOf(font, label)) / 2,
			b.y + (b.height - layout.lineHeight) / 2 + layout.ascent, label.data(), static_cast<int>(label.size()));
	}
	XFlush(display);
}

int buttonAt(const Layout& layout, int x, int y)
{
	for (size_t i = 0; i < layout.buttons.size(); ++i)
	{
		if (layout.buttons[i].contains(x, y))
			return static_cast<int>(i);
	}
	return -1;
}

void setText(Display* display, Window window, const char* property, const std::string& text)
{
	XChangeProperty(display, window, XInternAtom(display, property, False), XInternAtom(display, "UTF8_STRING", False),
		8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

/** The box's process: shows the box and leaves with one of the statuses above. */
[[noreturn]] void runBox(const Request& request)
{
	// First of all: what this copy of the game inherited must not end it through exit() or a game's handler.
	XSetErrorHandler(onBoxXError);
	XSetIOErrorHandler(onBoxIOError);
	for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
		std::signal(signal, SIG_DFL);
	// Ends with the game, however the game ends; the game may have ended before this was set.
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	if (getppid() != request.game)
		_exit(STATUS_CLOSED);

	Display* display = XOpenDisplay(request.display.c_str());
	if (!display)
		_exit(STATUS_NO_DISPLAY);
	const int screen = DefaultScreen(display);
	const Window root = RootWindow(display, screen);
	XFontStruct* font = nullptr;
	for (const char* name : FONTS)
	{
		if (!font)
			font = XLoadQueryFont(display, name);
	}
	if (!font)
		font = XQueryFont(display, XGContextFromGC(DefaultGC(display, screen)));
	if (!font)
		_exit(STATUS_FAILED);
	const int screenWidth = DisplayWidth(display, screen);
	const int screenHeight = DisplayHeight(display, screen);
	const Layout layout = layOut(request, font, screenWidth, screenHeight);

	// Over the window it belongs to; where that is gone, an X error ends the box.
	XWindowAttributes parent;
	XGetWindowAttributes(display, request.parent, &parent);
	int parentX = 0, parentY = 0;
	Window child = 0;
	XTranslateCoordinates(display, request.parent, root, 0, 0, &parentX, &parentY, &child);
	const int x = std::max(0, std::min(parentX + (parent.width - layout.width) / 2, screenWidth - layout.width));
	const int y = std::max(0, std::min(parentY + (parent.height - layout.height) / 3, screenHeight - layout.height));
	// Its destruction ends the box as a close does.
	XSelectInput(display, request.parent, StructureNotifyMask);

	Colours colours;
	colours.background = pixelOf(display, BACKGROUND_RGB, WhitePixel(display, screen));
	colours.text = pixelOf(display, TEXT_RGB, BlackPixel(display, screen));
	colours.button = pixelOf(display, BUTTON_RGB, WhitePixel(display, screen));
	colours.pressed = pixelOf(display, PRESSED_RGB, BlackPixel(display, screen));
	colours.edge = pixelOf(display, EDGE_RGB, BlackPixel(display, screen));
	const Window window = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(layout.width),
		static_cast<unsigned>(layout.height), 0, colours.edge, colours.background);
	setText(display, window, "WM_NAME", request.title);
	setText(display, window, "_NET_WM_NAME", request.title);
	XSetTransientForHint(display, window, request.parent);
	Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
		PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
	Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
	const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
	XSetWMProtocols(display, window, &deleteWindow, 1);
	// Placed where it was put and never resized, with a window manager too.
	XSizeHints hints;
	hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
	hints.x = x;
	hints.y = y;
	hints.min_width = hints.max_width = layout.width;
	hints.min_height = hints.max_height = layout.height;
	XSetWMNormalHints(display, window, &hints);
	XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
		StructureNotifyMask);
	XGCValues values;
	values.font = font->fid;
	GC gc = XCreateGC(display, window, GCFont, &values);
	XMapRaised(display, window);

	int pressed = -1;
	for (;;)
	{
		XEvent event;
		XNextEvent(display, &event);
		switch (event.type)
		{
		case Expose:
			if (event.xexpose.count == 0)
				draw(display, window, gc, font, layout, colours, pressed);
			break;
		case ButtonPress:
			if (event.xbutton.button == Button1)
			{
				pressed = buttonAt(layout, event.xbutton.x, event.xbutton.y);
				draw(display, window, gc, font, layout, colours, pressed);
			}
			break;
		case ButtonRelease:
			if (event.xbutton.button == Button1 && pressed >= 0)
			{
				if (buttonAt(layout, event.xbutton.x, event.xbutton.y) == pressed)
					_exit(STATUS_PRESSED + pressed);
				pressed = -1;
				draw(display, window, gc, font, layout, colours, pressed);
			}
			break;
		case KeyPress:
		{
			// Return presses the first button, Escape the last.
			const KeySym key = XLookupKeysym(&event.xkey, 0);
			if (key == XK_Return || key == XK_KP_Enter)
				_exit(STATUS_PRESSED);
			if (key == XK_Escape)
				_exit(STATUS_PRESSED + static_cast<int>(layout.buttons.size()) - 1);
			break;
		}
		case ClientMessage:
			if (event.xclient.message_type == protocols &&
				static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
				_exit(STATUS_CLOSED);
			break;
		case DestroyNotify:
			// Its own window, or the one it sits over.
			_exit(STATUS_CLOSED);
		default:
			break;
		}
	}
}
} // namespace

lang::Ptr<AlertBoxWindowX11> AlertBoxWindowX11::open(const std::string& display, unsigned long parent,
	const std::string& title, const std::string& message, const std::vector<std::string>& buttons)
{
	if (buttons.empty() || buttons.size() > static_cast<size_t>(MAX_BUTTONS))
		return nullptr;
	const Request request{display, parent, title, message, buttons, getpid()};
	const pid_t pid = fork();
	if (pid < 0)
		return nullptr;
	if (pid == 0)
	{
		try
		{
			runBox(request);
		}
		catch (...)
		{
		}
		_exit(STATUS_FAILED);
	}
	return new AlertBoxWindowX11(pid, static_cast<int>(buttons.size()));
}

AlertBoxWindowX11::AlertBoxWindowX11(pid_t pid, int buttons) : m_pid(pid), m_buttons(buttons), m_answer(OPEN)
{
}

AlertBoxWindowX11::~AlertBoxWindowX11()
{
	if (m_pid <= 0)
		return;
	kill(m_pid, SIGKILL);
	while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
	{
	}
}

int AlertBoxWindowX11::answer()
{
	if (m_pid <= 0)
		return m_answer;
	int status = 0;
	const pid_t ended = waitpid(m_pid, &status, WNOHANG);
	if (ended == 0 || (ended < 0 && errno == EINTR))
		return OPEN;
	m_pid = 0;
	// Reaped by someone else, killed, or any status past the buttons: closed without a button.
	const int index = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) - STATUS_PRESSED : -1;
	m_answer = index >= 0 && index < m_buttons ? index : CLOSED;
	return m_answer;
}

} // pf
