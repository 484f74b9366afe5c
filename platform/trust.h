// Whether one of the system's own files (settings, desktop, drive map) may be believed: only the user or root can have
// written it, or could still change it. The file must belong to one of them and be
// writable by no one else, and so must every directory above it (a sticky directory,
// such as /tmp, may be writable by all: no one else can rename or remove what is ours
// in it). Links are resolved first and the file they lead to is what is checked.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vd {

enum class Trust {
    Trusted,
    Unreadable,    // not there, not a regular file, or cannot be opened
    ForeignOwner,  // the file belongs to another user
    Writable,      // others may write the file
    OpenDirectory, // a directory above it belongs to another user or others may write it
};

// The user or root.
bool trustedOwner(uid_t uid);

// The trust of a directory and every directory above it (Trusted or OpenDirectory;
// Unreadable when it does not exist).
Trust directoryTrust(const std::string& dir);

// Reads a trusted regular file of at most `limit` bytes (a longer one is cut there) into
// `content`; anything else is left unread and says why.
Trust readTrustedFile(const std::string& path, size_t limit, std::string& content);

} // namespace vd
