// What the game asks of the alert box's dialog program over their socket, written and read the same way.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace pf
{

/**
 * One box to show, as the game sends it to the dialog program (its own
 * process, pf/AlertBoxWindowX11.h) and the program reads it. Texts go as
 * their length and then their bytes, so any bytes (line breaks, zeros, any
 * UTF-8) arrive as they were; numbers go as 64-bit values. The program
 * answers with one byte, the pressed button's index, and ends; it ends
 * without a byte however else the box closes. Header only: the program links
 * none of the engine's libraries.
 */
struct AlertBoxRequest
{
	/** The longest text either side takes: a script's message may be long, never this long. */
	static constexpr uint64_t MAX_TEXT_BYTES = 1u << 20;
	/** The most buttons a box has. */
	static constexpr uint64_t MAX_BUTTONS = 3;

	std::string display;             // the X display's name
	unsigned long parent = 0;        // the X window the box belongs to
	std::string title;
	std::string message;
	std::vector<std::string> buttons;

	/** True when the writer may send it and the reader will take it. */
	bool fits() const
	{
		if (buttons.empty() || buttons.size() > MAX_BUTTONS)
			return false;
		for (const std::string* text : {&display, &title, &message})
			if (text->size() > MAX_TEXT_BYTES)
				return false;
		for (const std::string& button : buttons)
			if (button.size() > MAX_TEXT_BYTES)
				return false;
		return true;
	}

	/** The bytes to send. */
	std::string encode() const
	{
		std::string bytes;
		putNumber(&bytes, parent);
		putText(&bytes, display);
		putText(&bytes, title);
		putText(&bytes, message);
		putNumber(&bytes, buttons.size());
		for (const std::string& button : buttons)
			putText(&bytes, button);
		return bytes;
	}

	/** Reads a request from a blocking descriptor; false when it ends early or holds what fits() refuses. */
	bool read(int fd)
	{
		uint64_t id = 0, count = 0;
		if (!readNumber(fd, &id) || !readText(fd, &display) || !readText(fd, &title) || !readText(fd, &message) ||
			!readNumber(fd, &count) || count == 0 || count > MAX_BUTTONS)
			return false;
		parent = static_cast<unsigned long>(id);
		buttons.resize(static_cast<size_t>(count));
		for (std::string& button : buttons)
			if (!readText(fd, &button))
				return false;
		return true;
	}

private:
	static void putNumber(std::string* bytes, uint64_t value)
	{
		bytes->append(reinterpret_cast<const char*>(&value), sizeof(value));
	}

	static void putText(std::string* bytes, const std::string& text)
	{
		putNumber(bytes, text.size());
		bytes->append(text);
	}

	static bool readExactly(int fd, void* into, size_t size)
	{
		char* at = static_cast<char*>(into);
		while (size > 0)
		{
			const ssize_t got = ::read(fd, at, size);
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0)
				return false;
			at += got;
			size -= static_cast<size_t>(got);
		}
		return true;
	}

	static bool readNumber(int fd, uint64_t* value) { return readExactly(fd, value, sizeof(*value)); }

	static bool readText(int fd, std::string* text)
	{
		uint64_t size = 0;
		if (!readNumber(fd, &size) || size > MAX_TEXT_BYTES)
			return false;
		text->resize(static_cast<size_t>(size));
		return size == 0 || readExactly(fd, &(*text)[0], text->size());
	}
};

} // pf
