// SPDX-License-Identifier: GPL-3.0-or-later
// What a program settles before its application object exists. The display platform, from QT_QPA_PLATFORM
// (a platform chosen by the user), WAYLAND_DISPLAY and DISPLAY: only on a Wayland desktop that also runs an
// X server, with nothing chosen, does it pick X. The session bus, when none was given; the runtime folder,
// when none was given; how often a window of fixed size asks for its size back. Then the windows the
// application object creates: it owns all of them, and their variables do not outlive them.

#include "application.h"
#include "fixed_frame.h"
#include "screen_fit.h"

#include <algorithm>
#include <optional>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An application object started without a runtime folder leaves TMPDIR under /dev/null for the rest of the
// process: scratch folders go where TMPDIR pointed when the test began.
const QString g_tempAtStart = QDir::tempPath();

QString ScratchTemplate()
{
    return g_tempAtStart + QStringLiteral("/kvarn-test-XXXXXX");
}

// An environment variable as the program reads it: unset, or a value (possibly empty).
using TVariable = std::optional<QByteArray>;

const char *Read(const TVariable &variable)
{
    return variable ? variable->constData() : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(TVariable)
Q_DECLARE_METATYPE(QtMsgType)

class TstPlatform : public QObject
{
    Q_OBJECT

private slots:
    void windowsLiveAsLongAsTheApplication();
    void preferredPlatform_data();
    void preferredPlatform();
    void sessionBusAddress_data();
    void sessionBusAddress();
    void userRuntimeFolder_data();
    void userRuntimeFolder();
    void fixedSizeKeeper_data();
    void fixedSizeKeeper();
    void fixedSizeKeeperNewSize();
    void quietToolkitMessages_data();
    void quietToolkitMessages();
    void placeKeeper_data();
    void placeKeeper();
    void nearestPlaceInside_data();
    void nearestPlaceInside();
};

void TstPlatform::preferredPlatform_data()
{
    QTest::addColumn<TVariable>("chosen");
    QTest::addColumn<TVariable>("waylandDisplay");
    QTest::addColumn<TVariable>("display");
    QTest::addColumn<TVariable>("expected");

    const TVariable unset;
    const auto set = [](const char *value) { return TVariable(QByteArray(value)); };
    const TVariable wayland = set("wayland-0");
    const TVariable x = set(":0");

    QTest::newRow("nothing chosen, Wayland and X: X") << unset << wayland << x << set("xcb");
    QTest::newRow("empty choice counts as none: X") << set("") << wayland << x << set("xcb");
    QTest::newRow("nothing chosen, Wayland socket path and remote X: X")
        << unset << set("/run/user/1000/wayland-1") << set("remote:10.0") << set("xcb");
    QTest::newRow("wayland chosen, Wayland and X") << set("wayland") << wayland << x << unset;
    QTest::newRow("offscreen chosen, Wayland and X") << set("offscreen") << wayland << x << unset;
    QTest::newRow("xcb chosen, Wayland and X") << set("xcb") << wayland << x << unset;
    QTest::newRow("xcb chosen, X only") << set("xcb") << unset << x << unset;
    QTest::newRow("wayland chosen, nothing else") << set("wayland") << unset << unset << unset;
    QTest::newRow("nothing chosen, Wayland without X") << unset << wayland << unset << unset;
    QTest::newRow("nothing chosen, Wayland and an empty DISPLAY") << unset << wayland << set("") << unset;
    QTest::newRow("nothing chosen, X without Wayland") << unset << unset << x << unset;
    QTest::newRow("nothing chosen, X and an empty WAYLAND_DISPLAY") << unset << set("") << x << unset;
    QTest::newRow("nothing set at all") << unset << unset << unset << unset;
    QTest::newRow("everything empty") << set("") << set("") << set("") << unset;
}

void TstPlatform::preferredPlatform()
{
    // X is asked for exactly when no platform was chosen and both a Wayland and an X display are given; an
    // empty variable counts as unset, and a chosen platform is never overridden.
    QFETCH(TVariable, chosen);
    QFETCH(TVariable, waylandDisplay);
    QFETCH(TVariable, display);
    QFETCH(TVariable, expected);

    const std::optional<std::string> platform =
        PreferredPlatform(Read(chosen), Read(waylandDisplay), Read(display));
    QCOMPARE(platform.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(QByteArray::fromStdString(*platform), *expected);
}

void TstPlatform::sessionBusAddress_data()
{
    QTest::addColumn<TVariable>("given");
    QTest::addColumn<TVariable>("runtimeDir");
    QTest::addColumn<TVariable>("expected");

    const TVariable unset;
    const auto set = [](const char *value) { return TVariable(QByteArray(value)); };

    QTest::newRow("a bus given is kept") << set("unix:path=/tmp/bus-1") << set("/run/user/1000") << unset;
    QTest::newRow("a bus given is kept without a runtime folder")
        << set("unix:abstract=/tmp/x") << unset << unset;
    QTest::newRow("no bus: the one in the runtime folder")
        << unset << set("/run/user/1000") << set("unix:path=/run/user/1000/bus");
    QTest::newRow("an empty bus counts as none") << set("") << set("/tmp/rt") << set("unix:path=/tmp/rt/bus");
    QTest::newRow("no bus, no runtime folder: the user's usual one")
        << unset << unset << set("unix:path=/run/user/1234/bus");
    QTest::newRow("no bus, an empty runtime folder: the user's usual one")
        << unset << set("") << set("unix:path=/run/user/1234/bus");
}

void TstPlatform::sessionBusAddress()
{
    // Without a bus address D-Bus would start a bus daemon of its own; the program names the user's usual bus
    // instead, and keeps any address it was given.
    QFETCH(TVariable, given);
    QFETCH(TVariable, runtimeDir);
    QFETCH(TVariable, expected);

    const std::optional<std::string> address = SessionBusAddress(Read(given), Read(runtimeDir), 1234);
    QCOMPARE(address.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(QByteArray::fromStdString(*address), *expected);
}

void TstPlatform::windowsLiveAsLongAsTheApplication()
{
    // A second window created is owned as the first is, and both variables go null when the application
    // ends; the first is the one shown.
    QPointer<QWidget> first;
    QPointer<QWidget> second;
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        TApplication application("tst_platform");
        application.Initialize();
        application.CreateForm(first);
        application.CreateForm(second);
        QVERIFY(first != nullptr && second != nullptr && first != second);
        QTimer::singleShot(0, first, [&] {
            QVERIFY(first->isVisible());
            QVERIFY(!second->isVisible());
            first->close();
        });
        QCOMPARE(application.Run(), 0);
    }
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

void TstPlatform::userRuntimeFolder_data()
{
    QTest::addColumn<TVariable>("given");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<bool>("taken");

    const TVariable unset;
    QTest::newRow("own folder, 0700: taken") << unset << "folder" << 0700 << false << true;
    QTest::newRow("XDG_RUNTIME_DIR given: left alone")
        << TVariable("/run/user/1000") << "folder" << 0700 << false << false;
    QTest::newRow("empty XDG_RUNTIME_DIR counts as none")
        << TVariable("") << "folder" << 0700 << false << true;
    QTest::newRow("readable by the group: not taken") << unset << "folder" << 0750 << false << false;
    QTest::newRow("open to everyone: not taken") << unset << "folder" << 0777 << false << false;
    QTest::newRow("not the owner's to write: not taken") << unset << "folder" << 0500 << false << false;
    QTest::newRow("another user's folder: not taken") << unset << "folder" << 0700 << true << false;
    QTest::newRow("a link to a fit folder: not taken") << unset << "link" << 0700 << false << false;
    QTest::newRow("a file: not taken") << unset << "file" << 0600 << false << false;
    QTest::newRow("missing: not taken") << unset << "missing" << 0 << false << false;
}

void TstPlatform::userRuntimeFolder()
{
    // The user's /run/user/<uid> is taken only when it is what a runtime folder must be; nothing is made.
    QFETCH(TVariable, given);
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, otherUser);
    QFETCH(bool, taken);

    QTemporaryDir base(ScratchTemplate());
    QVERIFY(base.isValid());
    const unsigned uid = getuid();
    const QString path = base.filePath(QString::number(uid));
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "link") {
        QVERIFY(QDir().mkdir(base.filePath("real")));
        QVERIFY(::chmod(QFile::encodeName(base.filePath("real")).constData(), 0700) == 0);
        QVERIFY(QFile::link(base.filePath("real"), path));
    } else if (kind == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (kind == "folder" || kind == "file")
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);

    const auto folder = UserRuntimeFolder(Read(given), otherUser ? uid + 1 : uid, base.path().toStdString());
    if (taken) {
        QVERIFY(folder.has_value());
        QCOMPARE(QString::fromStdString(*folder), path);
    } else {
        QVERIFY(!folder.has_value());
    }
    if (kind == "missing")
        QVERIFY(!QFileInfo::exists(path));
}

void TstPlatform::fixedSizeKeeper_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<bool>>("asked");

    const QSize own(1037, 573), big(1280, 985), small(600, 400);
    QTest::newRow("shown at its size: nothing asked") << QList<QSize>{own, own} << QList<bool>{false, false};
    QTest::newRow("resized, given back") << QList<QSize>{own, small, own} << QList<bool>{false, true, false};
    QTest::newRow("window manager refuses: asked once, never again")
        << QList<QSize>{own, big, big, small, big} << QList<bool>{false, true, false, false, false};
    QTest::newRow("resized again after it was given back: asked again")
        << QList<QSize>{small, own, big, own} << QList<bool>{true, false, true, false};
}

