// The relations to the system's viewer a first start brings, and how a relation names
// the system's own program so that it is found beside the launcher wherever that lies.
#include "platform/process.h"
#include "shell/desktop/desktop.h"
#include "shell/programs/relations.h"

namespace vd {

namespace {

constexpr size_t kRelationBytes = 109;  // the record the allocation point is asked for

struct ExtensionPair {
    const char* first;
    const char* second;
};
// As the 8.3 names show them: .JSON files end in .JSO. Two empty fields name the files
// without an extension.
constexpr ExtensionPair kViewerExtensions[] = {
    {".TXT", ".LOG"}, {".MD", ".INI"}, {".CFG", ".CSV"}, {".JSO", ".XML"}, {"", ""},
};

// The host file name of a system program: its DOS name in lower case.
std::string hostNameOf(const std::string& dosName) {
    std::string name = dosName;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

}  // namespace

void addViewerRelations(Shell& s) {
    Desktop& d = s.desk;
    for (const ExtensionPair& e : kViewerExtensions) {
        const size_t slot = d.relations.size();
        if (!s.m.alloc.take(kRelationBytes) || !listSlotsAvailable(s, slot + 1)) return;
        auto r = std::make_unique<Relation>();
        r->extension1 = e.first;
        r->extension2 = e.second;
        r->programName = kViewerName;
        d.relations.push_back(std::move(r));
        d.relationCount = static_cast<int16_t>(slot + 1);
    }
}

std::string systemProgramWord(Shell& s, const std::string& dosName) {
    const std::string host = findSystemProgram(hostNameOf(dosName));
    if (host.empty()) return {};
    std::string dosPath;
    return s.dos.fromHost(host, dosPath) ? dosPath : host;
}

bool isViewerRelation(const Relation& r) { return r.programPath.empty() && r.programName == kViewerName; }

std::string relationProgramWord(Shell& s, const Relation& r) {
    return isViewerRelation(r) ? systemProgramWord(s, r.programName) : r.programName;
}

}  // namespace vd
