// The picture archive that travels inside the executable, and three small
// text helpers that several windows share.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>

class wxFileSystemHandler;

/// Location of the archive's picture folder once registered:
/// "memory:app.zip#zip:/app/". Empty until the main dialog registers it.
extern wxString resourceBase;

/// Process-wide registry of in-memory files published through the toolkit's
/// virtual file system. Created on first use, gone after Release().
class ResourceArchive {
public:
    /// The registry, created (with every image handler and the ZIP and
    /// memory file systems registered) on first use.
    static ResourceArchive& Get();
    /// Removes every file registered through it and deletes the registry.
    static void Release();
    /// Whether the registry exists now.
    static bool Exists();

    /// Publishes `size` bytes as the in-memory file `name`; returns "memory:" + name.
    wxString RegisterMemoryFile(const wxString& name, const void* bytes, size_t size);

    const wxArrayString& Names() const { return names_; }

private:
    ResourceArchive();
    ~ResourceArchive();
    wxArrayString names_;
    wxFileSystemHandler* zipHandler_;
    wxFileSystemHandler* memoryHandler_;
};

/// Registers the embedded archive as "app.zip" and sets resourceBase.
void RegisterAppArchive();

/// The first image at `base` + `name` (any format), or the null image.
wxImage LoadImage(const wxString& base, const wxString& name);

/// Decimal text of `value`.
wxString DecimalText(int value);
/// Text decoded from GBK bytes; length 0 means up to the first zero byte.
wxString TextFromGbk(const char* bytes, size_t length);
/// Length in bytes of `text` in the system's multibyte encoding.
size_t MultibyteLength(const wxString& text);
