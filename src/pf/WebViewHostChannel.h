// One end of the socket between the game and a page's process: messages out and in, never blocking unasked.
#pragma once

#include "pf/WebViewHostProtocol.h"

#include <string>

namespace pf
{

namespace webviewhost
{

/**
 * Buffers what goes out until the socket takes it and what comes in until a
 * whole message is there. The socket is the caller's; reading and writing
 * never raise SIGPIPE.
 */
class Channel
{
public:
	/** The most bytes waiting to go out: a peer that takes none for that long is stuck. */
	static const size_t MAX_PENDING_BYTES = 2 * MAX_MESSAGE_BYTES;

	explicit Channel(int fd) : m_fd(fd) {}

	int fd() const { return m_fd; }

	/** Queues a framed message (of a writer that fits) and sends what the socket takes now; false once it failed. */
	bool send(const std::string& message);

	/** Sends what is waiting without blocking; false once the channel failed (or the peer is stuck). */
	bool flush();

	/** Sends what is waiting, waiting as long as the peer needs to take it; false once the channel failed. */
	bool flushAll();

	bool hasPending() const { return m_out.size() > m_outSent; }

	/** Takes in what the socket holds now; false at the peer's end or a failure (then no more comes). */
	bool receive();

	/**
	 * The next whole message received, as a reader over a copy kept until the
	 * next call; false when none is complete. A broken stream makes failed()
	 * true and gives no more.
	 */
	bool next(MessageReader* reader);

	bool failed() const { return m_failed; }

	/** Whether the channel failed at bytes of the peer that are no message (a length of nothing or over the limit). */
	bool unreadable() const { return m_unreadable; }

	/**
	 * Whether bytes moved since the last call: some came in, or some that
	 * had waited for room went out (so the peer read). A peer busy with a
	 * large message shows it is at work this way before the message is whole.
	 */
	bool moved();

private:
	int m_fd;
	std::string m_out;
	size_t m_outSent = 0;
	/** The socket had no room for what waits: bytes that go out later went because the peer read. */
	bool m_outBlocked = false;
	std::string m_in;
	size_t m_inRead = 0;
	std::string m_message;
	bool m_failed = false;
	bool m_unreadable = false;
	bool m_moved = false;
};

} // webviewhost

} // pf
