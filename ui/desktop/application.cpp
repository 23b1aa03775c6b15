// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "backing_store.h"
#include "fixed_frame.h"
#include "screen_fit.h"
#include "window_manager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <QFileInfo>
#include <QScreen>

namespace {

// Read by the message handler on whichever thread of the toolkit says something.
std::atomic<QtMessageHandler> toolkitMessageHandler = nullptr;
std::atomic<bool> toolkitStarting = false;
std::atomic<bool> runtimeLookupUnderNull = false;

// Writes what the toolkit says, but for what IsQuietToolkitMessage keeps off stderr. A program the toolkit
// cannot start (no display to show on) is ended by aborting, which reads as a crash and may leave a core
// dump. Its message has been written by then; end the ordinary way instead. Any other fatal message, the
// program's own checks of a broken build among them, aborts as the toolkit does.
void HandleToolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (IsQuietToolkitMessage(type, message, runtimeLookupUnderNull))
        return;
    toolkitMessageHandler.load()(type, context, message);
    if (type == QtFatalMsg && toolkitStarting && QGuiApplication::platformName().isEmpty()) {
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

// Sets flag for as long as the object lives.
class TRaised
{
public:
    explicit TRaised(std::atomic<bool> &flag) : m_flag(flag) { m_flag = true; }
    ~TRaised() { m_flag = false; }
    TRaised(const TRaised &) = delete;
    TRaised &operator=(const TRaised &) = delete;

private:
    std::atomic<bool> &m_flag;
};

} // namespace

TApplication::TApplication(const char *programPath) : m_programPath(programPath ? programPath : "")
{
    m_argv[0] = m_programPath.data();
}

TApplication::~TApplication()
{
    // The windows go before the application object they live in, the main window last.
    while (!m_forms.empty())
        m_forms.pop_back();
    m_application.reset();
}

void TApplication::Initialize()
{
    toolkitMessageHandler = qInstallMessageHandler(HandleToolkitMessage);
    PrepareEnvironment();
    StartToolkit();
}

void TApplication::StartToolkit()
{
    const TRaised starting(toolkitStarting);
    if (StartsWithoutRuntimeFolder())
        StartToolkitWithoutRuntimeFolder();
    else
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

void TApplication::StartToolkitWithoutRuntimeFolder()
{
    // Qt 6.4 looks for "flatpak-info" in the runtime folder while its application object starts, the only
    // time the program asks for that folder. Without XDG_RUNTIME_DIR it says so on stderr and makes
    // $TMPDIR/runtime-<user>. Under /dev/null no folder can be made: the lookup finds nothing, as it should
    // outside a sandbox, and its two warnings about that are dropped. TMPDIR stays so for the run: the
    // program makes no temporary file, and once the application object has started the toolkit's threads
    // (the X connection's reader among them), changing the environment could race with their reading it.
    qputenv("TMPDIR", "/dev/null");
    const TRaised quiet(runtimeLookupUnderNull);
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

int TApplication::Run()
{
    if (!m_forms.empty()) {
        QWidget *mainForm = m_forms.front().get();
        // At its own place where it fits the screen, otherwise as near to it as the screen allows, before
        // the window is made on the display: a window manager would choose a place of its own.
        if (const QScreen *screen = mainForm->screen())
            mainForm->move(PlaceInside(*screen, mainForm->pos(), mainForm->size()));
        // What a taskbar that shows icon names shows; the title bar keeps the window's caption.
        mainForm->setWindowIconText(ProgramName());
        PublishIconName(mainForm, ProgramName());
        if (mainForm->minimumSize() == mainForm->maximumSize()) {
            FrameMainWindow(mainForm);
            KeepFixedSize(mainForm);
        }
        mainForm->show();
        PrepareBackingStore(mainForm);
    }
    return QApplication::exec();
}

bool IsQuietToolkitMessage(QtMsgType type, QStringView message, bool runtimeLookupUnderNull)
{
    // Qt writes it with a plain qWarning(), in the default category: only its text tells it apart.
    if (type == QtWarningMsg && message.startsWith(u"QSpiApplication::keyEventError "))
        return true;
    return runtimeLookupUnderNull &&
           ((type == QtWarningMsg &&
             message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/dev/null/")) ||
            (type == QtCriticalMsg &&
             message.startsWith(u"QStandardPaths: error creating runtime directory '/dev/null/")));
}

QString ProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
