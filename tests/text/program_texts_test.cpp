// Every enciphered text of the program: each decodeText("letters", key)
// call in the sources decodes to non-empty UTF-8 without a zero byte, and
// tools/encipher turns that text and key back into the same letters. New
// call sites are picked up by themselves.

#include "text/decode_text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CallSite {
    std::string where;
    std::string letters;
    std::uint16_t key;
};

std::vector<CallSite> findCallSites(const fs::path& root)
{
    const std::regex call(R"re(decodeText\(\s*"([^"]*)"\s*,\s*(0[xX][0-9A-Fa-f]+|[0-9]+)\s*\))re");
    std::vector<CallSite> sites;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // The decoder's own tests use made-up letters; build folders hold
        // nothing of ours.
        if (it->is_directory() && (name == ".git" || name == "tests" || name.rfind("build", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(it->path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            for (std::sregex_iterator m(line.begin(), line.end(), call), end; m != end; ++m) {
                sites.push_back({fs::relative(it->path(), root).string() + ":" + std::to_string(number),
                                 (*m)[1].str(),
                                 static_cast<std::uint16_t>(std::stoul((*m)[2].str(), nullptr, 0))});
            }
        }
    }
    return sites;
}

bool isValidUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        std::uint32_t code = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Runs encipher with the arguments as given (no shell) and returns its
// output without the final newline.
std::string runEncipher(const std::string& key, const std::string& text)
{
    const std::string program = std::string(TRELVIK_BIN_DIR) + "/encipher";
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "<pipe failed>";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(program.c_str(), program.c_str(), key.c_str(), text.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<encipher failed>";
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

TEST(ProgramTexts, EveryCallSiteDecodesAndRoundTrips)
{
    const std::vector<CallSite> sites = findCallSites(TRELVIK_SOURCE_DIR);
    ASSERT_FALSE(sites.empty()) << "no decodeText call found under " << TRELVIK_SOURCE_DIR;

    for (const CallSite& site : sites) {
        SCOPED_TRACE(site.where);
        const std::string text = decodeText(site.letters, site.key);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find('\0'), std::string::npos) << "a zero byte would cut the text short";
        EXPECT_TRUE(isValidUtf8(text)) << "not UTF-8";
        std::ostringstream key;
        key << "0x" << std::hex << site.key;
        EXPECT_EQ(runEncipher(key.str(), text), site.letters) << "decoded: " << text;
    }
}

TEST(ProgramTexts, EachCallSiteHasItsOwnKey)
{
    std::map<std::uint16_t, std::string> firstUse;
    for (const CallSite& site : findCallSites(TRELVIK_SOURCE_DIR)) {
        const auto [it, fresh] = firstUse.emplace(site.key, site.where);
        EXPECT_TRUE(fresh) << site.where << " uses the key of " << it->second;
    }
}

TEST(ProgramTexts, EncipherRejectsBadKeys)
{
    for (const char* key : {"0x10000", "-1", "x", ""})
        EXPECT_EQ(runEncipher(key, "text"), "<encipher failed>") << key;
}

} // namespace
