// The resources of the built Sorvella.exe (path in SORVELLA_EXE): icon group 129 with one
// 32x32 32-bit image, the Launch button's icon file, the manifest, and the version block.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "res/Resource.h"

namespace {

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        const char* unixPath = std::getenv("SORVELLA_EXE");
        ASSERT_NE(unixPath, nullptr) << "SORVELLA_EXE names the built program";
        std::string path = unixPath;
        if (!path.empty() && path[0] == '/') {  // a Unix path under Wine: drive Z is the root
            for (char& c : path)
                if (c == '/') c = '\\';
            path = "Z:" + path;
        }
        module_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << path;
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    std::string Resource(LPCSTR type, LPCSTR name) const {
        HRSRC found = FindResourceA(module_, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        return std::string(bytes, SizeofResource(module_, found));
    }
    HMODULE module_ = nullptr;
};

TEST_F(Resources, ApplicationIconIsOne32x32ImageOf32Bits) {
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(IDI_SORVELLA));
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
    ASSERT_EQ(header->count, 1);
    EXPECT_EQ(header->entries[0].width, 32);
    EXPECT_EQ(header->entries[0].height, 32);
    EXPECT_EQ(header->entries[0].bitCount, 32);
    const std::string image = Resource(RT_ICON, MAKEINTRESOURCEA(header->entries[0].id));
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(image.data())->biBitCount, 32);
}

TEST_F(Resources, LaunchIconIsA16x16IconFileOf1150Bytes) {
    const std::string file = Resource(RT_RCDATA, MAKEINTRESOURCEA(IDR_LAUNCH_ICON));
    ASSERT_EQ(file.size(), 1150u);
    EXPECT_EQ(static_cast<unsigned char>(file[6]), 16);   // width
    EXPECT_EQ(static_cast<unsigned char>(file[7]), 16);   // height
    EXPECT_EQ(static_cast<unsigned char>(file[12]), 32);  // bits per pixel
}

TEST_F(Resources, ManifestAsksForCommonControls6AndNoExecutionLevel) {
    const std::string manifest = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos);
}

TEST_F(Resources, VersionBlockNamesSorvella140) {
    const std::string block = Resource(RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO));
    ASSERT_FALSE(block.empty());
    // The fixed part follows the UTF-16 key "VS_VERSION_INFO".
    const std::wstring_view wide(reinterpret_cast<const wchar_t*>(block.data()), block.size() / 2);
    const auto keyAt = wide.find(L"VS_VERSION_INFO");
    ASSERT_NE(keyAt, std::wstring_view::npos);
    std::size_t offset = (keyAt + 16) * 2;
    offset = (offset + 3) & ~std::size_t{3};
    ASSERT_LE(offset + sizeof(VS_FIXEDFILEINFO), block.size());
    const auto* fixed = reinterpret_cast<const VS_FIXEDFILEINFO*>(block.data() + offset);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010004u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010004u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    for (const wchar_t* pair : {L"ProductName", L"FileDescription"}) {
        const auto at = wide.find(pair);
        ASSERT_NE(at, std::wstring_view::npos) << pair;
        std::size_t value = at + std::wcslen(pair) + 1;
        while (value < wide.size() && wide[value] == L'\0') ++value;
        EXPECT_EQ(wide.substr(value, 9), std::wstring_view(L"Sorvella\0", 9)) << pair;
    }
}

}  // namespace
