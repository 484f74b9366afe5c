// varcmd's batch-file reader on any file: the lines up to the end of file mark, each
// line's command after its parameters and environment are put in, the labels GOTO
// looks for, and the command splitter on every command a line would run. Nothing runs.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/dos.h"
#include "varcmd/batch.h"
#include "varcmd/cmd.h"
#include "varcmd/cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vd::varcmd;
    const std::string text(reinterpret_cast<const char*>(data), size);
    static vd::Dos dos(std::vector<vd::DriveMapEntry>{});
    static const std::vector<std::string> params = {"RUN.BAT", "one", "%two%", "", "A&B", "$(X)", "%1"};

    const std::vector<std::string> lines = batchLines(text);
    for (const std::string& line : lines)
        FUZZ_CHECK(line.find('\n') == std::string::npos && line.find('\x1A') == std::string::npos);
    for (size_t i = 0; i < lines.size(); ++i) {
        bool quiet = false;
        const std::string command = batchCommand(dos, lines[i], params, quiet);
        Pipeline p;
        parseLine(command, p);
        // GOTO with the last word of the line finds a label line, or none (for the first
        // lines: the search goes through the whole file each time).
        const std::vector<std::string> words = splitWords(lines[i]);
        if (!words.empty() && i < 64) {
            std::string label = words.back();
            while (!label.empty() && label[0] == ':') label.erase(0, 1);
            const long at = findLabel(lines, label);
            FUZZ_CHECK(at >= -1 && at < static_cast<long>(lines.size()));
            if (at >= 0) {
                const std::vector<std::string> found = splitWords(lines[static_cast<size_t>(at)]);
                FUZZ_CHECK(!found.empty() && found[0][0] == ':');
            }
        }
    }
    return 0;
}
