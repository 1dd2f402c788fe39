// The body of one successful reply of a content or feature server, read whole and bounded.
#pragma once

#include "lang/Array.h"
#include "lang/Exception.h"
#include "lang/String.h"
#include "net/InetTimeouts.h"

/** A reply whose status is no success: the message names the address and the status. */
class ReplyStatusException : public lang::Exception
{
public:
	ReplyStatusException(const lang::Format& message) : lang::Exception(message) {}
};

/**
 * GETs url (no user agent) within timeouts and returns its whole body.
 * Throws ReplyStatusException when the reply's status line is no HTTP/1.x
 * 2xx, and lang::Exception when the request fails or runs out of time, the
 * reply carries no Content-Length, announces more than maxBytes, or ends
 * early.
 */
lang::Array<char> fetchReplyBody(const lang::String& url, int maxBytes,
	const net::InetTimeouts& timeouts = net::InetTimeouts());

/** A reply body as text: its bytes up to the first zero byte. */
lang::String replyText(const lang::Array<char>& body);
