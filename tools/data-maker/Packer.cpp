// Packaged Lua files (a 7z archive whose entry 0 is the text, encrypted with the content key) and the bundle index.
#include "Packer.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace datamaker
{

Bytes readWholeFile(const std::string& path)
{
	// Opened in binary mode, so the bytes come back exactly as stored, with no newline
	// translation.
	FILE* f = fopen(path.c_str(), "rb");
	if (!f)
		throw std::runtime_error("cannot read " + path + ": " + strerror(errno));
	Bytes bytes;
	uint8_t chunk[65536];
	size_t n;
	// Reads 64 KiB at a time until fread returns 0, which happens both at end of file and on a
	// read error; ferror afterwards tells the two apart.
	while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
		bytes.insert(bytes.end(), chunk, chunk + n);
	const bool failed = ferror(f);
	// errno is saved before fclose, which may change it, so the message names the read's own
	// failure.
	const int failure = errno;
	fclose(f);
	if (failed)
		throw std::runtime_error("cannot read " + path + ": " + strerror(failure));
	return bytes;
}

void writeWholeFile(const std::string& path, const Bytes& bytes)
{
	FILE* f = fopen(path.c_str(), "wb");
	if (!f)
		throw std::runtime_error("cannot write " + path + ": " + strerror(errno));
	const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
	// A short fwrite and a failed fclose both count as failure; fclose matters because it flushes
	// the buffered bytes.
	if (fclose(f) != 0 || !ok)
		throw std::runtime_error("cannot write " + path);
}

Bytes encrypt(const Bytes& plain, const Bytes& key32)
{
	if (key32.size() != 32)
		throw std::runtime_error("the content key must be 32 bytes");
	std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
	const uint8_t iv[16] = {};
	// Padding adds 1 to 16 bytes, so plain.size() + 16 is always room enough; for example, 20
	// bytes of text become 32, and 32 bytes become 48.
	Bytes out(plain.size() + 16);
	int n = 0, tail = 0;
	if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key32.data(), iv) != 1 ||
	    EVP_EncryptUpdate(ctx.get(), out.data(), &n, plain.data(), int(plain.size())) != 1 ||
	    EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &tail) != 1)
		throw std::runtime_error("encryption failed");
	// Trims the buffer to what the update and final steps actually wrote.
	out.resize(size_t(n) + tail);
	return out;
}

namespace
{
/** Runs a program with its arguments, no shell, output silenced; true on exit status 0. */
bool run(const std::vector<std::string>& argv)
{
	const pid_t pid = fork();
	if (pid < 0)
		return false;
	if (pid == 0)
	{
		// Only the child's standard output is silenced; its standard error still reaches the
		// tool's.
		freopen("/dev/null", "w", stdout);
		std::vector<char*> args;
		for (const std::string& a : argv)
			args.push_back(const_cast<char*>(a.c_str()));
		args.push_back(nullptr);
		execvp(args[0], args.data());
		// _exit skips the stdio buffers and exit handlers copied from the parent; status 127 means
		// the program could not be started, which run reports as false.
		_exit(127);
	}
	int status = 0;
	// Tries again until the child is reaped, so its exit status is always the one that is read.
	while (waitpid(pid, &status, 0) < 0)
	{
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

Bytes archiveOf(const std::string& sourcePath, const std::string& sevenZip)
{
	// mkdtemp fills in the XXXXXX of this writable array in place, giving a fresh folder to hold
	// the archive.
	char folder[] = "/tmp/data-maker-XXXXXX";
	if (!mkdtemp(folder))
		throw std::runtime_error("cannot make a temporary folder");
	const std::string archive = std::string(folder) + "/entry.7z";
	const bool ok = run({sevenZip, "a", "-t7z", "-bd", "-y", "-m0=LZMA2", archive, sourcePath});
	Bytes bytes;
	if (ok)
		bytes = readWholeFile(archive);
	// The archive and its folder are removed whether or not the packer succeeded, before any
	// failure is thrown.
	unlink(archive.c_str());
	rmdir(folder);
	if (!ok)
		throw std::runtime_error(sevenZip + " failed to pack " + sourcePath);
	return bytes;
}

void writeBundle(const std::string& dataDir, const std::string& indexName, const std::string& blobName,
                 const std::vector<std::string>& files)
{
	Bytes blob;
	std::string index;
	for (const std::string& name : files)
	{
		const Bytes bytes = readWholeFile(dataDir + "/" + name);
		// Offsets run on from the bytes already packed; for example, files a of 10 bytes and b of
		// 4 bytes give "BLOB,a,0,10" and "BLOB,b,10,4".
		index += blobName + "," + name + "," + std::to_string(blob.size()) + "," + std::to_string(bytes.size()) + "\n";
		blob.insert(blob.end(), bytes.begin(), bytes.end());
	}
	writeWholeFile(dataDir + "/" + blobName, blob);
	writeWholeFile(dataDir + "/" + indexName, Bytes(index.begin(), index.end()));
}

} // datamaker
