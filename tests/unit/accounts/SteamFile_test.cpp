// Replacing Steam's files, step by step on a fake file system: refusals, the backup, the
// temporary file, the stamp check, the move and its retries, links, attributes, leftovers,
// the put-back and the kept copies.
#include "accounts/SteamFilePolicy.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

const std::wstring kFile = L"C:\\Steam\\config\\config.vdf";
// The backup's name is the file's own with a fixed suffix, in the same folder.
const std::wstring kBackup = kFile + L".sorvella.bak";
// Where a symbolic link at kFile points in the link tests.
const std::wstring kTarget = L"D:\\Real\\config.vdf";
const std::string kBefore = "\"c\"\n{\n\t\"AlwaysShowUserChooser\"\t\t\"1\"\n}\n";
// kBefore and kAfter differ in one value, 1 against 0: Plan turns kBefore into kAfter and finds
// nothing to change in kAfter.
const std::string kAfter = "\"c\"\n{\n\t\"AlwaysShowUserChooser\"\t\t\"0\"\n}\n";
// The id FakeFiles reports as its own and keeps live, which is why the temporary names the cases
// plant end in .4242.tmp.
constexpr unsigned long kOwnProcess = 4242;

// Adapts PlanConfigEdits to the SteamFilePlan shape; it is PatchCase's default plan.
bool Plan(std::string_view bytes, std::vector<VdfEdit>& edits) { return PlanConfigEdits(bytes, edits); }

