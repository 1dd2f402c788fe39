// Scratch folders, whole-file helpers and quiet shell commands shared by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport
{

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

/** Removes a file, or a folder and everything below it. */
inline void removeTree(const std::string& path)
{
	struct stat info;
	if (path.empty() || lstat(path.c_str(), &info) != 0)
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

/** Writes bytes to a file; a failure is reported to the running test and returned as false. */
inline bool writeFile(const std::string& path, const void* bytes, size_t size)
{
	FILE* f = fopen(path.c_str(), "wb");
	if (!f)
	{
		ADD_FAILURE() << "cannot create " << path;
		return false;
	}
	const bool written = fwrite(bytes, 1, size, f) == size;
	const bool closed = fclose(f) == 0;
	if (!written || !closed)
		ADD_FAILURE() << "cannot write " << path;
	return written && closed;
}

inline bool writeFile(const std::string& path, const std::string& bytes)
{
	return writeFile(path, bytes.data(), bytes.size());
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
	return writeFile(path, bytes.data(), bytes.size());
}

/** The whole file, or "<missing>" when it cannot be opened (so a test can tell it from an empty file). */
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

/** Runs a shell command quietly in a folder (for tools that make fixtures); returns its exit status. */
inline int runIn(const std::string& dir, const std::string& command)
{
	return system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str());
}

/** The folder test files go below: ENGINE_TEST_TMP (made when missing) or /tmp. */
inline std::string scratchRoot()
{
	const char* base = getenv("ENGINE_TEST_TMP");
	const std::string root = base && *base ? base : "/tmp";
	mkdir(root.c_str(), 0777);
	return root;
}

/**
 * A fresh folder below scratchRoot(), removed with everything in it when the
 * object goes; prefix starts its name, to tell whose it is.
 */
class ScratchDir
{
public:
	explicit ScratchDir(const std::string& prefix = "scratch")
	{
		const std::string root = scratchRoot();
		std::string pattern = root + "/" + prefix + "-XXXXXX";
		if (mkdtemp(&pattern[0]))
			m_path = pattern;
		else
			ADD_FAILURE() << "cannot make a scratch folder below " << root;
	}
	~ScratchDir() { removeTree(m_path); }

	ScratchDir(const ScratchDir&) = delete;
	ScratchDir& operator=(const ScratchDir&) = delete;

	const std::string& path() const { return m_path; }
	std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
	std::string m_path;
};

} // testsupport
