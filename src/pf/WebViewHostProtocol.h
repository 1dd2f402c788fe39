// The messages between the game and the page's process (webview-host): framing, writing and reading them.
#pragma once

#include <cstdint>
#include <string>

namespace pf
{

/**
 * Each message is a 32-bit length (of what follows, native byte order: both
 * ends are built together and run on one machine), a type byte, then its
 * fields in order: integers of 32 bits, floats, and texts as a 32-bit length
 * and their bytes. A stream socket carries them both ways.
 */
namespace webviewhost
{

/** The largest message either end accepts: a page's HTML, a script or its result. */
const uint32_t MAX_MESSAGE_BYTES = 64u << 20;

/** What the game asks of the page's process. */
enum class Request : uint8_t
{
	LOAD_URL = 1,   // url
	LOAD_HTML,      // html, base url
	RELOAD,         //
	EVALUATE,       // id (0: no result wanted), script
	SET_ALPHA,      // alpha, seconds of the fade
	BRING_TO_FRONT, //
	PLACE,          // x, y, width, height: the window's rectangle on the screen in pixels
	DECIDE,         // id of a SHOULD_START_LOAD, 1 to load or 0 not to
	PING,           // asks for an ANSWER: the process still serves the page
};

/** What the page's process tells the game. */
enum class Event : uint8_t
{
	SHOULD_START_LOAD = 1, // id, link clicked (0 or 1), url
	DID_FINISH_LOAD,       //
	DID_FAIL_LOAD,         // cancelled (0 or 1)
	EVALUATED,             // id, has a value (0 or 1), value
	CLOSED,                // why: the page ended by accident; the process ends after it
	ANSWER,                // to a PING
	READY,                 // the page is made: the first message, once the toolkit has started
};

/** Builds one message; take() gives its bytes, framed. */
class MessageWriter
{
public:
	explicit MessageWriter(uint8_t type);

	MessageWriter& add(int32_t value);
	MessageWriter& add(float value);
	MessageWriter& add(const char* text, uint32_t length);
	MessageWriter& add(const std::string& text) { return add(text.data(), static_cast<uint32_t>(text.size())); }

	/** The framed message; the writer is spent. */
	std::string take();

private:
	std::string m_bytes;
};

/** Reads the fields of one message in order; a field past its end fails and every later one too. */
class MessageReader
{
public:
	MessageReader(const char* body, uint32_t length);

	uint8_t type() const { return m_type; }
	int32_t readInt();
	float readFloat();
	std::string readText();
	/** Whether every field read so far was there. */
	bool ok() const { return m_ok; }

private:
	const char* m_at;
	const char* m_end;
	uint8_t m_type = 0;
	bool m_ok;

	bool take(void* out, uint32_t length);
};

/** What nextMessage found at the start of a buffer. */
enum class Framing
{
	COMPLETE, // a whole message: its body is the bytes after the length
	PARTIAL,  // more bytes are needed
	BROKEN    // a length of nothing or beyond MAX_MESSAGE_BYTES: the stream cannot be trusted
};

/** Looks at buffer from offset: a whole message there gives its body's place and size. */
Framing nextMessage(const std::string& buffer, size_t offset, size_t* bodyOffset, uint32_t* bodyLength);

} // webviewhost

} // pf
