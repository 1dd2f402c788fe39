// The messages between the game and its own programs (pf/ChildProgram.h): framing, writing and reading them.
#pragma once

#include <cstdint>
#include <string>

namespace pf
{

/**
 * Each message is a 32-bit length (of what follows, native byte order: both
 * ends are built together and run on one machine), a type byte, then its
 * fields in order: integers of 32 bits, floats, and texts as a 32-bit length
 * and their bytes, so any bytes arrive as they were. A stream socket carries
 * them both ways.
 */
namespace programmessages
{

/** The largest message (after its length) either end accepts: a page's HTML, a script or its result. */
const uint32_t MAX_MESSAGE_BYTES = 64u << 20;

/**
 * Builds one message; take() gives its bytes, framed. A message over
 * MAX_MESSAGE_BYTES, which no reader takes, is refused here: the writer
 * drops its fields as soon as they pass the limit, and take() gives nothing.
 */
class MessageWriter
{
public:
	explicit MessageWriter(uint8_t type);

	MessageWriter& add(int32_t value);
	MessageWriter& add(float value);
	MessageWriter& add(const char* text, size_t length);
	MessageWriter& add(const std::string& text) { return add(text.data(), text.size()); }

	/** Whether the message is within MAX_MESSAGE_BYTES, so that it may be sent. */
	bool fits() const { return !m_tooLarge; }

	/** The framed message, or nothing when it does not fit; the writer is spent. */
	std::string take();

private:
	std::string m_bytes;
	bool m_tooLarge = false;

	void append(const void* bytes, size_t size);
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

/**
 * Reads one whole message from a blocking descriptor into body (its type
 * byte and fields); false at the end of the stream or a broken length.
 */
bool readMessage(int fd, std::string* body);

} // programmessages

} // pf
