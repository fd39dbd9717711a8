// Opening the program's own files (the settings, the IP profiles, the time
// servers, the note database) so that nothing found in a file's place can
// hold the program: a FIFO waits in open() for a writer, and a device may
// never answer. Anything but a regular file (or a symbolic link to one) is
// refused, and the refusal reads like that of a file that cannot be read.
#pragma once

#include <wx/string.h>

#include <cerrno>

class OwnFile {
public:
    /// What a path names, a symbolic link followed.
    enum class Kind {
        Missing,  ///< nothing (a dangling link too)
        Regular,  ///< a regular file
        Other,    ///< a folder, FIFO, device, socket, or what cannot be looked at
    };
    /// Looks at `path` without opening it, for files that another library
    /// opens by name.
    static Kind Probe(const wxString& path);

    /// Opens `path` with the open(2) `flags` (O_RDONLY, O_WRONLY | O_CREAT ...;
    /// `mode` for a file it creates) in a way that never waits, and keeps it
    /// only when it is a regular file.
    static OwnFile Open(const wxString& path, int flags, int mode = 0666);

    OwnFile() = default;
    ~OwnFile();
    OwnFile(OwnFile&& other) noexcept;
    OwnFile& operator=(OwnFile&& other) noexcept;
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    /// The descriptor while open, or -1. It blocks again: reading or writing
    /// a regular file never waits on another program.
    int Fd() const { return fd_; }
    /// Whether the open failed because nothing is at the path.
    bool Missing() const { return error_ == ENOENT; }
    /// Why the open failed, for the user: the system's words (for a folder
    /// too), or that it is not a regular file.
    wxString Reason() const;

private:
    void Refuse(unsigned kind);

    int fd_ = -1;
    int error_ = 0;
    bool notRegular_ = false;
};
