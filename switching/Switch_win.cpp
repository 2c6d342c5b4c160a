#include "switching/Switch.h"

void SwitchToAccount(const std::string&, bool) {}
void LaunchSelectedAccount() {}
void PrepareNewAccount() {}
