// The register viewer's machine controls: steps compared with the headless
// runner's trace of the same cartridge, GO and BREAK with a real emulation
// thread, NMI and V-BLANK stopped and running, and the views refreshing while
// the machine runs (run under the race checker as well).
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "debugger/logic/cpu_panel.h"
#include "debugger_support.h"

using debugger_test::Click;
using debugger_test::ViewerBench;

namespace {

struct CpuState {
    uint16_t pc = 0;
    uint8_t a = 0, x = 0, y = 0, p = 0, s = 0;
    bool operator==(const CpuState&) const = default;
};

CpuState Now() { return {g_regPC, g_regA, g_regX, g_regY, g_regP, g_regS}; }

QByteArray Describe(const CpuState& c)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04X  A:%02X X:%02X Y:%02X P:%02X SP:%02X", c.pc, c.a, c.x, c.y, c.p, c.s);
    return text;
}

// The runner's trace of the demo, written before the test starts any thread
// (a process with threads does not fork cleanly under the race checker).
std::string g_tracePath;
constexpr int TRACE_LIMIT = 600;

bool WriteRunnerTrace(const std::string& cartridge, const std::string& file)
{
    const std::string command = std::string("'") + TARVEL_HEADLESS_BIN + "' '" + cartridge +
                                "' --frames 1 --trace '" + file + "' --trace-limit " +
                                std::to_string(TRACE_LIMIT) + " > /dev/null";
    return std::system(command.c_str()) == 0;
}

// One line per instruction, the state before it: "PPPP  A:aa X:xx Y:yy P:pp SP:ss".
std::vector<CpuState> ReadTrace(const std::string& file)
{
    std::vector<CpuState> trace;
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return trace;
    unsigned pc, a, x, y, p, s;
    while (std::fscanf(in, "%4x A:%2x X:%2x Y:%2x P:%2x SP:%2x", &pc, &a, &x, &y, &p, &s) == 6) {
        trace.push_back({static_cast<uint16_t>(pc), static_cast<uint8_t>(a), static_cast<uint8_t>(x),
                         static_cast<uint8_t>(y), static_cast<uint8_t>(p), static_cast<uint8_t>(s)});
    }
    std::fclose(in);
    return trace;
}

// The machine state at every paint of a widget (the viewer paints once per
// refresh, and a whole-line step refreshes after every instruction).
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) : widget(widget) { widget->installEventFilter(this); }
    ~PaintRecorder() override { widget->removeEventFilter(this); }
    std::vector<CpuState> states;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget && event->type() == QEvent::Paint) states.push_back(Now());
        return false;
    }

private:
    QWidget* widget;
};

// Walks recorded refreshes along the trace from `next` (> 0): each is either
// the next traced state (one instruction further) or a repeat of the one
// before (a refresh without an instruction). Returns the trace index after
// the last instruction seen, or -1 when a refresh matches neither.
int FollowTrace(const std::vector<CpuState>& states, const std::vector<CpuState>& trace, int next)
{
    for (size_t i = 0; i < states.size(); ++i) {
        const CpuState& previous = i == 0 ? trace[next - 1] : states[i - 1];
        if (next < static_cast<int>(trace.size()) && states[i] == trace[next]) {
            ++next;
        } else if (!(states[i] == previous)) {
            qWarning("refresh %zu shows %s, trace line %d is %s", i, Describe(states[i]).constData(), next,
                     next < static_cast<int>(trace.size()) ? Describe(trace[next]).constData() : "past the end");
            return -1;
        }
    }
    return next;
}

uint8_t PausedByte(uint16_t address)
{
    CMachinePause pause;
    return g_cpuMemory[address];
}

std::string PanelPcText()
{
    return g_registersWindow->CpuPanelTexts().empty() ? std::string() : g_registersWindow->CpuPanelTexts().front().text;
}

std::string Hex4(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace

class DebuggerSteppingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepsFollowTheRunnerTrace();
    void stepClipPlaysOnceOrThrice();
    void goAndBreakHandTheMachineOver();
    void nmiAndVblank_data();
    void nmiAndVblank();
    void stepsAreRefusedWhileRunningOrWithoutCartridge();
    void viewsRefreshWhileTheMachineRuns();

private:
    CCustomButton* Button(int id) { return bench->registers->Button(id); }
    std::unique_ptr<ViewerBench> bench;
    QTemporaryDir dir;
};