void TstPlatform::fixedSizeKeeperNewSize()
{
    // Built again for a smaller screen, the window keeps its new size: the old one is not asked back, the
    // new one is, and a request left unanswered before does not hold back the first one for the new size.
    TFixedSizeKeeper keeper(QSize(1037, 573));
    QVERIFY(keeper.AskBack(QSize(1280, 985)));
    keeper.FixedSizeChanged(QSize(790, 437));
    QCOMPARE(keeper.FixedSize(), QSize(790, 437));
    QVERIFY(!keeper.AskBack(QSize(790, 437)));
    QVERIFY(keeper.AskBack(QSize(1037, 573)));
    QVERIFY(!keeper.AskBack(QSize(1037, 573)));
    keeper.FixedSizeChanged(QSize(1037, 573));
    QVERIFY(!keeper.AskBack(QSize(1037, 573)));
    QVERIFY(keeper.AskBack(QSize(790, 437)));
}

void TstPlatform::fixedSizeKeeper()
{
    // Each change the program did not ask for is answered by one request for the window's own size; a
    // window manager that insists is not answered again until the window has its size back.
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<bool>, asked);

    TFixedSizeKeeper keeper(QSize(1037, 573));
    QList<bool> seen;
    for (const QSize &size : sizes)
        seen << keeper.AskBack(size);
    QCOMPARE(seen, asked);
}

