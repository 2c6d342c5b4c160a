#pragma once
// A test that reads the built Sorvella.exe's resources (path in SORVELLA_EXE, a Unix path under
// Wine): the program loaded as a data file, module_ for as long as the test runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class BuiltProgramTest : public ::testing::Test {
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
        module_ =
            LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << path;
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};
