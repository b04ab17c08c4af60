// Pointer moves through the whole shell on the headless backend: the backend's event, the
// framework's message loop and message maps, the view, the desktop's delivery and its present
// into the frame's pixels, and the backend's present of the frame.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/EmulatorApp.h"
#include "app/MainFrame.h"
#include "app/Recorder.h"
#include "app/Resource.h"
#include "desktop/Desktop.h"
#include "platform/headless/HeadlessBackend.h"
#include "window/Events.h"
#include "window/ProcessState.h"
#include "window/WindowController.h"

namespace kesta::bench {
namespace {

// With `recordTo`, kesta --record's recording on: each move is also a line, and the recording is
// flushed as the message loop does before it waits: after every move when each is waited for
// (input slower than Kesta), or after `flushEvery` moves when they come in a burst. A file
// on /tmp is a mapped one, so a flush has nothing left to write.
void ShellMoves(benchmark::State& state, const char* recordTo, int flushEvery)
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
        std::string reason;
        if (recordTo != nullptr && !StartRecording(recordTo, &reason))
            state.SkipWithError(("cannot record: " + reason).c_str());
        int step = 0;
        for (auto _ : state) {
            ++step;
            backend.MouseMove(frame, 600 + step % 200, 500 + step % 150);
            AfxPumpUntilIdle();
            if (recordTo != nullptr && step % flushEvery == 0)
                FlushRecording();
        }
        if (recordTo != nullptr) {
            StopRecording();
            std::remove(recordTo);
        }
    }
    AfxWinTerm();
    app.reset();
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_ShellMoves", ShellMoves, nullptr, 1);
    const std::string file = "/tmp/kesta-bench-recording-" + std::to_string(getpid()) + ".kesta";
    static const std::string kFile = file;
    benchmark::RegisterBenchmark("BM_ShellMovesRecorded", ShellMoves, kFile.c_str(), 1);
    benchmark::RegisterBenchmark("BM_ShellMovesRecordedBurst", ShellMoves, kFile.c_str(), 64);
    return true;
}();

} // namespace
} // namespace kesta::bench