void DebuggerSteppingTest::init()
{
    bench = std::make_unique<ViewerBench>();
    QVERIFY(bench->created);
    QVERIFY(QTest::qWaitForWindowExposed(bench->parent));
}

void DebuggerSteppingTest::cleanup() { bench.reset(); }

void DebuggerSteppingTest::stepsFollowTheRunnerTrace()
{
    const std::vector<CpuState> trace = ReadTrace(g_tracePath);
    QCOMPARE(static_cast<int>(trace.size()), TRACE_LIMIT);

    QVERIFY(bench->Load(debugger_test::DemoCartridge()));
    bench->ShowRegisterPage(REGISTER_PAGE_CPU);
    CRegistersWindow* registers = bench->registers;
    registers->repaint();
    QCOMPARE(Describe(Now()), Describe(trace[0]));  // the reset state
    QCOMPARE(PanelPcText(), Hex4(trace[0].pc));

    // SINGLE STEP: one instruction each, and the panel follows.
    CCustomButton* step = Button(CRegistersWindow::ID_SINGLE_STEP);
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(Click(step));
        QCOMPARE(Describe(Now()), Describe(trace[i]));
        QCOMPARE(PanelPcText(), Hex4(trace[i].pc));
    }
    QCOMPARE(g_scanline, 5);  // each step completes one scanline of the frame

    // The double click's handler: one scanline's budget, refreshed after
    // every instruction, then once more.
    QCoreApplication::processEvents();
    int next = 6;
    {
        PaintRecorder recorder(registers);
        step->setFocus();
        registers->OnStepDoubleClick();
        const int after = FollowTrace(recorder.states, trace, next);
        QVERIFY(after > next + 1);
        QCOMPARE(static_cast<int>(recorder.states.size()), after - next + 1);
        next = after;
    }
    QCOMPARE(Describe(Now()), Describe(trace[next - 1]));
    QCOMPARE(PanelPcText(), Hex4(trace[next - 1].pc));
    QCOMPARE(g_scanline, 6);

    // A real double click: its clicks step single instructions, its double
    // click a whole scanline.
    QCoreApplication::processEvents();
    {
        PaintRecorder recorder(registers);
        QSignalSpy clicks(step, &QAbstractButton::clicked);
        QSignalSpy doubles(step, &CCustomButton::doubleClicked);
        // Through the window, as the platform delivers it: press, release,
        // press, double click, release.
        const QPoint at = step->mapTo(bench->parent, step->rect().center());
        QTest::mouseDClick(bench->parent->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(doubles.count(), 1);
        const int after = FollowTrace(recorder.states, trace, next);
        QVERIFY(after > next + clicks.count() + 1);
        next = after;
    }
    QCOMPARE(Describe(Now()), Describe(trace[next - 1]));
}

void DebuggerSteppingTest::stepClipPlaysOnceOrThrice()
{
    QVERIFY(bench->Load(debugger_test::DemoCartridge()));
    bench->ShowRegisterPage(REGISTER_PAGE_CPU);
    CStepClip* clip = bench->registers->StepClip();
    QCOMPARE(clip->geometry(), QRect(135, 94, 30, 32));
    QCOMPARE(clip->FrameCount(), 4);
    QVERIFY(!clip->Playing());

    struct Case {
        bool doubleClick;
        int frames;
    };
    for (const Case c : {Case{false, 4}, Case{true, 12}}) {
        const int before = clip->FramesShown();
        CCustomButton* step = Button(CRegistersWindow::ID_SINGLE_STEP);
        if (c.doubleClick) {
            step->setFocus();
            bench->registers->OnStepDoubleClick();
        } else {
            QVERIFY(Click(step));
        }
        QVERIFY(clip->Playing());
        QTRY_VERIFY_WITH_TIMEOUT(!clip->Playing(), 10000);
        QCOMPARE(clip->FramesShown() - before, c.frames);
        QCOMPARE(clip->Frame(), 3);  // it stands on the last frame
    }
}

