// Force-included into every C++ file of the MinGW builds: a build setting, not code.
// libstdc++ declares std::string and std::wstring instantiated inside the library, so a static
// program links the library's two instantiation objects whole, about 33 KB and 35 KB of which it
// calls a small part. _GLIBCXX_EXTERN_TEMPLATE == -1 is libstdc++'s own setting that drops
// those declarations for basic_string only: each object file then instantiates just the members
// it uses, and --gc-sections keeps only those. The code compiled is the same templates from the
// same headers.
// Nothing happens with a standard library other than libstdc++.
#pragma once
#if defined(__has_include)
#if __has_include(<bits/c++config.h>)
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
#endif
#endif
