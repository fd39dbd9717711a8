/*
 * Keeps a process-wide registry of in-memory files for the toolkit's virtual file system, and
 * loads pictures through it. Get creates the registry on first use, which also installs every
 * image handler and one ZIP handler and one memory handler. Release removes every registered file
 * and both handlers. RegisterAppArchive publishes the embedded archive and points resourceBase
 * into it, so LoadImage(resourceBase, name) reads an entry of the archive's app folder.
 */
#include "ResourceArchive.h"

#include "AppArchiveData.h"

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/fs_zip.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <memory>

wxString resourceBase;

namespace {
ResourceArchive* registry = nullptr;
}

ResourceArchive& ResourceArchive::Get() {
    if (!registry) registry = new ResourceArchive;
    return *registry;
}

bool ResourceArchive::Exists() { return registry != nullptr; }

void ResourceArchive::Release() {
    delete registry;
    registry = nullptr;
}

ResourceArchive::ResourceArchive()
    : zipHandler_(new wxArchiveFSHandler), memoryHandler_(new wxMemoryFSHandler) {
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(zipHandler_);
    wxFileSystem::AddHandler(memoryHandler_);
}

ResourceArchive::~ResourceArchive() {
    for (const wxString& name : names_)
        wxMemoryFSHandler::RemoveFile(name);
    // Taken back so that a registry created later does not stack a second pair.
    delete wxFileSystem::RemoveHandler(zipHandler_);
    delete wxFileSystem::RemoveHandler(memoryHandler_);
}

wxString ResourceArchive::RegisterMemoryFile(const wxString& name, const void* bytes, size_t size) {
    wxMemoryFSHandler::AddFile(name, bytes, size);
    names_.Add(name);
    return "memory:" + name;
}

void RegisterAppArchive() {
    // "memory:app.zip" followed by "#zip:/app/" gives "memory:app.zip#zip:/app/", and LoadImage
    // appends the entry name to that.
    resourceBase = ResourceArchive::Get().RegisterMemoryFile("app.zip", appArchiveBytes, appArchiveSize)
                   + "#zip:/app/";
}

wxImage LoadImage(const wxString& base, const wxString& name) {
    wxLogNull quiet;  // a missing entry is an expected outcome, not an error to show
    wxFileSystem fs;
    // The stream is asked to be seekable so that trying each image format can rewind it.
    std::unique_ptr<wxFSFile> file(fs.OpenFile(base + name, wxFS_READ | wxFS_SEEKABLE));
    if (!file || !file->GetStream())
        return wxImage();
    wxImage image;
    if (!image.LoadFile(*file->GetStream(), wxBITMAP_TYPE_ANY))
        return wxImage();
    return image;
}

wxString DecimalText(int value) {
    return wxString::Format("%d", value);
}

wxString TextFromGbk(const char* bytes, size_t length) {
    // The converter is built on the first call and shared by every later call.
    static wxCSConv gbk("GBK");
    if (!bytes) return wxString();
    return length == 0 ? wxString(bytes, gbk) : wxString(bytes, gbk, length);
}

size_t MultibyteLength(const wxString& text) {
    const wxScopedCharBuffer buf = text.mb_str(wxConvLibc);
    // A text that the system's encoding cannot hold gives a null buffer, which counts as 0 bytes.
    return buf.data() ? buf.length() : 0;
}