void DebuggerSteppingTest::goAndBreakHandTheMachineOver()
{
    QVERIFY(bench->Load(debugger_test::WriteCountingCartridge(dir)));
    bench->StartEmulation();
    bench->ShowRegisterPage(REGISTER_PAGE_SOUND);
    bench->registers->repaint();

    for (int round = 0; round < 3; ++round) {
        QVERIFY(Click(Button(CRegistersWindow::ID_GO)));
        QCOMPARE(g_running.load(), 1);
        QTRY_VERIFY(g_runControl.InFrameLoop());
        QCOMPARE(bench->runControlChanges, 2 * round + 1);
        QVERIFY(!Button(CRegistersWindow::ID_GO)->isVisible());
        QVERIFY(Button(CRegistersWindow::ID_BREAK)->isVisible());
        QVERIFY(!Button(CRegistersWindow::ID_SINGLE_STEP)->isEnabled());
        const uint8_t count = PausedByte(0x0300);
        QTRY_VERIFY(PausedByte(0x0300) != count);  // it runs on from where it was

        QVERIFY(Click(Button(CRegistersWindow::ID_BREAK)));
        QCOMPARE(g_running.load(), 0);
        QVERIFY(!g_runControl.InFrameLoop());  // no waiting: BREAK returns once the loop is left
        QCOMPARE(bench->runControlChanges, 2 * round + 2);
        QVERIFY(Button(CRegistersWindow::ID_GO)->isVisible());
        QVERIFY(!Button(CRegistersWindow::ID_BREAK)->isVisible());
        QVERIFY(Button(CRegistersWindow::ID_SINGLE_STEP)->isEnabled());
        QVERIFY(g_regPC >= debugger_test::COUNT_LOOP && g_regPC < debugger_test::NMI_HANDLER);
        QCOMPARE(g_regS, uint8_t(0xFF));
        // The stopped machine is the UI thread's to change.
        g_cpuMemory[0x0300] = 0;
    }
}

void DebuggerSteppingTest::nmiAndVblank_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("running");
    QTest::newRow("NMI, stopped") << int(CRegistersWindow::ID_NMI) << false;
    QTest::newRow("NMI, running") << int(CRegistersWindow::ID_NMI) << true;
    QTest::newRow("V-BLANK, stopped") << int(CRegistersWindow::ID_VBLANK) << false;
    QTest::newRow("V-BLANK, running") << int(CRegistersWindow::ID_VBLANK) << true;
}

void DebuggerSteppingTest::nmiAndVblank()
{
    QFETCH(int, button);
    QFETCH(bool, running);
    QVERIFY(bench->Load(debugger_test::WriteCountingCartridge(dir)));
    bench->ShowRegisterPage(REGISTER_PAGE_CPU);
    bench->registers->repaint();
    for (int i = 0; i < 3; ++i) QVERIFY(Click(Button(CRegistersWindow::ID_SINGLE_STEP)));
    QCOMPARE(g_regPC, uint16_t(0xC008));  // in the counting loop
    const uint16_t stoppedPc = g_regPC;
    const uint8_t p = g_regP;
    QCOMPARE(g_cpuMemory[0x2002] & 0x80, 0);

    if (running) {
        bench->StartEmulation();
        QVERIFY(Click(Button(CRegistersWindow::ID_GO)));
        QTRY_VERIFY(g_runControl.InFrameLoop());
    }
    QVERIFY(Click(Button(button)));

    if (running) {
        // The emulation thread takes the request at a scanline boundary.
        QTRY_COMPARE(g_machine->pendingRequests.load(), 0u);
        if (button == CRegistersWindow::ID_NMI) QTRY_COMPARE(PausedByte(0x0010), uint8_t(1));
        QCOMPARE(g_running.load(), 1);
        QVERIFY(Click(Button(CRegistersWindow::ID_BREAK)));
    }

    if (button == CRegistersWindow::ID_NMI) {
        // PC and P on the stack, at the NMI vector's handler.
        QCOMPARE(g_regS, uint8_t(0xFC));
        const uint16_t pushed = static_cast<uint16_t>(g_cpuMemory[0x01FF] << 8 | g_cpuMemory[0x01FE]);
        if (running) {
            QCOMPARE(g_regPC, debugger_test::NMI_PARK);
            QCOMPARE(g_cpuMemory[0x0010], uint8_t(1));
            QVERIFY(pushed >= debugger_test::COUNT_LOOP && pushed < debugger_test::NMI_HANDLER);
        } else {
            QCOMPARE(g_regPC, debugger_test::NMI_HANDLER);
            QCOMPARE(pushed, stoppedPc);
            QCOMPARE(g_cpuMemory[0x01FD], p);
            QCOMPARE(PanelPcText(), Hex4(debugger_test::NMI_HANDLER));  // the panel was refreshed
        }
    } else {
        QCOMPARE(g_regS, uint8_t(0xFF));
        if (!running) QCOMPARE(g_cpuMemory[0x2002] & 0x80, 0x80);
        QCOMPARE(g_machine->pendingRequests.load(), 0u);
    }
}

