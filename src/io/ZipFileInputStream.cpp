// An archive opened over an engine stream: lists its entry names once and hands out entries as memory streams.
#include "io/ZipFileInputStream.h"

#include "io/ZipEntryInputStream.h"
#include "io/ZipFile.h"
#include "io/ZipFile7Zip.h"
#include "io/ZipFileInfoZip.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <memory>

namespace io
{

ZipFileInputStream::ZipFileInputStream(InputStream* in, bool zip) :
	m_zip(nullptr)
{
	// Held by unique_ptr until listed, so any throw on the way deletes the reader.
	std::unique_ptr<ZipFile> reader;
	if (zip)
		reader.reset(new ZipFileInfoZip);
	else
		reader.reset(new ZipFile7Zip);

	const int code = reader->open(in);
	if (code != 0)
		lang::throwError(lang::Exception(lang::Format("Error opening 7zip file. Error {0}", code)));
	reader->listEntries(m_names);
	m_zip = reader.release();
}

ZipFileInputStream::~ZipFileInputStream()
{
	delete m_zip;
}

const lang::String& ZipFileInputStream::getEntryName(int index) const
{
	if (index < 0 || index >= m_names.size())
		lang::throwError(lang::Exception(
			lang::Format("Entry index out of bounds! (index: {0}, size: {1})", index, m_names.size())));
	return m_names[index];
}

ZipEntryInputStream* ZipFileInputStream::openEntry(int index)
{
	getEntryName(index);
	lang::Array<char> data;
	const int code = m_zip->readEntry(index, data);
	if (code != 0)
		lang::throwError(lang::Exception(lang::Format("Error reading archive entry {0}. Error {1}", index, code)));
	return new ZipEntryInputStream(data);
}

} // io
