// The resources of the built Sorvella.exe (path in SORVELLA_EXE): icon group 129 with a 32-bit
// frame for every usual size, the Launch button's icon file, the manifest, and the version block.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/Handles.h"
#include "res/Resource.h"
#include "tests/support/BuiltProgramTest.h"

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

class Resources : public BuiltProgramTest {
protected:
    std::string Resource(LPCSTR type, LPCSTR name) const {
        HRSRC found = FindResourceA(module_, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        return std::string(bytes, SizeofResource(module_, found));
    }
};

// Every frame of the application icon, as the group lists it: 32 bits each, PNG-compressed
// (256 is written as 0 in the group).
TEST_F(Resources, ApplicationIconHasAFrameForEveryUsualSize) {
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(IDI_SORVELLA));
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
    ASSERT_EQ(header->count, 8);
    ASSERT_GE(group.size(), 6 + 14u * header->count);
    for (int i = 0; i < 8; ++i) {
        const GroupIconEntry& entry = header->entries[i];
        EXPECT_EQ(entry.width == 0 ? 256 : entry.width, sizes[i]) << i;
        EXPECT_EQ(entry.height == 0 ? 256 : entry.height, sizes[i]) << i;
        EXPECT_EQ(entry.bitCount, 32) << sizes[i];
        const std::string image = Resource(RT_ICON, MAKEINTRESOURCEA(entry.id));
        ASSERT_GE(image.size(), 8u) << sizes[i];
        EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << sizes[i];
    }
}

// The system picks the drawn frame for each size the window asks for (PNG frames included),
// rather than scaling another one.
TEST_F(Resources, EverySizeLoadsAsItsOwnFrame) {
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        const base::UniqueIcon icon(static_cast<HICON>(
            LoadImageW(module_, MAKEINTRESOURCEW(IDI_SORVELLA), IMAGE_ICON, size, size, 0)));
        ASSERT_TRUE(icon) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.Get(), &info)) << size;
        const base::UniqueBitmap colourBitmap(info.hbmColor);
        const base::UniqueBitmap maskBitmap(info.hbmMask);
        BITMAP colour{};
        GetObjectW(colourBitmap.Get(), sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
    }
}

// The Launch button's icon file: one 32-bit PNG frame for each of 16, 20, 24 and 32 pixels.
TEST_F(Resources, LaunchIconFileHasItsFourFrames) {
    const std::string file = Resource(RT_RCDATA, MAKEINTRESOURCEA(IDR_LAUNCH_ICON));
    ASSERT_GE(file.size(), 6u + 4 * 16);
    EXPECT_EQ(static_cast<unsigned char>(file[4]), 4);  // frames
    const int sizes[] = {16, 20, 24, 32};
    for (int i = 0; i < 4; ++i) {
        const char* entry = file.data() + 6 + i * 16;
        EXPECT_EQ(static_cast<unsigned char>(entry[0]), sizes[i]);  // width
        EXPECT_EQ(static_cast<unsigned char>(entry[1]), sizes[i]);  // height
        EXPECT_EQ(static_cast<unsigned char>(entry[6]), 32);        // bits per pixel
        std::uint32_t offset = 0;
        std::memcpy(&offset, entry + 12, sizeof offset);
        ASSERT_LE(offset + 8u, file.size()) << sizes[i];
        EXPECT_EQ(file.substr(offset, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << sizes[i];
    }
}

TEST_F(Resources, ManifestAsksForCommonControls6) {
    const std::string manifest = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
}

// asInvoker: without an execution level Windows virtualizes a 32-bit program's writes into the
// user's VirtualStore, silently; the supported systems keep it out of Vista's compatibility mode.
TEST_F(Resources, ManifestRunsAsInvokerOnTheSupportedSystems) {
    const std::string manifest = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    const std::size_t trust = manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">");
    ASSERT_NE(trust, std::string::npos);
    const std::size_t level =
        manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>");
    ASSERT_NE(level, std::string::npos);
    EXPECT_LT(trust, level);
    EXPECT_LT(level, manifest.find("</trustInfo>"));
    const std::size_t compatibility =
        manifest.find("<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">");
    ASSERT_NE(compatibility, std::string::npos);
    for (const char* id :
         {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        const std::size_t os = manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>");
        EXPECT_NE(os, std::string::npos) << id;
        EXPECT_LT(compatibility, os) << id;
        EXPECT_LT(os, manifest.find("</compatibility>")) << id;
    }
}

// Per-monitor awareness: the 2016 setting for Windows 10 and later, the 2005 one (with "/pm")
// for older systems, each in its own namespace.
TEST_F(Resources, ManifestDeclaresPerMonitorDpiAwareness) {
    const std::string manifest = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "PerMonitorV2, PerMonitor</dpiAwareness>"),
              std::string::npos);
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
                            "true/pm</dpiAware>"),
              std::string::npos);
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
