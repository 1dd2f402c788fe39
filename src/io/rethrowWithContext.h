// Rethrowing a reader's failure with the file it concerns named, keeping the stream layer's classes.
#pragma once

#include "io/DataCorruptedException.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "lang/rethrowWithContext.h"

namespace io
{

/**
 * lang::rethrowWithContextAs over the stream layer's exception classes and the caller's More (a reader
 * above the streams may raise its own); called inside a catch handler.
 */
template <class... More>
[[noreturn]] void rethrowWithContext(const lang::String& context)
{
	lang::rethrowWithContextAs<FileNotFoundException, DataCorruptedException, IOException, More...>(context);
}

} // io
