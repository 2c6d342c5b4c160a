/*
 * Builds the JSON document that -list prints, as plain string building with no JSON library.
 * ListJson walks the account positions in the given order and writes one object per record, with
 * its settings or the defaults. When games are asked for and given, it then writes the installed
 * games in play order with who played each one and when. JsonText quotes every string value, and
 * UtcTimeText turns SignInSeconds' result and the play times into UTC text. AppendField joins
 * fields whose values must already be valid JSON text.
 */
#include "app/ListCommand.h"

#include "base/Utf8.h"
#include "settings/AccountOrder.h"

namespace {

// Writes the decimal digits in reverse, pads with '0' up to width, then emits them back to front.
// Examples: 7 with width 2 gives "07", and 0 gives "0" because the do-while runs once. A number
// longer than width is never cut.
void AppendNumber(std::string& out, std::uint64_t value, int width = 1) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (; n < width; ++n) digits[n] = '0';
    while (n > 0) out += digits[--n];
}

// The value is appended raw, so callers pass JsonText output, Flag, "null" or bare digits. first
// leaves out the ", " separator for an object's opening field.
void AppendField(std::string& out, const char* name, std::string_view jsonValue, bool first = false) {
    if (!first) out += ", ";
    out += '"';
    out += name;
    out += "\": ";
    out.append(jsonValue);
}

const char* Flag(bool value) noexcept { return value ? "true" : "false"; }

}  // namespace

std::string JsonText(std::string_view utf8) {
    // Through UTF-16 and back: every byte that is not UTF-8 becomes U+FFFD, the rest as it was.
    const std::string clean = base::WideToUtf8(base::Utf8ToWide(utf8));
    std::string out;
    out.reserve(clean.size() + 2);
    out += '"';
    for (const char c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        // Only the quote and the backslash need a backslash of their own. Bytes from 0x80 up are
        // copied, since after the round trip they form valid UTF-8.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string UtcTimeText(std::uint64_t seconds) {
    // Days since 1970-01-01 to a civil date (Howard Hinnant's days_from_civil inverted).
    const std::uint64_t days = seconds / 86400;
    const std::uint64_t rest = seconds % 86400;
    const std::uint64_t z = days + 719468;
    const std::uint64_t era = z / 146097;
    const std::uint64_t dayOfEra = z - era * 146097;
    const std::uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::uint64_t mp = (5 * dayOfYear + 2) / 153;
    const std::uint64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::uint64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::uint64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    std::string out;
    AppendNumber(out, year, 4);
    out += '-';
    AppendNumber(out, month, 2);
    out += '-';
    AppendNumber(out, day, 2);
    out += 'T';
    AppendNumber(out, rest / 3600, 2);
    out += ':';
    AppendNumber(out, rest / 60 % 60, 2);
    out += ':';
    AppendNumber(out, rest % 60, 2);
    out += 'Z';
    return out;
}

std::uint64_t SignInSeconds(std::string_view timestamp) noexcept {
    // More than 19 digits could overflow uint64, so such a value counts as no time, as do an empty
    // string and any non-digit.
    if (timestamp.empty() || timestamp.size() > 19) return 0;
    std::uint64_t value = 0;
    for (const char c : timestamp) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Example: "1700000000000" has 13 digits and is read as milliseconds, so it becomes 1700000000
    // seconds.
    return timestamp.size() >= 13 ? value / 1000 : value;
}

std::string ListJson(const ListInput& input) {
    std::string out = "{";
    std::string version;
    AppendNumber(version, kListVersion);
    AppendField(out, "version", version, true);
    AppendField(out, "steamPath", JsonText(input.steamPathUtf8));
    if (!input.settingsErrorUtf8.empty()) AppendField(out, "settingsError", JsonText(input.settingsErrorUtf8));
    out += ",\n \"accounts\": [";
    const Settings none;
    // A null settings pointer uses an empty Settings, so every record falls back to default
    // AccountSettings.
    const Settings& settings = input.settings != nullptr ? *input.settings : none;
    bool first = true;
    for (const std::size_t position : input.positions) {
        const SteamAccount account = input.accounts->At(position);
        const AccountSettings* own = SettingsOfRecord(*input.accounts, position, settings);
        const AccountSettings defaults;
        const AccountSettings& s = own != nullptr ? *own : defaults;
        out += first ? "\n  {" : ",\n  {";
        first = false;
        AppendField(out, "steamId", JsonText(account.SteamId), true);
        AppendField(out, "accountName", JsonText(account.AccountName));
        AppendField(out, "personaName", JsonText(account.PersonaName));
        AppendField(out, "note", JsonText(s.noteUtf8));
        // Positions count from 1, so a signedIn or preselected of 0 matches no record.
        AppendField(out, "signedIn", Flag(position == input.signedIn));
        AppendField(out, "preselected", Flag(position == input.preselected));
        const std::uint64_t signIn = SignInSeconds(account.Timestamp);
        // SignInSeconds returns 0 for a missing or unreadable timestamp, and that case writes JSON
        // null instead of a time.
        AppendField(out, "lastSignIn", signIn != 0 ? JsonText(UtcTimeText(signIn)) : std::string("null"));
        AppendField(out, "pinned", Flag(s.pin != 0));
        AppendField(out, "hidden", Flag(s.hidden));
        AppendField(out, "state", JsonText(SignInStateValue(s.state)));
        AppendField(out, "launchArgs", JsonText(s.argsUtf8));
        out += '}';
    }
    // An empty list closes as "[]" on the same line; otherwise the bracket goes on its own line.
    out += first ? "]" : "\n ]";
    // The games array is written only when the flag is set and both vectors are given; otherwise
    // the key is left out entirely.
    if (input.withGames && input.games != nullptr && input.played != nullptr) {
        const std::vector<InstalledGame>& games = *input.games;
        out += ",\n \"games\": [";
        first = true;
        for (const GamePlayers& entry : OrderGamesByPlay(games, *input.played)) {
            // entry.game is an index into games, the same vector that was passed to
            // OrderGamesByPlay.
            const InstalledGame& game = games[entry.game];
            out += first ? "\n  {" : ",\n  {";
            first = false;
            std::string appId;
            AppendNumber(appId, game.appId);
            AppendField(out, "appId", appId, true);
            AppendField(out, "name", JsonText(game.nameUtf8));
            AppendField(out, "library", JsonText(base::WideToUtf8(game.libraryWide)));
            out += ", \"lastPlayed\": [";
            for (std::size_t i = 0; i < entry.players.size(); ++i) {
                out += i == 0 ? "{" : ", {";
                // Each player pair holds a record position and the Unix seconds of that account's
                // last play.
                AppendField(out, "steamId", JsonText(input.accounts->SteamIdAt(entry.players[i].first)), true);
                AppendField(out, "at", JsonText(UtcTimeText(entry.players[i].second)));
                out += '}';
            }
            out += "]}";
        }
        out += first ? "]" : "\n ]";
    }
    out += "}\n";
    return out;
}
