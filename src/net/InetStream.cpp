// Byte stream over a connected socket: receive and send loops until the count is complete.
#include "net/InetStream.h"

namespace net
{

InetStream::InetStream(const lang::String& host, uint16_t port, const InetTimeouts& timeouts)
{
	m_socket.connect(host, port, timeouts);
}

InetStream::~InetStream() {}

int InetStream::read(void* buffer, int n)
{
	char* const bytes = static_cast<char*>(buffer);
	int total = 0;
	while (total < n)
	{
		const int got = m_socket.recv(bytes + total, n - total);
		if (got == 0)
			break;
		total += got;
	}
	return total;
}

void InetStream::write(const void* buffer, int n)
{
	const char* const bytes = static_cast<const char*>(buffer);
	int total = 0;
	while (total < n)
	{
		const int sent = m_socket.send(bytes + total, n - total);
		if (sent == 0)
			break;
		total += sent;
	}
}

} // net
