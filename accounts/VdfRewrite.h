#pragma once
// Turns the text of Steam's loginusers.vdf into JSON text by fixed byte replacements, and the
// trim of the text's tail before it is parsed. Plain C++: no Windows calls.
#include <cstddef>
#include <string>
#include <string_view>

// The five replacements, in order, each on the result of the one before. Built for the file's
// own layout (LF line ends, TAB indentation, every key and value quoted). Every other byte, a
// question mark or a byte-order mark too, stays as it is.
[[nodiscard]] std::string RewriteVdfAsJson(std::string_view vdf);

// The same rewrite done piece by piece as the file is read, in one pass, so the file never has
// to be held whole: the pieces' results, joined, are RewriteVdfAsJson of the pieces joined.
// Every replacement is decided by the bytes at and right behind a quote or a closing brace, so
// the pass looks a few bytes ahead and never back.
class VdfJsonStream {
public:
    // The most bytes Rewrite may leave untaken at the end of a piece that is not the last.
    static constexpr std::size_t kHoldBack = 10;

    // Rewrites the front of piece and appends the result to out; returns how many bytes of piece
    // it took. Unless last says the text ends with this piece, up to kHoldBack bytes at its end
    // may be left untaken, for lack of what follows them: hand them in again at the front of the
    // next piece.
    std::size_t Rewrite(std::string_view piece, bool last, std::string& out);
    // The same into room for RoomFor(piece.size()) bytes at out; written receives how many bytes
    // it wrote there.
    std::size_t Rewrite(std::string_view piece, bool last, char* out, std::size_t& written) noexcept;
    // The most bytes Rewrite writes for a piece of size bytes: an insertion needs its quote or
    // brace and two other bytes behind it, so a piece grows by at most a third.
    static constexpr std::size_t RoomFor(std::size_t size) noexcept { return size + size / 2 + 4; }

private:
    enum class Stage { kByteOrderMark, kBlanks, kBody };
    Stage stage_ = Stage::kByteOrderMark;
};

// The most bytes TrimTail removes.
inline constexpr std::size_t kTrimmedTailMax = 100;

// Removes trailing bytes up to the last "}", at most kTrimmedTailMax of them.
void TrimTail(std::string& text) noexcept;