void TstPlatform::quietToolkitMessages_data()
{
    QTest::addColumn<QtMsgType>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("lookupUnderNull");
    QTest::addColumn<bool>("quiet");

    // The texts as Qt 6.4 writes them.
    const QString slowReader = QStringLiteral("QSpiApplication::keyEventError  \"org.freedesktop.DBus.Error."
                                              "NoReply\" \"Did not receive a reply.\"");
    const QString notSet = QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to "
                                          "'/dev/null/runtime-pupil'");
    const QString notMade = QStringLiteral("QStandardPaths: error creating runtime directory "
                                           "'/dev/null/runtime-pupil' (Not a directory)");

    QTest::newRow("a screen reader too slow for a key: quiet") << QtWarningMsg << slowReader << false << true;
    QTest::newRow("slow screen reader while starting: quiet") << QtWarningMsg << slowReader << true << true;
    QTest::newRow("another warning of the AT-SPI bridge: shown")
        << QtWarningMsg
        << QStringLiteral("QSpiApplication::notifyKeyboardListenerCallback with no queued key called")
        << false << false;
    QTest::newRow("the slow reader's words inside another message: shown")
        << QtWarningMsg << QStringLiteral("failed: QSpiApplication::keyEventError ") << false << false;
    QTest::newRow("slow reader's words as a fatal message: shown")
        << QtFatalMsg << slowReader << false << false;

    QTest::newRow("no runtime folder, looked up under /dev/null: quiet")
        << QtWarningMsg << notSet << true << true;
    QTest::newRow("runtime folder not made under /dev/null: quiet")
        << QtCriticalMsg << notMade << true << true;
    QTest::newRow("no runtime folder, outside the start: shown") << QtWarningMsg << notSet << false << false;
    QTest::newRow("runtime folder not made, outside the start: shown")
        << QtCriticalMsg << notMade << false << false;
    QTest::newRow("no runtime folder, defaulting elsewhere: shown")
        << QtWarningMsg
        << QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-pupil'")
        << true << false;
    QTest::newRow("a runtime folder of the wrong permissions: shown")
        << QtWarningMsg
        << QStringLiteral(
               "QStandardPaths: wrong permissions on runtime directory /run/user/1000, 0755 instead of "
               "0700")
        << true << false;
    QTest::newRow("a runtime folder owned by another: shown")
        << QtWarningMsg
        << QStringLiteral(
               "QStandardPaths: runtime directory '/run/user/1000' is not owned by UID 1000, but 0")
        << true << false;
    QTest::newRow("fatal from the lookup: shown")
        << QtFatalMsg << QStringLiteral("QStandardPaths: error creating runtime directory '/dev/null/x'")
        << true << false;
}

