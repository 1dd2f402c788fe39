// The messages between the game and its own programs (pf/ChildProgram.h): framing, writing and reading them.
#include "pf/ProgramMessages.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pf
{

namespace programmessages
{

namespace
{
const size_t LENGTH_BYTES = sizeof(uint32_t);

/** Reads size bytes from a blocking descriptor; false when the stream ends first. */
bool readExactly(int fd, char* into, size_t size)
{
	while (size > 0)
	{
		// A read interrupted by a signal is retried. A return of 0 (end of stream) or any other
		// error fails, perhaps after some bytes were already consumed.
		const ssize_t got = read(fd, into, size);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return false;
		into += got;
		size -= static_cast<size_t>(got);
	}
	return true;
}
} // namespace

// The first LENGTH_BYTES are a placeholder that take() fills once the body's size is known; the
// type byte is the body's first byte.
MessageWriter::MessageWriter(uint8_t type) : m_bytes(LENGTH_BYTES, '\0')
{
	m_bytes.push_back(static_cast<char>(type));
}

void MessageWriter::append(const void* bytes, size_t size)
{
	if (m_tooLarge)
		return;
	// The body so far includes the type byte, so a fresh message takes at most MAX_MESSAGE_BYTES -
	// 1 more bytes. Once over, the buffer is freed and every later append is ignored.
	if (size > MAX_MESSAGE_BYTES - (m_bytes.size() - LENGTH_BYTES))
	{
		m_tooLarge = true;
		std::string().swap(m_bytes);
		return;
	}
	m_bytes.append(static_cast<const char*>(bytes), size);
}

MessageWriter& MessageWriter::add(int32_t value)
{
	append(&value, sizeof(value));
	return *this;
}

MessageWriter& MessageWriter::add(float value)
{
	append(&value, sizeof(value));
	return *this;
}

MessageWriter& MessageWriter::add(const char* text, size_t length)
{
	// A length past 32 bits is cut short here, but its text is past the limit: the message is refused.
	const uint32_t field = static_cast<uint32_t>(length);
	append(&field, sizeof(field));
	append(text, length);
	return *this;
}

std::string MessageWriter::take()
{
	if (m_tooLarge)
		return std::string();
	// A type byte and one int32 give a length of 5 and nine bytes in all.
	const uint32_t length = static_cast<uint32_t>(m_bytes.size() - LENGTH_BYTES);
	std::memcpy(&m_bytes[0], &length, LENGTH_BYTES);
	return std::move(m_bytes);
}

MessageReader::MessageReader(const char* body, uint32_t length) : m_at(body), m_end(body + length), m_ok(true)
{
	// An empty body fails here, so ok() is already false before any field is read.
	take(&m_type, 1);
}

bool MessageReader::take(void* out, uint32_t length)
{
	if (!m_ok || static_cast<size_t>(m_end - m_at) < length)
		return m_ok = false;
	std::memcpy(out, m_at, length);
	m_at += length;
	return true;
}

int32_t MessageReader::readInt()
{
	int32_t value = 0;
	take(&value, sizeof(value));
	return value;
}

float MessageReader::readFloat()
{
	float value = 0;
	take(&value, sizeof(value));
	return value;
}

std::string MessageReader::readText()
{
	uint32_t length = 0;
	if (!take(&length, sizeof(length)) || static_cast<size_t>(m_end - m_at) < length)
	{
		m_ok = false;
		return std::string();
	}
	std::string text(m_at, length);
	m_at += length;
	return text;
}

Framing nextMessage(const std::string& buffer, size_t offset, size_t* bodyOffset, uint32_t* bodyLength)
{
	// offset must not exceed buffer.size(), or the unsigned subtraction wraps.
	if (buffer.size() - offset < LENGTH_BYTES)
		return Framing::PARTIAL;
	uint32_t length = 0;
	std::memcpy(&length, buffer.data() + offset, LENGTH_BYTES);
	// A zero length cannot even hold the type byte.
	if (length == 0 || length > MAX_MESSAGE_BYTES)
		return Framing::BROKEN;
	if (buffer.size() - offset - LENGTH_BYTES < length)
		return Framing::PARTIAL;
	*bodyOffset = offset + LENGTH_BYTES;
	*bodyLength = length;
	return Framing::COMPLETE;
}

bool readMessage(int fd, std::string* body)
{
	uint32_t length = 0;
	if (!readExactly(fd, reinterpret_cast<char*>(&length), LENGTH_BYTES) || length == 0 || length > MAX_MESSAGE_BYTES)
		return false;
	body->resize(length);
	return readExactly(fd, &(*body)[0], length);
}

} // programmessages

} // pf
