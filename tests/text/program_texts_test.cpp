// Every enciphered text of the program: each decodeText("letters", key)
// call in the sources decodes to non-empty UTF-8 without a zero byte,
// tools/encipher turns that text and key back into the same letters, and the
// comment beside the call gives that text and its English sense. New call
// sites are picked up by themselves.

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
    std::string comment; // see textComment
};

const std::regex call(R"re(decodeText\(\s*"([^"]*)"\s*,\s*(0[xX][0-9A-Fa-f]+|[0-9]+)\s*\))re");

// What follows "//" on a line, without the spaces around it.
std::string commentText(const std::string& line, std::size_t slashes)
{
    const std::size_t first = line.find_first_not_of(' ', slashes + 2);
    const std::size_t last = line.find_last_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

bool isCommentLine(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line.compare(first, 2, "//") == 0;
}

// The comment that says what the call on lines[index] decodes to: the one
// that ends the call's line, or else the comment lines right above the call,
// from the last of them that opens with a quote; lines joined by a space.
std::string textComment(const std::vector<std::string>& lines, std::size_t index)
{
    std::smatch m;
    std::regex_search(lines[index], m, call);
    const std::size_t trailing = lines[index].find("//", static_cast<std::size_t>(m.position(0) + m.length(0)));
    if (trailing != std::string::npos)
        return commentText(lines[index], trailing);
    std::size_t top = index;
    while (top > 0 && isCommentLine(lines[top - 1]))
        --top;
    std::size_t start = index;
    for (std::size_t i = top; i < index; ++i)
        if (commentText(lines[i], lines[i].find("//")).rfind('"', 0) == 0)
            start = i;
    std::string joined;
    for (std::size_t i = start; i < index; ++i)
        joined += (joined.empty() ? "" : " ") + commentText(lines[i], lines[i].find("//"));
    return joined;
}

// The text as the comment quotes it: backslash, quote and line break
// escaped as in C.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out + '"';
}

// Whether the comment reads "<text>" (<English sense>).
bool commentSays(const std::string& comment, const std::string& text)
{
    const std::string head = quoted(text) + " (";
    return comment.rfind(head, 0) == 0 && comment.size() > head.size() + 1 && comment.back() == ')';
}

std::vector<CallSite> findCallSites(const fs::path& root)
{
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
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (std::sregex_iterator m(lines[i].begin(), lines[i].end(), call), end; m != end; ++m) {
                sites.push_back({fs::relative(it->path(), root).string() + ":" + std::to_string(i + 1),
                                 (*m)[1].str(),
                                 static_cast<std::uint16_t>(std::stoul((*m)[2].str(), nullptr, 0)),
                                 textComment(lines, i)});
            }
        }
    }
    return sites;
}

// The call sites of the tree, found once for all the tests.
const std::vector<CallSite>& programCallSites()
{
    static const std::vector<CallSite> sites = findCallSites(TRELVIK_SOURCE_DIR);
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
    const std::vector<CallSite>& sites = programCallSites();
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

// The comment beside each call gives the text it decodes to, so that a text
// changed in the letters or the key cannot leave an old comment behind. One
// call a line, so that each comment belongs to one call.
TEST(ProgramTexts, EveryCallSiteSaysWhatItDecodesTo)
{
    std::map<std::string, int> callsOnLine;
    for (const CallSite& site : programCallSites()) {
        EXPECT_EQ(++callsOnLine[site.where], 1) << site.where << ": more than one decodeText call on the line";
        const std::string text = decodeText(site.letters, site.key);
        EXPECT_TRUE(commentSays(site.comment, text))
            << site.where << ": the comment at the end of the line, or on the lines above the call, should read\n"
            << "    // " << quoted(text) << " (English sense)\n"
            << (site.comment.empty() ? "but there is none" : "but it reads\n    // " + site.comment);
    }
}

TEST(ProgramTexts, CommentCheckFindsTheCommentAndJudgesIt)
{
    const std::string call = R"(    f(decodeText("abcd", 0x1234));)";
    struct Case {
        const char* what;
        std::vector<std::string> lines; // the call is the last line
        bool says;
    };
    const Case cases[] = {
        {"at the end of the line", {call + R"(  // "开始" (Start))"}, true},
        {"on the line above", {R"(    // "开始" (Start))", call}, true},
        {"sense on the next line", {R"(    // "开始")", "    // (Start)", call}, true},
        {"below another comment", {"    // Why it is shown.", R"(    // "开始" (Start))", call}, true},
        {"stale text", {R"(    // "停止" (Stop))", call}, false},
        {"text cut short", {R"(    // "开" (Start))", call}, false},
        {"no sense", {R"(    // "开始")", call}, false},
        {"no comment", {"    int x = 0;", call}, false},
        {"comment above a blank line", {R"(    // "开始" (Start))", "", call}, false},
        {"comment of the line above", {call + R"(  // "开始" (Start))", call}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commentSays(textComment(c.lines, c.lines.size() - 1), "开始"), c.says) << c.what;
    EXPECT_TRUE(commentSays(R"("a \"b\"\n" (sense))", "a \"b\"\n"));
}

TEST(ProgramTexts, EachCallSiteHasItsOwnKey)
{
    std::map<std::uint16_t, std::string> firstUse;
    for (const CallSite& site : programCallSites()) {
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
