// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Windows, started as a program starts it: Windows' fixed dialog frame with a close box
// only and no icon in its title bar, in front of other windows, its frame at its place and its client area at
// its designed size; the desktop's visual style, also in the frames and buttons, whichever style is active;
// the system colours the desktop has, also changed.

#include "application.h"
#include "bit_btn.h"
#include "exercise_set.h"
#include "fonts.h"
#include "group_box.h"
#include "palette.h"
#include "unit1.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <windows.h>

class TstWindowsFrame : public QObject
{
    Q_OBJECT

public:
    explicit TstWindowsFrame(QWidget *mainForm) : m_mainForm(mainForm) {}

private slots:
    void initTestCase();
    void frame_data();
    void frame();
    void noIconInTitleBar();
    void place();
    void visualStyle();
    void systemColors_data();
    void systemColors();
    void fonts_data();
    void fonts();
    void styledButtons_data();
    void styledButtons();
    void styledFrames_data();
    void styledFrames();
    void cleanupTestCase();

private:
    HWND Window() const { return reinterpret_cast<HWND>(m_mainForm->winId()); }

    QWidget *m_mainForm;
};

void TstWindowsFrame::initTestCase()
{
    // Wine maps the window through its own X connection and window manager: more than a moment when busy.
    QVERIFY(QTest::qWaitForWindowExposed(m_mainForm, 60000));
}

void TstWindowsFrame::frame_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<qlonglong>("bit");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("title bar") << false << qlonglong(WS_CAPTION) << true;
    QTest::newRow("close box (system menu)") << false << qlonglong(WS_SYSMENU) << true;
    QTest::newRow("no resizing frame") << false << qlonglong(WS_THICKFRAME) << false;
    QTest::newRow("no minimise box") << false << qlonglong(WS_MINIMIZEBOX) << false;
    QTest::newRow("no maximise box") << false << qlonglong(WS_MAXIMIZEBOX) << false;
    QTest::newRow("dialog frame") << true << qlonglong(WS_EX_DLGMODALFRAME) << true;
    QTest::newRow("in front") << true << qlonglong(WS_EX_TOPMOST) << true;
    QTest::newRow("in the taskbar") << true << qlonglong(WS_EX_TOOLWINDOW) << false;
}

void TstWindowsFrame::frame()
{
    QFETCH(bool, extended);
    QFETCH(qlonglong, bit);
    QFETCH(bool, wanted);
    const LONG_PTR style = GetWindowLongPtrW(Window(), extended ? GWL_EXSTYLE : GWL_STYLE);
    QCOMPARE((style & bit) != 0, wanted);
}

void TstWindowsFrame::noIconInTitleBar()
{
    // The title bar shows the window's small icon, or its class's.
    QCOMPARE(SendMessageW(Window(), WM_GETICON, ICON_SMALL, 0), LRESULT(0));
    QCOMPARE(GetClassLongPtrW(Window(), GCLP_HICONSM), ULONG_PTR(0));
    QCOMPARE(GetClassLongPtrW(Window(), GCLP_HICON), ULONG_PTR(0));
}

void TstWindowsFrame::place()
{
    // The frame's place as the toolkit reckons it, which leaves out the borders Windows 10 draws invisibly
    // around a frame (GetWindowRect has them; under Wine it has the dialog frame's metrics, not the window
    // manager's).
    QCOMPARE(m_mainForm->frameGeometry().topLeft(), QPoint(130, 60));
    RECT client{};
    QVERIFY(GetClientRect(Window(), &client));
    QCOMPARE(QSize(client.right - client.left, client.bottom - client.top), QSize(1037, 573));
}

void TstWindowsFrame::visualStyle()
{
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windowsvista"));
}

void TstWindowsFrame::systemColors_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("index");
    QTest::newRow("clBtnFace") << int(clBtnFace) << COLOR_BTNFACE;
    QTest::newRow("clInactiveCaption") << int(clInactiveCaption) << COLOR_INACTIVECAPTION;
    QTest::newRow("clWindowText") << int(clWindowText) << COLOR_WINDOWTEXT;
}

void TstWindowsFrame::systemColors()
{
    // A colour the desktop was given, not one of its defaults: the window's colour follows the desktop's.
    QFETCH(int, color);
    QFETCH(int, index);
    const COLORREF before = GetSysColor(index);
    const COLORREF given = RGB(12, 34, 56);
    QVERIFY(SetSysColors(1, &index, &given));
    const QColor value = ColorValue(TColor(color));
    QVERIFY(SetSysColors(1, &index, &before));
    QCOMPARE(value, QColor(12, 34, 56));
}

void TstWindowsFrame::fonts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("faces");
    const QStringList arial = {"Arial", "Liberation Sans", "Arimo"};
    QTest::newRow("Arial 16 px") << int(fnArial16) << arial;
    QTest::newRow("Arial 19 px") << int(fnArial19) << arial;
    QTest::newRow("Arial 19 px italic") << int(fnArial19Italic) << arial;
    QTest::newRow("Times New Roman 19 px italic")
        << int(fnTimes19Italic) << QStringList{"Times New Roman", "Liberation Serif", "Tinos"};
}

