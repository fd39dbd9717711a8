#include "timeservice/TimeServerList.h"

#include "core/OwnFile.h"
#include "core/SettingsFile.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include <fcntl.h>

namespace timeservers {

const char kFileName[] = "datetime.ini";

namespace {

const char kGroup[] = "/TIMESERVER";

wxString Key(int index) {
    return wxString::Format("TS%d", index);
}

// Writes the defaults into a file that must not exist yet.
bool CreateWithDefaults(const wxString& path) {
    wxStringInputStream empty(wxEmptyString);
    wxFileConfig cfg(empty, wxConvUTF8);
    cfg.SetPath(kGroup);
    const wxArrayString servers = Defaults();
    for (size_t i = 0; i < servers.size(); ++i)
        cfg.Write(Key(static_cast<int>(i)), servers[i]);
    wxStringOutputStream text;
    if (!cfg.Save(text, wxConvUTF8))
        return false;
    const wxScopedCharBuffer utf8 = text.GetString().utf8_str();

    wxLogNull quiet;  // the caller tells the user
    wxFile file;
    if (!file.Create(path, false, wxS_DEFAULT))
        return false;
    const bool written = file.Write(utf8.data(), utf8.length()) == utf8.length() && file.Close();
    if (!written)
        wxRemoveFile(path);
    return written;
}

}  // namespace

wxArrayString Defaults() {
    wxArrayString servers;
    servers.Add("time-a-g.nist.gov");
    servers.Add("time-b-g.nist.gov");
    servers.Add("time-c-g.nist.gov");
    servers.Add("time-d-g.nist.gov");
    servers.Add("192.53.103.108");
    return servers;
}

Loaded Load(const wxString& path) {
    Loaded out;
    // A file that appeared meanwhile is not overwritten; it is read instead.
    // What cannot be read (a FIFO or a device is never opened as a file)
    // is reported like a file that cannot be created.
    if (OwnFile::Probe(path) == OwnFile::Kind::Missing)
        CreateWithDefaults(path);
    if (!OwnFile::Open(path, O_RDONLY).IsOpen()) {
        out.servers = Defaults();
        out.createFailed = true;
        return out;
    }
    const std::unique_ptr<wxFileConfig> cfg = SettingsFile(path).Read();
    cfg->SetPath(kGroup);
    wxString server;
    for (int i = 0; cfg->Read(Key(i), &server); ++i)
        out.servers.Add(server);
    return out;
}

Address ParseAddress(const wxString& text) {
    Address out;
    out.host = wxString(text).Trim().Trim(false);
    // Only one colon: a host name or IPv4 address never holds one.
    const int colon = out.host.Find(':');
    if (colon == wxNOT_FOUND || out.host.find(':', colon + 1) != wxString::npos)
        return out;
    const wxString port = out.host.Mid(colon + 1);
    if (port.empty() || port.length() > 5)
        return out;
    unsigned long number = 0;
    for (const wxUniChar c : port) {
        if (c < '0' || c > '9')
            return out;
        number = number * 10 + (c - '0');
    }
    if (number == 0 || number > 65535)
        return out;
    out.host.Truncate(colon);
    out.port = static_cast<unsigned short>(number);
    return out;
}

}  // namespace timeservers
