/*
 * Runs a batch file by loading all its lines, then substituting and running them one at a time.
 * Commands steer the loop through the BatchState that cmd.batch points to: they set gotoPending or
 * chainPending, and runBatch acts on these after the line returns. A chained file reuses the same
 * loop and depth, while a nested run saves the outer state and restores it.
 */
#include "varcmd/batch.h"

#include "varcmd/cmdline.h"
#include "varcmd/prompt.h"
#include "varcmd/run.h"

namespace vd::varcmd {

namespace {

// CALL nesting deeper than this is a runaway batch file.
constexpr int kMaxBatchDepth = 32;

int loadLines(Dos& dos, const std::string& dosPath, std::vector<std::string>& lines) {
    int h = dos.open(dosPath, Dos::kRead);
    if (h < 0) return 0;
    std::string text;
    char buf[65536];
    long n;
    while ((n = dos.read(h, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    dos.close(h);
    // A read error discards the text collected so far, so half a file is never run.
    if (n < 0) return 0;
    lines = batchLines(text);
    return 1;
}

std::string trimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

void runBatchLine(Cmd& cmd, const BatchState& b, const std::string& raw, Io io) {
    bool quiet = false;
    std::string line = batchCommand(cmd.dos, raw, b.params, quiet);
    if (line.empty()) return;
    if (cmd.echo && !quiet) put(io.out, currentPrompt(cmd.dos) + line + "\n");
    runLine(cmd, line, io);
}

} // namespace

std::vector<std::string> batchLines(const std::string& content) {
    const std::string text = content.substr(0, content.find('\x1A'));  // end of file mark
    std::vector<std::string> lines;
    size_t start = 0;
    // A last line without a line end still counts, and a final line end adds no empty line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string batchCommand(const Dos& dos, const std::string& raw, const std::vector<std::string>& params,
                         bool& quiet) {
    quiet = false;
    std::string line = trimLeft(raw);
    // Labels are recognised before substitution, so a parameter that begins with a colon cannot
    // turn a line into a label. The "@" is looked for afterwards and may come from a parameter.
    if (line.empty() || line[0] == ':') return {};
    line = substituteParams(dos, line, params);
    quiet = !line.empty() && line[0] == '@';
    if (quiet) line = trimLeft(line.substr(1));
    return line;
}

std::string substituteParams(const Dos& dos, const std::string& line,
                             const std::vector<std::string>& params) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= line.size()) break;  // a lone % at the end goes
        char next = line[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
        } else if (next >= '0' && next <= '9') {
            // Only one digit is taken: %10 is parameter 1 followed by a 0. A missing parameter
            // leaves nothing.
            size_t k = static_cast<size_t>(next - '0');
            if (k < params.size()) out += params[k];
            ++i;
        } else {
            size_t close = line.find('%', i + 1);
            if (close == std::string::npos) continue;  // a lone % goes
            std::string name = line.substr(i + 1, close - i - 1);
            std::string value = dos.getEnv(name);
            // The name is tried as written, then in capitals. The value is not scanned again, so
            // percent signs in it stay.
            out += value.empty() ? dos.getEnv(upper(name)) : value;
            i = close;
        }
    }
    return out;
}

long findLabel(const std::vector<std::string>& lines, const std::string& label) {
    std::string want = upper(label);
    // The search starts at the top, so the first of two equal labels wins. Only the first word
    // counts: ":END here" matches END.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = trimLeft(lines[i]);
        if (line.empty() || line[0] != ':') continue;
        std::vector<std::string> words = splitWords(line.substr(1));
        if (!words.empty() && upper(words[0]) == want) return static_cast<long>(i);
    }
    return -1;
}

int runBatch(Cmd& cmd, std::string dosPath, std::vector<std::string> params, Io io) {
    if (cmd.batchDepth >= kMaxBatchDepth) {
        complain(io, "Insufficient memory");
        return 1;
    }
    BatchState* outer = cmd.batch;
    bool echoBefore = cmd.echo;
    ++cmd.batchDepth;
    // Stays -1 unless a file cannot be loaded; the result is then the errorLevel left by the
    // commands.
    int rc = -1;
    for (;;) {
        BatchState b;
        if (!loadLines(cmd.dos, dosPath, b.lines)) {
            complain(io, "Batch file missing");
            rc = 1;
            break;
        }
        b.params = std::move(params);
        cmd.batch = &b;
        while (b.next < b.lines.size() && !cmd.exitRequested && !interrupted() && !b.chainPending) {
            // next moves on before the line runs, so the position is already past it when a jump
            // replaces it.
            runBatchLine(cmd, b, b.lines[b.next++], io);
            if (!b.gotoPending) continue;
            b.gotoPending = false;
            long at = findLabel(b.lines, b.gotoLabel);
            if (at < 0) {
                complain(io, "Label not found");
                break;
            }
            b.next = static_cast<size_t>(at) + 1;
        }
        // b ends with this pass of the loop, so cmd.batch must stop pointing to it first.
        cmd.batch = outer;
        if (!b.chainPending || cmd.exitRequested || interrupted()) break;
        dosPath = b.chainPath;
        params = b.chainParams;
    }
    --cmd.batchDepth;
    // At the prompt, ECHO is on again once the outermost batch file is done.
    if (!outer) cmd.echo = echoBefore;
    return rc < 0 ? cmd.errorLevel : rc;
}

} // namespace vd::varcmd
