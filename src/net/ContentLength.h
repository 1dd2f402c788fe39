// The body length that a reply header announces.
#pragma once

namespace net
{

/**
 * The value of the first "Content-Length: " field in the header bytes
 * (matched case-sensitively, the status line included), or -1 when there is
 * none. The value must be decimal digits in 0..INT_MAX, with blanks allowed
 * around them, ending the line; anything else reads as -1, so a caller that
 * sizes a buffer by it never sees a negative, wrapped or made-up length.
 */
int parseContentLength(const char* header, int size);

} // net