void TstPlatform::quietToolkitMessages()
{
    // Only the messages that are no fault of the program stay off stderr; everything else the toolkit says,
    // its other words about the runtime folder among them, is written.
    QFETCH(QtMsgType, type);
    QFETCH(QString, message);
    QFETCH(bool, lookupUnderNull);
    QFETCH(bool, quiet);
    QCOMPARE(IsQuietToolkitMessage(type, message, lookupUnderNull), quiet);
}

// One step of what the window manager does with the window and what the program answers: a move of the
// window ("seen"), the window standing still after a move, framed, at its own size and in no state
// ("settled"), another size given to it ("size"), a state the program refuses ("state"), a move the
// program makes itself ("placed"), or a while in which nothing happened to the window ("calm").
struct TPlaceStep
{
    QString Kind;
    QPoint ClientPlace;
    bool OwnSize = true;
    bool Asked = false;
};

void TstPlatform::placeKeeper_data()
{
    QTest::addColumn<QList<TPlaceStep>>("steps");
    QTest::addColumn<QPoint>("ownClientPlace");

    // Framed at (130, 60) with the client area at (135, 89), as under xfwm4.
    const QPoint client(135, 89), corner(0, 0), offScreen(-5, 0), dragged(238, 191);
    const auto seen = [](QPoint place, bool ownSize, bool asked) {
        return TPlaceStep{QStringLiteral("seen"), place, ownSize, asked};
    };
    const auto state = [](QPoint place, bool ownSize, bool asked) {
        return TPlaceStep{QStringLiteral("state"), place, ownSize, asked};
    };
    const auto settled = [](QPoint place) { return TPlaceStep{QStringLiteral("settled"), place}; };
    const auto sizeTaken = [] { return TPlaceStep{QStringLiteral("size"), QPoint()}; };
    const auto placed = [](QPoint place) { return TPlaceStep{QStringLiteral("placed"), place}; };
    const auto calm = [](QPoint place, bool ownSize) {
        return TPlaceStep{QStringLiteral("calm"), place, ownSize};
    };
    QTest::newRow("moved by the pupil: left where it is, its place from now on")
        << QList<TPlaceStep>{seen(client, true, false), seen(corner, true, false), settled(corner)} << corner;
    QTest::newRow("moved, then a state refused: back to where it was moved to")
        << QList<TPlaceStep>{seen(client, true, false), seen(dragged, true, false),
                             settled(dragged),          state(corner, false, true),
                             seen(client, true, true),  seen(dragged, true, false)}
        << dragged;
    QTest::newRow("moved at its own size into a state: not its place")
        << QList<TPlaceStep>{seen(client, true, false), seen(corner, true, false), state(corner, true, true),
                             settled(corner), seen(client, true, false)}
        << client;
    QTest::newRow("settled on its way back: not its place")
        << QList<TPlaceStep>{seen(client, true, false), state(corner, false, true),
                             seen(offScreen, true, true), settled(offScreen)}
        << client;
    QTest::newRow("never seen framed at its first place: the toolkit's places are not taken")
        << QList<TPlaceStep>{settled(corner), seen(dragged, true, false), settled(dragged)}
        << QPoint(135, 89);
    QTest::newRow("never seen framed at its first place: back by the toolkit's frame, refused again")
        << QList<TPlaceStep>{state(client, true, true),   state(client, true, true),
                             seen(offScreen, true, true), seen(client, true, false),
                             calm(client, true),          state(client, true, true)}
        << QPoint(135, 89);
    QTest::newRow("moved after its size was taken: not its place, then or after it is back")
        << QList<TPlaceStep>{seen(client, true, false),  sizeTaken(),
                             seen(corner, true, false),  settled(corner),
                             state(corner, true, true),  seen(client, true, false),
                             seen(dragged, true, false), settled(dragged)}
        << client;
    QTest::newRow("moved after a state refused, before the window is calm: not its place")
        << QList<TPlaceStep>{seen(client, true, false), state(corner, false, true), seen(client, true, false),
                             seen(dragged, true, false), settled(dragged)}
        << client;
    QTest::newRow("moved once calm back at its place after a state: its place")
        << QList<TPlaceStep>{seen(client, true, false), state(corner, false, true), seen(client, true, false),
                             calm(client, true),        seen(dragged, true, false), settled(dragged)}
        << dragged;
    QTest::newRow("moved once calm back at its place after its size was taken: its place")
        << QList<TPlaceStep>{seen(client, true, false),  sizeTaken(),
                             seen(client, true, false),  calm(client, true),
                             seen(dragged, true, false), settled(dragged)}
        << dragged;
    QTest::newRow("state refused without a move, then calm: a move is not asked back")
        << QList<TPlaceStep>{seen(client, true, false), state(client, true, true), calm(client, true),
                             seen(dragged, true, false), settled(dragged)}
        << dragged;
    QTest::newRow("calm elsewhere or at another size: still disturbed")
        << QList<TPlaceStep>{seen(client, true, false),  state(corner, true, true),
                             seen(corner, true, true),   calm(corner, true),
                             seen(client, false, false), calm(client, false),
                             seen(dragged, true, false), settled(dragged)}
        << client;
    QTest::newRow("placed by the program after a state refused: its place")
        << QList<TPlaceStep>{seen(client, true, false), state(corner, false, true), seen(client, true, false),
                             placed(dragged), seen(dragged, true, false)}
        << dragged;
    QTest::newRow("state refused, window back at once: asked once")
        << QList<TPlaceStep>{seen(client, true, false), state(client, true, true), seen(client, true, false)}
        << client;
    QTest::newRow("left elsewhere after the state: asked once more, never again")
        << QList<TPlaceStep>{seen(client, true, false), state(corner, true, true),
                             seen(offScreen, true, true), seen(corner, true, false),
                             seen(offScreen, true, false)}
        << client;
    QTest::newRow("elsewhere at another size: not yet asked again")
        << QList<TPlaceStep>{seen(client, true, false), state(client, true, true), seen(corner, false, false),
                             seen(corner, true, true)}
        << client;
    QTest::newRow("state taken again before the window is back: not refused")
        << QList<TPlaceStep>{seen(client, true, false), state(client, true, true), seen(corner, true, true),
                             state(corner, true, false)}
        << client;
    QTest::newRow("state taken again once back: refused again")
        << QList<TPlaceStep>{seen(client, true, false), state(client, true, true), seen(corner, true, true),
                             seen(client, true, false), state(corner, true, true)}
        << client;
    QTest::newRow("state taken again with no move between, at its place: refused again")
        << QList<TPlaceStep>{seen(client, true, false), state(client, true, true), state(client, true, true)}
        << client;
}

