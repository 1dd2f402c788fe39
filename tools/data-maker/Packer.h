// Packaged Lua files (a 7z archive whose entry 0 is the text, encrypted with the content key) and the bundle index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datamaker
{

typedef std::vector<uint8_t> Bytes;

/** Reads a whole file; throws std::runtime_error when it cannot. */
Bytes readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const Bytes& bytes);

/** AES-256-CBC with an all-zero IV and PKCS#7 padding, as the engine reads its packaged files. */
Bytes encrypt(const Bytes& plain, const Bytes& key32);

/** Packs sourcePath as entry 0 of a 7z archive (Debian's 7zz command, run without a shell). */
Bytes archiveOf(const std::string& sourcePath, const std::string& sevenZip = "7zz");

/**
 * Writes the bundle index: one record a file (data file, packed name, offset, size),
 * after concatenating the files, named relative to dataDir, into the data file blobName.
 */
void writeBundle(const std::string& dataDir, const std::string& indexName, const std::string& blobName,
                 const std::vector<std::string>& files);

} // datamaker
