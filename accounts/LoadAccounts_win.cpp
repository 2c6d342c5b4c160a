#include "accounts/LoadAccounts.h"

bool LoadAccounts(AccountRecords&, const MessageSink&) { return true; }
