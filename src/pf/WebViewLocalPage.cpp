// Local pages of the web view: splitting "directory/name.extension" and reading the file inside the data folder.
#include "pf/WebViewLocalPage.h"

#include "io/RegularFile.h"
#include "lang/UTFConverter.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pf
{

namespace
{
/** Pages larger than this are refused rather than read into memory. */
const long MAX_PAGE_BYTES = 16L * 1024 * 1024;

std::string realPath(const char* path)
{
	char resolved[PATH_MAX];
	return realpath(path, resolved) ? std::string(resolved) : std::string();
}

bool isUtf8(const std::string& bytes)
{
	const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
	const char* at = bytes.data();
	const char* end = at + bytes.size();
	while (at < end)
	{
		int count = 0;
		int code = 0;
		if (!utf8.decode(at, end, &count, &code) || count <= 0)
			return false;
		at += count;
	}
	return true;
}

bool readFile(const std::string& path, std::string* bytes)
{
	// A FIFO in the page's place would wait for a writer: it is named instead, and the page fails to load.
	FILE* file = io::openRegularFileOrNull(path.c_str());
	if (!file)
		return false;
	bool ok = std::fseek(file, 0, SEEK_END) == 0;
	const long size = ok ? std::ftell(file) : -1;
	ok = size >= 0 && size <= MAX_PAGE_BYTES && std::fseek(file, 0, SEEK_SET) == 0;
	if (ok)
	{
		bytes->resize(static_cast<size_t>(size));
		ok = std::fread(&(*bytes)[0], 1, bytes->size(), file) == bytes->size();
	}
	std::fclose(file);
	return ok;
}
} // namespace

LocalPagePath splitLocalPagePath(const lang::String& path)
{
	LocalPagePath parts;
	const int dot = path.indexOf(".");
	const int stem = dot < 0 ? path.length() : dot;
	if (dot >= 0)
	{
		const int nextDot = path.indexOf(".", dot + 1);
		parts.type = path.substring(dot + 1, nextDot < 0 ? path.length() : nextDot);
	}
	int slash = -1;
	for (int at = path.indexOf("/"); at >= 0 && at < stem; at = path.indexOf("/", at + 1))
		slash = at;
	parts.name = path.substring(slash + 1, stem);
	// A name without a directory has an empty one (not a cut of negative length).
	parts.directory = slash > 0 ? path.substring(0, slash) : lang::String();
	return parts;
}

lang::String fileUrl(const lang::String& absolutePath)
{
	static const char* const HEX = "0123456789ABCDEF";
	std::string url = "file://";
	for (int i = 0; i < absolutePath.length(); ++i)
	{
		const unsigned char c = static_cast<unsigned char>(absolutePath.charAt(i));
		if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~", c))
		{
			url += static_cast<char>(c);
			continue;
		}
		url += '%';
		url += HEX[c >> 4];
		url += HEX[c & 15];
	}
	return lang::String(url.c_str(), static_cast<int>(url.size()));
}

bool readLocalPage(const lang::String& root, const lang::String& path, LocalPage* page)
{
	const std::string rootPath = realPath(root.c_str());
	if (rootPath.empty())
		return false;
	const LocalPagePath parts = splitLocalPagePath(path);
	std::string wanted = rootPath + "/";
	if (parts.directory.length() > 0)
		wanted += std::string(parts.directory.c_str()) + "/";
	wanted += parts.name.c_str();
	if (parts.type.length() > 0)
		wanted += std::string(".") + parts.type.c_str();
	// Resolving links and ".." first: a page may only come from inside the data folder.
	const std::string file = realPath(wanted.c_str());
	if (file.compare(0, rootPath.size() + 1, rootPath + "/") != 0)
		return false;
	std::string bytes;
	if (!readFile(file, &bytes) || !isUtf8(bytes))
		return false;
	page->html = lang::String(bytes.data(), static_cast<int>(bytes.size()));
	page->url = fileUrl(lang::String(file.c_str()));
	return true;
}

} // pf
