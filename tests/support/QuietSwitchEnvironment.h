/*
 * A SwitchEnvironment fake in which every capability answers at once with a fixed result. There
 * are no clients, held processes or registry DWORDs; registry writes report success, and every
 * file exists. Steam files read, patch and restore as missing, and the clock stands still. Derived
 * fakes override single methods and keep the rest, so a test sees only the steps it changes.
 */
#pragma once
// A system for the switch on which nothing runs and every step succeeds: no client, no Steam
// files, every registry write taken. Fakes derive from it and override what they look at.
#include <string>
#include <vector>

#include "switching/SwitchEnvironment.h"

class QuietSwitchEnvironment : public SwitchEnvironment {
public:
    bool AcquireSwitchLock(int) override { return true; }
    bool ListClients(ClientProcesses& clients) override {
        clients = {};
        return true;
    }
    // Holds nothing: a client listed is one it cannot wait for.
    void HoldClients(const std::vector<std::uint32_t>&) override {}
    // Forwards to StartProcess, so a fake that overrides StartProcess alone also sees held starts;
    // by default both return 4242.
    std::uint32_t StartHeldProcess(const std::wstring& applicationPathWide, const std::wstring& workingDirectoryWide,
                                   int hidden, const std::wstring& commandLineWide) override {
        return StartProcess(applicationPathWide, workingDirectoryWide, hidden, commandLineWide);
    }
    std::vector<std::uint32_t> HeldClients() override { return {}; }
    // Nothing is running, and it reports that it could be ended.
    std::vector<std::uint32_t> HeldRunning(bool& endable) override {
        endable = true;
        return {};
    }
    void WaitForHeld(int) override {}
    void TerminateHeld() override {}
    void ReleaseHeld() override {}
    void ShowStopping() override {}
    bool RegistryWriteWideString(const std::string&, const std::string&, const std::wstring&) override { return true; }
    bool RegistryWriteDword(const std::string&, const std::string&, std::uint32_t) override { return true; }
    // Only the value name SteamExe gets the executable's path; any other name, whatever the key,
    // gets the folder C:\Steam.
    std::wstring RegistryReadWideText(const std::string&, const std::string& valueName) override {
        return valueName == "SteamExe" ? L"C:\\Steam\\steam.exe" : L"C:\\Steam";
    }
    // Returns false without touching the output, as if no DWORD value exists.
    bool RegistryReadDword(const std::string&, const std::string&, std::uint32_t&) override { return false; }
    bool FileExists(const std::wstring&) override { return true; }
    std::wstring ProcessImagePath(std::uint32_t) override { return {}; }
    bool IsClientOfThisSession(std::uint32_t) override { return false; }
    std::uint32_t StartProcess(const std::wstring&, const std::wstring&, int, const std::wstring&) override {
        return 4242;
    }
    // Clears bytes before reporting Missing, so the caller never keeps earlier content.
    SteamFileRead ReadSteamFile(const std::wstring&, std::string& bytes) override {
        bytes.clear();
        return SteamFileRead::Missing;
    }
    SteamFileOutcome PatchSteamFile(const std::wstring&, const SteamFilePlan&) override {
        return SteamFileOutcome::Missing;
    }
    SteamFileOutcome RestoreSteamFile(const std::wstring&, const std::string&, std::string_view) override {
        return SteamFileOutcome::Missing;
    }
    std::wstring SaveKeptCopy(const std::wstring&, const std::string&) override { return {}; }
    std::wstring SaveRemovedCopy(const std::wstring&, const std::string&) override { return {}; }
    bool SteamFileIsReadOnly(const std::wstring&) override { return false; }
    // Each wide character is cut to its low byte: ASCII passes unchanged, and L"é" (0xE9) becomes
    // the single byte 0xE9, not UTF-8.
    std::string MessageTextFromWide(const std::wstring& textWide) override {
        std::string text;
        for (const wchar_t c : textWide) text += static_cast<char>(c);
        return text;
    }
    // A fixed time keeps written timestamps the same in every run.
    std::uint64_t NowUnixSeconds() override { return 1800000000; }
    void ShowMessage(const std::string&, const std::string&) override {}
    // Answers as though the clients ended while the question was shown.
    WaitingAnswer AskWhileWaiting(const std::vector<std::uint32_t>&, const std::string&, const std::string&,
                                  const std::string&, const std::string&) override {
        return WaitingAnswer::EndedMeanwhile;
    }
    void EndProgram(Outcome) override {}
};
