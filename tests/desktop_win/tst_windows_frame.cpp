// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Windows, started as a program starts it: Windows' fixed dialog frame with a close box
// only and no icon in its title bar, in front of other windows, its frame at its place and its client area at
// its designed size; the desktop's visual style; the system colours the desktop has, also changed.

#include "application.h"
#include "exercise_set.h"
#include "fonts.h"
#include "palette.h"
#include "unit1.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStyle>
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
