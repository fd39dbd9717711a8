// The help documents against the program: every command of the tray menu
// and every page of the settings has its section in each language, found by
// the words the program shows in that language (the menu and the pages built
// for real, translated through the compiled catalogue). A section is a
// heading holding exactly those words, under the heading of the menu or page
// it belongs to: the document's outline follows the menu and the page tree.
#include "app/DeskvioDialog.h"
#include "tray/CTray.h"

#include "FakeController.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/socket.h>
#include <wx/translation.h>
#include <wx/treebook.h>

#include <regex>
#include <string>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::TempDir;

namespace {

using Path = std::vector<std::string>;

struct Heading {
    int level;
    std::string text;
};

/// The headings of an HTML document in order, their text without markup and
/// with white space folded.
std::vector<Heading> Headings(const std::string& html) {
    static const std::regex heading("<h([1-6])[^>]*>([\\s\\S]*?)</h\\1>");
    static const std::regex tag("<[^>]*>");
    static const std::regex space("\\s+");
    std::vector<Heading> headings;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), heading); it != std::sregex_iterator();
         ++it) {
        static const std::regex ends("^ | $");
        const std::string text = std::regex_replace(
            std::regex_replace(std::regex_replace((*it)[2].str(), tag, ""), space, " "), ends, "");
        headings.push_back({std::stoi((*it)[1].str()), text});
    }
    return headings;
}

/// Whether `path` is a chain of headings, each inside the section of the one
/// before (the first a top section, h2), searched from `from` to `to`.
bool HasSection(const std::vector<Heading>& headings, const Path& path, size_t at = 0, size_t from = 0,
                size_t to = std::string::npos, int level = 0) {
    to = std::min(to, headings.size());
    for (size_t i = from; i < to; ++i) {
        if (headings[i].level <= level) break;  // the enclosing section ends
        if (headings[i].text != path[at] || (at == 0 && headings[i].level != 2)) continue;
        if (at + 1 == path.size()) return true;
        size_t end = i + 1;
        while (end < to && headings[end].level > headings[i].level) ++end;
        if (HasSection(headings, path, at + 1, i + 1, end, headings[i].level)) return true;
    }
    return false;
}

/// The labels of `menu`'s entries, each with the labels of the submenus
/// above it; separators left out.
void MenuPaths(const wxMenu* menu, Path above, std::vector<Path>& out) {
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        Path path = above;
        path.push_back(item->GetItemLabelText().utf8_string());
        out.push_back(path);
        if (item->GetSubMenu()) MenuPaths(item->GetSubMenu(), path, out);
    }
}

/// The settings pages as paths under the menu's "Settings" label: each page
/// with the pages above it.
std::vector<Path> PagePaths(const wxString& settingsLabel) {
    TempDir working(true);
    auto* dialog = new DeskvioDialog(nullptr);
    dialog->EnsurePages();
    auto* book = dynamic_cast<wxTreebook*>(wxWindow::FindWindowByName("ID_NOTEBOOK1", dialog));
    std::vector<Path> paths;
    if (book) {
        for (size_t page = 0; page < book->GetPageCount(); ++page) {
            Path path;
            for (int at = static_cast<int>(page); at != wxNOT_FOUND; at = book->GetPageParent(at))
                path.insert(path.begin(), book->GetPageText(at).utf8_string());
            path.insert(path.begin(), settingsLabel.utf8_string());
            paths.push_back(path);
        }
    }
    delete dialog;
    return paths;
}

std::string Joined(const Path& path) {
    std::string text;
    for (const std::string& part : path) text += (text.empty() ? "" : " > ") + part;
    return text;
}

class HelpSections : public testing::Test {
protected:
    void SetUp() override {
        SetAppPaths({"tessivar", "Tessivar"});
        wxSocketBase::Initialize();
    }
    void TearDown() override { wxTranslations::Set(nullptr); }
};

}  // namespace

TEST_F(HelpSections, every_tray_command_and_settings_page_has_its_section_in_each_language) {
    const struct {
        const char* language;  // of the catalogue; empty: the English texts
        const char* document;
    } cases[] = {{"", "tessivar.html"}, {"zh_CN", "tessivar.zh_CN.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        if (*c.language) {
            auto* translations = new wxTranslations;
            wxTranslations::Set(translations);
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(TESSIVAR_CATALOGUES);
            translations->SetLanguage(c.language);
            ASSERT_TRUE(translations->AddCatalog("tessivar"));
        } else {
            wxTranslations::Set(nullptr);
        }

        FakeController controller;
        TempDir emptyShortcuts;
        std::vector<Path> paths;
        wxString settingsLabel;
        {
            CTray tray(&controller, emptyShortcuts.Path());
            wxMenu* menu = tray.CreatePopupMenu();
            MenuPaths(menu, {}, paths);
            settingsLabel = menu->FindItem(CTray::CommandId(TrayCommand::Settings))->GetItemLabelText();
        }
        for (const Path& page : PagePaths(settingsLabel)) paths.push_back(page);
        ASSERT_GT(paths.size(), 10u);

        const std::string html = ReadFileBytes(wxString(TESSIVAR_HELP_DOCUMENTS) + "/" + c.document);
        ASSERT_FALSE(html.empty());
        const std::vector<Heading> headings = Headings(html);
        for (const Path& path : paths)
            EXPECT_TRUE(HasSection(headings, path)) << "no section for " << Joined(path);
    }
}
