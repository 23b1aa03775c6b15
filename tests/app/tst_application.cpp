// The application object as a program starts it, on the offscreen platform: the owl of the menu entries as
// the window icon, the menu entry's id as the desktop file name, the program's file name as the main window's
// icon name, and a fixed-size main window that gets its size back once the platform resizes it.

#include "application.h"

#include <QBackingStore>
#include <QPainter>
#include <QScreen>
#include <QtTest>
#include <QWindow>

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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argv[0]);
    application.Initialize();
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
