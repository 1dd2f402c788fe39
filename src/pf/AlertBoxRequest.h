// What the game asks of the alert box's dialog program over their socket, written and read the same way.
#pragma once

#include "pf/ProgramMessages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pf
{

/**
 * One box to show, as the game sends it to the dialog program (its own
 * process, pf/AlertBoxWindowX11.h) and the program reads it: one message of
 * the form every program of the game's speaks (pf/ProgramMessages.h), so
 * any bytes (line breaks, zeros, any UTF-8) arrive as they were. The program
 * answers with one byte, the pressed button's index, and ends; it ends
 * without a byte however else the box closes. The program links none of the
 * engine's libraries, only the files of theirs it shares.
 */
struct AlertBoxRequest
{
	/** The longest text either side takes: a script's message may be long, never this long. */
	static constexpr uint64_t MAX_TEXT_BYTES = 1u << 20;
	/** The most buttons a box has. */
	static constexpr uint64_t MAX_BUTTONS = 3;
	/** The one message the game sends. */
	static constexpr uint8_t SHOW_BOX = 1;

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

	/** The message to send. */
	std::string encode() const
	{
		programmessages::MessageWriter writer(SHOW_BOX);
		// An X window id has 29 bits.
		writer.add(static_cast<int32_t>(parent)).add(display).add(title).add(message);
		writer.add(static_cast<int32_t>(buttons.size()));
		for (const std::string& button : buttons)
			writer.add(button);
		return writer.take();
	}

	/** Reads a request from a blocking descriptor; false when it ends early or holds what fits() refuses. */
	bool read(int fd)
	{
		std::string body;
		if (!programmessages::readMessage(fd, &body))
			return false;
		programmessages::MessageReader reader(body.data(), static_cast<uint32_t>(body.size()));
		parent = static_cast<uint32_t>(reader.readInt());
		display = reader.readText();
		title = reader.readText();
		message = reader.readText();
		const int32_t count = reader.readInt();
		if (!reader.ok() || reader.type() != SHOW_BOX || count < 0 || static_cast<uint64_t>(count) > MAX_BUTTONS)
			return false;
		buttons.resize(static_cast<size_t>(count));
		for (std::string& button : buttons)
			button = reader.readText();
		return reader.ok() && fits();
	}
};

} // pf