void TstWindowsFrame::fonts()
{
    // The design's face where the system has it (every Windows has Arial and Times New Roman), otherwise a
    // metric twin the system has (Wine has Liberation from the machine it runs on): never a face the font
    // mapper puts in for a name it does not know, whose widths the design does not fit.
    QFETCH(int, id);
    QFETCH(QStringList, faces);
    const QString drawn = QFontInfo(FontOf(TFontId(id))).family();
    QVERIFY2(faces.contains(drawn), qPrintable(drawn));
    if (QFontDatabase::families().contains(faces.front()))
        QCOMPARE(drawn, faces.front());
}

void TstWindowsFrame::styledButtons_data()
{
    // The desktop's visual style, and the classic look Windows has without one: the controls follow whichever
    // is active.
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("pressed");
    for (const QString &style : {QStringLiteral("windowsvista"), QStringLiteral("windows")}) {
        QTest::addRow("%s, at rest", qPrintable(style)) << style << false;
        QTest::addRow("%s, pressed", qPrintable(style)) << style << true;
    }
}

// What a control paints itself, without the controls it holds: opaque, in the window's pixels.
static QImage Shown(QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QImage image(widget->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    widget->render(&image, {}, {}, QWidget::DrawWindowBackground);
    return image;
}

// The style given, made the application's: each control is then compared with the toolkit's own of the same
// size, font, colours and state, drawn in this process by that style, to be the same pixels.
static void UseStyle(const QString &style)
{
    QApplication::setStyle(QStyleFactory::create(style));
    QCOMPARE(QApplication::style()->name().toLower(), style);
}

void TstWindowsFrame::styledButtons()
{
    QFETCH(QString, style);
    QFETCH(bool, pressed);
    UseStyle(style);

    TBitBtn *button = m_mainForm->findChildren<TBitBtn *>().value(0);
    QVERIFY(button);
    QVERIFY(!button->hasFocus() && !button->underMouse());
    QPushButton reference(button->text(), button->parentWidget());
    reference.setFont(button->font());
    reference.setGeometry(button->geometry());
    button->setDown(pressed);
    reference.setDown(pressed);
    // The style may fade a button from its last state into the new one.
    QTRY_COMPARE(Shown(button), Shown(&reference));
    button->setDown(false);
}

void TstWindowsFrame::styledFrames_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("windowsvista") << QStringLiteral("windowsvista");
    QTest::newRow("windows") << QStringLiteral("windows");
}

void TstWindowsFrame::styledFrames()
{
    QFETCH(QString, style);
    UseStyle(style);

    // A cell, framed along its outer edge, and a task panel, whose frame runs on below its caption as a box
    // without caption does from its top.
    TGroupBox *cell = nullptr;
    TGroupBox *panel = nullptr;
    for (TGroupBox *box : m_mainForm->findChildren<TGroupBox *>()) {
        if (!cell && box->IsCell() && box->Caption().isEmpty())
            cell = box;
        if (!panel && !box->Caption().isEmpty() && box->width() > 0)
            panel = box;
    }
    QVERIFY(cell && panel);
    const auto framed = [](const QWidget *box, const QColor &fill, int height) {
        QGroupBox groupBox(box->parentWidget());
        groupBox.setFont(box->font());
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, fill);
        groupBox.setPalette(palette);
        groupBox.setAutoFillBackground(true);
        groupBox.resize(box->width(), height);
        return Shown(&groupBox);
    };
    QCOMPARE(Shown(cell), framed(cell, ColorValue(cell->Color()), cell->height()));

    // Below the caption's line, left of the cells and under them: the frame and the panel's white.
    const int frameTop = panel->fontMetrics().height() / 2;
    const QImage panelImage = Shown(panel);
    const QImage referenceImage = framed(panel, ColorValue(panel->Color()), panel->height() - frameTop);
    const qreal ratio = panelImage.devicePixelRatio();
    const QRect left(0, qRound(16 * ratio), qRound(8 * ratio), referenceImage.height() - qRound(16 * ratio));
    QCOMPARE(panelImage.copy(left.translated(0, qRound(frameTop * ratio))), referenceImage.copy(left));
    const QRect under(0, referenceImage.height() - qRound(8 * ratio), referenceImage.width(),
                      qRound(8 * ratio));
    QCOMPARE(panelImage.copy(under.translated(0, qRound(frameTop * ratio))), referenceImage.copy(under));
}

void TstWindowsFrame::cleanupTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windowsvista")));
}

int main(int argc, char **argv)
{
    TApplication application(argv[0]);
    application.Initialize();
    application.CreateForm(Form1, ExerciseSetOf<edAddition>(), 1.0);
    int failed = 0;
    QTimer::singleShot(0, Form1, [&] {
        TstWindowsFrame test(Form1);
        failed = QTest::qExec(&test, argc, argv);
        Form1->close();
    });
    const int exitCode = application.Run();
    return failed != 0 ? failed : exitCode;
}

#include "tst_windows_frame.moc"
