// The hand-off of the machine between the windows and the emulation thread:
// POWER, RESET and POWER again, many times over, while another thread keeps
// pressing keys. After every stop the machine belongs to the UI thread alone,
// which the test proves by writing it (a race checker sees any overlap).
#include <QtTest>

#include <atomic>
#include <thread>

#include "core/cartridge.h"
#include "core/machine.h"
#include "core/run_state.h"
#include "frontend_support.h"
#include "video/display.h"

using frontend_test::Click;

class FrontendHandoffTest : public QObject {
    Q_OBJECT

private slots:
    void startAndStopWhileKeysArrive();
};

void FrontendHandoffTest::startAndStopWhileKeysArrive()
{
    QVERIFY(QTest::qWaitForWindowActive(g_mainWindow));
    QTRY_VERIFY_WITH_TIMEOUT(frontend_test::Button(ID_OPEN_ROM)->isEnabled(), 15000);
    QTemporaryDir dir;
    frontend_test::DialogAnswers answers;
    answers.Shell().answer = frontend_test::WriteLoopCartridge(dir);
    Click(ID_OPEN_ROM);
    QCOMPARE(g_romLoaded, 1);

    std::atomic<bool> stop{false};
    std::thread keys([&stop] {
        static const uint32_t codes[] = {VK_RIGHT, VK_LEFT, VK_OEM_PERIOD, 0x58, VK_OEM_PLUS, VK_OEM_MINUS};
        for (unsigned i = 0; !stop.load(); ++i) {
            const uint32_t code = codes[i % (sizeof codes / sizeof codes[0])];
            g_displayWindow->OnKeyDown(code, 1, 0);
            g_displayWindow->OnKeyUp(code, 1, 0);
            if (i % 64 == 0) std::this_thread::yield();
        }
    });

    constexpr int ROUNDS = 150;
    int sawFrameLoop = 0;
    for (int round = 0; round < ROUNDS && !QTest::currentTestFailed(); ++round) {
        Click(ID_POWER);
        QCOMPARE(g_running.load(), 1);
        if (round % 10 == 0) {
            QTRY_VERIFY(g_runControl.InFrameLoop());
            QCoreApplication::processEvents();  // let the presents land
        }
        if (g_runControl.InFrameLoop()) ++sawFrameLoop;
        Click(ID_RESET);
        Click(ID_POWER);
        QCOMPARE(g_running.load(), 0);
        QVERIFY(!g_runControl.InFrameLoop());
        // The stopped machine is the UI thread's to change.
        g_regA = static_cast<uint8_t>(round);
        g_cpuMemory[0x0300] = static_cast<uint8_t>(round);
        g_machine->cycleCount = 0;
        g_scanline = 0;
    }
    stop.store(true);
    keys.join();
    QVERIFY(sawFrameLoop >= ROUNDS / 10);
}

int main(int argc, char** argv) { return frontend_test::RunInProgram<FrontendHandoffTest>(argc, argv); }
#include "frontend_handoff_test.moc"
