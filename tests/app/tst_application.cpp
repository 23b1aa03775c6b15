// SPDX-License-Identifier: GPL-3.0-or-later
// The application object as a program starts it, on the offscreen platform, and the program presented as the
// programs present themselves: the owl of the menu entries as the window icon, the menu entry's id as the
// desktop file name, the program's file name as the main window's icon name, and a fixed-size main window
// that gets its size back once the platform resizes it.

#include "application.h"
#include "backing_store.h"
#include "program.h"

#include <QBackingStore>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <QWindow>
#include <sys/resource.h>

namespace {

// An application object started without a runtime folder leaves TMPDIR under /dev/null for the rest of the
// process: scratch folders go where TMPDIR pointed when the test began.
const QString g_tempAtStart = QDir::tempPath();

QString ScratchTemplate()
{
    return g_tempAtStart + QStringLiteral("/kvarn-test-XXXXXX");
}

} // namespace

class TstApplication : public QObject
{
    Q_OBJECT

public:
    explicit TstApplication(QWidget *mainForm) : m_mainForm(mainForm) {}

private slots:
    void desktopFileName();
    void windowIconIsTheOwl_data();
    void windowIconIsTheOwl();
    void iconNameIsTheProgramName();
    void resizedWindowReturnsToItsSize();
    void backingStorePreparedWhileMapping();
    void fatalEnd_data();
    void fatalEnd();

private:
    QWidget *m_mainForm;
};

void TstApplication::desktopFileName()
{
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.kvarniki.tst_application"));
}

void TstApplication::windowIconIsTheOwl_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128})
        QTest::addRow("%dx%d", size, size) << size;
}

void TstApplication::windowIconIsTheOwl()
{
    // Each size is the menu entries' icon of that size, pixel for pixel, not one picture scaled.
    QFETCH(int, size);
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    QCOMPARE(icon.availableSizes().size(), 7);
    const QImage shown =
        icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage installed = QImage(QStringLiteral(KVARN_ICON_DIR "/owl-%1.png").arg(size))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!installed.isNull());
    QCOMPARE(shown, installed);
}

void TstApplication::iconNameIsTheProgramName()
{
    QCOMPARE(m_mainForm->windowIconText(), QStringLiteral("tst_application"));
}

void TstApplication::resizedWindowReturnsToItsSize()
{
    // The platform grants a size the window did not ask for, as icewm does: the window asks back, once.
    QVERIFY(QTest::qWaitForWindowExposed(m_mainForm));
    const QSize fixed = m_mainForm->minimumSize();
    int resizes = 0;
    struct TCounter : QObject
    {
        int *Count;
        explicit TCounter(int *count) : Count(count) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize)
                ++*Count;
            return false;
        }
    } counting(&resizes);
    m_mainForm->installEventFilter(&counting);
    m_mainForm->windowHandle()->resize(fixed + QSize(200, 100));
    QTRY_COMPARE(m_mainForm->size(), fixed);
    QTest::qWait(50);
    QCOMPARE(m_mainForm->size(), fixed);
    QCOMPARE(resizes, 2);
    m_mainForm->removeEventFilter(&counting);
}

void TstApplication::backingStorePreparedWhileMapping()
{
    // Prepared before the window is on the screen, the backing store has the window's size and is written
    // over by the first frame; once the window is on the screen, preparing it again leaves it alone.
    struct TBlue : QWidget
    {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::blue); }
    };
    QWidget window;
    window.setFixedSize(120, 80);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    window.setPalette(red);
    window.setAutoFillBackground(true);
    auto *content = new TBlue(&window);
    content->setGeometry(0, 0, 120, 80);
    window.winId();
    PrepareBackingStore(&window);
    QVERIFY(window.backingStore() != nullptr);
    QCOMPARE(window.backingStore()->size(), QSize(120, 80));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // What the offscreen platform shows of a window is its backing store.
    const auto shownCentre = [&window] {
        return window.screen()->grabWindow(window.winId()).toImage().pixelColor(60, 40);
    };
    QTRY_COMPARE(shownCentre(), QColor(Qt::blue));
    PrepareBackingStore(&window);
    QCOMPARE(shownCentre(), QColor(Qt::blue));
}

void TstApplication::fatalEnd_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("crashes");
    QTest::addColumn<QString>("firstWords");

    // No X server listens on that display.
    QTest::newRow("no display: ends with a failure code")
        << "xcb"
        << ":4711" << false << "qt.qpa.xcb: could not connect to display";
    QTest::newRow("a check of the program fails: aborts, for a core dump")
        << "offscreen"
        << "" << true << "the program's own check failed";
}

void TstApplication::fatalEnd()
{
    // Only a toolkit that cannot start ends the ordinary way; any other fatal message aborts, so that a
    // broken build can leave a core dump to be looked at.
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(bool, crashes);
    QFETCH(QString, firstWords);

    QTemporaryDir runtime(ScratchTemplate());
    QVERIFY(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KVARN_FAIL_OWN_CHECK", "1");
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.insert("DISPLAY", display);
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), QStringList{});
    QVERIFY(process.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains(firstWords), qPrintable(err));
    if (crashes) {
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    } else {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
    }
}

int main(int argc, char **argv)
{
    // Run by fatalEnd: started as a program starts, then failing a check of its own.
    if (qEnvironmentVariableIsSet("KVARN_FAIL_OWN_CHECK")) {
        // The test wants the abort, not the core it would leave.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        TApplication application(argv[0]);
        application.Initialize();
        PresentProgram();
        qFatal("the program's own check failed");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argv[0]);
    application.Initialize();
    PresentProgram();
    QPointer<QWidget> mainForm;
    application.CreateForm(mainForm);
    mainForm->setFixedSize(400, 300);
    int failed = 0;
    QTimer::singleShot(0, [&] {
        TstApplication test(mainForm);
        failed = QTest::qExec(&test, argc, argv);
        mainForm->close();
    });
    const int exitCode = application.Run();
    return failed != 0 ? failed : exitCode;
}

#include "tst_application.moc"
