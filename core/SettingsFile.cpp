#include "SettingsFile.h"

#include "OwnFile.h"

#include <wx/arrstr.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/strconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace {

// The whole file as bytes; false when it is missing or cannot be read, and
// then `reason` says why (empty for a missing file). Anything but a regular
// file cannot be read: a FIFO or a device would hold the program.
bool ReadAll(const wxString& path, std::string& out, wxString* reason = nullptr) {
    out.clear();
    const OwnFile file = OwnFile::Open(path, O_RDONLY);
    if (!file.IsOpen()) {
        if (reason) *reason = file.Missing() ? wxString() : file.Reason();
        return false;
    }
    char piece[8192];
    for (;;) {
        const ssize_t got = ::read(file.Fd(), piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (reason) *reason = wxSysErrorMsgStr(errno);
            out.clear();
            return false;
        }
        if (got == 0) return true;
        out.append(piece, static_cast<size_t>(got));
    }
}

// Decodes the file's bytes; false for content that is not text at all.
// With a byte-order mark the mark decides; otherwise UTF-8, and a file that
// is not valid UTF-8 (an old editor's Latin-1, a GBK file) is taken as
// Latin-1 as the toolkit's automatic detection does, so that one stray byte
// costs at most that one value, never every setting.
bool DecodeText(const std::string& bytes, wxString& text) {
    text.clear();
    if (bytes.empty()) return true;
    const wxBOM bom = wxConvAuto::DetectBOM(bytes.data(), bytes.size());
    if (bom != wxBOM_None && bom != wxBOM_Unknown) {
        size_t bomLength = 0;
        wxConvAuto::GetBOMChars(bom, &bomLength);
        wxConvAuto conv;
        text = wxString(bytes.data(), conv, bytes.size());
        return !text.empty() || bytes.size() == bomLength;
    }
    if (bytes.find('\0') != std::string::npos) return false;
    text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return true;
}

// The name inside a group header "[name]" (a backslash escapes the next
// character, as wxFileConfig reads it); false when `line` is no header.
bool GroupHeaderName(const wxString& line, wxString& name) {
    const wxString trimmed = wxString(line).Trim(false);
    if (!trimmed.StartsWith("[")) return false;
    for (size_t i = 1; i < trimmed.length(); ++i) {
        if (trimmed[i] == '\\') {
            ++i;
        } else if (trimmed[i] == ']') {
            name = trimmed.Mid(1, i - 1);
            return true;
        }
    }
    return false;
}

// wxFileConfig asserts on an entry line without a key, and on a group header
// that repeats an earlier one (group names compare without regard to case).
// A keyless line carries nothing and is dropped; the lines under a repeated
// header join the group's first header, as wxFileConfig would take them.
// A header that a line break cut in two (an older program wrote a name
// holding one) names no group: its keys would fall into the group above, so
// they are dropped with it up to the next header.
wxString ParseableText(const wxString& text) {
    // wxFileConfig ends a line at a lone carriage return too.
    wxString unified = text;
    unified.Replace("\r\n", "\n");
    unified.Replace("\r", "\n");
    std::vector<wxString> order{wxString()};  // "" holds the lines before any header
    std::map<wxString, wxString> lines{{wxString(), wxString()}};
    wxString group;
    bool inBrokenGroup = false;
    for (const wxString& line : wxSplit(unified, '\n', '\0')) {
        const wxString trimmed = wxString(line).Trim(false);
        if (trimmed.StartsWith("=")) continue;
        wxString name;
        if (GroupHeaderName(line, name)) {
            inBrokenGroup = false;
            group = "[" + name.Lower();
            if (lines.emplace(group, line + '\n').second) order.push_back(group);
            continue;
        }
        if (trimmed.StartsWith("[")) inBrokenGroup = true;
        if (inBrokenGroup) continue;
        lines[group] << line << '\n';
    }
    wxString out;
    out.reserve(text.length() + 1);
    for (const wxString& key : order) out << lines[key];
    return out;
}

std::unique_ptr<wxFileConfig> Parse(const wxString& text) {
    wxStringInputStream in(ParseableText(text));
    auto cfg = std::make_unique<wxFileConfig>(in, wxConvUTF8);
    cfg->SetExpandEnvVars(false);
    return cfg;
}

