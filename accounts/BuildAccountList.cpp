#include "accounts/BuildAccountList.h"

#include <algorithm>
#include <utility>

#include "accounts/VdfRewrite.h"

namespace {

// A field of the account's block with every double quote removed, also one a \" escape made.
std::string Field(const JsonReader& document, const std::string& key, std::string_view name) {
    std::string value = document.GetText(key, name);
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return value;
}

}  // namespace

void BuildAccountList(const JsonReader& document, AccountRecords& list) {
    list.Reserve(document.MemberNames().size());
    for (const std::string& key : document.MemberNames()) {
        SteamAccount account;
        account.AccountName = Field(document, key, "AccountName");
        account.PersonaName = Field(document, key, "PersonaName");
        account.RememberPassword = Field(document, key, "RememberPassword");
        // Older clients write mostrecent, newer ones MostRecent; the lower-case one wins
        // whenever it is not empty. Since 2026 the client writes neither and marks the account
        // signed in last with AutoLogin "1" instead. (AllowAutoLogin is another setting.)
        account.MostRecent = Field(document, key, "mostrecent");
        if (account.MostRecent.empty()) account.MostRecent = Field(document, key, "MostRecent");
        if (account.MostRecent.empty()) account.MostRecent = Field(document, key, "AutoLogin");
        account.Timestamp = Field(document, key, "Timestamp");
        account.SteamId = key;
        list.Append(std::move(account));
    }
}

bool ParseAccountText(std::string text, AccountRecords& list) {
    RemoveQuestionMarks(text);
    TrimTail(text);
    JsonReader document;
    // The text is ours: the reader takes it over as its buffer instead of copying it.
    if (!document.Parse(std::move(text))) return false;
    BuildAccountList(document, list);
    return true;
}
