/*
 * Turns the names after "<", ">" and ">>" into open host descriptors, which the caller then owns.
 * Device names go straight to their host device; other names pass the DOS layer's attribute checks
 * first. Both functions return -1 on failure with the message in error, and leave error untouched
 * on success.
 */
#include "varcmd/redirect.h"

#include <fcntl.h>
#include <unistd.h>

#include "varcmd/cmd.h"
#include "varcmd/console.h"

namespace vd::varcmd {

namespace {

// The host file a device name opens, or "" for a file.
std::string devicePath(const std::string& name) {
    std::string device = deviceOf(name);
    return device == "NUL" ? "/dev/null" : device == "CON" ? "/dev/tty" : "";
}

} // namespace

int openRedirectInput(Dos& dos, const std::string& name, std::string& error) {
    std::string device = devicePath(name);
    std::string host;
    uint8_t attr = 0;
    if (device.empty()) {
        if (!dos.getAttributes(name, attr) || (attr & kAttrDirectory) || !dos.toHost(name, host)) {
            error = "File not found";
            return -1;
        }
    }
    int fd = ::open(device.empty() ? host.c_str() : device.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) error = "Access denied";
    return fd;
}

int openRedirectOutput(Dos& dos, const std::string& name, bool append, std::string& error) {
    std::string device = devicePath(name);
    if (!device.empty()) {
        int fd = ::open(device.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) error = "File creation error";
        return fd;
    }
    uint8_t attr = 0;
    bool exists = dos.getAttributes(name, attr);
    // Tested before anything is created, so a refused file keeps its content.
    if (exists && (attr & (kAttrReadOnly | kAttrDirectory | kAttrSystem))) {
        error = attr & kAttrReadOnly ? "Access denied" : "File creation error";
        return -1;
    }
    // A new file is made by the DOS layer, so that it gets the name DOS would give it.
    std::string host;
    // Appending to an existing file skips create, which would empty it; ">>" to a missing name
    // still goes through it.
    if (!exists || !append) {
        int h = dos.create(name);
        if (h < 0) {
            error = dos.lastError() == kErrAccessDenied ? "Access denied" : "File creation error";
            return -1;
        }
        dos.close(h);
    }
    int fd = -1;
    // There is no O_CREAT or O_TRUNC because create has done both jobs by now. O_APPEND sends
    // every write to the end of the file.
    if (dos.toHost(name, host)) fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0));
    if (fd < 0) error = "File creation error";
    return fd;
}

} // namespace vd::varcmd
