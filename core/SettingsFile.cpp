#include "SettingsFile.h"

#include <wx/arrstr.h>
#include <wx/file.h>
#include <wx/gdicmn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/strconv.h>

#include <unistd.h>

#include <map>
#include <vector>

namespace {

bool ReadAll(const wxString& path, wxMemoryBuffer& out) {
    if (!wxFileName::FileExists(path)) return false;
    wxFile file;
    if (!file.Open(path, wxFile::read)) return false;
    const wxFileOffset length = file.Length();
    if (length < 0) return false;
    void* data = out.GetWriteBuf(static_cast<size_t>(length));
    const ssize_t got = file.Read(data, static_cast<size_t>(length));
    if (got < 0) return false;
    out.UngetWriteBuf(static_cast<size_t>(got));
    return true;
}

// Text with a byte-order mark, or UTF-8 without one; anything else (a binary
// or foreign-encoded file) is not taken as settings at all.
bool DecodeText(const wxMemoryBuffer& bytes, wxString& text) {
    const char* p = static_cast<const char*>(bytes.GetData());
    const size_t n = bytes.GetDataLen();
    if (n == 0) {
        text.clear();
        return true;
    }
    const wxBOM bom = wxConvAuto::DetectBOM(p, n);
    if (bom != wxBOM_None && bom != wxBOM_Unknown) {
        size_t bomLength = 0;
        wxConvAuto::GetBOMChars(bom, &bomLength);
        wxConvAuto conv;
        text = wxString(p, conv, n);
        return !text.empty() || n == bomLength;
    }
    if (memchr(p, '\0', n) != nullptr) return false;
    text = wxString::FromUTF8(p, n);
    return !text.empty();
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
wxString ParseableText(const wxString& text) {
    std::vector<wxString> order{wxString()};  // "" holds the lines before any header
    std::map<wxString, wxString> lines{{wxString(), wxString()}};
    wxString group;
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        if (wxString(line).Trim(false).StartsWith("=")) continue;
        wxString name;
        if (GroupHeaderName(line, name)) {
            group = "[" + name.Lower();
            if (lines.emplace(group, line + '\n').second) order.push_back(group);
            continue;
        }
        lines[group] << line << '\n';
    }
    wxString out;
    out.reserve(text.length() + 1);
    for (const wxString& key : order) out << lines[key];
    return out;
}

std::unique_ptr<wxFileConfig> Parse(const wxString& text) {
    wxStringInputStream in(ParseableText(text));
    return std::make_unique<wxFileConfig>(in, wxConvUTF8);
}

}  // namespace

SettingsFile::SettingsFile(const wxString& path) : SettingsFile(path, path + ".bak") {}

SettingsFile::SettingsFile(const wxString& path, const wxString& backupPath)
    : path_(path), backupPath_(backupPath) {}

std::unique_ptr<wxFileConfig> SettingsFile::Read() const {
    wxLogNull quiet;  // a broken settings file must never open a log window
    wxMemoryBuffer bytes;
    bool have = ReadAll(path_, bytes) && bytes.GetDataLen() > 0;
    if (!have) {
        wxMemoryBuffer backup;
        if (ReadAll(BackupPath(), backup) && backup.GetDataLen() > 0) {
            bytes = backup;
            have = true;
        }
    }
    wxString text;
    if (!have || !DecodeText(bytes, text))
        text.clear();
    auto cfg = Parse(text);
    cfg->SetExpandEnvVars(false);
    return cfg;
}

bool SettingsFile::Rewrite(const std::function<void(wxFileConfig&)>& update) const {
    wxLogNull quiet;
    // The backup lets the next start recover the previous settings should
    // this rewrite be cut short before the rename below.
    const bool haveFile = wxFileName::FileExists(path_) && wxFileName(path_).GetSize() > 0;
    if (haveFile && !wxCopyFile(path_, BackupPath(), true))
        return false;

    std::unique_ptr<wxFileConfig> cfg = Read();
    update(*cfg);

    wxStringOutputStream text;
    if (!cfg->Save(text, wxConvUTF8))
        return false;
    const wxScopedCharBuffer utf8 = text.GetString().utf8_str();

    wxFileName target(path_);
    target.MakeAbsolute();
    const wxString tempPath = target.GetFullPath() + ".tmp";
    {
        wxFile out;
        if (!out.Create(tempPath, true, wxS_DEFAULT)) return false;
        const bool written = out.Write(utf8.data(), utf8.length()) == utf8.length()
                             && out.Flush() && fsync(out.fd()) == 0;
        out.Close();
        if (!written) {
            wxRemoveFile(tempPath);
            return false;
        }
    }
    if (!wxRenameFile(tempPath, target.GetFullPath(), true)) {
        wxRemoveFile(tempPath);
        return false;
    }
    if (wxFileName::FileExists(BackupPath()))
        wxRemoveFile(BackupPath());
    return true;
}

namespace settings {

bool ReadBool(const wxConfigBase& cfg, const wxString& key, bool def) {
    return ReadInt(cfg, key, def ? 1 : 0) != 0;
}

int ReadInt(const wxConfigBase& cfg, const wxString& key, int def) {
    wxString text;
    long value = 0;
    if (!cfg.Read(key, &text) || !text.Trim().Trim(false).ToLong(&value))
        return def;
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