void TstPlatform::placeKeeper()
{
    // The frame is first seen at (130, 60) with the client area inside it; where the window settles after a
    // move, but for on its way back, is its place, and the client area's place there tells the window back.
    QFETCH(QList<TPlaceStep>, steps);
    QFETCH(QPoint, ownClientPlace);

    TPlaceKeeper keeper(QPoint(130, 60));
    QList<bool> asked;
    QList<bool> expected;
    // The toolkit reckons the frame's place from the client area's with the margins it last knew.
    const QPoint margins(5, 29);
    for (const TPlaceStep &step : steps) {
        const QPoint framePlace = step.ClientPlace - margins;
        if (step.Kind == QLatin1String("settled"))
            keeper.Settled(framePlace, step.ClientPlace);
        if (step.Kind == QLatin1String("size"))
            keeper.SizeTaken();
        if (step.Kind == QLatin1String("placed"))
            keeper.Placed(framePlace, step.ClientPlace);
        if (step.Kind == QLatin1String("calm"))
            keeper.Calm(framePlace, step.ClientPlace, step.OwnSize);
        asked << (step.Kind == QLatin1String("seen") ? keeper.Seen(framePlace, step.ClientPlace, step.OwnSize)
                  : step.Kind == QLatin1String("state")
                      ? keeper.StateTaken(framePlace, step.ClientPlace, step.OwnSize)
                      : false);
        expected << step.Asked;
    }
    QCOMPARE(asked, expected);
    QCOMPARE(keeper.FramePlace(), ownClientPlace - margins);
    // Known once seen framed at its first place.
    const bool seenThere = std::any_of(steps.begin(), steps.end(), [&](const TPlaceStep &step) {
        return step.Kind == QLatin1String("seen") && step.ClientPlace == QPoint(135, 89);
    });
    QCOMPARE(keeper.ClientPlace(), seenThere ? std::optional<QPoint>(ownClientPlace) : std::nullopt);
}

