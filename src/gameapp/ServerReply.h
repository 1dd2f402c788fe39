// The body of one reply of the content server, read whole and bounded.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

/**
 * GETs url (no user agent) and returns its whole body. Throws
 * lang::Exception when the request fails, the reply carries no
 * Content-Length, announces more than maxBytes, or ends early.
 */
lang::Array<char> fetchReplyBody(const lang::String& url, int maxBytes);

/** A reply body as text: its bytes up to the first zero byte. */
lang::String replyText(const lang::Array<char>& body);
