// Input stream that reads through another stream it does not own.
#include "io/FilterInputStream.h"

namespace io
{

FilterInputStream::FilterInputStream(InputStream* in) : m_in(in) {}

FilterInputStream::~FilterInputStream() {}

int FilterInputStream::read(void* dst, int n) { return m_in->read(dst, n); }

int FilterInputStream::skip(int n) { return m_in->skip(n); }

bool FilterInputStream::seek(int offset, int whence) { return m_in->seek(offset, whence); }

int FilterInputStream::available() { return m_in->available(); }

lang::String FilterInputStream::toString() const { return m_in->toString(); }

} // io
