#include <windows.h>

#include "games/GameRead.h"

#include <atomic>
#include <memory>

#include "base/Handles.h"

namespace {

constexpr const wchar_t* kReceiverClass = L"Sorvella.Games";
constexpr UINT kGamesReadMessage = WM_APP + 7;
// How long the program's end waits for a read to notice the stop.
constexpr DWORD kStopWaitMs = 200;

// What the thread is handed; it owns it from then on.
struct ReadRequest {
    HWND receiver = nullptr;
    std::wstring steamPathWide;
    std::vector<std::uint64_t> accountIds;
    // The last shelf, which nothing changes any more: what is unchanged on disk is taken over
    // from it. Shared, not copied, so that starting a read costs the window nothing.
    std::shared_ptr<const GameShelf> previous;
};

// Set by the program's end only; read by the thread between files.
std::atomic<bool> StopRequested{false};

// The window thread's side: everything below is touched on that thread only.
HWND Receiver = nullptr;
base::UniqueKernelHandle Reader;
std::shared_ptr<const GameShelf> Kept;
GamesReadFunction Handler = nullptr;
// The empty shelf of an empty Steam folder.
GameShelf NoShelf;

DWORD WINAPI ReadOnThread(void* parameter) {
    const std::unique_ptr<ReadRequest> request(static_cast<ReadRequest*>(parameter));
    auto shelf = std::make_unique<GameShelf>(ReadGameShelf(request->steamPathWide, request->accountIds,
                                                           request->previous.get(), &StopRequested));
    if (StopRequested.load()) return 0;
    // Owned by the window's thread once posted; a message that cannot be posted leaves it here.
    if (PostMessageW(request->receiver, kGamesReadMessage, 0, reinterpret_cast<LPARAM>(shelf.get())))
        (void)shelf.release();
    return 0;
}

LRESULT CALLBACK ReceiverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kGamesReadMessage) return DefWindowProcW(window, message, wParam, lParam);
    Kept.reset(reinterpret_cast<const GameShelf*>(lParam));
    Reader.Reset();
    if (Handler != nullptr) Handler();
    return 0;
}

// A message-only window of the games' own, on the window's thread: the results arrive there
// whichever of the program's windows is open.
HWND ReceiverWindow() {
    if (Receiver != nullptr) return Receiver;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ReceiverProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kReceiverClass;
    (void)RegisterClassExW(&windowClass);
    Receiver = CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    return Receiver;
}

}  // namespace

bool GameReadUnderWay() noexcept {
    // A thread that ended without posting (no room in the queue) is a read no more.
    if (Reader && WaitForSingleObject(Reader.Get(), 0) == WAIT_OBJECT_0) {
        MSG pending{};
        if (!PeekMessageW(&pending, Receiver, kGamesReadMessage, kGamesReadMessage, PM_NOREMOVE)) Reader.Reset();
    }
    return static_cast<bool>(Reader);
}

void StartGameRead(const std::wstring& steamPathWide, std::vector<std::uint64_t> accountIds) {
    if (steamPathWide.empty() || GameReadUnderWay() || StopRequested.load()) return;
    auto request = std::make_unique<ReadRequest>();
    request->receiver = ReceiverWindow();
    if (request->receiver == nullptr) return;
    request->steamPathWide = steamPathWide;
    request->accountIds = std::move(accountIds);
    request->previous = Kept;
    Reader.Reset(CreateThread(nullptr, 0, ReadOnThread, request.get(), 0, nullptr));
    if (Reader) (void)request.release();  // the thread's now
}

const GameShelf* ReadGames(const std::wstring& steamPathWide) {
    if (steamPathWide.empty()) return &NoShelf;
    return Kept && Kept->steamPathWide == steamPathWide ? Kept.get() : nullptr;
}

void WhenGamesRead(GamesReadFunction handler) noexcept { Handler = handler; }

bool StopGameRead() noexcept {
    StopRequested.store(true);
    const bool ended = !Reader || WaitForSingleObject(Reader.Get(), kStopWaitMs) == WAIT_OBJECT_0;
    Handler = nullptr;
    // A thread still running then owns its own request; the process ends around it.
    if (ended) Reader.Reset();
    else (void)Reader.Release();
    Kept.reset();
    return ended;
}

void AllowGameReads() noexcept { StopRequested.store(false); }