void DebuggerSteppingTest::stepsAreRefusedWhileRunningOrWithoutCartridge()
{
    bench->ShowRegisterPage(REGISTER_PAGE_CPU);
    bench->registers->repaint();
    // Without a cartridge every control is off, and the handlers do nothing.
    const CpuState before = Now();
    for (int id : {CRegistersWindow::ID_NMI, CRegistersWindow::ID_VBLANK, CRegistersWindow::ID_SINGLE_STEP}) {
        QVERIFY(!Button(id)->isEnabled());
        Button(id)->setEnabled(true);  // as if a click had got through
        Button(id)->setFocus();
        bench->registers->OnStepCommand();
        bench->registers->OnStepDoubleClick();
    }
    QCOMPARE(Describe(Now()), Describe(before));
    QCOMPARE(g_cpuMemory[0x2002], uint8_t(0));

    QVERIFY(bench->Load(debugger_test::WriteCountingCartridge(dir)));
    bench->StartEmulation();
    bench->registers->UpdateView();
    QVERIFY(Click(Button(CRegistersWindow::ID_GO)));
    QTRY_VERIFY(g_runControl.InFrameLoop());
    CCustomButton* step = Button(CRegistersWindow::ID_SINGLE_STEP);
    QVERIFY(!step->isEnabled());
    // A step that reaches the handlers while the machine runs is dropped (the
    // race checker would see a step from this thread).
    step->setFocus();
    bench->registers->OnStepCommand();
    bench->registers->OnStepDoubleClick();
    QCOMPARE(g_running.load(), 1);
    QVERIFY(Click(Button(CRegistersWindow::ID_BREAK)));
    QVERIFY(g_regPC >= debugger_test::COUNT_LOOP && g_regPC < debugger_test::NMI_HANDLER);
}

void DebuggerSteppingTest::viewsRefreshWhileTheMachineRuns()
{
    QVERIFY(bench->Load(debugger_test::WriteCountingCartridge(dir)));
    bench->StartEmulation();
    g_runControl.SetRunState(1);
    QTRY_VERIFY(g_runControl.InFrameLoop());

    CMemoryWindow* memory = bench->memory;
    CRegistersWindow* registers = bench->registers;
    uint8_t last = PausedByte(0x0300);
    int progressed = 0;
    for (int round = 0; round < 12; ++round) {
        for (int32_t group = 0; group < MEMORY_GROUP_COUNT; ++group) {
            bench->ShowMemoryGroup(group);
            memory->repaint();
            QVERIFY(Click(memory->Button(CMemoryWindow::ID_REFRESH)));
            memory->repaint();
            memory->Pane()->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QCoreApplication::processEvents();
        }
        for (int32_t page = 0; page < IO_REGISTER_GROUP_COUNT; ++page) {
            bench->ShowRegisterPage(page);
            registers->repaint();
            registers->UpdateView();
            if (page != REGISTER_PAGE_CPU) {
                QVERIFY(Click(registers->Button(CRegistersWindow::ID_REFRESH)));
                registers->Pane()->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            }
            QVERIFY(Click(registers->Button(CRegistersWindow::ID_VBLANK)));
            QCoreApplication::processEvents();
        }
        QCOMPARE(g_running.load(), 1);
        QVERIFY(Button(CRegistersWindow::ID_BREAK)->isVisibleTo(registers));
        const uint8_t now = PausedByte(0x0300);
        if (now != last) ++progressed;
        last = now;
    }
    QVERIFY(progressed > 0);  // the machine kept running between the refreshes
    // The panel showed a state of the counting loop.
    bench->ShowRegisterPage(REGISTER_PAGE_CPU);
    registers->repaint();
    const std::string pc = PanelPcText();
    QVERIFY2(pc >= Hex4(debugger_test::COUNT_LOOP) && pc < Hex4(debugger_test::NMI_HANDLER), pc.c_str());
}

int main(int argc, char** argv)
{
    QTemporaryDir traceDir;
    g_tracePath = traceDir.filePath(QStringLiteral("demo.trace")).toStdString();
    if (!WriteRunnerTrace(debugger_test::DemoCartridge(), g_tracePath)) {
        std::fprintf(stderr, "the headless runner failed\n");
        return 1;
    }
    QApplication app(argc, argv);
    DebuggerSteppingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "debugger_stepping_test.moc"