// "what (the reason)", the way the toolkit words a failed call.
wxString Failure(const wxString& what, const wxString& reason) {
    return wxString::Format("%s (%s)", what, reason);
}

wxString Failure(const wxString& what, int err) {
    return Failure(what, wxSysErrorMsgStr(err));
}

// The file a path finally names: a symbolic link is followed, also one whose
// target does not exist yet (the rewrite then creates that target).
bool ResolveLinks(const wxString& path, wxString& target, wxString* error) {
    std::string current(path.fn_str());
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = wxString(current.c_str(), *wxConvFileName);
            return true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n < 0) {
            if (error) *error = Failure(wxString::Format(_("Cannot follow the link \"%s\""), path), errno);
            return false;
        }
        link.resize(static_cast<size_t>(n));
        if (link.empty() || link[0] != '/') {
            const size_t slash = current.rfind('/');
            link = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
        current = link;
    }
    if (error) *error = Failure(wxString::Format(_("Cannot follow the link \"%s\""), path), ELOOP);
    return false;
}

// Replaces `path` with `bytes` at once: written to a temporary file of a
// unique name in the same folder, flushed to the disk and renamed over it.
// The new file keeps the permission bits of the one it replaces.
bool ReplaceFile(const wxString& path, const std::string& bytes, wxString* error) {
    const wxFileName name(path);
    const wxString folder = name.GetPath().empty() ? wxString(".") : name.GetPath();
    std::string temp(wxFileName(folder, name.GetFullName() + ".XXXXXX").GetFullPath().fn_str());

    mode_t mode;
    struct stat st;
    if (stat(path.fn_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        if (error)
            *error = Failure(wxString::Format(_("Cannot create a temporary file in \"%s\""), folder), errno);
        return false;
    }
    int err = 0;
    for (size_t done = 0; done < bytes.size() && err == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        else done += static_cast<size_t>(n);
    }
    if (err == 0 && fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        if (error)
            *error = Failure(wxString::Format(_("Cannot write \"%s\""), wxString(temp.c_str(), *wxConvFileName)), err);
        return false;
    }
    if (rename(temp.c_str(), path.fn_str()) != 0) {
        err = errno;
        unlink(temp.c_str());
        if (error) *error = Failure(wxString::Format(_("Cannot replace \"%s\""), path), err);
        return false;
    }
    return true;
}

}  // namespace

SettingsFile::SettingsFile(const wxString& path) : SettingsFile(path, path + ".bak") {}

SettingsFile::SettingsFile(const wxString& path, const wxString& backupPath)
    : path_(path), backupPath_(backupPath) {}

namespace {

// What a read found: the bytes that were parsed, whether the settings file
// itself held bytes that are not text, and why a file that is there could
// not be read at all.
struct Loaded {
    std::unique_ptr<wxFileConfig> config;
    std::string fileBytes;
    bool unreadable = false;
    wxString readFailure;
};

Loaded Load(const wxString& path, const wxString& backupPath) {
    wxLogNull quiet;  // a broken settings file must never open a log window
    Loaded loaded;
    std::string bytes;
    bool have = ReadAll(path, loaded.fileBytes, &loaded.readFailure) && !loaded.fileBytes.empty();
    if (have) {
        bytes = loaded.fileBytes;
    } else {
        have = ReadAll(backupPath, bytes) && !bytes.empty();
    }
    wxString text;
    if (have && !DecodeText(bytes, text)) {
        text.clear();
        loaded.unreadable = bytes == loaded.fileBytes;
    }
    loaded.config = Parse(text);
    return loaded;
}

}  // namespace

std::unique_ptr<wxFileConfig> SettingsFile::Read() const {
    return Load(path_, BackupPath()).config;
}

void SettingsFile::CreateIfMissing() const {
    if (OwnFile::Probe(path_) == OwnFile::Kind::Missing) OwnFile::Open(path_, O_WRONLY | O_CREAT);
}