// One entry of the fake file system; with linkTo set, reads through the path follow the link,
// while StampOf answers the link's own stamp.
struct FakeFile {
    std::string bytes;
    std::uint32_t attributes = kSteamFileArchive;
    // A planted file's last write is 1, while CreateNew hands out 101, 102, … from writes, so a
    // file the code writes never stamps like a planted one.
    std::uint64_t lastWrite = 1;
    std::uint32_t links = 1;
    std::wstring linkTo;         // a symbolic link to that path when set
    std::uint64_t linkWrite = 0;  // the link's own last write, which Windows reports for its path
};

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class FakeFiles final : public SteamFileSystem {
public:
    // Paths are exact map keys: case and separators must match for a lookup to hit.
    std::map<std::wstring, FakeFile> files;
    // The clock moves only when the code under test calls Pause, so it sums the waits of every
    // retry; heldUntil is compared against it.
    std::uint32_t clock = 0;
    std::uint64_t writes = 100;
    std::set<std::wstring> denied;                  // opening these to read is refused
    std::map<std::wstring, std::uint32_t> heldUntil;  // opened or moved onto: a sharing violation until then
    std::map<std::wstring, int> creationsAllowed;    // creations at that name before they fail
    std::vector<std::wstring> failingFolders;        // every creation under these fails
    std::set<std::wstring> undeletable;
    std::map<std::wstring, SteamFileError> moveFailsOnto;
    std::set<unsigned long> liveProcesses{kOwnProcess};
    std::function<void(FakeFiles&)> whenStampLooked;  // changes the file between read and move
    int stampLooks = 0;
    // Ends in a backslash, so a kept copy's name is appended directly.
    std::wstring temporaryFolder = L"T:\\Temp\\";

    // The file a path reaches, a link followed; null when there is none.
    FakeFile* Reach(const std::wstring& path, std::wstring* reached = nullptr) {
        auto found = files.find(path);
        if (found == files.end()) return nullptr;
        if (found->second.linkTo.empty()) {
            if (reached != nullptr) *reached = path;
            return &found->second;
        }
        return Reach(found->second.linkTo, reached);
    }
    // The content a path reads as, or "<none>".
    std::string Content(const std::wstring& path) {
        const FakeFile* file = Reach(path);
        return file != nullptr ? file->bytes : "<none>";
    }
    // Any entry whose name ends in .tmp counts, whoever made it; the tests check this is empty
    // once a patch or put-back ends.
    std::vector<std::wstring> Temporaries() const {
        std::vector<std::wstring> names;
        for (const auto& [name, file] : files)
            if (name.size() > 4 && name.compare(name.size() - 4, 4, L".tmp") == 0) names.push_back(name);
        return names;
    }

    SteamFileError OpenToRead(const std::wstring& path, SteamFileStamp& stamp, std::uint32_t& links,
                              std::wstring& finalPath) override {
        // Denial is checked before a hold and a hold before existence, so a denied path answers
        // Denied even if it is missing.
        if (denied.count(path) != 0) return SteamFileError::Denied;
        if (heldUntil.count(path) != 0 && clock < heldUntil[path]) return SteamFileError::Held;
        // Links are followed: stamp, link count and final path are the target's, and the target's
        // path is remembered for ReadOpened.
        FakeFile* file = Reach(path, &opened_);
        if (file == nullptr) return SteamFileError::Missing;
        stamp = {file->bytes.size(), file->lastWrite, file->attributes};
        links = file->links;
        finalPath = opened_;
        return SteamFileError::None;
    }
    SteamFileError ReadOpened(char* into, std::size_t size) override {
        const std::string& bytes = files.at(opened_).bytes;
        // Only a read of exactly the stamped size succeeds; any other size answers Failed.
        if (bytes.size() != size) return SteamFileError::Failed;
        std::copy(bytes.begin(), bytes.end(), into);
        return SteamFileError::None;
    }
    void CloseOpened() override { opened_.clear(); }
    bool FinalPathOf(const std::wstring& path, std::wstring& finalPath) override {
        return Reach(path, &finalPath) != nullptr;
    }
    // Unlike OpenToRead this does not follow a link: a link answers size 0, its own linkWrite and
    // a fixed attribute value, so stamps match only when taken at the target's path.
    SteamFileError StampOf(const std::wstring& path, SteamFileStamp& stamp) override {
        ++stampLooks;
        // The hook runs before the lookup, so the change it makes is what this very call reports.
        if (whenStampLooked) whenStampLooked(*this);
        const auto found = files.find(path);
        if (found == files.end()) return SteamFileError::Missing;
        const FakeFile& file = found->second;
        stamp = file.linkTo.empty() ? SteamFileStamp{file.bytes.size(), file.lastWrite, file.attributes}
                                    : SteamFileStamp{0, file.linkWrite, 0x400};
        return SteamFileError::None;
    }
    SteamFileError CreateNew(const std::wstring& path, std::string_view bytes, std::uint32_t attributes) override {
        // An existing entry at the name, a dangling link included, is never overwritten:
        // NameTaken.
        if (files.count(path) != 0) return SteamFileError::NameTaken;
        for (const std::wstring& folder : failingFolders)
            if (StartsWith(path, folder)) return SteamFileError::Failed;
        // The post-decrement compares the old count: 1 lets the first creation through and fails
        // the next, 0 fails the first.
        if (creationsAllowed.count(path) != 0 && creationsAllowed[path]-- <= 0) return SteamFileError::Failed;
        FakeFile& file = files[path];
        file.bytes = std::string(bytes);
        file.attributes = attributes;
        // Every creation gets a new last write from writes, starting at 101.
        file.lastWrite = ++writes;
        return SteamFileError::None;
    }
    bool Delete(const std::wstring& path) override {
        // Removes the entry itself, never a link's target.
        if (undeletable.count(path) != 0) return false;
        return files.erase(path) != 0;
    }
    SteamFileError MoveOver(const std::wstring& from, const std::wstring& to) override {
        // A hold on the destination is checked first, then a planted failure, then that the source
        // exists.
        if (heldUntil.count(to) != 0 && clock < heldUntil[to]) return SteamFileError::Held;
        if (moveFailsOnto.count(to) != 0) return moveFailsOnto[to];
        const auto found = files.find(from);
        if (found == files.end()) return SteamFileError::Missing;
        files[to] = found->second;  // a link at the name is replaced, not written through
        files.erase(from);
        return SteamFileError::None;
    }
    // Only .tmp names that begin with the target's own name and the program's dotted infix are
    // listed, so another file's temporaries are left out.
    std::vector<std::wstring> TemporaryFilesOf(const std::wstring& target) override {
        std::vector<std::wstring> names;
        for (const std::wstring& name : Temporaries())
            if (StartsWith(name, target + L".sorvella.")) names.push_back(name);
        return names;
    }
    // Any id not in liveProcesses counts as ended; kOwnProcess is in it from the start.
    bool ProcessGone(unsigned long processId) override { return liveProcesses.count(processId) == 0; }
    unsigned long ProcessId() override { return kOwnProcess; }
    std::uint32_t Milliseconds() override { return clock; }
    void Pause(std::uint32_t milliseconds) override { clock += milliseconds; }
    // A fixed local time, so the kept-copy names the tests expect never change.
    SteamFileLocalTime LocalTime() override { return {2026, 12, 3, 7, 5, 9}; }
    std::wstring TemporaryFolder() override { return temporaryFolder; }

private:
    std::wstring opened_;
};

