// A TCP client socket over the BSD socket calls, with time limits on every wait.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "net/InetTimeouts.h"

#include <chrono>
#include <cstdint>

namespace net
{

/**
 * One outgoing TCP connection. connect resolves the host, tries its
 * addresses in order (a fresh socket for each), and leaves a connected
 * blocking socket whose sends and receives each wait at most the transfer
 * time-out and never past the connection's overall deadline.
 * Sends never raise SIGPIPE; calls interrupted by a signal are retried.
 */
class InetSocket : public lang::Object
{
public:
	InetSocket();
	~InetSocket() override;

	InetSocket(const InetSocket&) = delete;
	InetSocket& operator=(const InetSocket&) = delete;

	/** Connects to host (a name or a numeric address) on port, or throws lang::Exception. */
	void connect(const lang::String& host, uint16_t port, const InetTimeouts& timeouts = InetTimeouts());

	/** Bytes the system's recv delivered into buffer; 0 once the peer has closed. */
	int recv(void* buffer, int length);

	/** Bytes the system's send accepted from buffer. */
	int send(const void* buffer, int length);

private:
	typedef std::chrono::steady_clock Clock;

	int m_fd;
	bool m_connected;
	int m_transferMillis;
	Clock::time_point m_deadline;
	/** The time-outs the descriptor holds now, so unchanged ones are not set again on every call. */
	int m_recvTimeoutMillis;
	int m_sendTimeoutMillis;

	void closeDescriptor();

	/** Milliseconds the next send or receive may wait: the transfer time-out cut to the deadline; 0 once it has passed. */
	int transferWaitMillis() const;

	/** Puts millis into the socket option when it differs from what current records; false when the system refuses. */
	bool applyTimeout(int option, int millis, int* current);
};

} // net
