// Scratch folders and small file helpers shared by the stream tests.
#pragma once

#include "lang/Exception.h"
#include "lang/Format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace streamtest
{

/** The expanded message of an engine exception, for comparing with the expected text. */
inline std::string messageOf(const lang::Exception& e)
{
	return e.getMessage().format().c_str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
	FILE* f = fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr) << path;
	ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
	ASSERT_EQ(fclose(f), 0);
}

/** The whole file, or "<missing>" when it cannot be opened. */
inline std::string readFile(const std::string& path)
{
	FILE* f = fopen(path.c_str(), "rb");
	if (!f)
		return "<missing>";
	std::string bytes;
	char buf[4096];
	size_t got;
	while ((got = fread(buf, 1, sizeof(buf), f)) > 0)
		bytes.append(buf, got);
	fclose(f);
	return bytes;
}

/** Names of the entries of a folder, without "." and "..". */
inline std::vector<std::string> listFolder(const std::string& path)
{
	std::vector<std::string> names;
	DIR* dir = opendir(path.c_str());
	if (!dir)
		return names;
	while (dirent* entry = readdir(dir))
	{
		const std::string name = entry->d_name;
		if (name != "." && name != "..")
			names.push_back(name);
	}
	closedir(dir);
	return names;
}

/** Removes a folder and everything below it. */
inline void removeTree(const std::string& path)
{
	struct stat info;
	if (lstat(path.c_str(), &info) != 0)
		return;
	if (S_ISDIR(info.st_mode))
	{
		for (const std::string& name : listFolder(path))
			removeTree(path + "/" + name);
		rmdir(path.c_str());
	}
	else
	{
		unlink(path.c_str());
	}
}

/** A fresh folder below ENGINE_TEST_TMP (or the system's temporary folder), removed with everything in it. */
class ScratchFolder
{
public:
	ScratchFolder()
	{
		const char* base = getenv("ENGINE_TEST_TMP");
		std::string root = base && *base ? base : "/tmp";
		mkdir(root.c_str(), 0777);
		std::string pattern = root + "/io-streams-XXXXXX";
		std::vector<char> text(pattern.begin(), pattern.end());
		text.push_back(0);
		if (mkdtemp(text.data()))
			m_path = text.data();
	}
	~ScratchFolder() { removeTree(m_path); }

	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	const std::string& path() const { return m_path; }
	std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
	std::string m_path;
};

} // streamtest
