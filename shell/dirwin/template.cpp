// Paths and search templates: splitting a window's path, matching file names against
// its template, the Select Template dialog and Update Window.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

// The four parts joined again give the path: C:\SUB\*.TXT becomes C:, \SUB\, * and .TXT. The
// directory keeps its backslashes and the extension its dot; a missing part is empty.
PathParts splitPath(const std::string& path) {
    PathParts p;
    size_t pos = 0;
    if (path.size() >= 2 && path[1] == ':') {
        p.drive = path.substr(0, 2);
        pos = 2;
    }
    size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos && slash >= pos) {
        p.dir = path.substr(pos, slash + 1 - pos);
        pos = slash + 1;
    }
    std::string_view name(path);
    name.remove_prefix(pos);
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        p.base = name;
    } else {
        p.base = name.substr(0, dot);
        p.ext = name.substr(dot);
    }
    return p;
}

namespace {

// One part (base name or extension) of a name against the same part of a template.
bool matchPart(std::string_view p, std::string_view s) {
    if (!p.empty() && p[0] == '*') return true;
    size_t i = 0;
    bool star = false;
    while (i < p.size() && i < s.size() && !star) {
        char c = p[i];
        if (c == '*') star = true;
        else if (c != '?' && c != s[i]) return false;
        ++i;
    }
    if (s.size() <= i) {
        for (; i < p.size(); ++i)
            if (p[i] != '?' && p[i] != '*') return false;
        return true;
    }
    // Characters of the name are left over, which only a star may take: AB* accepts ABCD, AB does
    // not.
    return star;
}

// A name split at its last dot; a name without one has the extension ".".
void splitName(std::string_view name, std::string_view& base, std::string_view& ext) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        base = name;
        // The lone dot lets .* match a name without an extension, and makes the template *. keep
        // to names with nothing after the dot.
        ext = ".";
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot);
    }
}

} // namespace

TemplateMatcher::TemplateMatcher(const std::string& windowPath) {
    PathParts t = splitPath(windowPath);
    base = std::move(t.base);
    // A template without a dot takes any extension: README also finds README.TXT, while README.
    // does not.
    ext = t.ext.empty() ? std::string(".*") : std::move(t.ext);
}

bool TemplateMatcher::matches(std::string_view fileName) const {
    std::string_view b, e;
    splitName(fileName, b, e);
    return matchPart(base, b) && matchPart(ext, e);
}

bool TemplateMatcher::matchesHostName(std::string_view hostName) const {
    // matches compares bytes exactly, so lower-case ASCII is raised to meet a template in upper
    // case; other bytes stay as they are, and a ? takes one byte.
    std::string upper(hostName);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return matches(upper);
}

int matchTemplate(const std::string& fileName, const std::string& windowPath) {
    return TemplateMatcher(windowPath).matches(fileName) ? 1 : 0;
}

void selectTemplate(Shell& s) {
    s.m.hidePointer();
    releaseBoundary(s);
    s.kit.open(boxRect(s, 7, 22, 17, 57), kBorderSingle, static_cast<uint8_t>(s.cfg.dialogBorderColor),
               static_cast<uint8_t>(s.cfg.boxTextColor));
    auto text = static_cast<uint8_t>(s.cfg.titleColor);
    s.kit.printCentered(1, text, "Enter search template.");
    s.kit.printCentered(2, text, "Wildcards okay, no path or drive.");
    s.kit.clearKeyAhead();
    s.kit.gotoxy(5, 1);
    s.kit.showCursor(true);
    std::string typed;
    s.kit.input("'Template:  ' !U! WWWWWWWWWWWW", typed);
    kitErrorTest(s);  // Esc leaves the text empty, which is what counts

    PathParts t = splitPath(typed);
    s.kit.showCursor(false);
    // Closed before the lookup below, which goes by the kit's active window.
    s.kit.close();
    takeBoundary(s);

    // Only the base and extension of the typed text are used. Empty input becomes *.*, and .TXT
    // becomes *.TXT.
    if (t.base.empty()) {
        t.base.assign(1, '*');
        if (t.ext.empty()) t.ext.assign(".*", 2);
    }
    int e = findWindow(s, s.kit.active(), lookupTemplate);
    if (e < 0 || s.desk.windowList[e]->kind != kindDirWindow) {
        s.m.showPointer();
        return;
    }
    int index = s.desk.windowList[e]->index;
    DirWindow& w = *s.desk.dirWindows[index];
    PathParts p = splitPath(w.path);
    w.path = p.drive + p.dir + t.base + t.ext;
    s.kit.activate(w.handle);
    // Comes last: when memory runs out, readDirectory closes the window, so w is not used
    // afterwards.
    readDirectory(s, w, index);
}

void updateWindow(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[index];
    // Both directory and template are dropped: C:\SUB\*.TXT becomes C:\*.* here.
    w.path = splitPath(w.path).drive + "\\*.*";
    s.m.hidePointer();
    readDirectory(s, w, index);
}

void updateActiveWindow(Shell& s) {
    takeBoundary(s);
    const int e = findWindow(s, s.kit.active(), 2);
    if (e >= 0 && s.desk.windowList[e]->kind == kindDirWindow) updateWindow(s, s.desk.windowList[e]->index);
    while (s.kit.keyReady()) s.kit.readKeyRaw();
    // Keys typed during the re-read are thrown away before this, so they do not act on the new
    // listing.
    releaseBoundary(s);
}

} // namespace vd
