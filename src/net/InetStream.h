// A byte stream over one connected TCP socket.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "net/InetSocket.h"
#include "net/InetTimeouts.h"

#include <cstdint>

namespace net
{

/**
 * Whole reads and writes over a socket. Not an io::InputStream: the HTTP
 * stream reads its header through it byte by byte and its body in blocks.
 */
class InetStream : public lang::Object
{
public:
	/** Connects to host on port; when that throws, the socket is closed and nothing is built. */
	InetStream(const lang::String& host, uint16_t port, const InetTimeouts& timeouts = InetTimeouts());
	~InetStream() override;

	/** Reads until n bytes have arrived or the peer has closed; returns the count read. */
	int read(void* buffer, int n);

	/** Sends all n bytes, stopping early only when the system accepts none. */
	void write(const void* buffer, int n);

private:
	InetSocket m_socket;
};

} // net
