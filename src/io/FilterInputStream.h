// Input stream that reads through another stream it does not own; base of the typed reader.
#pragma once

#include "io/InputStream.h"

namespace io
{

/** Forwards every operation to the wrapped stream, which must outlive the filter. */
class FilterInputStream : public InputStream
{
public:
	explicit FilterInputStream(InputStream* in);
	~FilterInputStream() override;

	int read(void* dst, int n) override;
	int skip(int n) override;
	bool seek(int offset, int whence) override;
	int available() override;
	lang::String toString() const override;

protected:
	/** The wrapped stream; not owned. */
	InputStream* m_in;
};

} // io
