// The program's commands as a user meets them: which buttons are offered
// through start-up, loading, running and freeing; the group buttons; commands
// taken from the focused button; keys reaching the controllers whatever has
// the focus; and the way out.
#include <QKeyEvent>
#include <QWindow>
#include <QtTest>

#include "core/cartridge.h"
#include "core/machine.h"
#include "core/run_state.h"
#include "debugger/logic/memory_view.h"
#include "debugger/logic/register_view.h"
#include "frontend_support.h"
#include "video/display.h"

using frontend_test::Button;
using frontend_test::Click;

namespace {

constexpr int ANIMATION_TIMEOUT_MS = 15000;

struct Offered {
    bool open;
    bool power;
    bool powerLatched;
    bool reset;
    bool free;
};

void CheckOffered(const Offered& want, const char* situation)
{
    const QString where = QString::fromLatin1(situation);
    QVERIFY2(Button(ID_OPEN_ROM)->isEnabled() == want.open, qPrintable(where + ": OPEN ROM IMAGE"));
    QVERIFY2(Button(ID_POWER)->isEnabled() == want.power, qPrintable(where + ": POWER"));
    QVERIFY2(Button(ID_POWER)->Latched() == want.powerLatched, qPrintable(where + ": POWER latch"));
    QVERIFY2(Button(ID_RESET)->isEnabled() == want.reset, qPrintable(where + ": RESET"));
    QVERIFY2(Button(ID_FREE_ROM)->isEnabled() == want.free, qPrintable(where + ": FREE ROM IMAGE"));
    for (int id : {ID_CONFIGURATION, ID_ABOUT, ID_HELP, ID_EXIT})
        QVERIFY2(Button(id)->isEnabled(), qPrintable(where + ": an always-offered button"));
}

void SendKey(QEvent::Type type, int key, const QString& text, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QCoreApplication::sendEvent(g_mainWindow->windowHandle(), &event);
}

}  // namespace

class FrontendCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void buttonsFollowTheRunState();
    void groupButtonsLatchOneOfEight();
    void commandsComeFromTheFocusedButton();
    void keysReachTheControllerWhateverHasTheFocus();
    void exitStopsTheMachineAndCloses();

private:
    QTemporaryDir dir;
    std::string cartridge;
    std::unique_ptr<frontend_test::DialogAnswers> answers;
};

