// The reader behind an archive, and the process-wide bound on what an archive may make us allocate.
#include "io/ZipFile.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <atomic>
#include <cstdio>

namespace io
{

namespace
{
std::atomic<int> maxUnpackedSize(ZipFile::DEFAULT_MAX_UNPACKED_SIZE);

/** Sizes go into the message as text: a number argument would print them in exponent form. */
lang::String sizeText(uint64_t size)
{
	char text[24];
	snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(size));
	return text;
}
} // namespace

ZipFile::~ZipFile() {}

void ZipFile::setMaxUnpackedSize(int bytes)
{
	maxUnpackedSize.store(bytes < 0 ? 0 : bytes, std::memory_order_relaxed);
}

int ZipFile::getMaxUnpackedSize()
{
	return maxUnpackedSize.load(std::memory_order_relaxed);
}

void ZipFile::checkUnpackedSize(uint64_t size)
{
	const int limit = getMaxUnpackedSize();
	if (size > static_cast<uint64_t>(limit))
		lang::throwError(lang::Exception(lang::Format("Archive entry too large: {0} bytes (limit {1})",
			sizeText(size), sizeText(static_cast<uint64_t>(limit)))));
}

} // io
