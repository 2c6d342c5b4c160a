#pragma once
// From the parsed account document to AccountRecords. Plain C++: no Windows calls.
#include <string>

#include "accounts/AccountList.h"
#include "accounts/JsonReader.h"

// Appends one record per member of the document's root object, in document order.
void BuildAccountList(const JsonReader& document, AccountRecords& list);

// The converted file text from the "?" removal on: removes the "?", trims the tail, parses and
// builds the list. False when the text does not parse (list untouched).
[[nodiscard]] bool ParseAccountText(std::string text, AccountRecords& list);
