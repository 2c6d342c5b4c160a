#pragma once
// In-place edits of Steam's text files (loginusers.vdf, config.vdf, localconfig.vdf). Plain C++:
// no Windows calls, so it is fuzzed like the reader.
//
// A patch never re-serialises a file: it reads the text, finds the values to set (or the records
// to remove) and returns them as edits of byte spans. Every other byte (white space, line ends,
// key case, order, unknown keys, nesting) stays as it was. A text that does not read by the
// rules of ParseVdf gives no edits at all.
//
// Memory: the planners read the text as a stream of tokens, keeping a position, a count of open
// blocks and what the record being read needs; besides the text they need only the edits they
// return, however many tokens the text holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextEdit.h"

// Larger files are left alone: Steam's own are far smaller.
inline constexpr std::size_t kVdfPatchLimit = 64u * 1024u * 1024u;

// One token pair of the text: a key with its quoted value, or a key that opens a block.
struct VdfEntry {
    int parent = -1;       // the block entry this one stands in; -1 at the top
    std::string_view key;  // the key's bytes between its quotes, escapes as written
    bool isBlock = false;
    std::size_t valueOffset = 0;  // a value's first byte inside its quotes
    std::size_t valueLength = 0;  // its bytes between the quotes, escapes as written
};

// Every entry of a text, for tests and tools (it needs memory for each token; the planners
// below do not use it). Reads the text format: quoted keys and values with backslash escapes,
// blocks in braces at any depth, white space (blank, tab, CR, LF) between tokens, a UTF-8
// byte-order mark at the start. Between quotes any byte but a zero byte is taken as it is, UTF-8
// or not (Steam writes names cut inside a character). False for anything else: an unquoted
// token, an unterminated quote, unbalanced braces, a key with no value, a zero byte, a text over
// kVdfPatchLimit. The planners below take exactly the texts it takes.
[[nodiscard]] bool ParseVdf(std::string_view text, std::vector<VdfEntry>& entries);

// A text's escapes decoded (\n and \t stand for LF and TAB; a backslash before any other byte
// stands for that byte).
[[nodiscard]] std::string UnescapeVdf(std::string_view raw);

// Whether two keys are the same key to Steam: equal once A to Z are folded.
[[nodiscard]] bool VdfKeyEquals(std::string_view a, std::string_view b) noexcept;

// One span of the text replaced: the bytes between one value's quotes and their new content
// (digits only, so nothing needs escaping), or a whole record removed (value empty).
using VdfEdit = base::TextEdit;

// The edits applied to the text (edits in ascending offset order, not overlapping).
[[nodiscard]] std::string ApplyVdfEdits(std::string_view text, const std::vector<VdfEdit>& edits);

// How an account signs in after a switch. Keep leaves everything as it stands.
enum class SignInState { Keep, Online, Invisible, Offline };

// What a switch sets in loginusers.vdf.
struct LoginUsersRequest {
    std::string_view accountNameUtf8;  // the account switched to
    std::uint64_t nowUnixSeconds = 0;  // the target's new Timestamp
    SignInState state = SignInState::Keep;
};

// loginusers.vdf: the records are the blocks inside the top-level block. In every record each
// sign-in mark it already holds (AutoLogin, MostRecent, keys compared without case) becomes "1"
// on the target's records (AccountName equal to the account, A to Z folded) and "0" on every other
// record; the target's AllowAutoLogin, where present, becomes "1" and its Timestamp, where
// present, the given time. The state adds the target's WantsOfflineMode ("1" offline, "0"
// online and invisible) and, offline, its SkipOfflineModeWarning ("1"), where present. Values
// already right give no edit. False (no edits) when the text does not read.
[[nodiscard]] bool PlanLoginUsersEdits(std::string_view text, const LoginUsersRequest& request,
                                       std::vector<VdfEdit>& edits);

// loginusers.vdf: every record whose first AccountName (the one the list shows) equals the
// account (A to Z folded, the rule of PlanLoginUsersEdits) removed, one edit each, in order;
// removed tells how many. A record that stands alone on its lines (only blanks and tabs before
// its key on the key's line and after its closing brace on the brace's line) goes with those
// whole lines through their line end (LF or CR LF); otherwise its bytes from the key's opening
// quote through the closing brace go. The result reads, and holds those records fewer. False (no
// edits) when the text does not read.
[[nodiscard]] bool PlanLoginUsersRemoval(std::string_view text, std::string_view accountNameUtf8,
                                         std::vector<VdfEdit>& edits, std::size_t& removed);

// config.vdf: every AlwaysShowUserChooser (key compared without case, at any depth) whose value
// is "1" becomes "0". False (no edits) when the text does not read.
[[nodiscard]] bool PlanConfigEdits(std::string_view text, std::vector<VdfEdit>& edits);

// The records of loginusers.vdf (blocks inside the top-level block); false when the text does
// not read.
[[nodiscard]] bool CountVdfRecords(std::string_view text, std::size_t& count);

// What a loginusers.vdf record holds for the sign-in states.
struct LoginUsersAccountInfo {
    bool found = false;  // a record with that AccountName exists
    bool hasWantsOfflineMode = false;
    bool wantsOfflineModeIsOne = false;
    bool hasSkipOfflineModeWarning = false;
    std::string steamIdKey;  // the first such record's key, unescaped
};
[[nodiscard]] bool FindLoginUsersAccount(std::string_view text, std::string_view accountNameUtf8,
                                         LoginUsersAccountInfo& info);

// loginusers.vdf: whether a record whose AccountName equals the account (A to Z folded, the rule
// of PlanLoginUsersEdits) is one the picker lists (IsListed, accounts/AccountList.h: its first
// RememberPassword is "1") and has the account id accountId (its key a SteamID64, SteamId.h).
// False when the text does not read.
[[nodiscard]] bool IsListedRecordWithId(std::string_view text, std::string_view accountNameUtf8,
                                        std::uint64_t accountId);

// localconfig.vdf: the persona state the client restores at sign-in, kept in two places: the
// value PersonaStateDesired in the block friends, and the number after \"ePersonaState\": in the
// JSON text of FriendStoreLocalPrefs_<accountId> in the block WebStorage (both blocks inside the
// top-level block). Each place found is set to personaState; found tells which exist (bit 1 the
// first place, bit 2 the second). False (no edits) when the text does not read.
inline constexpr unsigned kPersonaStateDesiredFound = 1;
inline constexpr unsigned kFriendStorePrefsFound = 2;
inline constexpr int kPersonaOnline = 1;
inline constexpr int kPersonaInvisible = 7;
[[nodiscard]] bool PlanLocalConfigEdits(std::string_view text, std::uint64_t accountId, int personaState,
                                        std::vector<VdfEdit>& edits, unsigned& found);