// A plain file with the FakeFile defaults: archive, last write 1, one link.
FakeFile Plain(const std::string& bytes) {
    FakeFile file;
    file.bytes = bytes;
    return file;
}

struct PatchCase {
    const char* name;
    std::function<void(FakeFiles&)> setUp;
    SteamFileOutcome outcome;
    std::string content;  // kFile's content afterwards
    std::string backup;   // the backup's afterwards ("<none>": none)
    // A case can swap in another planning function; the rest use Plan.
    SteamFilePlan plan = Plan;
};

// Throws std::bad_alloc, which the case using it expects the patch to report as OutOfMemory,
// leaving the file as it was and writing no backup.
bool RunsOutOfMemory(std::string_view, std::vector<VdfEdit>&) { throw std::bad_alloc(); }

TEST(SteamFile, PatchRefusesWritesAndRetriesAsEachCaseNeeds) {
    // Makes a setUp that puts kBefore at kFile and then runs the case's own step; nullptr means
    // the plain file alone.
    const auto withFile = [](std::function<void(FakeFiles&)> more) {
        return [more](FakeFiles& fs) {
            fs.files[kFile] = Plain(kBefore);
            if (more) more(fs);
        };
    };
    const PatchCase cases[] = {
        {"a plain file", withFile(nullptr), SteamFileOutcome::Written, kAfter, kBefore},
        {"no file", [](FakeFiles&) {}, SteamFileOutcome::Missing, "<none>", "<none>"},
        {"read-only", withFile([](FakeFiles& fs) { fs.files[kFile].attributes |= kSteamFileReadOnly; }),
         SteamFileOutcome::ReadOnly, kBefore, "<none>"},
        {"cannot be opened", withFile([](FakeFiles& fs) { fs.denied.insert(kFile); }), SteamFileOutcome::DoesNotRead,
         kBefore, "<none>"},
        {"text the plan refuses", [](FakeFiles& fs) { fs.files[kFile] = Plain("not { vdf"); },
         SteamFileOutcome::DoesNotRead, "not { vdf", "<none>"},
        {"nothing to change", [](FakeFiles& fs) { fs.files[kFile] = Plain(kAfter); }, SteamFileOutcome::Unchanged,
         kAfter, "<none>"},
        {"two hard links", withFile([](FakeFiles& fs) { fs.files[kFile].links = 2; }),
         SteamFileOutcome::SeveralLinks, kBefore, "<none>"},
        {"a sharing violation that passes within a second",
         withFile([](FakeFiles& fs) { fs.heldUntil[kFile] = 600; }), SteamFileOutcome::Written, kAfter, kBefore},
        {"a sharing violation that lasts", withFile([](FakeFiles& fs) { fs.heldUntil[kFile] = 5000; }),
         SteamFileOutcome::Held, kBefore, "<none>"},
        {"backup written, then the temporary write fails",
         withFile([](FakeFiles& fs) { fs.creationsAllowed[kFile + L".sorvella.4242.tmp"] = 1; }),
         SteamFileOutcome::WriteFailed, kBefore, kBefore},
        {"the backup's temporary write fails",
         withFile([](FakeFiles& fs) { fs.creationsAllowed[kFile + L".sorvella.4242.tmp"] = 0; }),
         SteamFileOutcome::WriteFailed, kBefore, "<none>"},
        {"the backup cannot be moved into place",
         withFile([](FakeFiles& fs) { fs.moveFailsOnto[kBackup] = SteamFileError::Failed; }),
         SteamFileOutcome::WriteFailed, kBefore, "<none>"},
        {"the move fails", withFile([](FakeFiles& fs) { fs.moveFailsOnto[kFile] = SteamFileError::Failed; }),
         SteamFileOutcome::WriteFailed, kBefore, kBefore},
        {"the move is denied for good", withFile([](FakeFiles& fs) { fs.moveFailsOnto[kFile] = SteamFileError::Denied; }),
         SteamFileOutcome::WriteFailed, kBefore, kBefore},
        {"the move is held for a moment",
         withFile([](FakeFiles& fs) {
             // Only the move meets it: the file was read before.
             fs.whenStampLooked = [](FakeFiles& f) { f.heldUntil[kFile] = f.clock + 300; };
         }),
         SteamFileOutcome::Written, kAfter, kBefore},
        {"the temporary name taken by a dangling link",
         withFile([](FakeFiles& fs) {
             // The temporary name is taken by a link to a path that does not exist; the patch
             // still ends Written, and the leftover check below finds no .tmp name, so the entry
             // was cleared first.
             FakeFile link;
             link.linkTo = L"C:\\Elsewhere\\planted";
             fs.files[kFile + L".sorvella.4242.tmp"] = link;
         }),
         SteamFileOutcome::Written, kAfter, kBefore},
        {"the temporary name taken and not deletable",
         withFile([](FakeFiles& fs) {
             // This entry cannot be deleted, so the temporary name stays taken and the patch
             // answers Held with kFile untouched; a non-empty undeletable skips the leftover
             // check.
             fs.files[kFile + L".sorvella.4242.tmp"] = Plain("someone's");
             fs.undeletable.insert(kFile + L".sorvella.4242.tmp");
         }),
         SteamFileOutcome::Held, kBefore, "<none>"},
        {"changed once between read and move",
         withFile([](FakeFiles& fs) {
             // Only the first stamp look changes the file, to kBefore plus a newline with last
             // write 50; the patch then works from that text, so both kFile and the backup end in
             // the newline.
             fs.whenStampLooked = [](FakeFiles& f) {
                 if (f.stampLooks == 1) f.files[kFile] = Plain(kBefore + "\n"), f.files[kFile].lastWrite = 50;
             };
         }),
         SteamFileOutcome::Written, kAfter + "\n", kBefore + "\n"},
        {"changed every time", withFile([](FakeFiles& fs) {
             // Every stamp look gives a new last write, so the stamps never agree and the patch
             // gives up with ChangedMeanwhile after the backup of kBefore was made.
             fs.whenStampLooked = [](FakeFiles& f) { f.files[kFile].lastWrite = ++f.writes; };
         }),
         SteamFileOutcome::ChangedMeanwhile, kBefore, kBefore},
        {"a plan that runs out of memory", withFile(nullptr), SteamFileOutcome::OutOfMemory, kBefore, "<none>",
         RunsOutOfMemory},
    };
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFiles fs;
        c.setUp(fs);
        // {} gives an empty fourth argument; a later test shows a non-empty suffix saving the
        // original under another name.
        EXPECT_EQ(PatchSteamFileWith(fs, kFile, c.plan, {}), c.outcome);
        EXPECT_EQ(fs.Content(kFile), c.content);
        EXPECT_EQ(fs.Content(kBackup), c.backup);
        // An undeletable .tmp entry cannot go, so the check runs only when none was planted.
        if (fs.undeletable.empty()) {
            EXPECT_TRUE(fs.Temporaries().empty()) << "a temporary file stayed";
        }
    }
}

