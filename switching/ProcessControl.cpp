#include "switching/ProcessControl.h"

#include "base/Cp936.h"

bool ExeNameMatches(std::string_view exeFile, std::string_view name) {
    return base::FoldAsciiCase(exeFile) == base::FoldAsciiCase(name);
}
