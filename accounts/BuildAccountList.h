#pragma once
// From the rewritten text of loginusers.vdf to AccountRecords. Plain C++: no Windows calls.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/AccountList.h"
#include "accounts/JsonStream.h"
#include "accounts/KeyIndex.h"

// The rewritten text (UTF-8, as the file holds it), read a piece at a time, however it is cut:
// a byte-order mark at its start is dropped, the tail TrimTail would drop is held back until the
// end is known,
// the text is parsed as it comes, and of each root member only what a record needs is kept:
// its name (the record's key) and the first string of each field the list reads. They go into
// one block of text, whose room is taken at the start and never moves, so the records point into
// it. A text whose keys are not in ascending order is searched for equal keys at the end, through
// a KeyIndex: a record whose key an earlier record has shows that earlier record's fields.
class AccountTextParser {
public:
    // capacity: at least the length of the whole text (the kept texts never take more than the
    // text; untouched room costs no memory), and below 4 GB: the records' offsets are 32 bits.
    // key: the KeyIndex's hash key, drawn at random.
    AccountTextParser(std::size_t capacity, HashKey key);
    AccountTextParser(const AccountTextParser&) = delete;
    AccountTextParser& operator=(const AccountTextParser&) = delete;
    ~AccountTextParser();

    // The next piece of the text.
    void Feed(std::string_view piece);
    // The text has ended. True when it parses: one record per member of the root object, in
    // document order, appended to list. False when it does not (list untouched).
    [[nodiscard]] bool Finish(AccountRecords& list);

private:
    class Builder;
    // Hands text to the stream, without a byte-order mark at its start.
    void FeedStream(std::string_view text);

    std::unique_ptr<Builder> builder_;
    JsonStream stream_;
    std::string tail_;
    std::size_t markMatched_ = 0;  // bytes of a byte-order mark met at the start; 3: dropped, 4: none
};

// The rewritten file text, whole: drops a byte-order mark at its start, trims the tail, parses
// and builds the list, as AccountTextParser does piece by piece. False when the text does
// not parse (list untouched).
[[nodiscard]] bool ParseAccountText(std::string text, AccountRecords& list);
