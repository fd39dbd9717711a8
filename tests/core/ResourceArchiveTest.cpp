// The embedded picture archive and the three text helpers.
#include "core/ResourceArchive.h"

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/zipstrm.h>

#include <memory>

// Every fixture test registers the archive and releases it afterwards, so each starts from the
// same registry whatever the order; the plain TESTs below register and release on their own.
class ArchiveTest : public testing::Test {
protected:
    void SetUp() override { RegisterAppArchive(); }
    void TearDown() override { ResourceArchive::Release(); }
};

TEST_F(ArchiveTest, every_picture_has_its_format_and_size) {
    // LoadImage joins this base and a file name into one wxFileSystem location inside the zip held
    // in memory.
    EXPECT_EQ(resourceBase, "memory:app.zip#zip:/app/");
    struct Picture { const char* name; int width, height; };
    const Picture pictures[] = {
        {"exit.ico", 16, 16},     {"net32.ico", 32, 32},    {"new_doc.png", 16, 16},
        {"settings.ico", 16, 16}, {"size.png", 15, 16},     {"text.png", 16, 16},
        {"Deskvio.ico", 16, 16},  {"Deskvio32.ico", 32, 32},
    };
    for (const Picture& p : pictures) {
        const wxImage image = LoadImage(resourceBase, p.name);
        ASSERT_TRUE(image.IsOk()) << p.name;
        EXPECT_EQ(image.GetWidth(), p.width) << p.name;
        EXPECT_EQ(image.GetHeight(), p.height) << p.name;
        // Only PNG entries are expected to keep an alpha channel after loading.
        if (wxString(p.name).EndsWith(".png")) {
            EXPECT_TRUE(image.HasAlpha()) << p.name;
        }
    }
}

// Every file of the archive lies in its folder and is a picture the
// program can load from there.
TEST_F(ArchiveTest, archive_holds_only_pictures_in_its_folder) {
    wxFileSystem fs;
    // The archive itself is opened through the memory file system and read entry by entry,
    // independently of LoadImage.
    std::unique_ptr<wxFSFile> file(fs.OpenFile("memory:app.zip", wxFS_READ | wxFS_SEEKABLE));
    ASSERT_TRUE(file);
    wxZipInputStream zip(*file->GetStream());
    ASSERT_TRUE(zip.IsOk());
    int files = 0;
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        if (entry->IsDir()) continue;
        ++files;
        wxString name;
        // StartsWith stores what follows "app/" in name, which is then loaded through resourceBase
        // the way the program loads it.
        ASSERT_TRUE(entry->GetName(wxPATH_UNIX).StartsWith("app/", &name)) << entry->GetName(wxPATH_UNIX);
        EXPECT_TRUE(LoadImage(resourceBase, name).IsOk()) << name;
    }
    // Guards against a loop that passed only because it saw no files.
    EXPECT_GT(files, 0);
}

TEST_F(ArchiveTest, missing_entry_or_location_gives_the_null_image_quietly) {
    EXPECT_FALSE(LoadImage(resourceBase, "nothing.png").IsOk());
    EXPECT_FALSE(LoadImage("memory:none.zip#zip:/app/", "size.png").IsOk());
}

TEST_F(ArchiveTest, bytes_no_handler_knows_give_the_null_image) {
    static const char junk[] = "this is not a picture";
    // sizeof counts the closing zero byte too; registration returns "memory:" followed by the name
    // given.
    EXPECT_EQ(ResourceArchive::Get().RegisterMemoryFile("junk.bin", junk, sizeof junk), "memory:junk.bin");
    EXPECT_FALSE(LoadImage("memory:", "junk.bin").IsOk());
}

TEST(archive, release_forgets_every_registered_file_and_a_new_registry_starts_clean) {
    RegisterAppArchive();
    EXPECT_TRUE(LoadImage(resourceBase, "size.png").IsOk());
    ResourceArchive::Release();
    // After Release no registry exists, and the old location no longer resolves.
    EXPECT_FALSE(ResourceArchive::Exists());
    EXPECT_FALSE(LoadImage("memory:app.zip#zip:/app/", "size.png").IsOk());
    // Registering again works, with one handler pair, not two.
    RegisterAppArchive();
    // A second registration lists exactly one registered file.
    EXPECT_EQ(ResourceArchive::Get().Names().size(), 1u);
    EXPECT_TRUE(LoadImage(resourceBase, "size.png").IsOk());
    ResourceArchive::Release();
}

TEST(text_helpers, decimal_text) {
    // The largest int checks that no digits are lost at the top of the range.
    const std::pair<int, const char*> cases[] = {{192, "192"}, {-1, "-1"}, {0, "0"}, {2147483647, "2147483647"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(DecimalText(value), text);
}

TEST(text_helpers, gbk_text_with_and_without_length) {
    // "正月" in GBK, then a zero byte and more bytes.
    const char bytes[] = "\xD5\xFD\xD4\xC2\0\xB3\xF5";
    // A length of 0 converts up to the first zero byte, so the bytes after it never reach the
    // result; a length of 2 converts only the first two bytes.
    EXPECT_EQ(TextFromGbk(bytes, 0), wxString::FromUTF8("\xE6\xAD\xA3\xE6\x9C\x88"));
    EXPECT_EQ(TextFromGbk(bytes, 2), wxString::FromUTF8("\xE6\xAD\xA3"));
    EXPECT_EQ(TextFromGbk("", 0), "");
}

TEST(text_helpers, multibyte_length_counts_bytes_of_the_running_locale) {
    // In the C locale only ASCII converts; the program runs in zh_CN.UTF-8,
    // where a Chinese character takes 3 bytes.
    EXPECT_EQ(MultibyteLength("abc"), 3u);
    // The locale is saved and restored so later tests keep the C locale; its name is copied
    // because the next setlocale call may overwrite the string it returned.
    const char* previous = setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    if (setlocale(LC_CTYPE, "zh_CN.UTF-8")) {
        // Two Chinese characters at 3 bytes each plus one ASCII digit make 3 + 3 + 1 = 7.
        EXPECT_EQ(MultibyteLength(wxString::FromUTF8("\xE6\xAD\xA3\xE6\x9C\x88" "1")), 7u);
        setlocale(LC_CTYPE, saved.c_str());
    } else {
        ADD_FAILURE() << "the zh_CN.UTF-8 locale is not installed";
    }
}