// Hidden, system, archive and not-content-indexed come through a patch and a put-back as they
// were, while the bits labelled normal and temporary are dropped, so the third case ends with
// archive alone.
TEST(SteamFile, ReplacementKeepsHiddenSystemAndTheOtherKeptAttributesExactly) {
    const struct {
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {
        {kSteamFileHidden | kSteamFileSystem | kSteamFileArchive, kSteamFileHidden | kSteamFileSystem | kSteamFileArchive},
        {kSteamFileNotContentIndexed, kSteamFileNotContentIndexed},
        {kSteamFileArchive | 0x80 /* normal */ | 0x100 /* temporary */, kSteamFileArchive},
    };
    for (const auto& c : cases) {
        FakeFiles fs;
        fs.files[kFile] = Plain(kBefore);
        fs.files[kFile].attributes = c.before;
        ASSERT_EQ(PatchSteamFileWith(fs, kFile, Plan, {}), SteamFileOutcome::Written);
        EXPECT_EQ(fs.files[kFile].attributes, c.after);
        // The put-back keeps them too.
        ASSERT_EQ(RestoreSteamFileWith(fs, kFile, kBefore, kAfter), SteamFileOutcome::Written);
        EXPECT_EQ(fs.files[kFile].attributes, c.after);
    }
}

// On Windows a symbolic link's own stamp differs from its target's: the file is patched where
// it lives, compared there, and the link stays a link.
TEST(SteamFile, LinkIsPatchedAtItsTargetWithTheBackupBesideTheTarget) {
    // The link's linkWrite of 7 gives it a stamp unlike its target's, so the Written outcome shows
    // the comparison was made at kTarget; kFile stays a link, the backup sits beside kTarget and
    // nothing appears at kBackup.
    FakeFiles fs;
    FakeFile link;
    link.linkTo = kTarget;
    link.linkWrite = 7;
    fs.files[kFile] = link;
    fs.files[kTarget] = Plain(kBefore);
    ASSERT_EQ(PatchSteamFileWith(fs, kFile, Plan, {}), SteamFileOutcome::Written);
    EXPECT_EQ(fs.files[kFile].linkTo, kTarget);
    EXPECT_EQ(fs.files[kTarget].bytes, kAfter);
    EXPECT_EQ(fs.Content(kTarget + L".sorvella.bak"), kBefore);
    EXPECT_EQ(fs.files.count(kBackup), 0u);
    EXPECT_TRUE(fs.Temporaries().empty());

    // The put-back goes through the link the same way and leaves it a link.
    ASSERT_EQ(RestoreSteamFileWith(fs, kFile, kBefore, kAfter), SteamFileOutcome::Written);
    EXPECT_EQ(fs.files[kFile].linkTo, kTarget);
    EXPECT_EQ(fs.files[kTarget].bytes, kBefore);
}

TEST(SteamFile, StaleTemporaryFilesOfEndedProcessesGoAfterAReplacement) {
    // Of the four planted .tmp names only one may go, 23: its id is all digits, its process has
    // ended and it belongs to this file; 17 is live, 2x3 is no number, and the last is
    // loginusers.vdf's.
    FakeFiles fs;
    fs.files[kFile] = Plain(kBefore);
    const std::wstring live = kFile + L".sorvella.17.tmp";
    const std::wstring dead = kFile + L".sorvella.23.tmp";
    const std::wstring notDigits = kFile + L".sorvella.2x3.tmp";
    const std::wstring otherFile = L"C:\\Steam\\config\\loginusers.vdf.sorvella.23.tmp";
    fs.liveProcesses.insert(17);
    for (const std::wstring& name : {live, dead, notDigits, otherFile}) fs.files[name] = Plain("left");

    // A replacement that fails leaves them all.
    fs.moveFailsOnto[kFile] = SteamFileError::Failed;
    // With the move failing the cleanup does not run, so even the ended process's file stays.
    ASSERT_EQ(PatchSteamFileWith(fs, kFile, Plan, {}), SteamFileOutcome::WriteFailed);
    EXPECT_EQ(fs.files.count(dead), 1u);

    fs.moveFailsOnto.clear();
    // The successful replacement removes the 23 file alone.
    ASSERT_EQ(PatchSteamFileWith(fs, kFile, Plan, {}), SteamFileOutcome::Written);
    EXPECT_EQ(fs.files.count(live), 1u);
    EXPECT_EQ(fs.files.count(dead), 0u);
    EXPECT_EQ(fs.files.count(notDigits), 1u);
    EXPECT_EQ(fs.files.count(otherFile), 1u);
}

// The put-back writes through the temporary file and the move alone: the backup beside the file
// is the last good copy and is never touched, whatever happens.
TEST(SteamFile, PutBackNeverTouchesTheBackupAndLeavesWhatItCannotRead) {
    // kept is the caller's copy of the good file; damaged is both a cut-off text and the bytes the
    // caller last saw, so a file holding exactly it may be replaced.
    const std::string kept = kBefore;
    const std::string damaged = "\"c\"\n{\n\t\"Always";
    // Planted at kBackup before each case; every case checks it reads the same afterwards.
    const std::string goodBackup = "good backup";
    struct Case {
        const char* name;
        std::function<void(FakeFiles&)> setUp;
        SteamFileOutcome outcome;
        std::string content;
    } cases[] = {
        {"a damaged file", [&](FakeFiles& fs) { fs.files[kFile] = Plain(damaged); }, SteamFileOutcome::Written, kept},
        {"a missing file", [](FakeFiles&) {}, SteamFileOutcome::Written, kept},
        // Blanks and a byte-order mark hold nothing a copy would keep.
        {"blanks and a byte-order mark", [](FakeFiles& fs) { fs.files[kFile] = Plain("\xEF\xBB\xBF \r\n\t"); },
         SteamFileOutcome::Written, kept},
        // Bytes the caller holds no copy of are never put back over.
        {"other bytes than the caller's copy",
         [](FakeFiles& fs) { fs.files[kFile] = Plain("\"c\"\n{\n\t\"Always\"\t\"1\"\n}\n"); },
         SteamFileOutcome::ChangedMeanwhile, "\"c\"\n{\n\t\"Always\"\t\"1\"\n}\n"},
        {"already as kept", [&](FakeFiles& fs) { fs.files[kFile] = Plain(kept); }, SteamFileOutcome::Unchanged, kept},
        {"does not read now",
         [&](FakeFiles& fs) {
             // Reading is denied, so nothing is written: DoesNotRead.
             fs.files[kFile] = Plain(damaged);
             fs.denied.insert(kFile);
         },
         SteamFileOutcome::DoesNotRead, damaged},
        {"held for a moment",
         [&](FakeFiles& fs) {
             // The hold ends at 900 ms, within the retries, so the put-back is Written.
             fs.files[kFile] = Plain(damaged);
             fs.heldUntil[kFile] = 900;
         },
         SteamFileOutcome::Written, kept},
        {"held for good",
         [&](FakeFiles& fs) {
             // 60000 ms outlasts the retries: Held.
             fs.files[kFile] = Plain(damaged);
             fs.heldUntil[kFile] = 60000;
         },
         SteamFileOutcome::Held, damaged},
        {"read-only",
         [&](FakeFiles& fs) {
             fs.files[kFile] = Plain(damaged);
             fs.files[kFile].attributes |= kSteamFileReadOnly;
         },
         SteamFileOutcome::ReadOnly, damaged},
        {"two hard links",
         [&](FakeFiles& fs) {
             fs.files[kFile] = Plain(damaged);
             fs.files[kFile].links = 2;
         },
         SteamFileOutcome::SeveralLinks, damaged},
        {"the temporary write fails",
         [&](FakeFiles& fs) {
             fs.files[kFile] = Plain(damaged);
             // No creation at the temporary name succeeds, so WriteFailed, and the backup still
             // reads goodBackup because the put-back never writes it.
             fs.creationsAllowed[kFile + L".sorvella.4242.tmp"] = 0;
         },
         SteamFileOutcome::WriteFailed, damaged},
        {"the move fails",
         [&](FakeFiles& fs) {
             fs.files[kFile] = Plain(damaged);
             // The move onto kFile fails after the temporary file was written; the leftover check
             // shows the temporary is gone again.
             fs.moveFailsOnto[kFile] = SteamFileError::Failed;
         },
         SteamFileOutcome::WriteFailed, damaged},
        {"a file appears before the move",
         [&](FakeFiles& fs) {
             // Written again by the client each time the stamp is looked at.
             fs.whenStampLooked = [](FakeFiles& f) {
                 // Each stamp look writes new bytes with a new last write, so the file never stays
                 // as read and the put-back leaves the client's bytes.
                 f.files[kFile] = Plain("the client's new file");
                 f.files[kFile].lastWrite = ++f.writes;
             };
         },
         SteamFileOutcome::ChangedMeanwhile, "the client's new file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFiles fs;
        fs.files[kBackup] = Plain(goodBackup);
        c.setUp(fs);
        // kept is the bytes to put back, damaged the ones the caller last saw at kFile.
        EXPECT_EQ(RestoreSteamFileWith(fs, kFile, kept, damaged), c.outcome);
        EXPECT_EQ(fs.Content(kFile), c.content);
        EXPECT_EQ(fs.Content(kBackup), goodBackup);
        EXPECT_TRUE(fs.Temporaries().empty());
    }
}

// A put-back that fails: the bytes kept are saved beside the file, the backup stays the good one.
TEST(SteamFile, FailedPutBackLeavesBackupAndAKeptCopy) {
    FakeFiles fs;
    fs.files[kFile] = Plain("damaged");
    fs.files[kBackup] = Plain("good backup");
    fs.moveFailsOnto[kFile] = SteamFileError::Failed;
    ASSERT_EQ(RestoreSteamFileWith(fs, kFile, kBefore, "damaged"), SteamFileOutcome::WriteFailed);
    // Saves kBefore beside kFile under a name built from the fixed local time and returns that
    // path; the backup and kFile stay as they were.
    const std::wstring saved = SaveKeptCopyWith(fs, kFile, kBefore);
    EXPECT_EQ(saved, kFile + L".sorvella.20261203-070509.kept");
    EXPECT_EQ(fs.Content(saved), kBefore);
    EXPECT_EQ(fs.Content(kBackup), "good backup");
    EXPECT_EQ(fs.Content(kFile), "damaged");
}

TEST(SteamFile, KeptCopiesNeverReplaceAnythingAndFallBackToTheTemporaryFolder) {
    // A taken name gets -2, -3 and so on before .kept; the copy in the temporary folder uses the
    // file's bare name.
    const std::wstring first = kFile + L".sorvella.20261203-070509.kept";
    const std::wstring second = kFile + L".sorvella.20261203-070509-2.kept";
    const std::wstring third = kFile + L".sorvella.20261203-070509-3.kept";
    const std::wstring inTemp = L"T:\\Temp\\config.vdf.sorvella.20261203-070509.kept";
    {
        SCOPED_TRACE("names taken");
        FakeFiles fs;
        fs.files[kFile] = Plain("x");
        fs.files[first] = Plain("earlier");
        // A dangling link at the -2 name still counts as taken: the copy goes to -3, the link
        // stays, and nothing is created at its target.
        FakeFile dangling;
        dangling.linkTo = L"C:\\Nowhere\\x";
        fs.files[second] = dangling;
        EXPECT_EQ(SaveKeptCopyWith(fs, kFile, "kept"), third);
        EXPECT_EQ(fs.Content(third), "kept");
        EXPECT_EQ(fs.Content(first), "earlier");
        EXPECT_EQ(fs.files[second].linkTo, L"C:\\Nowhere\\x");
        EXPECT_EQ(fs.files.count(L"C:\\Nowhere\\x"), 0u);
    }
    {
        SCOPED_TRACE("beside a link's target, the file itself missing");
        FakeFiles fs;
        FakeFile link;
        link.linkTo = kTarget;
        fs.files[kFile] = link;
        fs.files[kTarget] = Plain("x");
        // With kFile a link, the copy goes beside kTarget; with no file at all, it goes beside
        // kFile's own path.
        EXPECT_EQ(SaveKeptCopyWith(fs, kFile, "kept"), kTarget + L".sorvella.20261203-070509.kept");
        FakeFiles none;
        EXPECT_EQ(SaveKeptCopyWith(none, kFile, "kept"), first);
    }
    {
        SCOPED_TRACE("the file's folder refuses");
        FakeFiles fs;
        fs.failingFolders.push_back(L"C:\\Steam\\");
        EXPECT_EQ(SaveKeptCopyWith(fs, kFile, "kept"), inTemp);
        EXPECT_EQ(fs.Content(inTemp), "kept");
        // Once that fails too, the empty path says nothing was saved, and the earlier copy there
        // is left alone.
        fs.failingFolders.push_back(L"T:\\");
        EXPECT_EQ(SaveKeptCopyWith(fs, kFile, "again"), L"");
        EXPECT_EQ(fs.Content(inTemp), "kept");
        // With no temporary folder at all the answer is also empty.
        fs.temporaryFolder.clear();
        EXPECT_EQ(SaveKeptCopyWith(fs, kFile, "again"), L"");
    }
}

TEST(SteamFile, PatchSavingTheOriginalWritesNothingWithoutTheCopy) {
    // A non-empty suffix has the patch move the original bytes to the target's path plus that
    // suffix, here beside kTarget and over an earlier copy, before it backs up and replaces.
    const std::wstring removed = kTarget + L".sorvella.removed";
    FakeFiles fs;
    FakeFile link;
    link.linkTo = kTarget;
    fs.files[kFile] = link;
    fs.files[kTarget] = Plain(kBefore);
    fs.files[removed] = Plain("an earlier removal's");
    ASSERT_EQ(PatchSteamFileWith(fs, kFile, Plan, L".sorvella.removed"), SteamFileOutcome::Written);
    EXPECT_EQ(fs.Content(removed), kBefore);
    EXPECT_EQ(fs.Content(kTarget + L".sorvella.bak"), kBefore);
    EXPECT_EQ(fs.Content(kTarget), kAfter);
    // Nothing is saved beside the link's own path.
    EXPECT_EQ(fs.files.count(kFile + L".sorvella.removed"), 0u);

    FakeFiles failing;
    failing.files[kFile] = Plain(kBefore);
    // Failing that move stops the patch before anything else: kFile keeps kBefore, no backup is
    // made and no .tmp is left.
    failing.moveFailsOnto[kFile + L".sorvella.removed"] = SteamFileError::Failed;
    EXPECT_EQ(PatchSteamFileWith(failing, kFile, Plan, L".sorvella.removed"), SteamFileOutcome::WriteFailed);
    EXPECT_EQ(failing.Content(kFile), kBefore);
    EXPECT_EQ(failing.files.count(kBackup), 0u);
    EXPECT_TRUE(failing.Temporaries().empty());
}

TEST(SteamFile, ReadRetriesASharingViolationForAboutASecond) {
    // bytes starts as "stale", so each case also shows what a read that fails leaves: empty text.
    const struct {
        const char* name;
        std::function<void(FakeFiles&)> setUp;
        SteamFileRead read;
        std::string bytes;
    } cases[] = {
        {"a file", [](FakeFiles& fs) { fs.files[kFile] = Plain(kBefore); }, SteamFileRead::Read, kBefore},
        {"an empty file", [](FakeFiles& fs) { fs.files[kFile] = Plain(""); }, SteamFileRead::Read, ""},
        {"no file", [](FakeFiles&) {}, SteamFileRead::Missing, ""},
        {"held for 900 ms",
         [](FakeFiles& fs) {
             fs.files[kFile] = Plain(kBefore);
             fs.heldUntil[kFile] = 900;
         },
         SteamFileRead::Read, kBefore},
        {"held for good",
         [](FakeFiles& fs) {
             fs.files[kFile] = Plain(kBefore);
             fs.heldUntil[kFile] = 60000;
         },
         SteamFileRead::Held, ""},
        {"denied",
         [](FakeFiles& fs) {
             fs.files[kFile] = Plain(kBefore);
             fs.denied.insert(kFile);
         },
         SteamFileRead::DoesNotRead, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFiles fs;
        c.setUp(fs);
        std::string bytes = "stale";
        EXPECT_EQ(ReadSteamFileWith(fs, kFile, bytes), c.read);
        EXPECT_EQ(bytes, c.bytes);
        // The clock moves only through Pause, so this bounds all waiting, the retries of "held for
        // good" included, at 1100 ms.
        EXPECT_LE(fs.clock, 1100u);
    }
}

}  // namespace
