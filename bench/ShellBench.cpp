// Pointer moves through the whole shell on the headless backend: the backend's event, the
// framework's message loop and message maps, the view, the desktop's delivery and its present
// into the frame's pixels, and the backend's present of the frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/EmulatorApp.h"
#include "app/MainFrame.h"
#include "app/Resource.h"
#include "desktop/Desktop.h"
#include "platform/headless/HeadlessBackend.h"
#include "window/Events.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

namespace kesta::bench {
namespace {

void ShellMoves(benchmark::State& state)
{
    ResetProcessState();
    HeadlessBackend backend(1920, 1080);
    auto app = std::make_unique<CEmulatorApp>();
    if (!AfxWinInit(&backend, &KestaResources()) || !app->InitInstance()) {
        state.SkipWithError("the shell did not start on the headless backend");
        AfxWinTerm();
        return;
    }
    const int frame = backend.Windows().front();
    AfxPumpUntilIdle();
    backend.Chord(MOD_ALT, 'N'); // "&New window": the desktop and its first window
    AfxPumpUntilIdle();
    const auto* mainFrame = static_cast<CMainFrame*>(AfxGetMainWnd());
    if (mainFrame == nullptr || mainFrame->Desktop() == nullptr || mainFrame->Desktop()->Windows().empty()) {
        state.SkipWithError("Alt+N made no emulated window");
    } else {
        int step = 0;
        for (auto _ : state) {
            ++step;
            backend.MouseMove(frame, 600 + step % 200, 500 + step % 150);
            AfxPumpUntilIdle();
        }
    }
    AfxWinTerm();
    app.reset();
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_ShellMoves", ShellMoves);
    return true;
}();

} // namespace
} // namespace kesta::bench
