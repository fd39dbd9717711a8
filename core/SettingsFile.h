// The settings file on disk: how it is read and how it is rewritten.
#pragma once

#include <wx/colour.h>
#include <wx/fileconf.h>
#include <wx/font.h>
#include <wx/string.h>

#include <climits>
#include <functional>
#include <memory>

/// Reads and rewrites one INI file through wxFileConfig. A rewrite starts
/// from the file's previous content, so groups and keys the program does not
/// know survive it, and never leaves a half-written file behind.
class SettingsFile {
public:
    /// The backup copy is `path` + ".bak".
    explicit SettingsFile(const wxString& path);
    /// With the backup copy at `backupPath` (a file format that names its own).
    SettingsFile(const wxString& path, const wxString& backupPath);

    const wxString& Path() const { return path_; }
    /// Path of the copy kept while a rewrite runs.
    const wxString& BackupPath() const { return backupPath_; }
    /// Where a rewrite keeps a file it could not read, before replacing it.
    wxString UnreadablePath() const { return path_ + ".unreadable"; }

    /// The parsed content. A missing or empty file falls back to the backup
    /// copy of an interrupted rewrite, and so does one that cannot be read;
    /// anything but a regular file (a FIFO, a device) cannot be read, and
    /// nothing in the file's place can make the read wait. Text with a
    /// byte-order mark is decoded by it; other text is UTF-8 or, when it is
    /// not valid UTF-8, Latin-1. A file holding NUL bytes is not text and
    /// parses as empty. Reports nothing.
    std::unique_ptr<wxFileConfig> Read() const;

    /// Creates the file empty when nothing is at its path, and leaves alone
    /// whatever is there.
    void CreateIfMissing() const;

    /// Reads the current content, lets `update` change it and writes the
    /// result as UTF-8 through a flushed temporary file of a unique name that
    /// is renamed over the settings file. A settings path that is a symbolic
    /// link is written through: its target is replaced, the link stays. A
    /// file that is not text is first kept at UnreadablePath(); one that is
    /// there but cannot be read at all is not replaced (the rewrite fails).
    /// Returns false when the file could not be replaced; `error`, when given,
    /// then holds why, naming the file and the system's reason, fit to show
    /// the user (translated).
    bool Rewrite(const std::function<void(wxFileConfig&)>& update,
                 wxString* error = nullptr) const;

private:
    wxString path_;
    wxString backupPath_;
};

// Typed access with the file's encodings. Every reader falls back to its
// default when the key is absent or its text cannot be parsed.
namespace settings {

/// Any integer; non-zero is true.
bool ReadBool(const wxConfigBase& cfg, const wxString& key, bool def);
/// A decimal integer in `min`..`max`; anything else, also a number too large
/// for an int, is `def`.
int ReadInt(const wxConfigBase& cfg, const wxString& key, int def, int min = INT_MIN,
            int max = INT_MAX);
wxString ReadString(const wxConfigBase& cfg, const wxString& key, const wxString& def);
wxColour ReadColour(const wxConfigBase& cfg, const wxString& key, const wxColour& def);
wxFont ReadFont(const wxConfigBase& cfg, const wxString& key, const wxFont& def);

void WriteBool(wxConfigBase& cfg, const wxString& key, bool value);
void WriteInt(wxConfigBase& cfg, const wxString& key, int value);
void WriteString(wxConfigBase& cfg, const wxString& key, const wxString& value);
void WriteColour(wxConfigBase& cfg, const wxString& key, const wxColour& value);
void WriteFont(wxConfigBase& cfg, const wxString& key, const wxFont& value);

/// "#RRGGBB" with upper-case hex digits.
wxString ColourText(const wxColour& colour);
/// Colour from any text the toolkit's parser accepts (HTML, colour name,
/// "rgb(r, g, b)"); `def` when it accepts none.
wxColour ParseColour(const wxString& text, const wxColour& def);
/// Font rebuilt from its native description; `def` when that fails.
wxFont ParseFont(const wxString& text, const wxFont& def);

}  // namespace settings