bool SettingsFile::Rewrite(const std::function<void(wxFileConfig&)>& update, wxString* error) const {
    wxLogNull quiet;
    wxString target;
    if (!ResolveLinks(path_, target, error)) return false;

    Loaded current = Load(target, BackupPath());
    // What is there but cannot be read is not replaced: it may hold what
    // the user wants, and a FIFO or a device is not the program's to remove.
    if (!current.readFailure.empty()) {
        if (error) *error = Failure(wxString::Format(_("Cannot read \"%s\""), path_), current.readFailure);
        return false;
    }
    // The backup lets the next start recover the previous settings should
    // this rewrite be cut short before the rename below.
    if (!current.fileBytes.empty() && !ReplaceFile(BackupPath(), current.fileBytes, error))
        return false;
    // What could not be read is not thrown away: the user may still want it.
    if (current.unreadable && !ReplaceFile(UnreadablePath(), current.fileBytes, error))
        return false;

    update(*current.config);
    wxStringOutputStream text;
    if (!current.config->Save(text, wxConvUTF8)) {
        if (error) *error = wxString::Format(_("Cannot write \"%s\""), path_);
        return false;
    }
    const wxScopedCharBuffer utf8 = text.GetString().utf8_str();
    if (!ReplaceFile(target, std::string(utf8.data(), utf8.length()), error)) return false;
    if (wxFileName::FileExists(BackupPath())) wxRemoveFile(BackupPath());
    return true;
}

namespace settings {

namespace {

// A decimal integer of any size the long long type holds.
bool ReadInteger(const wxConfigBase& cfg, const wxString& key, long long& value) {
    wxString text;
    wxLongLong_t parsed = 0;
    if (!cfg.Read(key, &text) || !text.Trim().Trim(false).ToLongLong(&parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace

bool ReadBool(const wxConfigBase& cfg, const wxString& key, bool def) {
    long long value = 0;
    return ReadInteger(cfg, key, value) ? value != 0 : def;
}

int ReadInt(const wxConfigBase& cfg, const wxString& key, int def, int min, int max) {
    long long value = 0;
    if (!ReadInteger(cfg, key, value) || value < min || value > max) return def;
    return static_cast<int>(value);
}

wxString ReadString(const wxConfigBase& cfg, const wxString& key, const wxString& def) {
    return cfg.Read(key, def);
}

wxColour ReadColour(const wxConfigBase& cfg, const wxString& key, const wxColour& def) {
    wxString text;
    return cfg.Read(key, &text) ? ParseColour(text, def) : def;
}

wxFont ReadFont(const wxConfigBase& cfg, const wxString& key, const wxFont& def) {
    wxString text;
    return cfg.Read(key, &text) ? ParseFont(text, def) : def;
}

void WriteBool(wxConfigBase& cfg, const wxString& key, bool value) {
    cfg.Write(key, wxString(value ? "1" : "0"));
}

void WriteInt(wxConfigBase& cfg, const wxString& key, int value) {
    cfg.Write(key, wxString::Format("%d", value));
}

void WriteString(wxConfigBase& cfg, const wxString& key, const wxString& value) {
    cfg.Write(key, value);
}

void WriteColour(wxConfigBase& cfg, const wxString& key, const wxColour& value) {
    cfg.Write(key, ColourText(value));
}

void WriteFont(wxConfigBase& cfg, const wxString& key, const wxFont& value) {
    cfg.Write(key, value.IsOk() ? value.GetNativeFontInfoDesc() : wxString());
}

wxString ColourText(const wxColour& colour) {
    return wxString::Format("#%02X%02X%02X", colour.Red(), colour.Green(), colour.Blue());
}

wxColour ParseColour(const wxString& text, const wxColour& def) {
    const wxString trimmed = wxString(text).Trim().Trim(false);
    if (trimmed.empty()) return def;
    // Names come from the toolkit's own colour table first: GTK's parser
    // knows the same names with other values (its WHEAT is not ours).
    wxColour colour;
    if (wxTheColourDatabase) colour = wxTheColourDatabase->Find(trimmed);
    if (!colour.IsOk() && !colour.Set(trimmed))
        return def;
    if (!colour.IsOk()) return def;
    return wxColour(colour.Red(), colour.Green(), colour.Blue());
}

wxFont ParseFont(const wxString& text, const wxFont& def) {
    const wxString trimmed = wxString(text).Trim().Trim(false);
    if (trimmed.empty()) return def;
    wxFont font;
    if (!font.SetNativeFontInfo(trimmed) || !font.IsOk() || font.GetPointSize() <= 0)
        return def;
    return font;
}

}  // namespace settings
