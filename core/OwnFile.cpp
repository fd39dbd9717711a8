/*
 * Opens the program's own files only when they are regular files, and never waits on anything
 * else. Open checks the path with stat, opens it non-blocking, checks the descriptor again with
 * fstat, and only then makes it blocking. Each refusal leaves either an errno or the not-regular
 * mark for Reason to put into words.
 */
#include "core/OwnFile.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// stat follows links, so a dangling link gives ENOENT and counts as Missing; any other failure
// counts as Other.
OwnFile::Kind OwnFile::Probe(const wxString& path) {
    struct stat st;
    if (stat(path.fn_str(), &st) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

// kind is an st_mode value. A folder keeps EISDIR so that Reason gives the system's words;
// anything else sets the not-regular mark.
void OwnFile::Refuse(unsigned kind) {
    // A folder has words of its own.
    if (S_ISDIR(kind))
        error_ = EISDIR;
    else
        notRegular_ = true;
}

OwnFile OwnFile::Open(const wxString& path, int flags, int mode) {
    OwnFile file;
    // Looked at first, so that a device is never opened at all; the open
    // below cannot wait all the same, should something take the file's
    // place meanwhile.
    struct stat st;
    if (stat(path.fn_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        file.Refuse(st.st_mode);
        return file;
    }
    const int fd = ::open(path.fn_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        file.error_ = errno;
        return file;
    }
    if (fstat(fd, &st) != 0) {
        file.error_ = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.Refuse(st.st_mode);
        ::close(fd);
        return file;
    }
    // From here on the descriptor blocks again, since reads and writes on a regular file do not
    // wait on another program.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.fd_ = fd;
    return file;
}

OwnFile::~OwnFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

OwnFile::OwnFile(OwnFile&& other) noexcept
    : fd_(other.fd_), error_(other.error_), notRegular_(other.notRegular_) {
    // The source is left with -1 so that only one object ever closes the descriptor.
    other.fd_ = -1;
}

OwnFile& OwnFile::operator=(OwnFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        error_ = other.error_;
        notRegular_ = other.notRegular_;
        other.fd_ = -1;
    }
    return *this;
}

wxString OwnFile::Reason() const {
    if (notRegular_)
        return _("Not a regular file");
    return error_ ? wxSysErrorMsgStr(error_) : wxString();
}
