// varcmd's command-line splitter on any line: words, redirections and pipes.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "varcmd/cmdline.h"

namespace {

// Only the words and file names parseLine yields are tested against these; words straight from
// splitWords may still contain them.
bool special(char c) { return c == '<' || c == '>' || c == '|'; }

bool plainWord(const std::string& w) {
    if (w.empty()) return false;
    for (char c : w)
        if (vd::varcmd::isBlank(c)) return false;
    return true;
}

bool fileName(const std::string& w) {
    if (!plainWord(w)) return false;
    for (char c : w)
        if (special(c)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vd::varcmd;
    const std::string line(reinterpret_cast<const char*>(data), size);

    // Words and the text after them agree: the words after n are the words of the rest.
    const std::vector<std::string> words = splitWords(line);
    for (const std::string& w : words) FUZZ_CHECK(plainWord(w));
    // n goes one past the word count, so skipping every word and skipping more than there are must
    // both leave nothing: two words give rests of 2, 1, 0 and 0 words.
    for (size_t n = 0; n <= words.size() + 1; ++n) {
        const std::vector<std::string> rest = splitWords(textAfterWords(line, n));
        FUZZ_CHECK(rest.size() == (n < words.size() ? words.size() - n : 0));
        for (size_t k = 0; k < rest.size(); ++k) FUZZ_CHECK(rest[k] == words[n + k]);
    }

    Pipeline p;
    // A refused line ends the run here, so the checks below hold for accepted lines only.
    if (parseLine(line, p) == 0) return 0;
    // A command without words is accepted only when it stands alone, not beside a pipe.
    if (p.commands.size() > 1)
        for (const Command& c : p.commands) FUZZ_CHECK(!c.words.empty());
    for (const Command& c : p.commands) {
        for (const std::string& w : c.words) {
            FUZZ_CHECK(plainWord(w));
            for (char ch : w) FUZZ_CHECK(!special(ch) && ch != '\r' && ch != '\n');
        }
        FUZZ_CHECK(c.inFile.empty() || fileName(c.inFile));
        FUZZ_CHECK(c.outFile.empty() || fileName(c.outFile));
        FUZZ_CHECK(!c.append || !c.outFile.empty());
        FUZZ_CHECK(c.tail.empty() || !isBlank(c.tail.back()));
        FUZZ_CHECK(c.text.empty() || !isBlank(c.text.back()));
        // The tail must split into the words after the first: for COPY, A, B that is A, B. The
        // guard keeps begin() + 1 within the vector.
        if (!c.words.empty()) FUZZ_CHECK(splitWords(c.tail) == std::vector<std::string>(c.words.begin() + 1, c.words.end()));
    }
    // A line parses the same again from its commands' texts joined by pipes.
    std::string joined;
    for (size_t i = 0; i < p.commands.size(); ++i) joined += (i ? "|" : "") + p.commands[i].text;
    Pipeline again;
    FUZZ_CHECK(parseLine(joined, again) == 1);
    // Equal counts keep the indexing of again.commands below in range; only words are compared
    // there, not redirections.
    FUZZ_CHECK(again.commands.size() == p.commands.size());
    for (size_t i = 0; i < p.commands.size(); ++i) FUZZ_CHECK(again.commands[i].words == p.commands[i].words);
    return 0;
}