void TstPlatform::nearestPlaceInside_data()
{
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");

    const QRect big(0, 0, 1280, 1024);
    QTest::newRow("fits at its place") << QSize(1047, 620) << big << QPoint(130, 60);
    QTest::newRow("too far right: as far right as fits")
        << QSize(1047, 620) << QRect(0, 0, 1100, 1024) << QPoint(53, 60);
    QTest::newRow("too low: as low as fits") << QSize(1047, 620) << QRect(0, 0, 1280, 650) << QPoint(130, 30);
    QTest::newRow("fills the screen: its corner")
        << QSize(1024, 600) << QRect(0, 0, 1024, 600) << QPoint(0, 0);
    QTest::newRow("below a top panel") << QSize(1047, 620) << QRect(0, 80, 1280, 944) << QPoint(130, 80);
    QTest::newRow("larger than the screen: its corner")
        << QSize(1047, 620) << QRect(0, 0, 800, 600) << QPoint(0, 0);
}

void TstPlatform::nearestPlaceInside()
{
    QFETCH(QSize, outer);
    QFETCH(QRect, available);
    QFETCH(QPoint, place);

    QCOMPARE(NearestPlaceInside(QPoint(130, 60), outer, available), place);
}

QTEST_GUILESS_MAIN(TstPlatform)
#include "tst_platform.moc"