void FrontendCommandsTest::initTestCase()
{
    QVERIFY(g_mainWindow);
    QVERIFY(QTest::qWaitForWindowActive(g_mainWindow));
    QCOMPARE(g_mainWindow->size(), QSize(640, 460));
    QCOMPARE(g_mainWindow->windowTitle(), QStringLiteral("Tarvel"));
    QVERIFY(g_mainWindow->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(g_mainWindow->Client()->geometry(), QRect(5, 5, 630, 450));
    QCOMPARE(g_mainWindow->DisplayWidget()->geometry(), QRect(3, 26, 256, 240));
    QCOMPARE(Button(ID_OPEN_ROM)->geometry(), QRect(420, 180, 128, 26));
    cartridge = frontend_test::WriteLoopCartridge(dir);
    QVERIFY(!cartridge.empty());
}

void FrontendCommandsTest::cleanupTestCase() { answers.reset(); }

void FrontendCommandsTest::buttonsFollowTheRunState()
{
    CheckOffered({false, false, false, false, false}, "start-up, animation playing");
    QVERIFY(Button(ID_MEMORY_ROM)->Latched());
    QVERIFY(g_mainWindow->MemoryWindow()->isVisible());
    QVERIFY(!g_mainWindow->RegistersWindow()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Button(ID_OPEN_ROM)->isEnabled(), ANIMATION_TIMEOUT_MS);
    CheckOffered({true, false, false, false, false}, "no image, animation finished");

    // Swapped in only now: the animation's thread reads the services too.
    answers = std::make_unique<frontend_test::DialogAnswers>();
    frontend_test::AnsweringShell& shell = answers->Shell();

    struct Step {
        int command;
        const char* answer;  // for OPEN ROM IMAGE: nullptr cancels
        Offered offered;
        int32_t running;
        int32_t loaded;
        const char* situation;
    };
    const std::string path = cartridge;
    const Step steps[] = {
        {ID_OPEN_ROM, nullptr, {true, false, false, false, false}, 0, 0, "dialog cancelled"},
        {ID_OPEN_ROM, path.c_str(), {false, true, false, false, true}, 0, 1, "image loaded, stopped"},
        {ID_POWER, nullptr, {false, true, true, true, false}, 1, 1, "image loaded, running"},
        {ID_RESET, nullptr, {false, true, true, true, false}, 1, 1, "after RESET"},
        {ID_POWER, nullptr, {false, true, false, false, true}, 0, 1, "powered off"},
        {ID_POWER, nullptr, {false, true, true, true, false}, 1, 1, "powered on again"},
        {ID_POWER, nullptr, {false, true, false, false, true}, 0, 1, "powered off again"},
        {ID_FREE_ROM, nullptr, {false, false, false, false, false}, 0, 0, "freed, animation again"},
    };
    for (const Step& step : steps) {
        if (step.command == ID_OPEN_ROM) shell.answer = step.answer ? step.answer : "";
        Click(step.command);
        if (QTest::currentTestFailed()) return;
        CheckOffered(step.offered, step.situation);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(g_running.load(), step.running);
        QCOMPARE(g_romLoaded, step.loaded);
        if (step.running == 1) {
            // The emulation thread takes the machine up and runs frames.
            QTRY_VERIFY(g_runControl.InFrameLoop());
        } else {
            // A stop returns only once the frame loop has been left.
            QVERIFY(!g_runControl.InFrameLoop());
        }
    }
    QCOMPARE(shell.dialogs, 2);
    QCOMPARE(CCartridgeWindow::FormatPanelLine(0).value, std::string());

    QTRY_VERIFY_WITH_TIMEOUT(Button(ID_OPEN_ROM)->isEnabled(), ANIMATION_TIMEOUT_MS);
    CheckOffered({true, false, false, false, false}, "freed, animation finished");
}

void FrontendCommandsTest::groupButtonsLatchOneOfEight()
{
    const int groups[] = {ID_MEMORY_SPRITE, ID_REGISTERS_CPU,  ID_MEMORY_CPU,       ID_REGISTERS_JOYPAD,
                          ID_MEMORY_PPU,    ID_REGISTERS_SOUND, ID_REGISTERS_PPU,   ID_MEMORY_ROM};
    for (int id : groups) {
        Click(id);
        if (QTest::currentTestFailed()) return;
        for (int other = ID_MEMORY_ROM; other <= ID_REGISTERS_JOYPAD; ++other)
            QCOMPARE(Button(other)->Latched(), other == id);
        const bool memory = id <= ID_MEMORY_SPRITE;
        QCOMPARE(g_mainWindow->MemoryWindow()->isVisible(), memory);
        QCOMPARE(g_mainWindow->RegistersWindow()->isVisible(), !memory);
        if (memory) {
            QCOMPARE(g_memoryRegion, id - ID_MEMORY_ROM);
        } else {
            QCOMPARE(g_registerPage, id - ID_REGISTERS_CPU);
        }
    }
    // Non-latching buttons never take the latched look.
    Click(ID_ABOUT);
    QVERIFY(!Button(ID_ABOUT)->Latched());
}

void FrontendCommandsTest::commandsComeFromTheFocusedButton()
{
    answers->Shell().answer = cartridge;
    Click(ID_OPEN_ROM);
    QCOMPARE(g_romLoaded, 1);

    struct Case {
        int focused;
        int notifying;
        int32_t running;        // afterwards
        int latchedGroup;       // afterwards
        const char* what;
    };
    const Case cases[] = {
        {ID_ABOUT, ID_POWER, 0, ID_MEMORY_ROM, "POWER's notification with ABOUT focused does nothing"},
        {ID_POWER, ID_HELP, 1, ID_MEMORY_ROM, "HELP's notification with POWER focused powers on"},
        {ID_POWER, ID_POWER, 0, ID_MEMORY_ROM, "POWER's own notification powers off"},
        {ID_MEMORY_SPRITE, ID_MEMORY_ROM, 0, ID_MEMORY_SPRITE, "a memory group acts for the focused group"},
        {ID_REGISTERS_PPU, ID_MEMORY_CPU, 0, ID_MEMORY_SPRITE,
         "a register group's focus is not a memory command"},
        {ID_REGISTERS_PPU, ID_REGISTERS_CPU, 0, ID_REGISTERS_PPU, "a register group acts for the focus"},
    };
    for (const Case& c : cases) {
        Button(c.focused)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(g_mainWindow->focusWidget(), Button(c.focused));
        Button(c.notifying)->click();  // the notification alone, focus unchanged
        QVERIFY2(g_running.load() == c.running, c.what);
        QVERIFY2(Button(c.latchedGroup)->Latched(), c.what);
    }
    QVERIFY(!g_runControl.InFrameLoop());
}

void FrontendCommandsTest::keysReachTheControllerWhateverHasTheFocus()
{
    CDisplayWindow& display = *g_displayWindow;
    Click(ID_ABOUT);
    QCOMPARE(g_mainWindow->focusWidget(), Button(ID_ABOUT));

    struct Key {
        int qtKey;
        const char* text;
        int pad;
        uint32_t bit;
    };
    const Key keys[] = {
        {Qt::Key_Right, "", 1, PAD_RIGHT},   {Qt::Key_Up, "", 1, PAD_UP},
        {Qt::Key_Period, ".", 1, PAD_A},     {Qt::Key_K, "k", 1, PAD_START},
        {Qt::Key_G, "g", 2, PAD_RIGHT},      {Qt::Key_X, "x", 2, PAD_A},
    };
    for (const Key& key : keys) {
        std::atomic<uint32_t>& pad = key.pad == 1 ? display.padState1 : display.padState2;
        SendKey(QEvent::KeyPress, key.qtKey, QString::fromLatin1(key.text));
        QVERIFY2(pad.load() & key.bit, key.text);
        QCOMPARE(display.padState1.load() & PAD1_MARKER, PAD1_MARKER);
        // An arrow key on a button is a controller key, not a focus move.
        QCOMPARE(g_mainWindow->focusWidget(), Button(ID_ABOUT));
        SendKey(QEvent::KeyRelease, key.qtKey, QString::fromLatin1(key.text));
        QVERIFY2(!(pad.load() & key.bit), key.text);
    }

    // Auto-repeat arrives as release and press pairs: each press counts, the
    // releases in between do not let go of the key.
    const uint32_t budget = g_machine->cycleBudget.load();
    SendKey(QEvent::KeyPress, Qt::Key_Equal, QStringLiteral("="));
    for (int i = 0; i < 3; ++i) {
        SendKey(QEvent::KeyRelease, Qt::Key_Equal, QStringLiteral("="), true);
        SendKey(QEvent::KeyPress, Qt::Key_Equal, QStringLiteral("="), true);
    }
    SendKey(QEvent::KeyRelease, Qt::Key_Equal, QStringLiteral("="));
    QCOMPARE(g_machine->cycleBudget.load(), budget + 4);
    SendKey(QEvent::KeyPress, Qt::Key_Right, QString());
    SendKey(QEvent::KeyRelease, Qt::Key_Right, QString(), true);
    QVERIFY(display.padState1.load() & PAD_RIGHT);
    SendKey(QEvent::KeyRelease, Qt::Key_Right, QString());
    for (int i = 0; i < 4; ++i) SendKey(QEvent::KeyPress, Qt::Key_Minus, QStringLiteral("-"));
    SendKey(QEvent::KeyRelease, Qt::Key_Minus, QStringLiteral("-"));
    QCOMPARE(g_machine->cycleBudget.load(), budget);
}

void FrontendCommandsTest::exitStopsTheMachineAndCloses()
{
    Click(ID_POWER);
    QTRY_VERIFY(g_runControl.InFrameLoop());
    Click(ID_EXIT);
    QCOMPARE(g_running.load(), 0);
    QVERIFY(!g_runControl.InFrameLoop());
    QVERIFY(!g_mainWindow->isVisible());
}

int main(int argc, char** argv) { return frontend_test::RunInProgram<FrontendCommandsTest>(argc, argv); }
#include "frontend_commands_test.moc"
