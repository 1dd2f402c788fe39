// Scratch folders and command helpers for tests that make their fixtures with command-line tools.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace testfiles {

// A fresh folder under the test scratch area (or /tmp), removed when the object goes.
class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("ENGINE_TEST_TMP");
        std::string root = base ? base : "/tmp";
        std::system(("mkdir -p '" + root + "'").c_str());
        std::string pattern = root + "/scratchXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        m_path = mkdtemp(buf.data()) ? buf.data() : "";
    }
    ~ScratchDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline void writeFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a shell command quietly in a folder; returns its exit status.
inline int runIn(const std::string& dir, const std::string& command) {
    return std::system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str());
}

} // namespace testfiles
